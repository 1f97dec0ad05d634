// The Production Machine's pictures against what the program draws with them: the flames it
// starts burn inside the kiln's fire holes of the factory's room, with the machine's frame clear
// in front of them, and the level it writes in the clock's middle stays clear of the hands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/minigames/MgWine.h"
#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Recipes.h"

// Named, so that its names do not meet its neighbours' in a unity build.
namespace machineart {

using Quor::MgWine;

const std::string kContent = CONTENT_SOURCE_DIR;

TEST(MachineArt, TheFlamesBurnInsideTheKilnsFireHoles) {
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    const mkcontent::Canvas room = mkcontent::DrawPicture(mkcontent::PictureAt(content, "images/game_main/gm_bg_factory.png"), kContent + "/art");
    const mkcontent::Canvas frame = mkcontent::DrawPicture(mkcontent::PictureAt(content, "images/mg_4/ui_bg.png"), kContent + "/art");
    // Each flame's foot and where it licks: up and to either side. There the room shows the
    // hole's hot inside, a red far stronger than its blue (not the lime-washed wall, its stone
    // footing or the kiln's bricks), and the frame, drawn over the flames, leaves it open.
    const struct {
        int dx, dy;
    } around[] = {{0, 0}, {0, -14}, {-8, 0}, {8, 0}, {0, 10}};
    for (const MgWine::Place& flame : MgWine::kFlames)
        for (const auto& d : around) {
            const int x = flame.x + d.dx, y = flame.y + d.dy;
            const mkcontent::Rgba& hole = room.At(x, y);
            EXPECT_TRUE(hole.r > hole.g && hole.r > 3 * hole.b + 20)
                << "the room at " << x << "," << y << " is no fire hole: " << int(hole.r) << "," << int(hole.g) << ","
                << int(hole.b);
            EXPECT_EQ(frame.At(x, y).a, 0) << "the machine's frame covers the flame at " << x << "," << y;
        }
}

TEST(MachineArt, TheClockShowsHandsThatLeaveTheLevelClear) {
    const mkcontent::Content content = mkcontent::LoadContent(kContent);
    const mkcontent::Canvas clock = mkcontent::DrawPicture(mkcontent::PictureAt(content, "images/mg_4/clock.png"), kContent + "/art");
    const auto dark = [&](int x, int y) {
        const mkcontent::Rgba& p = clock.At(x, y);
        return p.a > 128 && p.r + p.g + p.b < 3 * 110;
    };
    // The level's digits, two at most, stand right of their left edge and above the baseline.
    const int left = MgWine::kLevel.x - MgWine::kClock.x, base = MgWine::kLevel.y - MgWine::kClock.y;
    for (int y = base - 14; y <= base; ++y)
        for (int x = left; x < left + 24; ++x) EXPECT_FALSE(dark(x, y)) << "ink where the level stands, at " << x << "," << y;
    // Hands: dark ink on the face between the middle and the hour marks.
    const double cx = clock.Width() / 2.0, cy = clock.Height() / 2.0, r = cx - 3;
    int ink = 0;
    for (int y = 0; y < clock.Height(); ++y)
        for (int x = 0; x < clock.Width(); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > r * 0.4 && d < r * 0.58 && dark(x, y)) ++ink;
        }
    EXPECT_GT(ink, 60) << "the clock has no hands";
}

} // namespace machineart
