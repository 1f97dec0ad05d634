// The campaign proof: references, hand-in speeches, waiting cycles, and a walk through the
// quests in the order a player meets them.
#include "tools/mkcontent/CampaignProof.h"

#include "game/quests/TutorialQuests.h"

#include <algorithm>
#include <functional>

namespace mkcontent {

namespace {

// Indexed by country number; CountryName falls back to "country N" outside this table.
const char* const kCountryNames[] = {"England", "Germany", "Japan", "India", "France", "China", "Russia", "USA"};
const char* const kPlaces[] = {"cellar", "supplier", "mission house"};
// Index 0 is empty so mini-game numbers 1 to 3 index the names directly; the same holds for reward
// kinds 1 to 9 below.
const char* const kMiniGames[] = {"", "Production Machine", "Refine Shaping", "Glaze Selection"};
const char* const kRewardKinds[] = {"",      "money",  "dinnerware", "material",      "recipe",
                                    "country", "award", "factory",    "tutorial step", "mini-game"};
constexpr int kMaxRate = 25;   // what the Production Machine can set
constexpr int kMaxRating = 3;  // the stars of shaping and glazing
constexpr int kLastDay = 300;  // the campaign ends well within this many game days
// The money model's floor: what the tutorial leaves a player who plays it, about.
constexpr long long kStartMoney = 3000;

// Any number outside the table, such as 9 or -1, gives "country 9" or "country -1" and never reads
// past the array.
std::string CountryName(int c)
{
    return c >= 0 && c < int(std::size(kCountryNames)) ? kCountryNames[c] : "country " + std::to_string(c);
}

// The Props a kind of entry reads.
size_t PropsOfPreQuest(int type)
{
    // Type 5 reads recipe, two ratings and quantity; Type 6 reads material and amount; Types 1, 2,
    // 4 and 7 read one value; Type 3 and unknown kinds read none.
    switch (type) {
    case 5:
        return 4;
    case 6:
        return 2;
    case 1: case 2: case 3: case 4: case 7:
        return 1;
    default:
        return 0;
    }
}

// Types 1 and 7 read recipe, two ratings and quantity; Type 2 material and amount; Type 3 money;
// Type 4 country, recipe, rate and two ratings. Talk targets (Type 5) are checked elsewhere and
// read none here.
size_t PropsOfTarget(int type)
{
    switch (type) {
    case 1: case 7:
        return 4;
    case 2:
        return 2;
    case 3:
        return 1;
    case 4:
        return 5;
    default:
        return 0;
    }
}

// Props[0] of every reward is the index of the talk target it follows and Props[1] its value; Type
// 2 adds two ratings and a piece count, Type 3 an amount.
size_t PropsOfReward(int type)
{
    return type == 2 ? 5 : type == 3 ? 3 : 2;
}

} // namespace

// The static checks run first, then the new player's walk; its messages are recorded so the Skip
// All walk reports only faults of its own. The played walk's end state and an empty path are
// restored so Reached judges the played campaign, while offering places and asked mini-games
// gather over both walks.
std::vector<CampaignProof::Message> CampaignProof::Run()
{
    References();
    HandIns();
    Cycles();
    Walk(NewPlayer());
    const State played = mEnd;
    for (const Message& m : mMessages)
        mReported.insert(m.text);
    Walk(AfterSkipAll());
    mPath.clear();
    mEnd = played;
    Reached();
    return mMessages;
}

void CampaignProof::Report(const Quest& quest, int line, const std::string& rule, const std::string& text)
{
    // A fault of both paths is told once, as the played path meets it.
    if (!mPath.empty() && mReported.count(text))
        return;
    // The walk's path prefix, such as "after Skip All, ", leads the text so the reader knows which
    // start met the fault.
    mMessages.push_back({quest.file, line, rule, mPath + text});
}

void CampaignProof::References()
{
    for (const auto& record : mData.quests) {
        const int id = record.first;
        const Quest& quest = record.second;
        const std::string q = "quest " + std::to_string(id);
        // Returns false when the entry has fewer Props than its kind reads, so the caller skips
        // every indexed read of that entry.
        auto check = [&](const Entry& e, const std::string& what, size_t wanted) {
            if (e.props.size() < wanted) {
                Report(quest, e.line, "ref", q + " " + what + " has " + std::to_string(e.props.size()) + " Props, its kind reads " +
                                                 std::to_string(wanted));
                return false;
            }
            return true;
        };
        auto known = [&](const Entry& e, const std::string& what, const char* kind, int value, bool found) {
            if (!found)
                Report(quest, e.line, "ref", q + " " + what + " names " + kind + " " + std::to_string(value) + ", which does not exist");
        };
        auto recipe = [&](const Entry& e, const std::string& what, int p) { known(e, what, "recipe", p, mData.recipes.count(p) != 0); };
        auto material = [&](const Entry& e, const std::string& what, int m) { known(e, what, "material", m, mData.materials.count(m) != 0); };
        // Countries exist as numbers 0 to mData.countries - 1.
        auto country = [&](const Entry& e, const std::string& what, int c) { known(e, what, "country", c, c >= 0 && c < mData.countries); };
        for (size_t i = 0; i < quest.pre.size(); ++i) {
            const Entry& e = quest.pre[i];
            const std::string what = "PreQuest " + std::to_string(i) + " (Type " + std::to_string(e.type) + ")";
            if (!check(e, what, PropsOfPreQuest(e.type)))
                continue;
            if (e.type == 1) known(e, what, "quest", e.props[0], mData.quests.count(e.props[0]) != 0);
            if (e.type == 4 || e.type == 5) recipe(e, what, e.props[0]);
            if (e.type == 6) material(e, what, e.props[0]);
            if (e.type == 7) country(e, what, e.props[0]);
        }
        for (size_t i = 0; i < quest.targets.size(); ++i) {
            const Entry& e = quest.targets[i];
            const std::string what = "target " + std::to_string(i) + " (Type " + std::to_string(e.type) + ")";
            if (!check(e, what, PropsOfTarget(e.type)))
                continue;
            if (e.type == 1 || e.type == 7) recipe(e, what, e.props[0]);
            if (e.type == 2) material(e, what, e.props[0]);
            if (e.type == 4) {
                country(e, what, e.props[0]);
                recipe(e, what, e.props[1]);
                // Only a valid country is checked for a factory, so an unknown country is reported
                // once, by the line above, and not twice.
                if (e.props[0] >= 0 && e.props[0] < mData.countries && !mData.factories.count(e.props[0]))
                    Report(quest, e.line, "ref", q + " " + what + " asks for production in " + CountryName(e.props[0]) + ", which has no factory");
            }
        }
        for (size_t i = 0; i < quest.rewards.size(); ++i) {
            const Entry& e = quest.rewards[i];
            const std::string what = "reward " + std::to_string(i) + " (Type " + std::to_string(e.type) + ")";
            if (!check(e, what, PropsOfReward(e.type)))
                continue;
            // Props[1] is the value every kind names; Props[0] is the target index and is not
            // checked here.
            const int value = e.props[1];
            if (e.type == 2 || e.type == 4) recipe(e, what, value);
            if (e.type == 3) material(e, what, value);
            if (e.type == 5) country(e, what, value);
            if (e.type == 6) known(e, what, "award", value, mData.awards.count(value) != 0);
            if (e.type == 7) known(e, what, "factory of country", value, mData.factories.count(value) != 0);
            // Only mini-games 1 and 2 can be given as rewards.
            if (e.type == 9) known(e, what, "mini-game", value, value == 1 || value == 2);
        }
    }
}

void CampaignProof::HandIns()
{
    for (const auto& [id, quest] : mData.quests) {
        for (size_t i = 0; i < quest.targets.size(); ++i) {
            const Entry& t = quest.targets[i];
            // Only talk targets with six or more Props are checked; Props[2] below -1 leaves the
            // step without a hand-in speech.
            if (t.type != 5 || t.props.size() < 6 || t.props[2] < -1)
                continue;
            auto character = mData.speeches.find(t.props[1]);
            // The speech shown when the step is ready; its OK button hands the step in.
            const int shown = t.props[2] == -1 ? t.props[3] : t.props[4];
            if (character == mData.speeches.end() || shown < 0 || size_t(shown) >= character->second.size())
                continue;  // the talk rule names the missing character or speech
            const Speech& s = character->second[size_t(shown)];
            // Type 2, or Type 4 with a single line, shows the OK button that hands the step in.
            if (s.type == 2 || (s.type == 4 && s.lines == 1))
                continue;
            const std::string why = s.type == 4 ? "a Type 4 speech of " + std::to_string(s.lines) + " lines keeps its next button to the end"
                                                : "a Type " + std::to_string(s.type) + " speech shows no OK button that hands in";
            Report(quest, t.line, "hand-in", "quest " + std::to_string(id) + " target " + std::to_string(i) + " is handed in through speech " +
                                                 std::to_string(shown) + " of character " + std::to_string(t.props[1]) + ", " + why +
                                                 "; use Type 2, or Type 4 of one line");
        }
    }
}

void CampaignProof::Cycles()
{
    // A depth-first search with three marks: 0 unseen, 1 on the current path, 2 finished. Meeting
    // a quest marked 1 again closes a ring.
    std::map<int, int> mark;  // 1 on the path, 2 done
    std::vector<int> path;
    std::set<int> reported;
    std::function<void(int)> visit = [&](int id) {
        mark[id] = 1;
        path.push_back(id);
        const Quest& quest = mData.quests.at(id);
        for (const Entry& e : quest.pre) {
            if (e.type != 1 || e.props.empty() || !mData.quests.count(e.props[0]))
                continue;
            // Quest 5 waiting on 7 and 7 on 5 gives: visit 5 pushes 5, visits 7, and 7's PreQuest
            // names 5, still marked 1, so the ring runs from 5 to the end of the path: "5, 7".
            const int next = e.props[0];
            // operator[] inserts 0 for an unseen quest, so it reads as not yet visited.
            if (mark[next] == 1) {
                auto from = std::find(path.begin(), path.end(), next);
                std::string ring;
                for (auto it = from; it != path.end(); ++it)
                    ring += (ring.empty() ? "" : ", ") + std::to_string(*it);
                // A ring is reported once per quest that closes it, even when other paths meet it
                // again.
                if (reported.insert(next).second)
                    Report(quest, e.line, "cycle", "quests " + ring + " wait on each other: none of them can ever be unlocked");
            } else if (mark[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        mark[id] = 2;
    };
    for (const auto& [id, quest] : mData.quests)
        if (mark[id] == 0)
            visit(id);
}

// Counts reward-given pieces of the product whose ratings reach both minimums. With given {(3,2):
// 5, (1,1): 4}, asking for 2 and 2 counts 5, asking for 1 and 1 counts 9.
int CampaignProof::GivenPieces(int product, int rating1, int rating2, const State& state)
{
    int count = 0;
    if (auto given = state.given.find(product); given != state.given.end())
        for (const auto& [ratings, pieces] : given->second)
            if (ratings.first >= rating1 && ratings.second >= rating2)
                count += pieces;
    return count;
}

std::string CampaignProof::ProductFails(int product, int rating1, int rating2, int quantity, const State& state) const
{
    // A quantity of 0 or less still needs one piece; enough given pieces make the request pass
    // before any making is checked.
    if (GivenPieces(product, rating1, rating2, state) >= std::max(1, quantity))
        return "";
    const std::string p = "recipe " + std::to_string(product);
    if (!state.recipes.count(product))
        return p + " is not owned by then" + (state.given.count(product) ? " (the pieces given by rewards are too few or too poor)" : "");
    if (auto recipe = mData.recipes.find(product); recipe != mData.recipes.end())
        for (int m : recipe->second) {
            auto held = state.materials.find(m);
            bool sold = held != state.materials.end() && held->second > 0;
            for (int c : state.countries)
                if (auto list = mData.sold.find(c); list != mData.sold.end())
                    sold = sold || std::count(list->second.begin(), list->second.end(), m) != 0;
            if (!sold)
                return "material " + std::to_string(m) + " of " + p + " is sold in no country released by then";
        }
    if (rating1 > kMaxRating || rating2 > kMaxRating)
        return "ratings reach at most " + std::to_string(kMaxRating);
    // Ratings of 0 or 1 need no mini-game; 2 or more need the matching one opened.
    if (rating1 >= 2 && !state.miniGames.count(1))
        return "a shaping of " + std::to_string(rating1) + " stars needs Refine Shaping, which is not open by then";
    if (rating2 >= 2 && !state.miniGames.count(2))
        return "a glaze of " + std::to_string(rating2) + " stars needs Glaze Selection, which is not open by then";
    return "";
}

std::string CampaignProof::PreQuestFails(const Entry& e, const State& state) const
{
    if (e.props.size() < PropsOfPreQuest(e.type))
        return "it lacks Props";
    switch (e.type) {
    case 1:
        return state.finished.count(e.props[0]) ? "" : "quest " + std::to_string(e.props[0]) + " is never finished";
    case 4:
        return state.recipes.count(e.props[0]) ? "" : "recipe " + std::to_string(e.props[0]) + " is never won";
    case 5:
        return ProductFails(e.props[0], e.props[1], e.props[2], e.props[3], state);
    case 6: {
        auto held = state.materials.find(e.props[0]);
        // Type 6 holds when rewards gave at least max(1, Props[1]) of the material, or when any
        // released country sells it, whatever the amount.
        bool sold = held != state.materials.end() && held->second >= std::max(1, e.props[1]);
        for (int c : state.countries)
            if (auto list = mData.sold.find(c); list != mData.sold.end())
                sold = sold || std::count(list->second.begin(), list->second.end(), e.props[0]) != 0;
        return sold ? "" : "material " + std::to_string(e.props[0]) + " is sold in no released country, and rewards gave " +
                               std::to_string(held == state.materials.end() ? 0 : held->second) + " of it";
    }
    case 7:
        return state.countries.count(e.props[0]) ? "" : CountryName(e.props[0]) + " is never released";
    case 2:
        // Days pass as the player plays, but a player who follows the quests has finished them
        // long before this one opens.
        return e.props[0] > kLastDay ? "it waits for day " + std::to_string(e.props[0]) + ", after day " + std::to_string(kLastDay) +
                                           ", by which a player who follows the quests has finished the campaign"
                                     : "";
    default:
        return "";  // money is earned as the player plays
    }
}

std::string CampaignProof::CostFails(int product, long long pieces, const std::string& what, const State& state) const
{
    // The materials of what is asked at once must be within reach of the money the quests have
    // brought by then (sales bring more, and materials bought come back as sales).
    auto cost = mData.pieceCosts.find(product);
    // An unknown product cost, or nothing left to make after given pieces, passes without a check.
    if (cost == mData.pieceCosts.end() || pieces <= 0)
        return "";
    // With a piece cost of $100, 40 pieces need $4000; a player with $0 has a reach of $3000 and
    // fails, one with $5000 passes.
    const long long needed = pieces * cost->second;
    const long long reach = std::max(state.money, kStartMoney);
    if (needed <= reach)
        return "";
    return what + " of recipe " + std::to_string(product) + " need materials for $" + std::to_string(needed) + ", beyond the $" +
           std::to_string(reach) + " the quests have brought by then, which the money model allows";
}

std::string CampaignProof::TargetFails(const Entry& e, const State& state) const
{
    if (e.props.size() < PropsOfTarget(e.type))
        return "it lacks Props";
    switch (e.type) {
    case 1:
        // Only the pieces rewards have not already given must be paid for; the first Props are
        // recipe, two ratings and quantity.
        if (std::string why = CostFails(e.props[0], e.props[3] - GivenPieces(e.props[0], e.props[1], e.props[2], state),
                                        std::to_string(e.props[3]) + " pieces", state);
            !why.empty())
            return why;
        return ProductFails(e.props[0], e.props[1], e.props[2], e.props[3], state);
    case 2:
        // A material target reuses the PreQuest Type 6 check with the same material and amount.
        return PreQuestFails(Entry{e.line, 6, {e.props[0], e.props[1]}, e.des, e.subDes}, state);
    case 3:
        if (state.money < e.props[0])
            return "it asks for $" + std::to_string(e.props[0]) + ", and the quests have brought the player $" + std::to_string(state.money) +
                   " by then (the start and money rewards, less payments and factories)";
        return "";
    case 4: {
        // state.factories holds the factories owned or offered for sale; buying one still needs
        // its price, and an unknown price counts as $0.
        if (!state.factories.count(e.props[0]))
            return "the factory in " + CountryName(e.props[0]) + " is neither owned nor for sale by then";
        if (!state.owned.count(e.props[0])) {
            auto price = mData.factoryPrices.find(e.props[0]);
            const long long cost = price != mData.factoryPrices.end() ? price->second : 0;
            if (state.money < cost)
                return "the factory in " + CountryName(e.props[0]) + " costs $" + std::to_string(cost) + ", and the quests have brought the player $" +
                       std::to_string(state.money) + " by then";
        }
        if (e.props[2] < 1 || e.props[2] > kMaxRate)
            return "a rate of " + std::to_string(e.props[2]) + " is none the Production Machine sets (1-" + std::to_string(kMaxRate) + ")";
        if (std::string why = CostFails(e.props[1], e.props[2], "a day's " + std::to_string(e.props[2]) + " pieces", state); !why.empty())
            return why;
        // The copy keeps the walk's own given pieces untouched while this check ignores them.
        State produced = state;
        produced.given.erase(e.props[1]);  // a production target asks for the factory's own work
        // One piece at the asked ratings is enough to show the factory can make the product.
        return ProductFails(e.props[1], e.props[3], e.props[4], 1, produced);
    }
    case 7:
        if (e.props[1] >= 3 || e.props[2] >= 3)
            return "a sale counts only with Props 1 and 2 below 3";
        if (std::string why = CostFails(e.props[0], e.props[3] - GivenPieces(e.props[0], 1, 1, state),
                                        "a sale of " + std::to_string(e.props[3]) + " pieces", state);
            !why.empty())
            return why;
        // A sale is judged at ratings 1 and 1, the lowest that Props 1 and 2 below 3 allow to be
        // checked here.
        return ProductFails(e.props[0], 1, 1, e.props[3], state);
    default:
        return "Type " + std::to_string(e.type) + " is no target kind: it is never met";
    }
}

void CampaignProof::Apply(const Entry& r, State& state) const
{
    // A reward with too few Props changes nothing; Type 8 and unknown kinds fall through without
    // effect.
    if (r.props.size() < PropsOfReward(r.type))
        return;
    const int value = r.props[1];
    switch (r.type) {
    case 1: state.money += value; break;
    // Given pieces are kept by product, then by the pair of ratings, so GivenPieces and HandIn can
    // match them against asked ratings.
    case 2: state.given[value][{r.props[2], r.props[3]}] += r.props[4]; break;
    case 3: state.materials[value] += r.props[2]; break;
    case 4: state.recipes.insert(value); break;
    case 5: state.countries.insert(value); break;
    case 6: state.awards.insert(value); break;
    case 7: state.factories.insert(value); break;
    case 9: state.miniGames.insert(value); break;
    default: break;
    }
}

CampaignProof::State CampaignProof::NewPlayer()
{
    // Recipe 1, England and its factory, no money; the tutorial's quests come first.
    State state;
    state.recipes = {1};
    state.countries = {0};
    state.owned = {0};
    return state;
}

CampaignProof::State CampaignProof::AfterSkipAll()
{
    // What "Skip All" leaves: the tutorial's quests finished without their rewards, recipes 1-4,
    // Germany, both mini-games, 30 of materials 1 and 7, 10 of material 25, and $10000.
    State state = NewPlayer();
    // The tutorial's quests count as finished, but their rewards are not applied; the holdings
    // below stand in for them.
    state.finished = std::set<int>(std::begin(Quor::kTutorialQuests), std::end(Quor::kTutorialQuests));
    state.recipes = {1, 2, 3, 4};
    state.countries = {0, 1};
    state.miniGames = {1, 2};
    state.materials = {{1, 30}, {7, 30}, {25, 10}};
    state.money = 10000;
    state.path = "after Skip All, ";
    return state;
}

void CampaignProof::HandIn(const Entry& t, State& state) const
{
    // Takes pieces from the rating groups that qualify, in ascending order of ratings, until the
    // asked quantity is met; groups that cannot cover it are emptied.
    auto takePieces = [&](int product, int rating1, int rating2, int quantity) {
        auto given = state.given.find(product);
        if (given == state.given.end())
            return;
        for (auto& [ratings, pieces] : given->second)
            if (ratings.first >= rating1 && ratings.second >= rating2) {
                const int taken = std::min(pieces, quantity);
                pieces -= taken;
                quantity -= taken;
            }
    };
    switch (t.type) {
    case 1: takePieces(t.props[0], t.props[1], t.props[2], t.props[3]); break;
    case 7: takePieces(t.props[0], 1, 1, t.props[3]); break;
    // Material holdings never go below 0.
    case 2:
        if (auto held = state.materials.find(t.props[0]); held != state.materials.end())
            held->second = std::max(0, held->second - t.props[1]);
        break;
    // This runs only after TargetFails found the money enough, so money stays non-negative here.
    case 3: state.money -= t.props[0]; break;
    case 4:
        // A factory already owned costs nothing again; a bought one is marked owned so later
        // targets do not pay twice.
        if (!state.owned.count(t.props[0])) {
            auto price = mData.factoryPrices.find(t.props[0]);
            state.money -= price != mData.factoryPrices.end() ? price->second : 0;
            state.owned.insert(t.props[0]);
        }
        break;
    default: break;
    }
}

void CampaignProof::Walk(State state)
{
    // Factory 0, when the data has one, is always available to the walk.
    if (mData.factories.count(0))
        state.factories.insert(0);
    mPath = state.path;
    // Every quest not already finished by the start state waits in left, ordered by id.
    std::set<int> left;
    for (const auto& [id, quest] : mData.quests)
        if (!state.finished.count(id))
            left.insert(id);
    for (;;) {
        // The quest a player meets next: the lowest id of those that unlock now.
        auto next = std::find_if(left.begin(), left.end(), [&](int id) {
            const Quest& q = mData.quests.at(id);
            // A quest with no PreQuests unlocks at once, since all_of holds on an empty range.
            return std::all_of(q.pre.begin(), q.pre.end(), [&](const Entry& e) { return PreQuestFails(e, state).empty(); });
        });
        if (next == left.end())
            break;
        const int id = *next;
        left.erase(next);
        const Quest& quest = mData.quests.at(id);
        if (quest.targets.empty() || quest.targets[0].type != 5)
            Report(quest, quest.line, "target", "quest " + std::to_string(id) + " does not start with a talk target: nobody offers it");
        for (size_t i = 0; i < quest.targets.size(); ++i) {
            const Entry& t = quest.targets[i];
            const std::string what = "quest " + std::to_string(id) + " target " + std::to_string(i);
            if (t.type == 5 && t.props.size() >= 2) {
                // A place code is (country + 1) * 10 + slot; 21 gives country 1, Germany, at slot
                // 1, the supplier.
                const int country = t.props[0] / 10 - 1, slot = t.props[0] % 10;
                // Only the first talk target counts as the place that offers the quest.
                if (i == 0)
                    mOfferingPlaces.insert(t.props[0]);
                // The report is made only for a valid country and slot, so kPlaces and CountryName
                // are read within range.
                if (!state.countries.count(country) && country >= 0 && country < mData.countries && slot >= 0 && slot <= 2)
                    Report(quest, t.line, "target", what + " is a talk at the " + kPlaces[slot] + " of " + CountryName(country) +
                                                        ", which is not released by then");
            } else if (std::string why = TargetFails(t, state); !why.empty()) {
                Report(quest, t.line, "target", what + " can never be met: " + why);
            } else {
                HandIn(t, state);
            }
            // A rate above 0 asks for the Production Machine (1), a shaping of 2 or more for
            // Refine Shaping (2), a glaze of 2 or more for Glaze Selection (3), matching
            // kMiniGames.
            if (t.type == 4 && t.props.size() >= 5) {
                if (t.props[2] > 0) mAskedMiniGames.insert(1);
                if (t.props[3] >= 2) mAskedMiniGames.insert(2);
                if (t.props[4] >= 2) mAskedMiniGames.insert(3);
            }
            // Rewards whose Props[0] names this talk target are applied as soon as that talk is
            // passed, so the next targets see them.
            if (t.type == 5)
                for (const Entry& r : quest.rewards)
                    if (!r.props.empty() && r.props[0] == int(i))
                        Apply(r, state);
        }
        state.finished.insert(id);
    }
    // Each quest still left after no more unlock is reported once, at its first PreQuest that
    // fails against the end state.
    for (int id : left) {
        const Quest& quest = mData.quests.at(id);
        for (size_t i = 0; i < quest.pre.size(); ++i)
            if (std::string why = PreQuestFails(quest.pre[i], state); !why.empty()) {
                Report(quest, quest.pre[i].line, "unlock", "quest " + std::to_string(id) + " is never unlocked: its PreQuest " +
                                                               std::to_string(i) + " (Type " + std::to_string(quest.pre[i].type) + ") never holds, " + why);
                break;
            }
    }
    // The end state is kept for Reached, which Run points at the played walk.
    mEnd = state;
}

void CampaignProof::Reached()
{
    if (mData.quests.empty())
        return;
    const Quest& first = mData.quests.begin()->second;
    auto never = [&](const std::string& text) { Report(first, 0, "reach", text); };
    for (int c = 0; c < mData.countries; ++c) {
        if (!mEnd.countries.count(c))
            never(CountryName(c) + " is never released");
        // Each released or unreleased country must have a quest offered at all three places, codes
        // (c + 1) * 10 + 0 to 2.
        for (int slot = 0; slot <= 2; ++slot)
            if (!mOfferingPlaces.count((c + 1) * 10 + slot))
                never("nobody at the " + std::string(kPlaces[slot]) + " of " + CountryName(c) + " (place " +
                      std::to_string((c + 1) * 10 + slot) + ") offers a quest");
    }
    for (const auto& [id, materials] : mData.recipes)
        if (!mEnd.recipes.count(id))
            never("recipe " + std::to_string(id) + " is never won");
    for (int c : mData.factories)
        if (!mEnd.factories.count(c))
            never("the factory in " + CountryName(c) + " is never offered for sale");
    for (int a : mData.awards)
        if (!mEnd.awards.count(a))
            never("award " + std::to_string(a) + " is never earned");
    // Reward mini-game g is named by kMiniGames[g + 1], so 1 reads Refine Shaping and 2 Glaze
    // Selection; index 1 of that table is the Production Machine, which no reward opens.
    for (int g : {1, 2})
        if (!mEnd.miniGames.count(g))
            never(std::string(kMiniGames[g + 1]) + " is never opened");
    for (int g : {1, 2, 3})
        if (!mAskedMiniGames.count(g))
            never(std::string("no production target asks for ") + kMiniGames[g]);
    // Every kind of entry the quests know is met somewhere.
    std::set<int> pre, targets, rewards;
    for (const auto& [id, quest] : mData.quests) {
        for (const Entry& e : quest.pre)
            pre.insert(e.type);
        for (const Entry& e : quest.targets)
            targets.insert(e.type);
        for (const Entry& e : quest.rewards)
            rewards.insert(e.type);
    }
    for (int k = 1; k <= 7; ++k)
        if (!pre.count(k))
            never("no quest waits on a PreQuest of Type " + std::to_string(k));
    // Target Type 6 is not among the kinds any quest must use.
    for (int k : {1, 2, 3, 4, 5, 7})
        if (!targets.count(k))
            never("no quest has a target of Type " + std::to_string(k));
    // Every reward kind from 1 to 9 is expected somewhere, named by kRewardKinds.
    for (int k = 1; k <= 9; ++k)
        if (!rewards.count(k))
            never("no quest gives a reward of Type " + std::to_string(k) + " (" + kRewardKinds[k] + ")");
}

} // namespace mkcontent
