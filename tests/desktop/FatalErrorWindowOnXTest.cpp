// The crash report's "Fatal Error!" window on an X server of the test's own (Xvfb), run in a child
// process as the crash catcher runs it, with a report server set but no application object: the
// crash message above the report's box with its scroll bar, "Send Report" greyed beside "Close
// Now"; the whole report is scrolled through to its last line by the wheel and the arrows, a click
// on the greyed button does nothing, and "Close Now" ends it. Skipped where Xvfb or xdotool is
// missing; the last line is read by OCR where tesseract is installed.
#include "app/CrashCatcher.h"
#include "app/HTTPTransfer.h"
#include "tests/desktop/CrashWindowShots.h"
#include "tests/desktop/OnX.h"
#include "tests/desktop/XSession.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xdesk;
using namespace crashshots;

// Colours of the window's parts.
constexpr uint32_t kBoxBorder = 0x7A7A7A, kButtonBorder = 0xADADAD, kGreyedBorder = 0xBFBFBF;
constexpr uint32_t kTrack = 0xF0F0F0, kThumb = 0xC2C2C2;
constexpr int kBar = 17; // the scroll bar's width, and the height of its arrows

// Forty lines, far more than the box shows; the last one says so.
std::string Report()
{
    std::string text = "Exception: Access Violation\r\n";
    for (int i = 2; i < 40; ++i)
        text += "Frame " + std::to_string(i) + ": 0x0040" + std::to_string(1000 + i) + "\r\n";
    return text + "THE LAST LINE OF THE REPORT";
}

pid_t StartFatalError(const std::string& display, const std::string& log)
{
    if (const pid_t pid = ForkWindowChild(display, log); pid != 0)
        return pid;
    Quor::ReportHost = "127.0.0.1:9";
    Quor::CrashCatcher::mApp = nullptr;
    Quor::CrashCatcher::ShowCrashWindow("Exception at 0001:00000010", Report());
    std::fprintf(stderr, "window done\n");
    std::fflush(nullptr);
    _exit(0);
}

// The words tesseract reads in the rectangle of a screenshot; empty without tesseract.
std::string Read(const std::string& display, const std::string& shot, const std::string& png, const Rect& r)
{
    XRun(display, "convert '" + shot + "' -crop " + std::to_string(r.w) + "x" + std::to_string(r.h) + "+" +
                      std::to_string(r.x) + "+" + std::to_string(r.y) + " -scale 300% '" + png + "'");
    return XRun(display, "OMP_THREAD_LIMIT=1 tesseract '" + png + "' stdout --psm 6 2>/dev/null");
}

} // namespace

using FatalErrorWindowOnX = xdesk::OnX;

