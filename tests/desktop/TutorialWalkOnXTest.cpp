// The whole tutorial of the sample content under Xvfb, played by a new player with the mouse and
// the keyboard: the game runs on the test's X server in a child of the test program, and the
// tutorial's walker (TutorialWalker) decides at each step what its text asks to be clicked or
// typed. Every click and key goes through the X server as a device's would; before each click
// the screen is looked at, and the control must show there as the game drew it. At six moments
// (the first trade step, the factory's first step, the start of each mini-game lesson, the last
// quest reward) the screen matches a stored picture: the step's text box and its open rectangle,
// all else masked.
// The window is closed by its close button at the end, and the save file holds the tutorial as
// over. The walk takes about 10 minutes (15 with three at once on a loaded machine).
// With QUOR_KEEP_TEMP set the walk also keeps a screenshot of every step, to be looked at: in the
// kept folder's "steps/", "<step>-shown.png" once the step has shown for a second and
// "<step>-<n>.png" before each click the walker makes at it.
#include "game/quests/TutorFrame.h"
#include "game/shell/GameApp.h"
#include "game/shell/PlayerProfile.h"
#include "game/world/GamePhase.h"
#include "graphics/Image.h"
#include "platform/Window.h"
#include "resources/PakInterface.h"
#include "widgets/WidgetManager.h"
#include "tests/desktop/DemoPlayback.h"
#include "tests/desktop/GameOnDisplay.h"
#include "tests/desktop/GameOnX.h"
#include "tests/desktop/TutorialWalker.h"
#include "tests/desktop/XInput.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TellingApp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if defined(GAME_TOOL) && defined(CLOSE_WINDOW_TOOL)

namespace {

using namespace xdesk;

// The moments compared with stored pictures, by the step that shows.
const std::map<int, std::string> kMoments = {
    {38, "desktop/tutorial/walk_sell.png"},      // the first trade step, in the cellar
    {53, "desktop/tutorial/walk_factory.png"},   // the factory's first step
    {501, "desktop/tutorial/walk_machine.png"},  // the Production Machine's lesson
    {601, "desktop/tutorial/walk_shaping.png"},  // Refine Shaping's lesson
    {701, "desktop/tutorial/walk_glaze.png"},    // Glaze Selection's lesson
    {96, "desktop/tutorial/walk_reward.png"},    // the last quest reward
};

// Where the pointer may be drawn when it stands at (x, y).
Mask PointerAt(int x, int y)
{
    return {x - 4, y - 4, 40, 44};
}

bool In(const Mask& m, int x, int y)
{
    return x >= m.x && x < m.x + m.w && y >= m.y && y < m.y + m.h;
}

// Whether the screen of the display shows the drawn screen's pixels over the control's rectangle
// (at the 16 bits per pixel the window is drawn with), but where the pointer may lie. Only that
// rectangle is read from the server: a look comes before every click.
bool Shows(const std::string& display, const std::vector<uint32_t>& drawn, const Quor::Rect& control, const Mask& pointer)
{
    const int x0 = std::max(0, control.mX);
    const int y0 = std::max(0, control.mY);
    const int x1 = std::min(1024, control.mX + control.mWidth);
    const int y1 = std::min(768, control.mY + control.mHeight);
    if (drawn.size() != 1024u * 768u || x1 <= x0 || y1 <= y0)
        return false;
    const std::vector<uint32_t> shot = XInput::On(display).Area(x0, y0, x1 - x0, y1 - y0);
    if (shot.size() != size_t(x1 - x0) * size_t(y1 - y0))
        return false;
    int compared = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (In(pointer, x, y))
                continue;
            const uint32_t seen = shot[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)];
            if ((seen & 0xF8FCF8u) != (drawn[size_t(y) * 1024 + size_t(x)] & 0xF8FCF8u))
                return false;
            ++compared;
        }
    return compared > 0;
}

