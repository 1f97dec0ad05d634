// The eyes of a walker: one whole drawing of the game's screen, as the game draws it, taken in as
// a player takes it in: each text written and each picture drawn, with the rectangle it stands
// in. What the screen does not draw (a state behind it, a record) is not there to be read.
#pragma once

#include "graphics/DrawWatch.h"

#include <string>
#include <vector>

namespace Quor {
class Image;
class QuorAppBase;
struct Rect;
} // namespace Quor

namespace xdesk {

class ScreenReader {
public:
    using Drawn = Quor::DrawWatch::Drawn;

    explicit ScreenReader(Quor::QuorAppBase& app) : mApp(app) {}

    // Draws the whole screen of the application as it draws it, every widget anew; false when
    // there is no screen to draw into.
    static bool DrawWhole(Quor::QuorAppBase& app);
    // Draws the whole screen and keeps what it showed; false when there is no screen to draw.
    bool Read();
    // What the last reading showed, in the order it was drawn (the last on top).
    const std::vector<Drawn>& Shown() const { return mShown; }
    // The texts standing wholly within an area, top to bottom and left to right.
    std::vector<Drawn> TextsIn(const Quor::Rect& area) const;
    // The pictures whose corner lies within an area, in the order drawn.
    std::vector<Drawn> PicturesIn(const Quor::Rect& area) const;
    // The first text that begins with `prefix`, the prefix taken off; empty when none does.
    std::string After(const std::string& prefix) const;

private:
    Quor::QuorAppBase& mApp;
    std::vector<Drawn> mShown;
};

} // namespace xdesk
