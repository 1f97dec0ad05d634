// The quests the tutorial plays through, in its order, defined once: "Skip All" closes them, the
// content tool checks that their rewards match what the skip gives, and its campaign proof starts
// after them.
#pragma once

#include <algorithm>
#include <iterator>

namespace Quor {

inline constexpr int kTutorialQuests[] = {1, 2, 3, 4};

// Whether a quest is one of the tutorial's.
constexpr bool IsTutorialQuest(int id)
{
    return std::find(std::begin(kTutorialQuests), std::end(kTutorialQuests), id) != std::end(kTutorialQuests);
}

} // namespace Quor
