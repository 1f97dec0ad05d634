// A start of the game under Xvfb on real files in a temporary folder where one profile file is
// damaged: the Profiles popup opens and says, under its panel, what became of the file and where
// the last good save is; it stays readable (nothing drawn over it) when the damaged slot is chosen
// and the name page zooms in; the kept files are as they were when the game has ended.
#include "game/shell/PopupAccount.h"
#include "game/shell/ProfileFile.h"
#include "tests/desktop/GameOnX.h"
#include "tests/desktop/XInput.h"
#include "tests/desktop/XSession.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ProfileFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace damagedonx {

namespace fs = std::filesystem;
using namespace xdesk;

// The screen, kept to be looked at should the test fail; the words OCR reads in it (empty
// without tesseract).
std::string ShotAndRead(const std::string& display, const quortest::TempDir& dir, const std::string& name)
{
    int w = 0, h = 0;
    const std::vector<uint32_t> px = XInput::On(display).Screen(&w, &h);
    const std::string shot = dir.File(name + ".png");
    quortest::WritePng(shot, px, w, h);
    fs::create_directories(quortest::PicturesFolder());
    fs::copy_file(shot, quortest::PicturesFolder() / ("damaged-profile-" + name + ".png"),
                  fs::copy_options::overwrite_existing);
    // The notes' strip below the panel, enlarged for the reader.
    return XRun(display, "convert '" + shot + "' -crop 700x200+162+490 -scale 300% '" + dir.File("read.png") +
                             "' && OMP_THREAD_LIMIT=1 tesseract '" + dir.File("read.png") +
                             "' stdout --psm 6 2>/dev/null");
}

// The words read, on one line with single spaces: a note may wrap anywhere.
std::string OneLine(const std::string& read)
{
    std::string line;
    for (char c : read)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!line.empty() && line.back() != ' '))
            line += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    return line;
}

} // namespace damagedonx

using namespace damagedonx;

TEST(DamagedProfileOnX, TheNoteUnderThePanelStaysReadable)
{
    SKIP_WITHOUT_X_TOOLS();
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    WriteProfiles(home, PlayerPastTheTutorial(0));
    const std::string folder = home + "/data/Harrowdale/Tallowmere";
    Quor::PlayerProfile dee = NewPlayer("Dee");
    dee.slotIndex = 3;
    const std::vector<uint8_t> good = Quor::EncodePlayerProfile(dee, false);
    quortest::WriteFile(folder + "/P3.dat.bak", good);
    const std::vector<uint8_t> damaged(good.begin(), good.begin() + long(good.size() / 2));
    quortest::WriteFile(folder + "/P3.dat", damaged);

    GameOnX game(GAME_TOOL, GameFolder(), home);
    ASSERT_TRUE(game.Up());
    Quor::WidgetWatch::Seen c;
    ASSERT_TRUE(game.Find("PopupAccount", Quor::PopupAccount::ID_OK, c, 300s)) << game.ErrorOutput();
    ASSERT_TRUE(game.Settle());
    const std::string list = ShotAndRead(game.Display(), dir, "list");
    if (!list.empty()) {
        EXPECT_NE(list.find("P3.dat.bak"), std::string::npos) << list;
    }
    // The damaged slot chosen: the name page zooms in over the panel, not over the note.
    ASSERT_TRUE(game.Press("PopupAccount", 3));
    ASSERT_TRUE(game.Find("PopupAccount", Quor::PopupAccount::ID_NAME_FIELD, c, kLimit, "EditWidget"));
    ASSERT_TRUE(game.Settle());
    const std::string named = ShotAndRead(game.Display(), dir, "name-page");
    if (!named.empty()) {
        EXPECT_NE(named.find("P3.dat.bak"), std::string::npos) << named;
    }
    game.End();
    EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
    EXPECT_EQ(quortest::ReadFile(folder + "/P3.dat.bak"), good);
    EXPECT_EQ(quortest::ReadFile(folder + "/P3.dat.damaged"), damaged);
}

