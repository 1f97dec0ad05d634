// A demo recorded by the game under Xvfb in full screen and drawn in 3-D, as a first start leaves
// it (a name typed, the main menu, the quit question), played back on the same display on fresh
// folders: the playback reads the recording to its end without a word of damage and ends at the
// update the recording ended at. The same demo cut inside its stream tells the player that it ended early
// and that nothing of the play from there is saved, and ends, whatever end its header gives; no
// playback writes a profile.
#include "game/shell/PopupAccount.h"
#include "game/shell/PopupQuit.h"
#include "tests/desktop/GameOnX.h"
#include "tests/desktop/XInput.h"
#include "tests/desktop/XSession.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifdef GAME_TOOL

namespace demorun {

namespace fs = std::filesystem;
using namespace xdesk;

bool AnyProfile(const std::string& where)
{
    for (int slot = 0; slot < 5; ++slot)
        if (fs::exists(where + "/data/Harrowdale/Tallowmere/P" + std::to_string(slot) + ".dat"))
            return true;
    return false;
}

} // namespace demorun

using namespace demorun;

TEST(DemoRunOnX, AFullScreenRecordingPlaysBackToItsEndAndACutOneSaysSo)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = dir.File("run");
    const std::string demo = dir.File("menu.dmo");
    fs::create_directories(home);
    long recordedUpdates = -1;
    {
        // Drawn in 3-D, as a player's machine draws it; played back without.
        GameOnX game(GAME_TOOL, GameFolder(), home, {"QUOR_NO_3D=0"}, {"-record", "-demofile=" + demo});
        ASSERT_TRUE(game.Up());
        // The first start's name and profile page, then the main menu's quit question: a
        // player's pace, each page looked at once it stands still (the stored pictures are of
        // the drawing without 3-D).
        Quor::WidgetWatch::Seen c;
        ASSERT_TRUE(game.Find("PopupAccount", Quor::PopupAccount::ID_NAME_FIELD, c, 300s, "EditWidget"))
            << game.ErrorOutput();
        ASSERT_TRUE(game.Settle());
        game.Type("Ada");
        game.Key("Return");
        ASSERT_TRUE(game.Find("PopupAccount", Quor::PopupAccount::ID_OK, c)) << game.ErrorOutput();
        ASSERT_TRUE(game.Settle());
        ASSERT_TRUE(game.Press("PopupAccount", Quor::PopupAccount::ID_OK));
        ASSERT_TRUE(game.Gone("PopupAccount"));
        // The menu fading in does not hear a click yet: the player clicks again.
        ASSERT_TRUE(game.PressUntil("MainMenu", kMainMenuQuit,
                                    [&] { return game.Find("PopupQuit", Quor::PopupQuit::ID_OK, c, 5s); }))
            << "no quit question";
        ASSERT_TRUE(game.Press("PopupQuit", Quor::PopupQuit::ID_OK));
        EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
        recordedUpdates = LastUpdateCount(home + "/game-log.txt");
    }
    ASSERT_GT(recordedUpdates, 0);
    const std::vector<uint8_t> whole = quortest::ReadFile(demo);

    // Played back on the same display, drawn in 3-D as it was recorded, on fresh folders.
    const auto play = [&](const std::string& file, const std::string& where) {
        fs::create_directories(dir.File(where));
        return std::make_unique<GameOnX>(GAME_TOOL, GameFolder(), dir.File(where), std::vector<std::string>{"QUOR_NO_3D=0"},
                                         std::vector<std::string>{"-play", "-demofile=" + file});
    };
    {
        auto game = play(demo, "replay");
        ASSERT_TRUE(game->Up());
        EXPECT_EQ(game->WaitForExit(600s), 0) << game->ErrorOutput();
        const std::string said = game->ErrorOutput();
        EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
        EXPECT_EQ(said.find("ended early"), std::string::npos) << said;
        EXPECT_EQ(LastUpdateCount(dir.File("replay") + "/game-log.txt"), recordedUpdates) << said;
        EXPECT_FALSE(AnyProfile(dir.File("replay")));
    }

    // Cut in the middle of its stream: a box tells the player, and the demo ends.
    const std::string cut = dir.File("cut.dmo");
    quortest::WriteFile(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() * 2 / 3)));
    {
        auto game = play(cut, "cut-replay");
        ASSERT_TRUE(game->Up());
        const std::string& display = game->Display();
        ASSERT_TRUE(Eventually([&] { return WindowShows(display, "Demo"); },
                               600s))
            << game->ErrorOutput();
        const std::string shot = dir.File("cut.png");
        int w = 0, h = 0;
        const std::vector<uint32_t> px = XInput::On(display).Screen(&w, &h);
        quortest::WritePng(shot, px, w, h);
        // Kept to be looked at should the test fail.
        fs::create_directories(quortest::PicturesFolder());
        fs::copy_file(shot, quortest::PicturesFolder() / "demo-ended-early.png", fs::copy_options::overwrite_existing);
        const std::string words = XRun(display, "convert '" + shot + "' -scale 200% '" + dir.File("read.png") +
                                                    "' && OMP_THREAD_LIMIT=1 tesseract '" + dir.File("read.png") +
                                                    "' stdout --psm 3 2>/dev/null");
        if (!words.empty()) {
            EXPECT_NE(words.find("ended early"), std::string::npos) << words;
        }
        game->Key("Return");
        EXPECT_EQ(game->WaitForExit(), 0) << game->ErrorOutput();
        EXPECT_EQ(game->ErrorOutput().find("damaged"), std::string::npos) << game->ErrorOutput();
        EXPECT_FALSE(AnyProfile(dir.File("cut-replay")));
    }

    // The same cut with its end set far beyond its records, as a damaged header gives it: the
    // playback says so when the records run out, and never sits there silent waiting for that
    // end. The end follows the magic, the version, the seed, the product's name with its length
    // and the marker block with its.
    {
        std::vector<uint8_t> far(whole.begin(), whole.begin() + long(whole.size() * 2 / 3));
        const size_t nameLength = size_t(far[12]) | size_t(far[13]) << 8;
        const size_t blockAt = 14 + nameLength;
        const size_t endAt = blockAt + 4 + (size_t(far[blockAt]) | size_t(far[blockAt + 1]) << 8);
        ASSERT_LT(endAt + 4, far.size());
        far[endAt] = 0x00, far[endAt + 1] = 0xF0, far[endAt + 2] = 0xFF, far[endAt + 3] = 0x7F;
        quortest::WriteFile(cut, far);
        auto game = play(cut, "far-replay");
        ASSERT_TRUE(game->Up());
        const std::string& display = game->Display();
        ASSERT_TRUE(Eventually([&] { return WindowShows(display, "Demo"); },
                               300s))
            << game->ErrorOutput();
        game->Key("Return");
        EXPECT_EQ(game->WaitForExit(), 0) << game->ErrorOutput();
        EXPECT_FALSE(AnyProfile(dir.File("far-replay")));
    }
    EXPECT_EQ(quortest::ReadFile(demo), whole);
}

