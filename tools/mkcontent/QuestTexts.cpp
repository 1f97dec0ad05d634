#include "tools/mkcontent/QuestTexts.h"

#include <regex>

namespace mkcontent {

namespace {

const char* const kPlaceNames[] = {"Cellar", "Supplier", "Mission House"};

// The stars a text names for shaping or glazing: "2 stars shape", "shaping 2 stars", "2 stars
// shape and glaze", "glaze 2 stars"; 0 when it names none.
int StarsNamed(const std::string& text, bool shaping)
{
    static const std::regex after(R"((\d+) stars? (shap\w*)?(?: and )?(glaz\w*)?)");
    static const std::regex shapeBefore(R"(shap\w* (\d+) stars?)");
    static const std::regex glazeBefore(R"(glaz\w* (\d+) stars?)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), after); it != std::sregex_iterator(); ++it)
        if ((*it)[shaping ? 2 : 3].matched)
            return std::stoi((*it)[1]);
    std::smatch m;
    if (std::regex_search(text, m, shaping ? shapeBefore : glazeBefore))
        return std::stoi(m[1]);
    return 0;
}

} // namespace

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
    // amount.
    const std::regex named("(\\d+) " + std::regex_replace(goods, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "(e?s|ies)?\\b");
    std::smatch m;
    if (!std::regex_search(text, m, named))
        return "it names no amount of " + goods;
    if (std::stoi(m[1]) != amount)
        return "it says " + m[1].str() + " " + goods + ", the data ask " + std::to_string(amount);
    return "";
}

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
            for (const auto& [text, which] : {std::pair{t.des, "Des"}, {t.subDes, "SubDes"}}) {
                const bool sub = std::string(which) == "SubDes";
                std::string why;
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
    return messages;
}

} // namespace mkcontent
