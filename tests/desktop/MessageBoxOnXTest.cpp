// The program's message box on a bare X server of the test's own (Xvfb: no window manager, no
// desktop or core fonts, nothing beyond what the game installs), shown over a game window in a
// child process: it stands with its caption, its text and its buttons, takes the player's clicks
// and keys, and gives way at once to SIGTERM and SIGINT with the answer of closing it, so that the
// program ends. Skipped where Xvfb or xdotool is missing; the text is read by OCR where
// tesseract is installed.
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "tests/desktop/CrashWindowShots.h"
#include "tests/desktop/OnX.h"
#include "tests/desktop/XInput.h"
#include "tests/desktop/XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using namespace xdesk;
using namespace crashshots;

const char kCaption[] = "Profile Not Saved";
const char kText[] = "The profile could not be saved; the file keeps its earlier contents.\n"
                     "P0.dat: No space left on device";

intptr_t Proc(plat::WindowId window, uint32_t message, uint32_t wParam, uint32_t lParam)
{
    return plat::DefWindowProc(window, message, wParam, lParam);
}

// A child with a game window up that shows the box (Yes and No when asked) and logs the answer.
pid_t StartBox(const std::string& display, const std::string& log, uint32_t flags,
               const std::string& text = kText)
{
    if (const pid_t pid = ForkWindowChild(display, log); pid != 0)
        return pid;
    plat::RegisterWindowClass("BoxTestWindow", &Proc, 0);
    if (plat::CreateWindow(0, "BoxTestWindow", "Game", plat::WS_VISIBLE, 0, 0, 320, 200) == 0) {
        std::fprintf(stderr, "no window\n");
        _exit(2);
    }
    plat::WatchSessionEnd();
    std::fprintf(stderr, "box up\n");
    const int answer = plat::MessageBox(text, kCaption, flags);
    std::fprintf(stderr, "answer %d\n", answer);
    std::fflush(nullptr);
    _exit(0);
}

// When the child shows its box, in the ways the program comes to one.
enum class BoxTime {
    BeforeTheWindow, // a refusal at start-up: no window and no watch of the session's end yet
    OnTheWayOut,     // the end of the session passed on to the window, then a box (a failed save)
};

// A child that shows the box at that time and logs the answer.
pid_t StartBoxAt(const std::string& display, const std::string& log, BoxTime time)
{
    if (const pid_t pid = ForkWindowChild(display, log); pid != 0)
        return pid;
    if (time == BoxTime::OnTheWayOut) {
        plat::RegisterWindowClass("BoxTestWindow", &Proc, 0);
        if (plat::CreateWindow(0, "BoxTestWindow", "Game", plat::WS_VISIBLE, 0, 0, 320, 200) == 0) {
            std::fprintf(stderr, "no window\n");
            _exit(2);
        }
        plat::WatchSessionEnd();
        std::fprintf(stderr, "watching\n");
        for (plat::Message message {}; !(plat::PeekMessage(message, true) && message.message == plat::WM_ENDSESSION);)
            std::this_thread::sleep_for(10ms);
        std::fprintf(stderr, "ending\n");
    }
    const int answer = plat::MessageBox(kText, kCaption, plat::MB_OK | plat::MB_ICONERROR);
    std::fprintf(stderr, "answer %d\n", answer);
    std::fflush(nullptr);
    _exit(0);
}

// The child's exit status once it has ended; -1 while it runs on.
int Ended(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, WNOHANG) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

using MessageBoxOnX = xdesk::OnX;

