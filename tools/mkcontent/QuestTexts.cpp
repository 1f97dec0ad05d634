/*
 * Checks that each quest's texts say what its data ask. Run walks every target of every quest,
 * reads its Des and then its SubDes, and applies the checks its type calls for: TalkFails,
 * GoodsFails, StarsFail, or an inline sum or rate test. It then runs RewardFails on each reward.
 * Each fault becomes a message carrying the quest's file and the entry's line. Compiled keeps
 * every built regex in one mutex-guarded cache that all the checks share.
 */
#include "tools/mkcontent/QuestTexts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <set>
#include <string_view>
#include <utility>

namespace mkcontent {

namespace {

// Indexed by the last digit of a talk target's first Prop, 0 to 2, and written after the country's
// name.
const char* const kPlaceNames[] = {"Cellar", "Supplier", "Mission House"};

// The stars a text names for shaping or glazing: "2 stars shape", "shaping 2 stars", "2 stars
// shape and glaze", "glaze 2 stars"; 0 when it names none.
int StarsNamed(const std::string& text, bool shaping)
{
    // Each way of naming them has both words.
    if (text.find(" star") == std::string::npos || text.find(shaping ? "shap" : "glaz") == std::string::npos)
        return 0;
    // Group 1 is the count, group 2 a shaping word after it, and group 3 a glazing word after
    // that. "2 stars shape and glaze" fills all three, so it names 2 for both stations.
    static const std::regex after(R"((\d+) stars? (shap\w*)?(?: and )?(glaz\w*)?)");
    static const std::regex shapeBefore(R"(shap\w* (\d+) stars?)");
    static const std::regex glazeBefore(R"(glaz\w* (\d+) stars?)");
    // The first match with the wanted word after the count wins. Only when no match has it is the
    // word-before form tried, and then only its first match.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), after); it != std::sregex_iterator(); ++it)
        if ((*it)[shaping ? 2 : 3].matched)
            return std::stoi((*it)[1]);
    std::smatch m;
    if (std::regex_search(text, m, shaping ? shapeBefore : glazeBefore))
        return std::stoi(m[1]);
    return 0;
}

// A count as a text writes it: digits or a word ("ten", "Twenty-five"); -1 for neither.
int CountOf(std::string word)
{
    // Each dash-separated part is looked up and the parts are summed, so "twenty-five" is 20 + 5 =
    // 25; "a" counts as 1.
    static const std::map<std::string, int> kWords{
        {"a", 1},       {"one", 1},      {"two", 2},       {"three", 3},    {"four", 4},    {"five", 5},
        {"six", 6},     {"seven", 7},    {"eight", 8},     {"nine", 9},     {"ten", 10},    {"eleven", 11},
        {"twelve", 12}, {"thirteen", 13}, {"fourteen", 14}, {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17},
        {"eighteen", 18}, {"nineteen", 19}, {"twenty", 20}, {"thirty", 30}, {"forty", 40},  {"fifty", 50},
        {"sixty", 60},  {"seventy", 70}, {"eighty", 80},   {"ninety", 90}};
    // Leading digits are read as far as they go and capped at a billion, so the cast to int cannot
    // wrap.
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
        return int(std::min(std::strtoll(word.c_str(), nullptr, 10), 1000000000LL));  // no count pays that many
    for (char& c : word)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    int count = 0;
    // Each pass takes the part up to the next dash or the end, then steps past it; the last part
    // sets at to size + 1. An empty word, a doubled or trailing dash, or any unknown part gives
    // -1.
    for (size_t at = 0; at <= word.size();) {
        const size_t dash = std::min(word.find('-', at), word.size());
        auto it = kWords.find(word.substr(at, dash - at));
        if (it == kWords.end())
            return -1;
        count += it->second;
        at = dash + 1;
    }
    return count;
}

// The text as a regex that matches it literally.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// The regex of a pattern, compiled once: the patterns built from the goods' names recur in every
// quest that names those goods, and compiling costs far more than searching a line.
const std::regex& Compiled(const std::string& pattern, std::regex::flag_type flags = std::regex::ECMAScript)
{
    // The reference returned stays valid after later inserts, since map nodes never move. Flags
    // are part of the key, so a pattern compiled both with and without icase is kept twice.
    static std::mutex lock;
    static std::map<std::pair<std::string, std::regex::flag_type>, std::regex> compiled;
    const std::lock_guard<std::mutex> hold(lock);
    auto it = compiled.find({pattern, flags});
    if (it == compiled.end())
        it = compiled.emplace(std::pair{pattern, flags}, std::regex(pattern, flags)).first;
    return it->second;
}

} // namespace

// Type 1 pays v[1] dollars, type 2 pays v[4] of recipe v[1], and type 3 pays v[2] of material
// v[1]. For goods, the counts that targets of the same goods ask are gathered, since the paying
// talk may rightly mention those. The reward's own text is checked first, then each speech of the
// talk target that v[0] indexes.
std::vector<std::string> QuestTexts::RewardFails(const CampaignProof::Quest& quest, size_t index) const
{
    std::vector<std::string> why;
    const CampaignProof::Entry& r = quest.rewards[index];
    const auto& v = r.props;
    auto named = [](const std::map<int, std::string>& names, int id) {
        auto it = names.find(id);
        return it == names.end() ? std::string() : it->second;
    };
    // The goods and the count the Props pay, and the counts of the same goods the quest's targets
    // ask (words may name those too).
    std::string goods;
    int count = 0;
    std::set<int> asked;
    // A sum stops here: only its text is checked, never the talk's words.
    if (r.type == 1 && v.size() >= 2) {
        if (r.des.find("$" + std::to_string(v[1])) == std::string::npos)
            why.push_back("its text \"" + r.des + "\" does not say $" + std::to_string(v[1]) + ", the sum its Props pay");
        return why;
    }
    if (r.type == 2 && v.size() >= 5) {
        goods = named(mNames.recipes, v[1]);
        count = v[4];
        for (const CampaignProof::Entry& t : quest.targets)
            if ((t.type == 1 || t.type == 7) && t.props.size() >= 4 && t.props[0] == v[1])
                asked.insert(t.props[3]);
    } else if (r.type == 3 && v.size() >= 3) {
        goods = named(mNames.materials, v[1]);
        count = v[2];
        for (const CampaignProof::Entry& t : quest.targets)
            if (t.type == 2 && t.props.size() >= 2 && t.props[0] == v[1])
                asked.insert(t.props[1]);
    }
    // Empty for another type, for too-short Props or for an unnamed id, and then nothing further
    // can be checked.
    if (goods.empty())
        return why;
    if (std::string fails = GoodsFails(r.des, goods, count); !fails.empty())
        why.push_back("its text \"" + r.des + "\": " + fails);
    // The words of the talk that pays it: a count before the goods' name, or before the last word
    // of it ("twelve plates"), is the count paid or one a target asks.
    if (v.empty() || v[0] < 0 || size_t(v[0]) >= quest.targets.size())
        return why;
    // The target must be a talk, type 5, whose Props give the character at 1 and speech ids from 3
    // on.
    const CampaignProof::Entry& talk = quest.targets[size_t(v[0])];
    if (talk.type != 5 || talk.props.size() < 4)
        return why;
    // The last word of the name: "Dinner Plate" gives "Plate", and a one-word name is its own
    // kind.
    const std::string kind = goods.substr(goods.rfind(' ') == std::string::npos ? 0 : goods.rfind(' ') + 1);
    // Matches any word or number right before the name or its kind, plural or not, ignoring case.
    // Words that are no count give -1 from CountOf and are passed over.
    const std::regex& said = Compiled("\\b([A-Za-z]+(?:-[A-Za-z]+)?|\\d+) (?:" + Escaped(goods) + "|" + Escaped(kind) +
                                          ")(?:e?s|ies)?\\b",
                                      std::regex::icase);
    for (size_t p = 3; p < talk.props.size(); ++p) {
        auto words = mNames.words.find({talk.props[1], talk.props[p]});
        if (words == mNames.words.end())
            continue;
        const std::string& text = words->second;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), said); it != std::sregex_iterator(); ++it) {
            // When the reward pays 10 and a target asks 13, "ten" and "thirteen" pass but "twelve"
            // is reported.
            const int n = CountOf((*it)[1]);
            if (n >= 0 && n != count && !asked.count(n))
                why.push_back("speech " + std::to_string(talk.props[p]) + " of character " + std::to_string(talk.props[1]) +
                              ", said at the talk that pays it, says \"" + it->str() + "\", but it pays " + std::to_string(count));
        }
    }
    return why;
}