// A P0.dat that can be neither read nor moved aside (every name for it taken), with four more
// profiles: the player deletes one, presses OK and Escape while the held slot is current, and
// leaves by the window's close button or by the session's end. The note under the panel says
// why OK did nothing and never tells him to copy the backup over a file that still holds a
// profile; the files are left as they were.
TEST(DamagedProfileOnX, AHeldSlotSaysHowToGoOnAndItsCopyNoteCostsNothing)
{
    SKIP_WITHOUT_X_TOOLS();
    for (const bool byClose : {true, false}) {
        SCOPED_TRACE(byClose ? "the window closed" : "the session ended");
        quortest::TempDir dir;
        const std::string home = MakeHome(dir);
        Quor::PlayerProfile ada = PlayerPastTheTutorial(0);
        ada.versionStamp = Quor::ProfileVersionStamp;
        WriteProfiles(home, ada);
        const std::string folder = home + "/data/Harrowdale/Tallowmere";
        quortest::WriteFile(folder + "/P0.dat.bak", Quor::EncodePlayerProfile(ada, true));
        const char* names[] = {"Bo", "Cy", "Di", "Eve"};
        std::vector<std::vector<uint8_t>> others;
        for (int slot = 1; slot < 5; ++slot) {
            Quor::PlayerProfile p = NewPlayer(names[slot - 1]);
            p.slotIndex = slot;
            others.push_back(Quor::EncodePlayerProfile(p, false));
            quortest::WriteFile(folder + "/P" + std::to_string(slot) + ".dat", others.back());
        }
        const std::vector<uint8_t> held = {'h', 'e', 'l', 'd'};
        quortest::WriteFile(folder + "/P0.dat", held);
        for (int n = 1; n <= 1000; ++n)
            quortest::WriteFile(folder + "/P0.dat.damaged" + (n == 1 ? std::string() : "-" + std::to_string(n)),
                                std::string("taken"));

        GameOnX game(GAME_TOOL, GameFolder(), home);
        ASSERT_TRUE(game.Up());
        Quor::WidgetWatch::Seen c;
        ASSERT_TRUE(game.Find("PopupAccount", Quor::PopupAccount::ID_DELETE, c, 300s)) << game.ErrorOutput();
        ASSERT_TRUE(game.Press("PopupAccount", 1));
        ASSERT_TRUE(game.Press("PopupAccount", Quor::PopupAccount::ID_DELETE));
        ASSERT_TRUE(game.Find("PopupAccount", Quor::PopupAccount::ID_CANCEL, c));
        ASSERT_TRUE(game.Press("PopupAccount", Quor::PopupAccount::ID_OK));
        ASSERT_TRUE(game.Find("PopupAccount", Quor::PopupAccount::ID_DELETE, c));
        ASSERT_TRUE(game.Settle());
        const std::string deleted =
            OneLine(ShotAndRead(game.Display(), dir, byClose ? "held-deleted" : "held-deleted-2"));
        // Slot 5 is free in the popup, but P4.dat still holds Eve until the popup saves.
        if (!deleted.empty()) {
            EXPECT_EQ(deleted.find("again, quit the game and copy"), std::string::npos) << deleted;
            EXPECT_NE(deleted.find("leave this window with OK"), std::string::npos) << deleted;
        }
        // The held slot is current after the delete: OK and Escape say why they do nothing.
        ASSERT_TRUE(game.Press("PopupAccount", Quor::PopupAccount::ID_OK));
        ASSERT_TRUE(game.Settle());
        const std::string refused = OneLine(ShotAndRead(game.Display(), dir, byClose ? "held-ok" : "held-ok-2"));
        if (!refused.empty()) {
            EXPECT_NE(refused.find("takes no name"), std::string::npos) << refused;
        }
        game.Key("Escape");
        ASSERT_TRUE(game.Find("PopupAccount", Quor::PopupAccount::ID_DELETE, c));
        if (byClose) {
            ASSERT_TRUE(game.CloseWindow());
        } else {
            game.End();
        }
        EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
        EXPECT_PRED_FORMAT2(quortest::SameProfileFile, quortest::ReadFile(folder + "/P0.dat"), held);
        for (int slot = 1; slot < 5; ++slot)
            EXPECT_PRED_FORMAT2(quortest::SameProfileFile,
                                quortest::ReadFile(folder + "/P" + std::to_string(slot) + ".dat"),
                                others[size_t(slot - 1)])
                << slot;
    }
}

#endif