TEST_F(MessageBoxOnX, ShowsItsTextAndButtons)
{
    const std::string& display = Display();
    const pid_t child = StartBox(display, log, plat::MB_YESNO | plat::MB_ICONQUESTION);
    ASSERT_GT(child, 0);
    Reaper reaper{child};
    ASSERT_TRUE(Eventually([&] { return WindowShows(display, kCaption); })) << ReadText(log);
    const Rect window{FindWindow(display, std::string("^") + kCaption + "$")};
    ASSERT_GT(window.w, 300);

    // Two buttons side by side at the bottom right, framed as the crash windows frame them.
    std::vector<uint8_t> shot;
    const std::vector<std::vector<Rect>> frames =
        WaitForFrames(display, dir, "box", window, {{0xADADAD, 2}}, shot);
    ASSERT_EQ(frames[0].size(), 2u) << "see " << dir.File("box.png");
    const Rect yes = frames[0][0].x < frames[0][1].x ? frames[0][0] : frames[0][1];
    const Rect no = frames[0][0].x < frames[0][1].x ? frames[0][1] : frames[0][0];
    EXPECT_GT(yes.y, window.y + window.h / 2);
    EXPECT_EQ(yes.y, no.y);
    // The text is drawn: dark pixels above the buttons.
    int dark = 0;
    for (int y = window.y; y < yes.y; ++y)
        for (int x = window.x; x < window.x + window.w; ++x)
            dark += (Pixel(shot, x, y) & 0xFF) < 0x60;
    EXPECT_GT(dark, 400);
    if (Have("tesseract")) {
        XRun(display, "convert '" + dir.File("box.png") + "' -crop " + std::to_string(window.w) + "x" +
                          std::to_string(yes.y - window.y) + "+" + std::to_string(window.x) + "+" +
                          std::to_string(window.y) + " -scale 300% '" + dir.File("text.png") + "'");
        const std::string read =
            XRun(display, "OMP_THREAD_LIMIT=1 tesseract '" + dir.File("text.png") + "' stdout --psm 6 2>/dev/null");
        EXPECT_NE(read.find("could not be saved"), std::string::npos) << read;
    }

    // Closed by the end of the session, it answers as closed: No.
    ASSERT_EQ(kill(child, SIGTERM), 0);
    EXPECT_TRUE(WaitFor(log, "answer " + std::to_string(plat::IDNO))) << ReadText(log);
    EXPECT_TRUE(Eventually([&] { return Ended(child) == 0; }));
}

// A text longer than the box's first size (a save that names many files) is read to its last
// line, which says what to do: the box grows as the screen has room.
TEST_F(MessageBoxOnX, ALongTextIsShownToItsLastLine)
{
    if (!Have("tesseract"))
        GTEST_SKIP() << "tesseract is missing";
    std::string text = "The profiles could not be saved.\n";
    for (int i = 0; i < 12; ++i)
        text += "cannot put back /home/player/.local/share/Harrowdale/Tallowmere/P" + std::to_string(i) +
                ".dat from /home/player/.local/share/Harrowdale/Tallowmere/.P" + std::to_string(i) +
                ".dat.RcIbBT.tmp-keep: Permission denied, ";
    text += "\nGive the folder write permission, then try again.";
    const std::string& display = Display();
    const pid_t child = StartBox(display, log, plat::MB_OK | plat::MB_ICONERROR, text);
    ASSERT_GT(child, 0);
    Reaper reaper{child};
    ASSERT_TRUE(Eventually([&] { return WindowShows(display, kCaption); })) << ReadText(log);
    const Rect window{FindWindow(display, std::string("^") + kCaption + "$")};
    std::vector<uint8_t> shot;
    const std::vector<std::vector<Rect>> frames = WaitForFrames(display, dir, "long", window, {{0xADADAD, 1}}, shot);
    ASSERT_EQ(frames[0].size(), 1u) << "see " << dir.File("long.png");
    XRun(display, "convert '" + dir.File("long.png") + "' -crop " + std::to_string(window.w) + "x" +
                      std::to_string(frames[0][0].y - window.y) + "+" + std::to_string(window.x) + "+" +
                      std::to_string(window.y) + " -scale 300% '" + dir.File("longtext.png") + "'");
    const std::string read =
        XRun(display, "OMP_THREAD_LIMIT=1 tesseract '" + dir.File("longtext.png") + "' stdout --psm 6 2>/dev/null");
    EXPECT_NE(read.find("could not be saved"), std::string::npos) << read;
    EXPECT_NE(read.find("write permission"), std::string::npos) << "see " << dir.File("long.png") << "\n" << read;
    ASSERT_EQ(kill(child, SIGTERM), 0);
    EXPECT_TRUE(WaitFor(log, "answer " + std::to_string(plat::IDOK))) << ReadText(log);
}