// An asked value below 2 wants nothing named, and a text naming 1 star then still passes. With
// shape 3 and glaze 0, "3 stars shape" agrees, while "3 stars shape and glaze" gives "glaze of 3
// stars named, 0 asked". The faults of both stations are joined with "; ".
std::string QuestTexts::StarsFail(const std::string& text, int shape, int glaze)
{
    std::string why;
    for (auto [shaping, asked] : {std::pair{true, shape}, {false, glaze}}) {
        const int named = StarsNamed(text, shaping);
        const int wanted = asked >= 2 ? asked : 0;
        if (named != wanted && !(named == 1 && wanted == 0))
            why += std::string(why.empty() ? "" : "; ") + (shaping ? "shaping" : "glaze") + " of " + std::to_string(named) +
                   " stars named, " + std::to_string(asked) + " asked";
    }
    return why;
}

std::string QuestTexts::GoodsFails(const std::string& text, const std::string& goods, int amount) const
{
    // The goods named as the screens name them, or in the plural; the number before them is the
    // amount. A text without the name names no amount of them.
    std::smatch m;
    // The plain find spares the regex when the name is absent. The match is case-sensitive, unlike
    // the speech pattern, and only its first match counts: "13 Sunrise Vases" with an amount of 10
    // fails on 13.
    if (text.find(goods) == std::string::npos || !std::regex_search(text, m, Compiled("(\\d+) " + Escaped(goods) + "(e?s|ies)?\\b")))
        return "it names no amount of " + goods;
    if (std::stoi(m[1]) != amount)
        return "it says " + m[1].str() + " " + goods + ", the data ask " + std::to_string(amount);
    return "";
}

