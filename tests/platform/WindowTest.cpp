// The window layer turns SDL events into the message records a window procedure reads.
#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace plat;

namespace {

// Window procedure shared by both test classes; it hands every message to DefWindowProc, so the
// default handling of Alt+F4 and WM_CLOSE checked below is what runs.
intptr_t Proc(WindowId w, uint32_t m, uint32_t wp, uint32_t lp)
{
    return DefWindowProc(w, m, wp, lp);
}

// Each test gets a fresh visible 64x48 popup window whose class asks for double clicks
// (CS_DBLCLKS), and starts with an empty queue.
class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static, so the class is registered once per process even though SetUp runs for every
        // test; the result is not checked.
        static bool registered = RegisterWindowClass("WindowTestClass", Proc, CS_DBLCLKS);
        (void)registered;
        mWindow = CreateWindow(0, "WindowTestClass", "window test", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48);
        ASSERT_NE(mWindow, 0u);
        // Throws away whatever creating the window queued, so a test sees only the messages its
        // own events produce.
        Drain();
    }
    void TearDown() override { DestroyWindow(mWindow); }

    // Takes every waiting message off the queue (true removes it) and keeps those for this window,
    // except WM_PAINT and WM_MOVE, so tests can count the messages one event produced.
    std::vector<Message> Drain()
    {
        std::vector<Message> out;
        Message m;
        while (PeekMessage(m, true)) {
            if (m.window == mWindow && m.message != WM_PAINT && m.message != WM_MOVE)
                out.push_back(m);
        }
        return out;
    }

    std::vector<Message> Push(const SDL_Event& e)
    {
        // SDL_PushEvent takes a non-const pointer, hence the copy; the drain right after collects
        // exactly what this one event turned into.
        SDL_Event copy = e;
        SDL_PushEvent(&copy);
        return Drain();
    }

    // Sets windowID to the layer's WindowId, so the layer is expected to find this window from it;
    // state follows the type, so a down is pressed and an up released.
    SDL_Event Button(uint32_t type, uint8_t button, uint8_t clicks, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = mWindow;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    // Only the keycode and modifiers are set; the scancode stays zero.
    SDL_Event Key(uint32_t type, SDL_Keycode key, uint16_t mod)
    {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = mWindow;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        return e;
    }

    SDL_Event WindowEvent(uint8_t event)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = mWindow;
        e.window.event = event;
        return e;
    }

    WindowId mWindow = 0;
};

} // namespace

TEST_F(WindowMessages, MouseButtonsAndClickKinds)
{
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = mWindow;
    move.motion.x = 12;
    move.motion.y = 34;
    // Motion gives one WM_MOUSEMOVE with x in the low half of lParam and y in the high half.
    auto got = Push(move);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(LoSigned(got[0].lParam), 12);
    EXPECT_EQ(HiSigned(got[0].lParam), 34);

    // Clicks 2 on a press gives the double-click message and clicks 3 a plain press again; a
    // release stays a release whatever the click count.
    struct Case {
        uint32_t type;
        uint8_t button, clicks;
        uint32_t message;
    } cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, WM_LBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, WM_LBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, WM_LBUTTONDBLCLK},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, WM_LBUTTONDOWN},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, WM_RBUTTONDOWN},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, WM_RBUTTONDBLCLK},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, WM_RBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, WM_MBUTTONDOWN},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 2, WM_MBUTTONDBLCLK},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, WM_MBUTTONUP},
    };
    for (const Case& c : cases) {
        // A negative x of -3 checks that LoSigned gives back the sign rather than a large unsigned
        // value.
        got = Push(Button(c.type, c.button, c.clicks, -3, 7));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, c.message) << int(c.button) << " " << int(c.clicks);
        EXPECT_EQ(LoSigned(got[0].lParam), -3);
        EXPECT_EQ(HiSigned(got[0].lParam), 7);
    }
    // The button bits of wParam follow the buttons held.
    got = Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 0, 0));
    // Pressed after the right-button case above, so the right button is held when this press is
    // translated and wParam must carry MK_RBUTTON.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].wParam & MK_RBUTTON);
}

