// What a player of Glaze Selection remembers of its bowls: the glaze each bowl showed, drawn and
// uncovered, for as long as a person needs to take it in (a quarter second, counted in the game's
// updates), by the bowl's place on the screen. A glaze seen for less is not known; a new board
// (a bowl not met before) makes all new. The bowls to open are those remembered to hold a glaze the
// piece still lacks, as the list of required glazes and the piece show.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <utility>

namespace Quor {
class MgGlaze;
class MgGlazeSrc;
class Widget;
} // namespace Quor

namespace xdesk {

class BowlMemory {
public:
    // Updates a glaze must show before it is known.
    static constexpr int kLookUpdates = 25;
    // How far a cover must hang up for the glaze under it to be made out (its full lift is 50).
    static constexpr int kHalfLift = 25;

    // Looks at the board after an update; `shown` tells whether a bowl is on the screen where the
    // pointer can reach it.
    void Watch(Quor::MgGlaze& game, const std::function<bool(const Quor::Widget*)>& shown);
    // A bowl on the board remembered to hold a glaze the piece still lacks (a covered one when
    // `covered`); none when none is, or while the board's blocker is up.
    Quor::MgGlazeSrc* Next(Quor::MgGlaze& game, bool covered = false) const;
    // A covered bowl on the board remembered to hold a glaze the piece does not lack: a pick that
    // costs a chance and glazes nothing (how a player ends the game at the result it has). None
    // when none is known, or while the board's blocker is up.
    Quor::MgGlazeSrc* Spare(Quor::MgGlaze& game) const;
    // A new game: nothing known.
    void Forget();

    int mLongestShow = 0;  // the most updates in a row a bowl of the board showed its glaze

private:
    std::map<std::pair<int, int>, int> mKnown;  // the glaze known at a place of the board
    std::map<std::pair<int, int>, int> mShown;  // updates in a row the bowl there has shown its glaze
    std::set<const Quor::MgGlazeSrc*> mBoard;   // the bowls of the board looked at last
};

} // namespace xdesk
