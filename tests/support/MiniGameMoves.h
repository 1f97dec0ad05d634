// The next move of a production mini-game as a player who knows the game makes it (Production
// Machine, Refine Shaping, Glaze Selection): what the scripted players of the tests click.
#pragma once

#include <utility>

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

} // namespace quortest
