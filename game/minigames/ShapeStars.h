// The puzzles Refine Shaping counts for its shape stars. The game rates by them, and the content
// tool checks every text that states the rule against them, so the rule is written only here.
#pragma once

namespace Quor {

// Puzzles solved before the clock runs out for one, two and three shape stars: the level rises at
// the first two, and the last ends the game with a bonus for the time left.
inline constexpr int kShapeStarScores[3] = {2, 5, 9};

} // namespace Quor