// The step's text box and its open rectangle are compared; the pointer and the arrow are not.
std::vector<Mask> MomentMasks(const Quor::TutorFrame& frame, const Quor::TutorStep& step, const Mask& pointer)
{
    // The box's soft rim blends over what moves behind it (a kiln's flame, fireworks): inside the
    // part of its picture that shows.
    constexpr int kRim = 8;
    std::vector<Mask> kept;
    if (Quor::Image* box = Quor::TutorStepImage(step.Img)) {
        Quor::Rect shown = ShownPart(box);
        if (shown.mWidth <= 0)  // unreadable: the whole picture is compared
            shown = Quor::Rect(0, 0, box->GetWidth(), box->GetHeight());
        if (shown.mWidth > 2 * kRim && shown.mHeight > 2 * kRim)
            kept.push_back({step.ImgX + shown.mX + kRim, step.ImgY + shown.mY + kRim, shown.mWidth - 2 * kRim,
                            shown.mHeight - 2 * kRim});
    }
    const Quor::Rect open = frame.OpenRect(step);
    if (open.mWidth > 0)
        kept.push_back({open.mX, open.mY, open.mWidth, open.mHeight});
    std::vector<Mask> masks = MaskAllBut({0, 0, 1024, 768}, kept);
    masks.push_back(pointer);
    // The step's arrow bobs by the clock: the screenshot catches it in any of its cels.
    const Quor::TutorFrame::Pointer arrow = frame.PointerOf(step);
    if (arrow.arrow != nullptr)
        masks.push_back({arrow.x, arrow.y, arrow.arrow->GetCelWidth(), arrow.arrow->GetCelHeight()});
    return masks;
}

Quor::TutorFrame* FrameOf(Quor::GameApp& game)
{
    auto* phase = dynamic_cast<Quor::GamePhase*>(game.screens[Quor::SCREEN_GAME]);
    auto* frame = phase ? dynamic_cast<Quor::TutorFrame*>(phase->mPanels[Quor::PANEL_TUTOR]) : nullptr;
    return frame != nullptr && !frame->IsClosed() ? frame : nullptr;
}

} // namespace

