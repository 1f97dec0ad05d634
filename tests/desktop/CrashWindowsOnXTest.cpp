// The crash report's "Error Details" and "Submitting Report" windows on an X server of the
// test's own (Xvfb), run in a child process as the crash catcher runs them, sending to a report
// server on 127.0.0.1: what is typed and pasted into the details window reaches the request's "usertext"
// part, and Abort during a slow transfer closes the progress window. The buttons and the text
// box are found on a screenshot before they are clicked. Skipped where Xvfb or xdotool,
// or xclip for the clipboard, is missing.
#include "app/CrashCatcher.h"
#include "app/HTTPTransfer.h"
#include "tests/desktop/CrashWindowShots.h"
#include "tests/desktop/OnX.h"
#include "tests/desktop/XSession.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xdesk;
using namespace crashshots;

// The crash windows' report server and the clock of the progress window, which stands at 13 s
// from its second reading on.
int gReportPort = 0;

uint32_t ThirteenSecondsOn()
{
    static bool started = false;
    if (!started) {
        started = true;
        return 0;
    }
    return 13000;
}

// The child: the details window and what follows it, as the crash window's "Send Report" opens
// them. Its error output goes to the log.
pid_t StartCrashWindows(const std::string& display, const std::string& log)
{
    if (const pid_t pid = ForkWindowChild(display, log); pid != 0)
        return pid;
    Quor::ReportHost = "127.0.0.1:" + std::to_string(gReportPort);
    Quor::CrashCatcher::mErrorTitle = "Exception at 0001:00000010";
    Quor::CrashCatcher::mErrorText = "Exception: Access Violation\r\n";
    Quor::CrashCatcher::mProgressClock = ThirteenSecondsOn;
    Quor::CrashCatcher::mClosed = false;
    Quor::CrashCatcher::ShowSubmitInfoWindow();
    std::fprintf(stderr, "closed %d, result %d\n", Quor::CrashCatcher::mClosed ? 1 : 0,
                 Quor::gHTTPTransfer.GetResult());
    std::fflush(nullptr);
    _exit(0);
}

} // namespace

using CrashWindowsOnX = xdesk::OnX;