TEST_F(FatalErrorWindowOnX, TheWholeReportScrollsAndTheButtonsStandAsPlaced)
{
    const std::string& display = Display();
    const pid_t child = StartFatalError(display, log);
    ASSERT_GT(child, 0);
    Reaper reaper{child};

    Rect window;
    ASSERT_TRUE(ShowsAtItsPlace(display, "Fatal Error!", window)) << ReadText(log);

    // The report's box at (8, 92), 384 x 168; "Send Report" greyed at (8, 268) and "Close Now"
    // at (204, 268), each 188 x 24.
    std::vector<uint8_t> shot;
    const auto frames =
        WaitForFrames(display, dir, "fatal", window, {{kBoxBorder, 1}, {kButtonBorder, 1}, {kGreyedBorder, 1}}, shot);
    const std::vector<Rect>& boxes = frames[0];
    const std::vector<Rect>& buttons = frames[1];
    const std::vector<Rect>& greyed = frames[2];
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_EQ(greyed.size(), 1u);
    const Rect box = boxes[0];
    for (const auto& [found, x, y, w, h] : {std::tuple{box, 8, 92, 384, 168}, std::tuple{greyed[0], 8, 268, 188, 24},
                                           std::tuple{buttons[0], 204, 268, 188, 24}}) {
        EXPECT_EQ(found.x - window.x, x) << y;
        EXPECT_EQ(found.y - window.y, y) << x;
        EXPECT_EQ(found.w, w) << x << "," << y;
        EXPECT_EQ(found.h, h) << x << "," << y;
    }

    // The scroll bar runs down the box's right side: its thumb at the top of the track.
    const int barX = box.x + box.w - 1 - kBar / 2 - 1;
    const int trackTop = box.y + 1 + kBar, trackBottom = box.y + box.h - 2 - kBar;
    auto thumbAt = [&](const std::vector<uint8_t>& rgb, int y) { return Pixel(rgb, barX, y) == kThumb; };
    EXPECT_TRUE(thumbAt(shot, trackTop));
    EXPECT_FALSE(thumbAt(shot, trackBottom));
    EXPECT_EQ(Pixel(shot, barX, trackBottom), kTrack);

    // A click on the greyed button does nothing; the wheel then scrolls to the end of the report,
    // where the thumb stands at the bottom of the track and the last line shows.
    Click(display, greyed[0].CentreX(), greyed[0].CentreY());
    XInput::On(display).Move(box.CentreX(), box.CentreY());
    XInput::On(display).Click(5, 20, 5ms);
    std::vector<uint8_t> end;
    ASSERT_TRUE(Eventually([&] {
        end = Screenshot(display, dir, "fatal-end");
        return end.size() == shot.size() && thumbAt(end, trackBottom);
    }));
    EXPECT_FALSE(thumbAt(end, trackTop));
    EXPECT_TRUE(WindowShows(display, "Fatal Error!"));
    const std::string words = Read(display, dir.File("fatal-end.png"), dir.File("read.png"), box);
    if (!words.empty()) {
        EXPECT_NE(words.find("LAST LINE"), std::string::npos) << words;
    }

    // The up arrow moves it back by a line: the thumb leaves the bottom of the track.
    Click(display, barX, box.y + 1 + kBar / 2);
    ASSERT_TRUE(Eventually([&] { return !thumbAt(Screenshot(display, dir, "fatal-up"), trackBottom); }));

    Click(display, buttons[0].CentreX(), buttons[0].CentreY());
    int status = -1;
    ASSERT_TRUE(Eventually([&] { return waitpid(child, &status, WNOHANG) == child; })) << ReadText(log);
    reaper.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log);
    EXPECT_NE(ReadText(log).find("window done"), std::string::npos) << ReadText(log);
    EXPECT_FALSE(WindowShows(display, "Fatal Error!"));
}

// The report's text is selected by dragging over it and copied with Ctrl+C: the selection is the
// primary selection, the copy the clipboard, both with the report's line breaks as "\n"; Ctrl+A
// takes the whole report.
TEST_F(FatalErrorWindowOnX, TheReportsTextIsSelectedAndCopied)
{
    if (!Have("xclip"))
        GTEST_SKIP() << "xclip missing";
    const std::string& display = Display();
    const pid_t child = StartFatalError(display, log);
    ASSERT_GT(child, 0);
    Reaper reaper{child};
    Rect window;
    ASSERT_TRUE(ShowsAtItsPlace(display, "Fatal Error!", window)) << ReadText(log);
    std::vector<uint8_t> shot;
    const Rect box = WaitForFrames(display, dir, "fatal", window, {{kBoxBorder, 1}}, shot)[0].at(0);

    // From the start of the first line to past the end of the second (lines 10 to 20 pixels
    // high, text 4 pixels inside the box).
    XInput& input = XInput::On(display);
    input.Move(box.x + 4, box.y + 7);
    input.Button(1, true);
    input.Move(box.x + 200, box.y + 4 + 20);
    input.Move(box.x + 300, box.y + 4 + 20);
    input.Button(1, false);
    const auto read = [&](const char* selection) {
        return XRun(display, std::string("xclip -selection ") + selection + " -o 2>/dev/null");
    };
    const std::string twoLines = "Exception: Access Violation\nFrame 2: 0x00401002";
    std::string primary;
    EXPECT_TRUE(Eventually([&] { return (primary = read("primary")) == twoLines; })) << primary;
    std::vector<uint8_t> selected;
    ASSERT_TRUE(Eventually([&] {
        selected = Screenshot(display, dir, "fatal-selected");
        return selected.size() == shot.size() && selected != shot; // the selection is drawn
    }));
    input.Keys("ctrl+c");
    std::string clipboard;
    EXPECT_TRUE(Eventually([&] { return (clipboard = read("clipboard")) == twoLines; })) << clipboard;

    std::string whole = Report();
    for (size_t at; (at = whole.find("\r\n")) != std::string::npos;)
        whole.erase(at, 1);
    input.Keys("ctrl+a ctrl+c");
    EXPECT_TRUE(Eventually([&] { return (clipboard = read("clipboard")) == whole; })) << clipboard;
}
