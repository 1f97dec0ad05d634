// Where a press lands on a control of the game's widget listing: its middle, or away from the
// controls drawn over it.
#include "tests/desktop/GameOnX.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Seen = Quor::WidgetWatch::Seen;

Seen Control(int id, int x, int y, int w, int h, const std::string& kind = "ButtonWidget")
{
    Seen s;
    s.mKind = kind;
    s.mId = id;
    s.mOwner = "Panel";
    s.mRect = Quor::Rect(x, y, w, h);
    return s;
}

TEST(OpenPoint, TheMiddleUnlessAControlOverItLiesNear)
{
    const Seen screen = Control(1, 0, 0, 1024, 768);
    // A button over the screen's middle, as a page's material over its whole-screen back button.
    const Seen overMiddle = Control(2, 465, 377, 70, 70);
    struct Case {
        const char* what;
        std::vector<Seen> controls;
        size_t pressed;
        int x, y;
    };
    const Case cases[] = {
        {"alone", {screen}, 0, 512, 384},
        {"a button elsewhere", {screen, Control(2, 900, 10, 64, 32)}, 0, 512, 384},
        // Eight pixels clear of the button, straight up from the middle: the nearest such point.
        {"a button over the middle", {screen, overMiddle}, 0, 512, 368},
        {"a button listed before lies under it", {overMiddle, screen}, 1, 512, 384},
        {"a container passes the mouse on", {screen, Control(-1, 0, 0, 1024, 768, "Widget")}, 0, 512, 384},
        {"covered whole: the middle", {Control(1, 100, 100, 40, 40), Control(2, 0, 0, 1024, 768)}, 0, 120, 120},
        {"the button itself", {screen, overMiddle}, 1, 500, 412},
    };
    for (const Case& c : cases) {
        const Quor::Point p = xdesk::OpenPoint(c.controls, c.pressed);
        EXPECT_EQ(p.mX, c.x) << c.what;
        EXPECT_EQ(p.mY, c.y) << c.what;
    }
}

} // namespace