TEST_F(CrashWindowsOnX, DetailsTextIsSentAndAbortEndsASlowTransfer)
{
    if (!Have("xclip"))
        GTEST_SKIP() << "xclip missing";
    const std::string& display = Display();

    // The server takes the report and keeps its answer back far longer than the test runs.
    quortest::LoopbackServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 600000}});
    gReportPort = server.Port();
    server.WaitUntilListening();
    const pid_t child = StartCrashWindows(display, log);
    ASSERT_GT(child, 0);
    Reaper reaper{child};

    // "Error Details": 400 x 300 at (64, 64), the text box above the buttons "Continue" and
    // "Abort", side by side at the bottom.
    Rect details;
    ASSERT_TRUE(ShowsAtItsPlace(display, "Error Details", details)) << ReadText(log);
    std::vector<uint8_t> shot;
    auto frames = WaitForFrames(display, dir, "details", details, {{0x7A7A7A, 1}, {0xADADAD, 2}}, shot);
    const std::vector<Rect>& boxes = frames[0];
    std::vector<Rect>& buttons = frames[1];
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(buttons.size(), 2u);
    std::sort(buttons.begin(), buttons.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
    EXPECT_EQ(buttons[0].y, details.y + 268);
    EXPECT_EQ(buttons[0].w, 188);
    EXPECT_EQ(buttons[1].x, details.x + 204);
    EXPECT_GT(buttons[0].y, boxes[0].y + boxes[0].h);

    // Typing, Enter and Backspace in the box, then "Continue".
    XInput& input = XInput::On(display);
    input.Move(boxes[0].CentreX(), boxes[0].CentreY());
    input.Type("The plates fell", 10ms);
    input.Keys("Return");
    input.Type("off the shelfX", 10ms);
    input.Keys("BackSpace");
    std::vector<uint8_t> typed;
    ASSERT_TRUE(Eventually([&] {
        typed = Screenshot(display, dir, "details-typed");
        return typed.size() == shot.size() && typed != shot; // the text is drawn
    }));
    // A new line and the clipboard's text pasted (UTF-8 on the clipboard, Windows-1252 in the
    // box), more than the box keeps.
    const std::string clip = "Cr\u00e8me br\u00fbl\u00e9e, 5 \u20ac\n" + std::string(9000, 'x');
    quortest::WriteFile(dir.File("clip.txt"), clip);
    XRun(display, "xclip -selection clipboard -i " + dir.File("clip.txt") + " >/dev/null");
    // The clipboard's owner answers before the paste is asked of it (on a loaded machine it may
    // take a while to start), and the new line is drawn before the paste.
    ASSERT_TRUE(Eventually([&] { return XRun(display, "xclip -selection clipboard -o 2>/dev/null") == clip; }));
    XInput::On(display).Keys("Return");
    ASSERT_TRUE(Eventually([&] {
        std::vector<uint8_t> broken = Screenshot(display, dir, "details-return");
        if (broken.size() != typed.size() || broken == typed)
            return false;
        typed = broken;
        return true;
    }));
    XInput::On(display).Keys("ctrl+v");
    ASSERT_TRUE(Eventually([&] {
        std::vector<uint8_t> pasted = Screenshot(display, dir, "details-pasted");
        return pasted.size() == typed.size() && pasted != typed; // the box shows its last lines
    }));
    // All of the box's text selected and copied goes to the clipboard in UTF-8, a line a line.
    const std::string lines = "The plates fell\noff the shelf\nCr\u00e8me br\u00fbl\u00e9e, 5 \u20ac\n";
    const std::string copied = lines + std::string(8191 - 51, 'x');
    XInput::On(display).Keys("ctrl+a ctrl+c");
    std::string onClipboard;
    EXPECT_TRUE(Eventually([&] {
        onClipboard = XRun(display, "xclip -selection clipboard -o 2>/dev/null");
        return onClipboard == copied;
    })) << onClipboard.substr(0, 80);
    Click(display, buttons[0].CentreX(), buttons[0].CentreY());

    // "Submitting Report": 240 x 64 with its "Abort" button, while the server holds the answer.
    ASSERT_TRUE(Eventually([&] { return WindowShows(display, "Submitting Report"); })) << ReadText(log);
    EXPECT_FALSE(WindowShows(display, "Error Details"));
    const Rect progress{FindWindow(display, "^Submitting Report$")};
    EXPECT_EQ(progress.w, 240);
    EXPECT_EQ(progress.h, 64);
    ASSERT_TRUE(Eventually([&] { return !server.Request().empty(); }));
    const std::string request = server.Request();
    const std::string userText = ("The plates fell\r\noff the shelf\r\nCr\xE8me br\xFBl\xE9" "e, 5 \x80\r\n" +
                                  std::string(9000, 'x')).substr(0, 8191);
    EXPECT_NE(request.find("Content-Disposition: form-data; name=\"usertext\"\r\n\r\n" + userText + "\r\n--"),
              std::string::npos)
        << request.substr(0, 2000);

    std::vector<uint8_t> progressShot;
    const std::vector<Rect> abort = WaitForFrames(display, dir, "progress", progress, {{0xADADAD, 1}}, progressShot)[0];
    ASSERT_EQ(abort.size(), 1u);
    EXPECT_EQ(abort[0].x, progress.x + 72);
    EXPECT_EQ(abort[0].y, progress.y + 36);
    EXPECT_EQ(abort[0].w, 96);
    EXPECT_EQ(abort[0].h, 22);
    Click(display, abort[0].CentreX(), abort[0].CentreY());

    // The transfer ends as aborted, the window closes and the child ends.
    int status = -1;
    ASSERT_TRUE(Eventually([&] { return waitpid(child, &status, WNOHANG) == child; })) << ReadText(log);
    reaper.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log);
    EXPECT_NE(ReadText(log).find("closed 1, result 5"), std::string::npos) << ReadText(log);
    EXPECT_FALSE(WindowShows(display, "Submitting Report"));
}
