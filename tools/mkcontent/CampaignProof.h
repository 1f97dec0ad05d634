// The proof, from the game data alone, that the quests make a campaign a new player can finish:
// every reference of a quest entry resolves, every step can be handed in, no quests wait on each
// other, and a player who follows the quests in order, whether the tutorial was played through or
// skipped with "Skip All", can unlock each one and meet each target with the countries, recipes,
// factories, mini-games, goods and money the quests before gave (goods counted with their
// quantities and used up when handed in); at the end every country, recipe, factory for sale,
// award and mini-game has been reached.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mkcontent {

class CampaignProof {
public:
    struct Entry {
        int line = 0;
        int type = 0;
        std::vector<int> props;
        std::string des;     // its short text (the help hint)
        std::string subDes;  // what the quest tab and the details show of it (targets only)
    };
    struct Quest {
        int line = 0;
        std::string file;  // "DataQuest_0.xml"
        std::vector<Entry> pre, rewards, targets;
    };
    struct Speech {
        int line = 0;
        int type = 0;
        int lines = 0;  // its Des texts
    };
    // What the proof reads; the linter fills it from the files.
    struct Data {
        std::map<int, Quest> quests;
        std::map<int, std::vector<int>> recipes;             // recipe Id -> its materials
        std::map<int, std::vector<int>> sold;                // country -> the materials its supplier sells
        std::set<int> factories;                             // countries with a factory place
        std::map<int, std::vector<Speech>> speeches;         // character -> speeches by Id
        std::set<int> materials, awards;
        std::map<int, int> factoryPrices;                    // country -> what its factory costs
        std::map<int, long long> pieceCosts;                 // recipe -> what the materials of a piece cost
        int countries = 8;
    };
    struct Message {
        std::string file;
        int line = 0;
        std::string rule;
        std::string text;
    };

    explicit CampaignProof(const Data& data) : mData(data) {}
    // Every fault found, in quest order; empty when the campaign holds.
    std::vector<Message> Run();

private:
    // What a player following the quests has at some point of the campaign.
    struct State {
        std::set<int> finished, recipes, countries, factories, owned, awards, miniGames;
        std::map<int, int> materials;  // material -> count given by rewards and not yet handed in
        // Pieces given by rewards and not yet handed in or sold: product -> (ratings -> count).
        std::map<int, std::map<std::pair<int, int>, int>> given;
        // The money the quests themselves bring: the start, money rewards, less the payments and
        // the factories bought. Sales and materials are left out: the walk in play shows them.
        long long money = 0;
        std::string path;  // how the player began, for the messages of the skipped tutorial
    };

    void Report(const Quest& quest, int line, const std::string& rule, const std::string& text);
    void References();
    void HandIns();
    void Cycles();
    // Follows the quests from a start: a new player before the tutorial, or one who skipped it.
    void Walk(State state);
    static State NewPlayer();
    static State AfterSkipAll();
    void Reached();

    // Why the entry does not hold or cannot be met in the state; empty when it can.
    std::string PreQuestFails(const Entry& entry, const State& state) const;
    std::string TargetFails(const Entry& entry, const State& state) const;
    // Why `pieces` pieces of a product asked at once lie beyond the money model; empty when not.
    std::string CostFails(int product, long long pieces, const std::string& what, const State& state) const;
    std::string ProductFails(int product, int rating1, int rating2, int quantity, const State& state) const;
    void Apply(const Entry& reward, State& state) const;
    // A target met is handed in: the goods and money it asks for leave the player.
    void HandIn(const Entry& target, State& state) const;
    // Pieces of a product at these ratings or better given by rewards.
    static int GivenPieces(int product, int rating1, int rating2, const State& state);

    const Data& mData;
    std::vector<Message> mMessages;
    std::set<int> mAskedMiniGames;  // 1 Production Machine, 2 Refine Shaping, 3 Glaze Selection
    std::set<int> mOfferingPlaces;  // NpcIds where a quest starts
    State mEnd;
    std::set<std::string> mReported;  // texts of the played path, not repeated for the skipped one
    std::string mPath;                // what the messages of the walk under way begin with
};

} // namespace mkcontent
