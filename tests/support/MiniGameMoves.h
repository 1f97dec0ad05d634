// The next move of a production mini-game as a player who knows the game makes it (Production
// Machine, Refine Shaping, Glaze Selection): what the scripted players of the tests click.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Quor {
class MgGlaze;
class MgGlazeSrc;
class MgPuzzle;
class MgPuzzlePiece;
class MgWine;
class MgWinePiece;
} // namespace Quor

namespace quortest {

// Production Machine: in the lowest row in reach, a misplaced piece and the one holding its
// material.
std::pair<Quor::MgWinePiece*, Quor::MgWinePiece*> MachinePair(Quor::MgWine& game);
// Refine Shaping: a misplaced tile and the one on its home cell.
std::pair<Quor::MgPuzzlePiece*, Quor::MgPuzzlePiece*> ShapingPair(Quor::MgPuzzle& game);
// Glaze Selection: the covered bowl of a required glaze the product still lacks.
Quor::MgGlazeSrc* GlazeBowl(Quor::MgGlaze& game);

// How unlike two pictures of one size look: the mean over the pixels (0xAARRGGBB) where either
// shows something of the colour distance (0-255, red, green and blue averaged), each pixel laid
// over mid grey as far as its alpha shows it; two wholly blank pictures are alike (0).
double PictureDistance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
// Two pictures (two tiles of a shaping picture, two materials) closer than this cannot be told
// apart at a glance.
inline constexpr double kTellApart = 6.0;

} // namespace quortest