TEST_F(WindowMessages, APointerMovedThereRestsOverTheWindow)
{
    // Put over the window, the pointer stays there until it moves again; a point past the client
    // area is over no window of ours.
    ASSERT_TRUE(SetCursorPos(mWindow, 20, 30));
    // Moving the pointer may queue motion messages; they are dropped here.
    Drain();
    WinPoint at{};
    ASSERT_TRUE(GetCursorPos(at));
    WinPoint inWindow = at;
    // GetCursorPos gives screen coordinates; turning them back into client coordinates must give
    // the 20,30 that was set.
    ASSERT_TRUE(ScreenToClient(mWindow, inWindow));
    EXPECT_EQ(inWindow.x, 20);
    EXPECT_EQ(inWindow.y, 30);
    EXPECT_EQ(WindowFromPoint(at), mWindow);
    // 100 pixels right of x=20 is past the 64-wide window, so the point lies over no window.
    EXPECT_EQ(WindowFromPoint(WinPoint{at.x + 100, at.y}), 0u);
    // Window 0 is refused.
    EXPECT_FALSE(SetCursorPos(0, 1, 1));
}

TEST_F(WindowMessages, WheelInUnitsOf120)
{
    // The delta is preciseY times 120: 0.5 gives 60 while its integer y is 0, so the delta cannot
    // come from the integer field.
    struct Case {
        float y;
        int delta;
    } cases[] = {{1, 120}, {-1, -120}, {0.5f, 60}, {3, 360}};
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = mWindow;
        e.wheel.y = static_cast<int>(c.y);
        e.wheel.preciseY = c.y;
        auto got = Push(e);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, WM_MOUSEWHEEL);
        EXPECT_EQ(HiSigned(got[0].wParam), c.delta);
    }
}

TEST_F(WindowMessages, KeysCharactersAndSystemKeys)
{
    // Key downs and the messages they must give, in order. Printable keys without modifiers give
    // no WM_CHAR; Return, Backspace and Escape do. Ctrl with a letter gives its control code, e.g.
    // Ctrl+Z is 'Z'-'A'+1 = 26 = 0x1A. Alt gives the SYS messages with the lower-case character;
    // Ctrl+Alt gives a plain key down and no character; an unknown key gives nothing.
    struct Case {
        SDL_Keycode key;
        uint16_t mod;
        std::vector<std::pair<uint32_t, uint32_t>> messages;
    } cases[] = {
        {SDLK_a, 0, {{WM_KEYDOWN, 'A'}}},
        {SDLK_F1, 0, {{WM_KEYDOWN, 0x70}}},
        {SDLK_LEFT, 0, {{WM_KEYDOWN, 0x25}}},
        {SDLK_KP_5, 0, {{WM_KEYDOWN, 0x65}}},
        {SDLK_SEMICOLON, 0, {{WM_KEYDOWN, 0xBA}}},
        {SDLK_RETURN, 0, {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}}},
        {SDLK_BACKSPACE, 0, {{WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8}}},
        {SDLK_ESCAPE, 0, {{WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}}},
        {SDLK_c, KMOD_LCTRL, {{WM_KEYDOWN, 'C'}, {WM_CHAR, 3}}},
        {SDLK_v, KMOD_LCTRL, {{WM_KEYDOWN, 'V'}, {WM_CHAR, 0x16}}},
        {SDLK_x, KMOD_LCTRL, {{WM_KEYDOWN, 'X'}, {WM_CHAR, 0x18}}},
        {SDLK_z, KMOD_LCTRL, {{WM_KEYDOWN, 'Z'}, {WM_CHAR, 0x1A}}},
        {SDLK_RETURN, KMOD_LALT, {{WM_SYSKEYDOWN, VK_RETURN}, {WM_SYSCHAR, 13}}},
        {SDLK_r, KMOD_LALT, {{WM_SYSKEYDOWN, 'R'}, {WM_SYSCHAR, 'r'}}},
        {SDLK_d, KMOD_LALT | KMOD_LCTRL, {{WM_KEYDOWN, 'D'}}},
        {SDLK_LCTRL, KMOD_LCTRL, {{WM_KEYDOWN, VK_CONTROL}}},
        {SDLK_LALT, KMOD_LALT, {{WM_SYSKEYDOWN, VK_MENU}}},
        {SDLK_UNKNOWN, 0, {}},
    };
    for (const Case& c : cases) {
        auto got = Push(Key(SDL_KEYDOWN, c.key, c.mod));
        ASSERT_EQ(got.size(), c.messages.size()) << c.key;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].message, c.messages[i].first) << c.key;
            EXPECT_EQ(got[i].wParam, c.messages[i].second) << c.key;
        }
        // Releases each key so that no key or modifier counts as held in the next case; the
        // messages this makes are ignored.
        Push(Key(SDL_KEYUP, c.key, 0));
    }
    auto up = Push(Key(SDL_KEYDOWN, SDLK_q, 0));
    // After q goes down and up, the up yields one WM_KEYUP with virtual key 'Q' and the key no
    // longer reads as held.
    up = Push(Key(SDL_KEYUP, SDLK_q, 0));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].message, WM_KEYUP);
    EXPECT_EQ(up[0].wParam, static_cast<uint32_t>('Q'));
    EXPECT_FALSE(IsKeyDown('Q'));
}