// The place is tested only for a SubDes. It is read from props[0] as ten times (country + 1) plus
// a place digit: 21 is country 1 at the Supplier, so the text must end in that country's name and
// ", Supplier". An unknown character skips the name test; an unknown country or a digit above 2
// skips the place test.
std::string QuestTexts::TalkFails(const CampaignProof::Entry& t, const std::string& text, bool withPlace) const
{
    if (t.props.size() < 2)
        return "";
    auto who = mNames.characters.find(t.props[1]);
    if (who != mNames.characters.end() && text.find(who->second) == std::string::npos)
        return "it does not name " + who->second + ", the character of its Props";
    if (!withPlace)
        return "";
    const int country = t.props[0] / 10 - 1, place = t.props[0] % 10;
    auto c = mNames.countries.find(country);
    if (c == mNames.countries.end() || place < 0 || place > 2)
        return "";  // the reference rules name a place that is none
    const std::string where = c->second + ", " + kPlaceNames[place];
    if (text.size() < where.size() || text.compare(text.size() - where.size(), where.size(), where) != 0)
        return "it does not end in \"" + where + "\", where its Props place the character";
    return "";
}

std::vector<CampaignProof::Message> QuestTexts::Run()
{
    std::vector<CampaignProof::Message> messages;
    auto name = [](const std::map<int, std::string>& names, int id) {
        auto it = names.find(id);
        return it == names.end() ? std::string() : it->second;
    };
    for (const auto& [id, quest] : mQuests)
        for (size_t i = 0; i < quest.targets.size(); ++i) {
            const CampaignProof::Entry& t = quest.targets[i];
            const auto& v = t.props;
            // Each target is checked twice, Des first and then SubDes; sub turns on the stricter
            // place and rate tests.
            for (const auto& [text, which] : {std::pair{t.des, "Des"}, {t.subDes, "SubDes"}}) {
                const bool sub = std::string(which) == "SubDes";
                std::string why;
                // At most one fault is reported per text, because each case stops at its first
                // failing check.
                switch (t.type) {
                case 5:
                    why = TalkFails(t, text, sub);
                    break;
                case 1:
                case 7:
                    if (v.size() >= 4 && !name(mNames.recipes, v[0]).empty())
                        why = GoodsFails(text, name(mNames.recipes, v[0]), v[3]);
                    if (why.empty() && t.type == 1 && v.size() >= 3)
                        why = StarsFail(text, v[1], v[2]);
                    break;
                case 2:
                    if (v.size() >= 2 && !name(mNames.materials, v[0]).empty())
                        why = GoodsFails(text, name(mNames.materials, v[0]), v[1]);
                    break;
                case 3:
                    if (!v.empty() && text.find("$" + std::to_string(v[0])) == std::string::npos)
                        why = "it does not say $" + std::to_string(v[0]) + ", the sum its Props ask";
                    break;
                case 4: {
                    if (v.size() < 5)
                        break;
                    // Production Props hold the country at 0, the recipe at 1, the pieces a day at
                    // 2, and the shaping and glazing stars at 3 and 4.
                    const std::string goods = name(mNames.recipes, v[1]);
                    const std::string country = name(mNames.countries, v[0]);
                    std::smatch m;
                    static const std::regex rate(R"((\d+) a day)");
                    if (!goods.empty() && text.find(goods) == std::string::npos)
                        why = "it does not name " + goods + ", the product its Props ask";
                    else if (sub && !country.empty() && text.find("Factory in " + country) == std::string::npos)
                        why = "it does not say \"Factory in " + country + "\", the factory its Props name";
                    else if (std::regex_search(text, m, rate) ? std::stoi(m[1]) != v[2] : (sub || v[2] > 1))
                        why = "it says " + (m.empty() ? std::string("no rate") : m[0].str()) + ", the data ask " + std::to_string(v[2]) + " a day";
                    else
                        why = StarsFail(text, v[3], v[4]);
                    break;
                }
                default:
                    break;
                }
                if (!why.empty())
                    messages.push_back({quest.file, t.line, "quest-text",
                                        "quest " + std::to_string(id) + " target " + std::to_string(i) + " " + which + " \"" + text + "\": " + why});
            }
        }
    // Rewards are checked after all targets of all quests, so their messages follow every target
    // message.
    for (const auto& [id, quest] : mQuests)
        for (size_t i = 0; i < quest.rewards.size(); ++i)
            for (const std::string& why : RewardFails(quest, i))
                messages.push_back({quest.file, quest.rewards[i].line, "reward-text",
                                    "quest " + std::to_string(id) + " reward " + std::to_string(i) + " (Type " +
                                        std::to_string(quest.rewards[i].type) + "): " + why});
    return messages;
}

} // namespace mkcontent
