// The check that each quest's texts say what its data ask: a talk step names the character its
// Props give and the place and country where that character stands ("Talk to Old Sam: England,
// Cellar"); a delivery, a sale, a payment and a production name the goods and each amount (pieces,
// dollars, pieces a day) and the stars their Props ask. The player follows the texts, never the
// numbers, so a text that says 10 where the data ask 13 leads every player astray. So do the
// reward lines: a reward's text and the words of the talk that pays it give the count or sum that
// its Props pay ("10 Sunrise Vases", "I had ten Sunrise Vases made for you").
#pragma once

#include "tools/mkcontent/CampaignProof.h"

#include <map>
#include <string>
#include <vector>

namespace mkcontent {

class QuestTexts {
public:
    // The names as the screens show them, by id.
    struct Names {
        std::map<int, std::string> characters, recipes, materials, countries;
        std::map<std::pair<int, int>, std::string> words;  // (character, speech) -> its lines
    };

    QuestTexts(const std::map<int, CampaignProof::Quest>& quests, const Names& names) : mQuests(quests), mNames(names) {}
    // Every text that says other than its data, in quest order.
    std::vector<CampaignProof::Message> Run();

private:
    // What is wrong with the text of a target (its Des or SubDes); empty when it agrees.
    std::string TalkFails(const CampaignProof::Entry& target, const std::string& text, bool withPlace) const;
    std::string GoodsFails(const std::string& text, const std::string& goods, int amount) const;
    // What is wrong with the reward lines of a quest; one text per fault.
    std::vector<std::string> RewardFails(const CampaignProof::Quest& quest, size_t index) const;
    static std::string StarsFail(const std::string& text, int shape, int glaze);

    const std::map<int, CampaignProof::Quest>& mQuests;
    const Names& mNames;
};

} // namespace mkcontent