// The player answers the box over the game's window: a click on a button gives that button's
// answer, Enter the default button's, Escape the answer of closing the box.
TEST_F(MessageBoxOnX, AnswersClicksAndKeys)
{
    const std::string& display = Display();
    struct Case {
        uint32_t flags;
        size_t buttons;
        int click; // the button clicked, counted from the left; -1: keys instead
        const char* keys;
        int answer;
    };
    const Case cases[] = {
        {plat::MB_YESNO | plat::MB_ICONQUESTION, 2, 0, "", plat::IDYES},
        {plat::MB_YESNOCANCEL, 3, 1, "", plat::IDNO},
        {plat::MB_OKCANCEL, 2, 1, "", plat::IDCANCEL},
        {plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON2, 3, -1, "Return", plat::IDNO},
        {plat::MB_OKCANCEL, 2, -1, "KP_Enter", plat::IDOK},
        {plat::MB_YESNOCANCEL, 3, -1, "Escape", plat::IDCANCEL},
        {plat::MB_OK | plat::MB_ICONERROR, 1, -1, "Escape", plat::IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + std::to_string(c.click) + " " + c.keys);
        const pid_t child = StartBox(display, log, c.flags);
        ASSERT_GT(child, 0);
        Reaper reaper{child};
        ASSERT_TRUE(Eventually([&] { return WindowShows(display, kCaption); })) << ReadText(log);
        const Rect window{FindWindow(display, std::string("^") + kCaption + "$")};
        std::vector<uint8_t> shot;
        std::vector<Rect> frames = WaitForFrames(display, dir, "answer", window, {{0xADADAD, c.buttons}}, shot)[0];
        ASSERT_EQ(frames.size(), c.buttons) << "see " << dir.File("answer.png");
        std::sort(frames.begin(), frames.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
        if (c.click >= 0) {
            const Rect& button = frames[static_cast<size_t>(c.click)];
            Click(display, button.CentreX(), button.CentreY());
        } else {
            ASSERT_TRUE(XInput::On(display).Keys(c.keys));
        }
        EXPECT_TRUE(WaitFor(log, "answer " + std::to_string(c.answer))) << ReadText(log);
        int status = -1;
        EXPECT_TRUE(Eventually([&] { return (status = Ended(child)) != -1; }));
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(Eventually([&] { return !WindowShows(display, kCaption); }));
    }
}

// SIGTERM or SIGINT while the box is up: the box answers as if closed and the program goes on
// to end (one is enough; a second within a few seconds would be ignored).
TEST_F(MessageBoxOnX, TheEndOfTheSessionClosesTheBox)
{
    const std::string& display = Display();
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const pid_t child = StartBox(display, log, plat::MB_OK | plat::MB_ICONERROR);
        ASSERT_GT(child, 0);
        Reaper reaper{child};
        ASSERT_TRUE(Eventually([&] { return WindowShows(display, kCaption); })) << ReadText(log);
        ASSERT_EQ(kill(child, signal), 0);
        EXPECT_TRUE(WaitFor(log, "answer " + std::to_string(plat::IDOK))) << ReadText(log);
        int status = -1;
        EXPECT_TRUE(Eventually([&] { return (status = Ended(child)) != -1; }));
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(Eventually([&] { return !WindowShows(display, kCaption); }));
    }
}

// No box waits on the player once the program is asked to end: neither one that stands before
// the window and the watch of the session's end exist (each of the three signals closes it),
// nor one asked for after the end was passed on to the window (the save on the way out fails),
// which is not shown at all, even when the signal is repeated at once. Each child ends as the
// program does after its box: status 0, not killed.
TEST_F(MessageBoxOnX, NoBoxWaitsOnceTheProgramIsAskedToEnd)
{
    const std::string& display = Display();
    struct Case {
        BoxTime time;
        int signal;
    };
    const Case cases[] = {
        {BoxTime::BeforeTheWindow, SIGTERM},
        {BoxTime::BeforeTheWindow, SIGINT},
        {BoxTime::BeforeTheWindow, SIGHUP},
        {BoxTime::OnTheWayOut, SIGTERM},
        {BoxTime::OnTheWayOut, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.time)) + " " + std::to_string(c.signal));
        // The child starts its log anew, but only once it runs: the lines of the case before are
        // cleared here, or a wait could read them as this child's.
        if (std::FILE* clear = std::fopen(log.c_str(), "w"))
            std::fclose(clear);
        const pid_t child = StartBoxAt(display, log, c.time);
        ASSERT_GT(child, 0);
        Reaper reaper{child};
        if (c.time == BoxTime::BeforeTheWindow) {
            ASSERT_TRUE(Eventually([&] { return WindowShows(display, kCaption); })) << ReadText(log);
            ASSERT_EQ(kill(child, c.signal), 0);
        } else {
            ASSERT_TRUE(WaitFor(log, "watching")) << ReadText(log);
            ASSERT_EQ(kill(child, c.signal), 0);
            ASSERT_TRUE(WaitFor(log, "ending")) << ReadText(log);
            // A terminal that closes sends more than one.
            kill(child, c.signal);
        }
        // Killed by the signal counts as 128 and its number, as a shell shows it.
        int status = -1;
        EXPECT_TRUE(Eventually([&] {
            int raw = 0;
            if (waitpid(child, &raw, WNOHANG) == child)
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return status != -1;
        }, 60s)) << ReadText(log);
        EXPECT_EQ(status, 0) << ReadText(log);
        EXPECT_NE(ReadText(log).find("answer " + std::to_string(plat::IDOK)), std::string::npos) << ReadText(log);
        EXPECT_TRUE(Eventually([&] { return !WindowShows(display, kCaption); }));
    }
}
