// The game refusing to start, on an X server of the test's own (Xvfb) and on real files in a
// temporary folder: when the single-instance lock cannot be made, and when -play is given a demo
// whose header is damaged, a drawn window says why before the program ends (status 1), so that a
// player who started it from a desktop menu sees it; the files named are left as they were.
// Skipped where Xvfb or xdotool is missing; the text is read by OCR where tesseract is installed.
#include "tests/desktop/GameOnX.h"
#include "tests/desktop/XInput.h"
#include "tests/desktop/XSession.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef GAME_TOOL

namespace refusal {

namespace fs = std::filesystem;
using namespace xdesk;

// The screen kept as a PNG to be read and looked at.
void ScreenTo(const std::string& display, const std::string& png)
{
    int w = 0, h = 0;
    const std::vector<uint32_t> px = XInput::On(display).Screen(&w, &h);
    quortest::WritePng(png, px, w, h);
}

} // namespace refusal

using namespace refusal;

TEST(StartUpRefusalOnX, EachRefusalIsAWindowWithItsReason)
{
    SKIP_WITHOUT_X_TOOLS();
    struct Case {
        const char* name;
        const char* caption;
        const char* words;  // some words of the reason, as OCR reads them
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"lock", "Error", "runs only once", {}},
        {"demo", "FATAL ERROR", "Invalid demo file", {"-play"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quortest::TempDir dir;
        const std::string home = MakeHome(dir);
        const std::string data = home + "/data/Tallowmere";
        fs::create_directories(data);
        std::vector<std::string> args = c.args;
        std::string kept;  // the file the refusal names, which must stay as it was
        std::vector<uint8_t> bytes;
        if (std::string(c.name) == "lock") {
            // A folder where the lock file would go: no lock can be made.
            kept = home + "/data/Harrowdale/Tallowmere/quor-TallowmereMutex.lock";
            fs::create_directories(kept);
        } else {
            kept = dir.File("cut.dmo");
            bytes = {0x78, 0xEF, 0xBE, 0x41, 2, 0, 0, 0};  // a magic number one off
            quortest::WriteFile(kept, bytes);
            args.push_back("-demofile=" + kept);
        }
        GameOnX game(GAME_TOOL, GameFolder(), home, {}, args);
        ASSERT_TRUE(game.Up());
        const std::string& display = game.Display();
        ASSERT_TRUE(Eventually([&] { return WindowShows(display, c.caption); })) << game.ErrorOutput();
        // The box stands until the player answers it.
        ScreenTo(display, dir.File(std::string(c.name) + ".png"));
        const std::string words =
            XRun(display, "convert '" + dir.File(std::string(c.name) + ".png") + "' -scale 200% '" +
                              dir.File("read.png") + "' && OMP_THREAD_LIMIT=1 tesseract '" + dir.File("read.png") +
                              "' stdout --psm 3 2>/dev/null");
        if (!words.empty()) {
            EXPECT_NE(words.find(c.words), std::string::npos) << words;
        }
        // Kept to be looked at should the test fail.
        fs::create_directories(quortest::PicturesFolder());
        fs::copy_file(dir.File(std::string(c.name) + ".png"),
                      quortest::PicturesFolder() / ("start-up-refusal-" + std::string(c.name) + ".png"),
                      fs::copy_options::overwrite_existing);
        EXPECT_TRUE(WindowShows(display, c.caption));
        game.Key("Return");
        EXPECT_EQ(game.WaitForExit(), 1) << game.ErrorOutput();
        EXPECT_FALSE(WindowShows(display, c.caption));
        if (bytes.empty())
            EXPECT_TRUE(fs::is_directory(kept));
        else
            EXPECT_EQ(quortest::ReadFile(kept), bytes);
    }
}

// The same refusals asked to end while their window stands (the desktop session ending, Ctrl+C
// in the terminal, the terminal closed): the window gives way within moments and the program ends
// as after OK, the file named left as it was.
TEST(StartUpRefusalOnX, EachRefusalGivesWayToTheEndOfTheSession)
{
    SKIP_WITHOUT_X_TOOLS();
    struct Case {
        bool lock; // else the damaged demo
        int signal;
    };
    const Case cases[] = {{true, SIGTERM}, {true, SIGINT}, {true, SIGHUP}, {false, SIGTERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lock ? "lock " : "demo ") + std::to_string(c.signal));
        quortest::TempDir dir;
        const std::string home = MakeHome(dir);
        const std::string data = home + "/data/Tallowmere";
        fs::create_directories(data);
        std::vector<std::string> args;
        const std::string lock = home + "/data/Harrowdale/Tallowmere/quor-TallowmereMutex.lock";
        const std::string demo = dir.File("cut.dmo");
        const std::vector<uint8_t> bytes = {0x78, 0xEF, 0xBE, 0x41, 2, 0, 0, 0};
        if (c.lock) {
            fs::create_directories(lock);
        } else {
            quortest::WriteFile(demo, bytes);
            args = {"-play", "-demofile=" + demo};
        }
        const std::string caption = c.lock ? "Error" : "FATAL ERROR";
        GameOnX game(GAME_TOOL, GameFolder(), home, {}, args);
        ASSERT_TRUE(game.Up());
        const std::string& display = game.Display();
        ASSERT_TRUE(Eventually([&] { return WindowShows(display, caption); })) << game.ErrorOutput();
        game.Signal(c.signal);
        EXPECT_EQ(game.WaitForExit(60s), 1) << game.ErrorOutput();
        EXPECT_FALSE(WindowShows(display, caption));
        if (c.lock)
            EXPECT_TRUE(fs::is_directory(lock));
        else
            EXPECT_EQ(quortest::ReadFile(demo), bytes);
    }
}

#endif
