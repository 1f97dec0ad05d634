// The proof, from the game data alone, that the quests make a campaign a new player can finish:
// every reference of a quest entry resolves, every step can be handed in, no quests wait on each
// other, and a player who follows the quests in order can unlock each one and meet each target
// with the countries, recipes, factories and mini-games the quests before gave; at the end every
// country, recipe, factory for sale, award and mini-game has been reached.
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
        std::string des;  // what the quest tab shows of it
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
        std::set<int> finished, recipes, countries, factories, awards, miniGames, materials;
        std::map<int, std::pair<int, int>> given;  // product -> best ratings of pieces given by rewards
    };

    void Report(const Quest& quest, int line, const std::string& rule, const std::string& text);
    void References();
    void HandIns();
    void Cycles();
    void Walk();
    void Reached();

    // Why the entry does not hold or cannot be met in the state; empty when it can.
    std::string PreQuestFails(const Entry& entry, const State& state) const;
    std::string TargetFails(const Entry& entry, const State& state) const;
    std::string ProductFails(int product, int rating1, int rating2, const State& state) const;
    void Apply(const Entry& reward, State& state) const;

    const Data& mData;
    std::vector<Message> mMessages;
    std::set<int> mAskedMiniGames;  // 1 Production Machine, 2 Refine Shaping, 3 Glaze Selection
    std::set<int> mOfferingPlaces;  // NpcIds where a quest starts
    State mEnd;
};

} // namespace mkcontent