TEST(TutorialWalkOnX, ANewPlayerPlaysTheWholeTutorialWithMouseAndKeys)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    Quor::PlayerProfile player = NewPlayer("Ada");
    player.tutorialStep = 0;
    WriteProfiles(home, player);
    GameOnX x("", GameFolder(), home);
    ASSERT_TRUE(x.ServerUp());

    const std::string report = dir.File("report.txt");
    const auto start = std::chrono::steady_clock::now();
    const int status = RunInChild([&] {
        std::ofstream out(report, std::ios::trunc);
        auto* game = new GameOnDisplay(x.Environment());
        game->Init();
        Mask pointer = PointerAt(512, 384);
        auto send = [&](uint32_t message, uint32_t wParam, int px, int py) {
            if (message == plat::WM_MOUSEMOVE) {
                x.Move(px, py);
                pointer = PointerAt(px, py);
            } else if (message == plat::WM_LBUTTONDOWN) {
                XInput::On(x.Display()).Button(1, true);
            } else if (message == plat::WM_LBUTTONUP) {
                XInput::On(x.Display()).Button(1, false);
            } else if (message == plat::WM_CHAR) {
                x.Type(std::string(1, char(wParam)));
            } else if (message == plat::WM_KEYDOWN) {
                static const std::map<uint32_t, std::string> keys = {
                    {8, "BackSpace"}, {9, "Tab"}, {13, "Return"}, {27, "Escape"}, {35, "End"}};
                if (auto key = keys.find(wParam); key != keys.end())
                    x.Key(key->second);
            }
        };
        TutorialWalker walker(*game, send);
        // The screenshots of the steps, when the run is kept.
        const bool shots = std::getenv("QUOR_KEEP_TEMP") != nullptr;
        const std::string steps = dir.File("steps");
        if (shots)
            std::filesystem::create_directories(steps);
        std::map<int, int> shotsOf;
        auto shoot = [&](int step, const std::string& what) {
            quortest::WritePng(steps + "/" + std::to_string(step) + "-" + what + ".png", x.Desktop(), 1024, 768);
        };
        int shownStep = -1000;
        int shownAt = 0;
        std::map<int, bool> compared;
        int looks = 0;
        int unseen = 0;
        walker.mLook = [&](const Quor::Rect& control) {
            ++looks;
            // What the game draws now, presented whole, against the screenshot.
            game->mWidgetManager->SetAllDirty();
            game->Redraw();
            const std::vector<uint32_t> drawn = ScreenImagePixels(*game);
            if (!Eventually([&] { return Shows(x.Display(), drawn, control, pointer); }, 5s)) {
                ++unseen;
                return false;
            }
            Quor::TutorFrame* frame = FrameOf(*game);
            if (frame == nullptr)
                return true;
            if (shots)
                shoot(frame->mStepId, std::to_string(++shotsOf[frame->mStepId]));
            // A moment is the click on the step's own control: in its open rectangle, or any
            // where the step opens none (not a gallery or bonus closed on the way).
            const Quor::Rect open = frame->OpenRect(frame->mSteps.at(frame->mStepId));
            const bool own = open.mWidth <= 0 || (control.mX >= open.mX && control.mY >= open.mY &&
                                                  control.mX + control.mWidth <= open.mX + open.mWidth &&
                                                  control.mY + control.mHeight <= open.mY + open.mHeight);
            const auto moment = kMoments.find(frame->mStepId);
            if (own && moment != kMoments.end() && !compared[moment->first]) {
                compared[moment->first] = true;
                const std::string differs =
                    x.Still(moment->second, MomentMasks(*frame, frame->mSteps.at(frame->mStepId), pointer), 10s);
                out << "moment " << moment->first << (differs.empty() ? " matched" : " " + differs) << '\n';
            }
            return true;
        };
        bool closing = false;
        game->mOnUpdate = [&](GameOnDisplay& g) {
            if (closing)
                return;
            if (Quor::TutorFrame* frame = shots ? FrameOf(g) : nullptr) {
                if (frame->mStepId != shownStep) {
                    shownStep = frame->mStepId;
                    shownAt = g.mUpdateCount;
                } else if (g.mUpdateCount == shownAt + 100) {
                    g.mWidgetManager->SetAllDirty();
                    g.Redraw();
                    shoot(shownStep, "shown");
                }
            }
            const bool late = std::chrono::steady_clock::now() - start > 1500s;
            if (!walker.Act() || late) {
                // The window's close button, as the window manager sends it.
                closing = true;
                XRun(x.Display(), std::string(CLOSE_WINDOW_TOOL) + " '" GAME_WINDOW_TITLE "'");
                if (late)
                    out << "problem the walk took too long, at update " << g.mUpdateCount << '\n';
            }
        };
        game->Start();
        for (const std::string& problem : walker.mProblems)
            out << "problem " << problem << '\n';
        for (const auto& box : game->mBoxes)
            out << "problem a message box: " << box.Said() << '\n';
        out << "final " << game->GetCurrentProfile().tutorialStep << '\n';
        out << "looks " << looks << " unseen " << unseen << " updates " << game->mUpdateCount << '\n';
        delete game;
        return 0;
    }, 1600s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string walk = ReadText(report);
    std::fprintf(stderr, "The walk on X took %.0f s:\n%s", seconds, walk.c_str());
    ASSERT_EQ(status, 0);

    EXPECT_EQ(walk.find("problem "), std::string::npos);
    EXPECT_NE(walk.find("final " + std::to_string(Quor::TutorialFinished) + "\n"), std::string::npos);
    for (const auto& [step, golden] : kMoments) {
        EXPECT_NE(walk.find("moment " + std::to_string(step) + " matched\n"), std::string::npos) << golden;
    }
    Quor::PlayerProfile saved;
    ASSERT_TRUE(ReadSlot0(home, saved));
    EXPECT_EQ(saved.tutorialStep, Quor::TutorialFinished);
}

#endif