TEST_F(WindowMessages, TextBecomesWindows1252Characters)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = mWindow;
    // Nine UTF-8 bytes make four code points and so four WM_CHARs: 'a' stays, U+00E9 is 0xE9 in
    // Windows-1252, the euro sign is 0x80 there, and the CJK character, having no code, becomes
    // '?'.
    SDL_strlcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80", sizeof(e.text.text)); // a, e-acute, euro, CJK
    auto got = Push(e);
    ASSERT_EQ(got.size(), 4u);
    uint32_t expect[] = {'a', 0xE9, 0x80, '?'};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].message, WM_CHAR);
        EXPECT_EQ(got[i].wParam, expect[i]);
    }
}

TEST_F(WindowMessages, WindowStateFocusAndClose)
{
    struct Case {
        uint8_t event;
        uint32_t message, wParam;
    } cases[] = {
        {SDL_WINDOWEVENT_FOCUS_GAINED, WM_ACTIVATEAPP, 1},
        {SDL_WINDOWEVENT_FOCUS_LOST, WM_ACTIVATEAPP, 0},
        {SDL_WINDOWEVENT_MINIMIZED, WM_SIZE, SIZE_MINIMIZED},
        {SDL_WINDOWEVENT_RESTORED, WM_SIZE, SIZE_RESTORED},
        {SDL_WINDOWEVENT_MAXIMIZED, WM_SIZE, SIZE_MAXIMIZED},
        {SDL_WINDOWEVENT_CLOSE, WM_CLOSE, 0},
    };
    // Focus changes become WM_ACTIVATEAPP with 1 or 0, size changes WM_SIZE with the SIZE_ kind,
    // and a close request WM_CLOSE.
    for (const Case& c : cases) {
        auto got = Push(WindowEvent(c.event));
        ASSERT_EQ(got.size(), 1u) << int(c.event);
        EXPECT_EQ(got[0].message, c.message);
        EXPECT_EQ(got[0].wParam, c.wParam);
    }
    // Focus gained twice in a row tells only once.
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // The focus was already gained just before, so this repeat yields no message, yet the window
    // stays the active one.
    EXPECT_TRUE(Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)).empty());
    EXPECT_EQ(GetActiveWindow(), mWindow);
}

TEST_F(WindowMessages, DefaultHandlingOfAltF4AndClose)
{
    // The default handling of Alt+F4 posts WM_CLOSE instead of acting at once, so it shows up in
    // the queue.
    DefWindowProc(mWindow, WM_SYSKEYDOWN, VK_F4, 0);
    auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_CLOSE);
    // Any other system key returns 0 and posts nothing.
    EXPECT_EQ(DefWindowProc(mWindow, WM_SYSKEYDOWN, VK_RETURN, 0), 0);
    EXPECT_TRUE(Drain().empty());
    // The default handling of WM_CLOSE destroys the window.
    EXPECT_EQ(DefWindowProc(mWindow, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(mWindow));
}