// A recording ended by the end of the session (SIGTERM as the desktop ends it, SIGINT as Ctrl+C in
// its terminal: it saves and ends with status 0) is whole: played back, it ends at the recorded
// update without a word.
TEST(DemoRunOnX, ARecordingEndedByTheSessionIsWhole)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string tag = std::to_string(signal);
        const std::string home = dir.File("run" + tag);
        const std::string demo = dir.File("ended" + tag + ".dmo");
        fs::create_directories(home);
        long recordedUpdates = -1;
        {
            GameOnX game(GAME_TOOL, GameFolder(), home, {}, {"-record", "-demofile=" + demo});
            ASSERT_TRUE(game.Up());
            // The first start's name page: once it stands still the player types a name, and the
            // session ends.
            Quor::WidgetWatch::Seen c;
            ASSERT_TRUE(game.Find("PopupAccount", Quor::PopupAccount::ID_NAME_FIELD, c, 300s, "EditWidget"))
                << game.ErrorOutput();
            ASSERT_TRUE(game.Settle());
            game.Type("Ada");
            ASSERT_TRUE(game.Holds("PopupAccount", Quor::PopupAccount::ID_NAME_FIELD, "Ada"));
            game.Signal(signal);
            EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
            recordedUpdates = LastUpdateCount(home + "/game-log.txt");
        }
        ASSERT_GT(recordedUpdates, 0);
        {
            fs::create_directories(dir.File("replay" + tag));
            GameOnX game(GAME_TOOL, GameFolder(), dir.File("replay" + tag), {}, {"-play", "-demofile=" + demo});
            ASSERT_TRUE(game.Up());
            EXPECT_EQ(game.WaitForExit(600s), 0) << game.ErrorOutput();
            const std::string said = game.ErrorOutput();
            EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
            EXPECT_EQ(said.find("ended early"), std::string::npos) << said;
            EXPECT_EQ(LastUpdateCount(dir.File("replay" + tag) + "/game-log.txt"), recordedUpdates) << said;
        }
    }
}

#endif
