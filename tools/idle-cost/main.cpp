// Measures what the game costs while the player leaves a screen alone, as a desktop sees it: it
// starts the game on the sample content under Xvfb, waits for the screen named (the main menu or
// a country), samples the CPU time of each of the program's threads for a while and prints the
// program's own threads, the GL driver's threads and the whole process as per cent of one core,
// with the frames drawn and presented and the pixels read back from the renderer per second.
//
//   idle-cost [--3d] [--seconds N] menu|country
#include "game/shell/GameApp.h"
#include "game/shell/PlayerProfile.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace xdesk;

// The pointer where the menu leaves it on a start, left out of the wait for a still menu.
const std::vector<Mask> kPointer = {{508, 380, 20, 26}};
// The game button of the main menu, and the country the player is saved in.
constexpr int kGameButtonX = 85;
constexpr int kGameButtonY = 696;
constexpr int kCountry = 1;
const char* const kCountryMoving = "desktop/country/germany_moving.png";
// A pixel of the country's name plate (the wood left of the name).
struct {
    int x, y;
    uint32_t rgb;
} constexpr kNamePlate{330, 34, 0x75411C};

struct ThreadTime {
    std::string name;
    uint64_t ticks = 0; // user + system, in clock ticks
};

// User and system time of a /proc stat file, and the command name in it; false when unreadable.
bool ReadStat(const std::string& path, ThreadTime& out)
{
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return false;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    out.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i)
        rest >> field;
    uint64_t user = 0, system = 0;
    if (!(rest >> user >> system))
        return false;
    out.ticks = user + system;
    return true;
}

std::map<int, ThreadTime> ReadThreads(pid_t pid)
{
    std::map<int, ThreadTime> threads;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        ThreadTime t;
        if (ReadStat(entry.path().string() + "/stat", t))
            threads[std::stoi(entry.path().filename().string())] = t;
    }
    return threads;
}

// Threads that Mesa's GL driver starts (llvmpipe's rasterisers, its shader and upload queues).
bool IsDriverThread(const std::string& name)
{
    for (const char* prefix : {"llvmpipe", "gallium", "disk_cache", "glthread", "shader", "gdrv", "lp_", "si_", "radeon",
                               "iris", "mesa", "zink", "gl_"})
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// The child process of this one running the program named; -1 when there is none.
pid_t FindChild(const std::string& name)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string id = entry.path().filename().string();
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line))
            continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        int parent = 0;
        if (line.substr(open + 1, close - open - 1) == name && (rest >> state >> parent) && parent == getpid())
            return static_cast<pid_t>(std::stoi(id));
    }
    return -1;
}

std::map<std::string, uint64_t> ReadCounts(const std::string& path)
{
    std::map<std::string, uint64_t> counts;
    std::ifstream in(path);
    std::string key;
    uint64_t value = 0;
    while (in >> key >> value)
        counts[key] = value;
    return counts;
}

int Usage()
{
    std::fprintf(stderr, "usage: idle-cost [--3d] [--seconds N] menu|country\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool threeD = false;
    int seconds = 10;
    std::string screen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--3d")
            threeD = true;
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (screen.empty() && (arg == "menu" || arg == "country"))
            screen = arg;
        else
            return Usage();
    }
    if (screen.empty() || seconds <= 0)
        return Usage();
    if (!HaveXTools()) {
        std::fprintf(stderr, "idle-cost: Xvfb, xdotool or import missing\n");
        return 1;
    }

    const Quor::PlayerProfile player = PlayerPastTheTutorial(kCountry);
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    WriteProfiles(home, player);
    const std::string counts = home + "/frame-counts.txt";
    std::vector<std::string> env{"QUOR_FRAME_COUNTS=" + counts};
    if (threeD) {
        // The player's setting asks for 3-D.
        env.push_back("QUOR_NO_3D=0");
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        Quor::GameApp settings;
        if (!settings.RegistryWriteBoolean("Is3D", true)) {
            std::fprintf(stderr, "idle-cost: the 3-D setting could not be written\n");
            return 1;
        }
    }

    GameOnX game(GAME_TOOL, GameFolder(), home, env);
    if (!game.Up()) {
        std::fprintf(stderr, "idle-cost: the X server or the game did not start\n");
        return 1;
    }
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "idle-cost: %s\n%s", what, game.ErrorOutput().c_str());
        return 1;
    };
    if (!game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb) || !game.Settle(kPointer))
        return fail("the main menu did not show");
    if (screen == "country") {
        game.Click(kGameButtonX, kGameButtonY);
        // Drawn in 3-D, the scenery moves by fractions of a pixel, over more pixels than the
        // stored mask of its moving parts covers: there the country is known by its name plate,
        // and the fade-in is long over by the end of the wait for rest.
        if (!game.Settle(CountryViewMasks(kCountryMoving)) &&
            !(threeD && game.Shows(kNamePlate.x, kNamePlate.y, kNamePlate.rgb, 12)))
            return fail("the country did not come to rest");
    }

    const pid_t pid = FindChild("tallowmere");
    if (pid <= 0)
        return fail("the game's process was not found");

    ThreadTime whole0, whole1;
    const std::string processStat = "/proc/" + std::to_string(pid) + "/stat";
    const auto counts0 = ReadCounts(counts);
    const auto threads0 = ReadThreads(pid);
    ReadStat(processStat, whole0);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto threads1 = ReadThreads(pid);
    ReadStat(processStat, whole1);
    const auto counts1 = ReadCounts(counts);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const auto percent = [&](uint64_t ticks) { return 100.0 * static_cast<double>(ticks) / tick / elapsed; };

    const auto drawn3D = counts1.find("threed");
    std::printf("screen %s, %s drawing asked for%s, %.1f s\n", screen.c_str(), threeD ? "3-D" : "software",
                drawn3D == counts1.end() ? "" : drawn3D->second != 0 ? " (3-D on)" : " (3-D off)", elapsed);
    uint64_t own = 0, driver = 0;
    for (const auto& [tid, after] : threads1) {
        const auto before = threads0.find(tid);
        const uint64_t used = after.ticks - (before != threads0.end() ? before->second.ticks : 0);
        (IsDriverThread(after.name) ? driver : own) += used;
        if (used > 0)
            std::printf("  thread %-16s %6d %6.1f %%\n", after.name.c_str(), tid, percent(used));
    }
    std::printf("own threads      %6.1f %% of one core\n", percent(own));
    std::printf("GL driver        %6.1f %%\n", percent(driver));
    std::printf("whole process    %6.1f %%\n", percent(whole1.ticks - whole0.ticks));
    const auto rate = [&](const char* key) {
        const auto a = counts0.find(key), b = counts1.find(key);
        return a != counts0.end() && b != counts1.end() ? static_cast<double>(b->second - a->second) / elapsed : -1.0;
    };
    std::printf("redraws/s %.1f  presents/s %.1f  pixels read back/s %.0f  uploaded/s %.0f\n", rate("draws"),
                rate("presents"), rate("read"), rate("uploaded"));
    if (threeD && (drawn3D == counts1.end() || drawn3D->second == 0))
        std::printf("3-D drawing did not start: the hardware test turned it off\n");
    game.End();
    if (game.WaitForExit() != 0)
        return fail("the game did not end cleanly");
    return 0;
}
