// Running programs on an X server of the test's own (Xvfb): starting processes with their
// output in a log, commands on the display (finding and moving windows), and waits for events
// with limits only a hung program reaches. The pointer, the keys and the screen are XInput's.
#pragma once

#include "tests/desktop/XInput.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace xdesk {

using namespace std::chrono_literals;

// Whether the command is on the PATH.
bool Have(const char* tool);
// True when Xvfb and xdotool can both be run.
bool HaveXTools();
// Skips the test on a machine without them.
#define SKIP_WITHOUT_X_TOOLS() \
    if (!xdesk::HaveXTools())  \
    GTEST_SKIP() << "Xvfb or xdotool missing"

// Starts the program with extra environment entries (NAME=value, replacing inherited ones and
// earlier entries of the same name),
// its standard output going to `out` and its error output to `out` + ".err"; -1 on failure.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out);

// Runs a shell command against the display and returns its standard output.
std::string XRun(const std::string& display, const std::string& command);
// Whether a window of exactly that title shows on the display.
bool WindowShows(const std::string& display, const std::string& title);

std::string ReadText(const std::string& path);

// A window's place and size on the screen.
struct WindowRect {
    int x = -1, y = -1, w = 0, h = 0;
};
// The visible window whose title matches the pattern (as xdotool matches names); x is -1 when
// none shows within 5 s.
WindowRect FindWindow(const std::string& display, const std::string& titlePattern);

// Every wait is for an event, with a limit that only a hung program reaches.
constexpr std::chrono::milliseconds kLimit = 180s;

// Waits for the line to appear in the log, past its first `from` bytes.
bool WaitFor(const std::string& path, const std::string& line, size_t from = 0,
             std::chrono::milliseconds limit = kLimit);

// The pause between two looks at what a wait waits for.
constexpr std::chrono::milliseconds kRetryPause = 20ms;

// Retries the check every kRetryPause until it holds or the limit passes.
template <typename Check>
bool Eventually(Check check, std::chrono::milliseconds limit = kLimit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!check()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(kRetryPause);
    }
    return true;
}

// The sanitizer options for a program run on an X server: the leak checker's thread-stopping
// tracer now and then faults itself at the exit of such a program ("Tracer caught signal 11"),
// which would end a good run with status 1, so it is left out there (the code is leak-checked
// headless).
std::string AsanOptionsUnderX();

// Runs the work in a child process of this program (for work that takes the whole process, such
// as a game application) and waits for it: its result, or -1 when it crashed or did not end in
// the limit (it is then killed).
int RunInChild(const std::function<int()>& work, std::chrono::milliseconds limit);

// Kills the program when a test ends early.
struct Reaper {
    pid_t pid;
    ~Reaper();
};

// An Xvfb server on a display it finds free, stopped with the object.
class XServer {
public:
    explicit XServer(const std::string& screen = "800x600x24");
    ~XServer();
    bool Up() const;
    const std::string& Display() const { return mDisplay; }

private:
    std::string mDisplay;
    std::string mSocket;
    pid_t mPid = -1;
};

} // namespace xdesk
