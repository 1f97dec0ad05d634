// What a player of Glaze Selection remembers of its bowls: the glaze picture each bowl drew while
// no cover was drawn over it or its cover hung at least half up, by the bowl's place on the screen. The eye takes in one bowl at
// a time: a glaze is known once the eye has rested on its bowl, uncovered, for as long as a person
// needs to take it in (a quarter second, counted in the game's updates), and then moves to the
// next uncovered bowl it does not know; a board shown for a glimpse teaches a glaze, not all. A
// new board (a bowl not met before) makes all new. The bowls to open are those remembered to hold
// a glaze the piece still lacks: a glaze of the list of required glazes drawn without its tick.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Quor {
class Image;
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

    // Looks at the board after an update, at what each bowl draws; `shown` tells whether a bowl is
    // on the screen where the pointer can reach it.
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
    // The bowls of the board whose glaze is known.
    int Known() const { return int(mKnown.size()); }

    int mLongestShow = 0;  // the most updates in a row a bowl of the board showed its glaze

private:
    // The glaze pictures of the list under the piece drawn without their tick.
    std::vector<const Quor::Image*> Lacking(Quor::MgGlaze& game) const;

    using Place = std::pair<int, int>;
    std::map<Place, const Quor::Image*> mKnown;  // the glaze picture known at a place of the board
    Place mEye{-1, -1};                          // the bowl the eye rests on
    int mEyeFor = 0;                             // updates it has rested there on the glaze
    std::map<std::pair<int, int>, int> mShown;  // updates in a row the bowl there has shown its glaze
    std::set<const Quor::MgGlazeSrc*> mBoard;   // the bowls of the board looked at last
};

} // namespace xdesk
