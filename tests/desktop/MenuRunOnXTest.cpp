// The game on the sample content under Xvfb, as a player meets it the first time: the main
// menu with the profile popup, a name typed, the options (a slider dragged, full
// screen unchecked), the credits, the high scores, the awards and the quit popup; screenshots
// at still moments match the stored pictures, the settings and the profile reach the disk. The
// run is recorded as a demo, which then plays back without a display to the same end and
// writes nothing.
#include "game/shell/Award.h"
#include "game/shell/Credit.h"
#include "game/shell/PlayerProfile.h"
#include "game/shell/PopupOption.h"
#include "game/shell/PopupQuit.h"
#include "game/shell/ProfileFile.h"
#include "game/shell/Score.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifdef GAME_TOOL

namespace {

namespace fs = std::filesystem;
using namespace xdesk;

// Every file below the folder with its bytes.
// A box over the main menu is compared alone (the menu under it is the menu run's main
// picture), and the main menu come back by its title board.
constexpr Mask kOptionsBox{260, 96, 504, 464};
constexpr Mask kQuitBox{300, 166, 420, 264};
constexpr Mask kTitleBoard{214, 40, 592, 166};

std::vector<Mask> Only(const Mask& kept)
{
    return MaskAllBut({0, 0, 1024, 768}, {kept});
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> Files(const fs::path& folder)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            // The single-instance lock stays behind as an empty file, as any run leaves it.
            if (entry.is_regular_file() && entry.path().extension() != ".lock")
                files.emplace_back(entry.path().lexically_relative(folder).string(), quortest::ReadFile(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST(MenuRunOnX, FirstStartThroughTheMenusAndItsDemoPlayback)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = dir.File("run");
    const std::string demo = dir.File("first.dmo");
    fs::create_directories(home);
    long recordedUpdates = -1;
    {
        GameOnX game(GAME_TOOL, GameFolder(), home, {}, {"-record", "-demofile=" + demo});
        ASSERT_TRUE(game.Up());

        // The profile popup opens over the main menu on a first start, asking for a name.
        EXPECT_EQ(FirstStartToTheMainMenu(game), "");

        Quor::WidgetWatch::Seen c;
        ASSERT_TRUE(game.Press("MainMenu", kMainMenuOptions)) << game.ErrorOutput();
        ASSERT_TRUE(game.Find("PopupOption", Quor::PopupOption::ID_OK, c)) << "no options";
        EXPECT_TRUE(game.Holds("PopupOption", Quor::PopupOption::ID_FULLSCREEN, "checked", "Checkbox"));
        EXPECT_EQ(game.Still("desktop/menus/options.png", Only(kOptionsBox)), "");
        // The music slider's thumb dragged 157 px to the left: it lies over the point of the track
        // its value marks, whatever the thumb's width.
        Quor::WidgetWatch::Seen music;
        ASSERT_TRUE(game.Find("PopupOption", Quor::PopupOption::ID_MUSIC, music, kLimit, "Slider"));
        const double loud = std::stod(music.mText);
        const int thumbX = std::clamp(music.mRect.mX + int(loud * music.mRect.mWidth), music.mRect.mX + 1,
                                      music.mRect.mX + music.mRect.mWidth - 2);
        const int thumbY = music.mRect.mY + music.mRect.mHeight / 2;
        game.Drag(thumbX, thumbY, thumbX - 157, thumbY);
        EXPECT_TRUE(Eventually([&] {
            return game.Find("PopupOption", Quor::PopupOption::ID_MUSIC, music, 1s, "Slider") &&
                   std::stod(music.mText) < loud - 0.1;
        })) << "the music stayed at " << music.mText;
        ASSERT_TRUE(game.Press("PopupOption", Quor::PopupOption::ID_FULLSCREEN, "Checkbox"));
        EXPECT_TRUE(game.Holds("PopupOption", Quor::PopupOption::ID_FULLSCREEN, "", "Checkbox"));
        EXPECT_EQ(game.Still("desktop/menus/options-changed.png", Only(kOptionsBox)), "");
        ASSERT_TRUE(game.Press("PopupOption", Quor::PopupOption::ID_CREDITS));
        ASSERT_TRUE(game.Find("Credit", Quor::Credit::ID_OK, c)) << "no credits";
        EXPECT_TRUE(game.Gone("PopupOption"));
        // The credit pictures take turns in the middle: left out.
        EXPECT_EQ(game.Still("desktop/menus/credits.png", {{90, 120, 844, 528}}), "");

        // A screen's way back: the screen gone, the main menu again.
        const auto back = [&](const std::string& screen, int id) {
            ASSERT_TRUE(game.Press(screen, id)) << screen;
            EXPECT_TRUE(game.Gone(screen)) << screen;
            ASSERT_TRUE(game.Find("MainMenu", kMainMenuPlay, c)) << "no main menu after " << screen;
            game.Move(600, 400);
            EXPECT_EQ(game.Still("desktop/menus/main-again.png", Only(kTitleBoard)), "") << screen;
        };
        back("Credit", Quor::Credit::ID_OK);

        ASSERT_TRUE(game.Press("MainMenu", kMainMenuScores));
        ASSERT_TRUE(game.Find("Score", Quor::Score::ID_BACK, c)) << "no high scores";
        EXPECT_EQ(game.Still("desktop/menus/scores.png"), "");
        back("Score", Quor::Score::ID_BACK);

        ASSERT_TRUE(game.Press("MainMenu", kMainMenuAwards));
        ASSERT_TRUE(game.Find("Award", Quor::Award::ID_CLOSE, c)) << "no awards";
        EXPECT_EQ(game.Still("desktop/menus/awards.png"), "");
        back("Award", Quor::Award::ID_CLOSE);

        ASSERT_TRUE(game.Press("MainMenu", kMainMenuQuit));
        ASSERT_TRUE(game.Find("PopupQuit", Quor::PopupQuit::ID_OK, c)) << "no quit question";
        EXPECT_EQ(game.Still("desktop/menus/quit.png", Only(kQuitBox)), "");
        ASSERT_TRUE(game.Press("PopupQuit", Quor::PopupQuit::ID_OK));
        EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
        recordedUpdates = LastUpdateCount(home + "/game-log.txt");
    }
    EXPECT_GT(recordedUpdates, 0);

    // The settings hold the dragged volume and the window mode; the profile the name.
    const std::string settings =
        ReadText(home + "/config/SOFTWARE/Ondrel/QuorAppFramework/Orvel.settings");
    EXPECT_NE(settings.find("ScreenMode=dword 0\n"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("MusicVolume=dword 100\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("MusicVolume=dword "), std::string::npos) << settings;
    std::vector<uint8_t> bytes = quortest::ReadFile(home + "/data/Harrowdale/Tallowmere/P0.dat");
    Quor::PlayerProfile profile;
    ASSERT_TRUE(Quor::DecodePlayerProfile(bytes.data(), bytes.size(), profile));
    EXPECT_EQ(profile.name, "Ada");

    // The demo plays back without a display on a fresh folder: the program ends at the same
    // update and leaves no profile and no setting behind, only the running mark cleared.
    const std::string replay = dir.File("replay");
    fs::create_directories(replay + "/data");
    fs::create_directories(replay + "/config");
    const std::string log = dir.File("replay-log.txt");
    const fs::path here = fs::current_path();
    fs::current_path(GameFolder());
    pid_t pid = Spawn({GameProgram(), "-play", "-demofile=" + demo},
                      {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "QUOR_NO_3D=1", "QUOR_DEBUG_OUTPUT=1",
                       "XDG_DATA_HOME=" + replay + "/data", "XDG_CONFIG_HOME=" + replay + "/config"},
                      log);
    fs::current_path(here);
    ASSERT_GT(pid, 0);
    Reaper reaper{pid};
    int status = -1;
    ASSERT_TRUE(Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 600s)) << ReadText(log + ".err");
    reaper.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(log + ".err");
    EXPECT_EQ(LastUpdateCount(log), recordedUpdates);
    const auto after = Files(replay);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].first, "config/SOFTWARE/Ondrel/QuorAppFramework/Orvel.settings");
    EXPECT_EQ(std::string(after[0].second.begin(), after[0].second.end()), "QuorSettings 1\nInProgress=dword 0\n");
}

#endif