TEST_F(WindowMessages, TimerWaitsAsOneMessage)
{
    // A 1 ms timer with id 100.
    ASSERT_TRUE(SetTimer(mWindow, 100, 1));
    Message m;
    // Peeking with false leaves the message queued; after each 3 ms wait several periods have
    // passed, yet the queue still shows one WM_TIMER, since timer messages do not pile up.
    for (int i = 0; i < 5; ++i) {
        SDL_Delay(3);
        ASSERT_TRUE(PeekMessage(m, false));
        EXPECT_EQ(m.message, WM_TIMER);
        EXPECT_EQ(m.wParam, 100u);
    }
    // Takes that single timer message off the queue before the timer is killed.
    ASSERT_TRUE(PeekMessage(m, true));
    EXPECT_TRUE(KillTimer(mWindow, 100));
    // Only one was ever waiting: nothing is left after the timer is gone.
    EXPECT_FALSE(PeekMessage(m, false));
}

TEST(WindowLayer, MessageOnlyWindowAndPostingFromAnotherThread)
{
    static bool registered = RegisterWindowClass("WindowTestHidden", Proc, 0);
    (void)registered;
    // A window of no style and zero size, used only to receive messages.
    WindowId hidden = CreateWindow(0, "WindowTestHidden", "hidden", 0, 0, 0, 0, 0);
    ASSERT_NE(hidden, 0u);
    int data = 5;
    SetWindowUserData(hidden, &data);
    EXPECT_EQ(GetWindowUserData(hidden), &data);
    // Posted from another thread; the join makes sure it is queued before the peek.
    std::thread([&] { PostMessage(hidden, WM_USER + 1, 7, 9); }).join();
    Message m;
    ASSERT_TRUE(PeekMessage(m, true));
    EXPECT_EQ(m.window, hidden);
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, 9u);
    EXPECT_TRUE(DestroyWindow(hidden));
    // Creating a window of a class never registered returns 0.
    EXPECT_EQ(CreateWindow(0, "NoSuchClass", "", 0, 0, 0, 0, 0), 0u);
}

// A session-end signal repeated soon after the first is ignored (the program is saving on its
// way out); one that comes once the program has had its few seconds ends it at once. The test
// makes no bet on when the child takes its signals: it asks again until the child ends, and
// checks only that it ended by a repeat and not before its few seconds were up.
TEST(SessionEndSignal, RepeatsAreIgnoredForAFewSecondsOnly)
{
    int ready[2];
    // The child writes to the pipe once WatchSessionEnd has run, so the parent never signals a
    // child that has no handler yet, which would end it at the first SIGTERM.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child only waits for signals, so a signal is the only way it can end.
        WatchSessionEnd();
        const char c = 'r';
        (void)!write(ready[1], &c, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    int status = 0;
    // 30 s caps the test; the start time is taken before the first signal so the measured time
    // covers the whole grace.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto first = std::chrono::steady_clock::now();
    // The first SIGTERM starts the grace; the SIGTERM and SIGHUP a millisecond later are repeats
    // that should be ignored.
    kill(pid, SIGTERM);
    usleep(1000);
    kill(pid, SIGTERM);
    kill(pid, SIGHUP);
    pid_t ended = 0;
    // Asked again every tenth of a second until it ends.
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        usleep(100000);
        // SIGINT every tenth of a second is the repeat that should end the child once the grace is
        // over.
        kill(pid, SIGINT);
    }
    const auto lasted = std::chrono::steady_clock::now() - first;
    if (ended == 0) {
        // A child still running is killed and reaped so it does not outlive the test.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_EQ(ended, pid) << "still running after 30 s";
    // Ended by a repeat, whichever: a loaded machine may hold the child back so long that it
    // takes the repeats sent a millisecond later only after its grace, and then the first of them
    // ends it. Never before the grace: the time is counted from before the first signal.
    EXPECT_TRUE(WIFSIGNALED(status) &&
                (WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGHUP || WTERMSIG(status) == SIGINT))
        << status;
    // The child must have lasted at least the grace counted from before the first signal.
    EXPECT_GE(lasted, std::chrono::milliseconds(kRepeatedEndSignalGraceMs));
}
