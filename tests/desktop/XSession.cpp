#include "tests/desktop/XSession.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace xdesk {

namespace fs = std::filesystem;

bool Have(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool HaveXTools()
{
    return Have("Xvfb") && Have("xdotool");
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (out == "/dev/null" ? out : out + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string& mine : env)
            replaced = replaced || entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        if (!replaced)
            envStore.push_back(entry);
    }
    // Of two entries with one name the later one holds.
    for (size_t i = 0; i < env.size(); ++i) {
        const size_t name = env[i].find('=') + 1;
        bool later = false;
        for (size_t j = i + 1; j < env.size(); ++j)
            later = later || env[j].compare(0, env[j].find('=') + 1, env[i], 0, name) == 0;
        if (!later)
            envStore.push_back(env[i]);
    }
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string AsanOptionsUnderX()
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0";
}

int RunInChild(const std::function<int()>& work, std::chrono::milliseconds limit)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int result = work();
        std::fflush(nullptr);
        _exit(result);
    }
    Reaper reaper{pid};
    int status = 0;
    if (!Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit))
        return -1;
    reaper.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

WindowRect FindWindow(const std::string& display, const std::string& titlePattern)
{
    WindowRect r;
    std::string id = XRun(display, "timeout 5 xdotool search --sync --onlyvisible --name '" + titlePattern + "'");
    id = id.substr(0, id.find('\n'));
    if (id.empty())
        return r;
    std::istringstream in(XRun(display, "xdotool getwindowgeometry --shell " + id));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("X=", 0) == 0) r.x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) r.y = std::stoi(line.substr(2));
        if (line.rfind("WIDTH=", 0) == 0) r.w = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) r.h = std::stoi(line.substr(7));
    }
    return r;
}

std::string XRun(const std::string& display, const std::string& command)
{
    std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    FILE* p = popen(full.c_str(), "r");
    if (p == nullptr)
        return {};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), p) != nullptr)
        out += buffer;
    pclose(p);
    return out;
}

bool WindowShows(const std::string& display, const std::string& title)
{
    // Asked of the display itself: a wait asks fifty times a second, and a command for each
    // question cost more than the program waited for.
    return XInput::On(display).ShowsWindow(title);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for the line to appear in the log, past its first `from` bytes.
bool WaitFor(const std::string& path, const std::string& line, size_t from,
             std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    do {
        std::string text = ReadText(path);
        if (text.size() > from && text.find(line + "\n", from) != std::string::npos)
            return true;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

Reaper::~Reaper()
{
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

XServer::XServer(const std::string& screen)
{
    // Xvfb picks a free display itself and writes its number once it takes connections: two
    // test programs starting servers at once can never be handed the same display.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    // Without auto-repeat: on a loaded machine the key-up of a typed letter may come later than
    // the repeat delay, and the letter would be typed twice. Without the reset an X server makes
    // when its last client leaves: a program connecting in that moment (the next window of a run,
    // a screenshot) is refused now and then ("Can't open display").
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(),
                          "-nolisten", "tcp", "-r", "-noreset", nullptr};
    if (posix_spawnp(&mPid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string number;
    pollfd wait{ends[0], POLLIN, 0};
    char c = 0;
    while (mPid > 0 && poll(&wait, 1, 60000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return;
    mDisplay = ":" + number;
    mSocket = "/tmp/.X11-unix/X" + number;
}

XServer::~XServer()
{
    if (!mDisplay.empty())
        XInput::Forget(mDisplay);
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
    }
}

bool XServer::Up() const
{
    return mPid > 0 && !mSocket.empty() && fs::exists(mSocket);
}

} // namespace xdesk
