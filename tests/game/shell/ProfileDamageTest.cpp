// Save files that cannot be trusted, one slot at a time: each kind of damage made on disk in a
// temporary folder touches its own slot alone (the other four load as they were), the file is
// kept aside under a name that says so and never written over, the slot tells the player, and
// the backup of the last good save is refreshed by every save. A slot's own save goes on beside
// anything at the name of the record of a save of all five, and its failures say what to do.
#include "tests/game/shell/ProfileFixture.h"

#include "platform/Files.h"
#include "tests/support/FaultyDisk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quor;
using quortest::ProfileApp;

namespace fs = std::filesystem;

namespace {

class ProfileDamageTest : public quortest::ProfileTest {
protected:
    // Five named profiles saved (slot 2 current), each with its backup.
    void SaveFive()
    {
        ProfileApp app;
        app.FillTables();
        app.CreateFiveProfiles();
        for (int slot = 0; slot < 5; ++slot) {
            app.profiles[size_t(slot)].name = std::string(1, char('A' + slot));
            app.profiles[size_t(slot)].money = 100 * slot;
        }
        app.profiles[3].day = 22;
        app.profiles[3].quests[7] = QuestState(7, 7, false, {{0, true}, {1, false}});
        for (int i = 0; i < 40; ++i)
            app.profiles[3].AddSaleLogEntry(1, i, 3);
        app.currentProfile = 2;
        ASSERT_TRUE(app.SaveFivePlayerProfiles());
        mSaved = app.profiles;
    }

    // A first start on the files as they are.
    std::unique_ptr<ProfileApp> Start()
    {
        auto app = std::make_unique<ProfileApp>();
        app->FillTables();
        app->CreateFiveProfiles();
        app->currentProfile = 0;
        for (int slot = 0; slot < 5; ++slot)
            app->LoadPlayerProfile(slot);
        app->ValidateProfileVersions();
        return app;
    }

    std::vector<PlayerProfile> mSaved;
};

std::vector<uint8_t> Bytes(const std::string& path)
{
    return plat::FileExists(path) && !fs::is_fifo(path) ? quortest::ReadFile(path) : std::vector<uint8_t>();
}

} // namespace

TEST_F(ProfileDamageTest, EachKindOfDamageTouchesItsSlotAloneAndIsKept)
{
    SaveFive();
    const std::string path = SavePath(3);
    const std::vector<uint8_t> good = quortest::ReadFile(path);
    ASSERT_GT(good.size(), 40u);
    std::mt19937 random(75);

    struct Case {
        std::string name;
        std::function<void()> make; // damages P3.dat
        std::string said;           // what the slot tells the player
        bool regular;               // the kept file holds the damaged bytes
    };
    auto write = [&](std::vector<uint8_t> bytes) {
        return [&path, bytes] { quortest::WriteFile(path, bytes); };
    };
    std::vector<uint8_t> noise(300);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    std::vector<uint8_t> longer = good;
    longer.insert(longer.end(), {1, 2});
    PlayerProfile foreign = mSaved[3];
    foreign.versionStamp = 90008;
    std::vector<Case> cases = {
        {"empty", write({}), "is cut short", true},
        {"random bytes", write(noise), "", true},
        {"bytes past its end", write(longer), "holds bytes past its end", true},
        {"another version", write(EncodePlayerProfile(foreign, false)), "is no profile of this game", true},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, "could not be read", false},
        {"folder", [&] { fs::create_directory(path); }, "could not be read", false},
        // Refused by the system whoever runs the test (a link to itself).
        {"refused open", [&] { fs::create_symlink("P3.dat", path); }, "could not be read", false},
        {"oversize sparse",
         [&] {
             quortest::WriteFile(path, good);
             fs::resize_file(path, uintmax_t(plat::MaxFileSize(plat::FileKind::Profile)) + 1);
         },
         "is too large", false},
    };
    // Cut at random points, the version stamp among them.
    for (size_t cut : {size_t(2), size_t(random() % good.size()), size_t(random() % good.size()), good.size() - 1})
        cases.push_back({"cut at " + std::to_string(cut), write({good.begin(), good.begin() + long(cut)}),
                         "is cut short", true});
    // Mode 000 stops an ordinary user only.
    if (geteuid() != 0)
        cases.push_back({"mode 000",
                         [&] {
                             quortest::WriteFile(path, good);
                             fs::permissions(path, fs::perms::none);
                         },
                         "could not be read", false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        c.make();
        const std::vector<uint8_t> damaged = c.regular ? Bytes(path) : std::vector<uint8_t>();
        const fs::file_type kind = fs::symlink_status(path).type();
        std::unique_ptr<ProfileApp> app = Start();

        // The other four as they were saved; slot 2 still current.
        for (int slot : {0, 1, 2, 4})
            EXPECT_EQ(app->profiles[size_t(slot)], mSaved[size_t(slot)]) << slot;
        EXPECT_EQ(app->currentProfile, 2);
        // Slot 3 is free and says what became of its file.
        const PlayerProfile& three = app->profiles[3];
        EXPECT_EQ(three.name, "");
        EXPECT_EQ(three.versionStamp, ProfileVersionStamp);
        const std::string& said = app->slotDamage[3];
        EXPECT_NE(said.find("The file P3.dat " + c.said), std::string::npos) << said;
        EXPECT_NE(said.find("it is kept as P3.dat.damaged."), std::string::npos) << said;
        EXPECT_NE(said.find("The last good save is P3.dat.bak."), std::string::npos) << said;
        EXPECT_TRUE(app->AnyProfileDamaged());
        ASSERT_EQ(app->mErrorLog.size(), 1u);
        EXPECT_EQ(app->mErrorLog[0].rfind("The profile could not be read: " + path + ": ", 0), 0u) << app->mErrorLog[0];
        EXPECT_TRUE(app->mBoxes.empty());

        // Kept aside as it was; the name is free again.
        const std::string kept = path + ".damaged";
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        EXPECT_EQ(fs::symlink_status(kept).type(), kind);
        if (c.regular) {
            EXPECT_EQ(Bytes(kept), damaged);
        }

        // Closing the Profiles popup saves all five: slot 3 as a free slot, the kept file and
        // slot 3's backup of the last good save untouched.
        ASSERT_TRUE(app->SaveFivePlayerProfiles());
        EXPECT_EQ(fs::symlink_status(kept).type(), kind);
        if (c.regular) {
            EXPECT_EQ(Bytes(kept), damaged);
        }
        EXPECT_EQ(quortest::ReadFile(path + ".bak"), good);
        // The next start still says where the last good save is.
        std::unique_ptr<ProfileApp> next = Start();
        EXPECT_EQ(next->slotDamage[3],
                  "An earlier file P3.dat could not be read; it is kept as P3.dat.damaged. The last good save is "
                  "P3.dat.bak.");
        for (int slot : {0, 1, 2, 4})
            EXPECT_EQ(next->profiles[size_t(slot)].name, mSaved[size_t(slot)].name);

        std::error_code ec;
        if (kind != fs::file_type::symlink)
            fs::permissions(kept, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove(kept);
        quortest::WriteFile(path, good);
    }
}

// A kept file is never written over: a second damaged file goes beside the first.
TEST_F(ProfileDamageTest, AKeptFileIsNeverWrittenOver)
{
    SaveFive();
    const std::string path = SavePath(1);
    quortest::WriteFile(path, std::string("first"));
    Start();
    quortest::WriteFile(path, std::string("second"));
    std::unique_ptr<ProfileApp> app = Start();
    EXPECT_NE(app->slotDamage[1].find("kept as P1.dat.damaged-2."), std::string::npos) << app->slotDamage[1];
    const std::vector<uint8_t> first{'f', 'i', 'r', 's', 't'}, second{'s', 'e', 'c', 'o', 'n', 'd'};
    EXPECT_EQ(quortest::ReadFile(path + ".damaged"), first);
    EXPECT_EQ(quortest::ReadFile(path + ".damaged-2"), second);
}

// The backup follows every successful save of a named profile, through either way of saving;
// a free slot leaves the backup of the profile it held.
TEST_F(ProfileDamageTest, EverySaveRefreshesTheBackup)
{
    SaveFive();
    std::unique_ptr<ProfileApp> app = Start();
    app->profiles[0].money = 777;
    ASSERT_TRUE(app->SavePlayerProfile(0));
    EXPECT_EQ(quortest::ReadFile(SavePath(0) + ".bak"), quortest::ReadFile(SavePath(0)));
    app->profiles[1].money = 888;
    app->profiles[4].name.clear();
    const std::vector<uint8_t> named = quortest::ReadFile(SavePath(4) + ".bak");
    ASSERT_TRUE(app->SaveFivePlayerProfiles());
    EXPECT_EQ(quortest::ReadFile(SavePath(1) + ".bak"), quortest::ReadFile(SavePath(1)));
    EXPECT_EQ(quortest::ReadFile(SavePath(4) + ".bak"), named);
    PlayerProfile back;
    std::vector<uint8_t> bytes = quortest::ReadFile(SavePath(1) + ".bak");
    DecodePlayerProfile(bytes.data(), bytes.size(), back);
    EXPECT_EQ(back.money, 888);
}

// Every file shorter than a whole one is known as cut short, and a whole one as whole.
TEST(ProfileFit, EveryCutIsKnownAsShort)
{
    PlayerProfile p;
    p.versionStamp = ProfileVersionStamp;
    p.name = "Cut";
    p.quests[1] = QuestState(1, 1, true, {{0, true}});
    p.saleLog = {{1, 2, 3}, {4, 5, 6}};
    const std::vector<uint8_t> whole = EncodePlayerProfile(p, true);
    ProfileFit fit = ProfileFit::Short;
    PlayerProfile read;
    DecodePlayerProfile(whole.data(), whole.size(), read, &fit);
    EXPECT_EQ(fit, ProfileFit::Whole);
    for (size_t size = 0; size < whole.size(); ++size) {
        DecodePlayerProfile(whole.data(), size, read, &fit);
        EXPECT_EQ(fit, ProfileFit::Short) << size;
    }
}

// A slot's own save that the disk refuses says what the player can do about a lasting cause: a
// full disk, a disk that takes no writes, and a folder of the player's own without write
// permission (not "make it yours": it is theirs).
TEST_F(ProfileDamageTest, ASlotsOwnSaveThatFailsSaysWhatToDo)
{
    struct Case {
        const char* name;
        int err;
        bool lockedFolder;
        const char* advice;
    };
    const Case cases[] = {
        {"a full disk", ENOSPC, false, "The disk is full: free some space, then try again."},
        {"a disk that takes no writes", EROFS, false, "takes no writes: once it does, try again."},
        {"the player's folder without write permission", EACCES, true,
         "is yours but does not let you make files in it: give it write permission, then try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFive();
        std::unique_ptr<ProfileApp> app = Start();
        ASSERT_EQ(app->profiles[3].name, "D");
        const std::vector<uint8_t> before = quortest::ReadFile(SavePath(3));
        app->currentProfile = 3;
        app->profiles[3].money = 4321;
        const std::string folder = PlayerProfileFolder();
        // The call that makes the profile's new file fails: found by a save of the same bytes.
        int makesFile = 0;
        {
            quortest::FaultyDisk count;
            ASSERT_TRUE(Start()->SavePlayerProfile(3));
            for (const std::string& line : count.log)
                if (makesFile == 0 && line.find(" Open ") != std::string::npos &&
                    line.find("/.P3.dat.") != std::string::npos)
                    makesFile = std::stoi(line);
        }
        ASSERT_GT(makesFile, 0);
        ASSERT_EQ(quortest::ReadFile(SavePath(3)), before);
        if (c.lockedFolder) {
            ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        }
        {
            quortest::FaultyDisk disk;
            disk.failErrno = c.err;
            disk.failAt = makesFile;
            EXPECT_FALSE(app->SavePlayerProfile(3));
        }
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(quortest::ReadFile(SavePath(3)), before);
        ASSERT_EQ(app->mBoxes.size(), 1u);
        const std::string said = app->mBoxes[0].Said();
        EXPECT_NE(said.find(c.advice), std::string::npos) << said;
        EXPECT_EQ(said.find("make it yours"), std::string::npos) << said;
    }
}

// Something at the name of the record of a save of all five that this game did not write (a
// folder, a named pipe, a large file, the player's own text): a session's end still saves its
// slot beside it, and no box says a save was cut short; the Profiles window's save changes no
// file and says what stands there and that it is to be moved away. The thing is left as it was.
TEST_F(ProfileDamageTest, SomethingAtTheRecordsNameCostsNoSession)
{
    const std::string record = PlayerProfileJournalPath();
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* found;  // what the Profiles window's save names
    };
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(record); }, "a folder"},
        {"a named pipe", [&] { ASSERT_EQ(mkfifo(record.c_str(), 0644), 0); }, "a named pipe"},
        {"a large file", [&] { quortest::WriteFile(record, std::string("x")); fs::resize_file(record, 12u << 20); },
         "a file of 12 MB"},
        {"the player's own text", [&] { quortest::WriteFile(record, std::string("my notes\n")); },
         "a file this game did not write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(PlayerProfileFolder());
        SaveFive();
        c.make();
        const auto kind = fs::symlink_status(record).type();
        std::unique_ptr<ProfileApp> app = Start();
        ASSERT_EQ(app->profiles[3].name, "D");

        app->currentProfile = 3;
        app->profiles[3].money = 4321;
        EXPECT_TRUE(app->SavePlayerProfile(3));
        std::unique_ptr<ProfileApp> next = Start();
        EXPECT_EQ(next->profiles[3].money, 4321);
        for (const auto& box : app->mBoxes)
            EXPECT_EQ(box.Said().find("cut short"), std::string::npos) << box.Said();
        EXPECT_TRUE(app->mBoxes.empty());

        app->mBoxes.clear();
        app->profiles[1].name = "ABBA";
        EXPECT_FALSE(app->SaveFivePlayerProfiles());
        ASSERT_EQ(app->mBoxes.size(), 1u);
        const std::string said = app->mBoxes[0].Said();
        EXPECT_NE(said.find("no profile file has changed"), std::string::npos) << said;
        EXPECT_EQ(said.find("cut short"), std::string::npos) << said;
        EXPECT_NE(said.find(std::string(c.found) + " stands there that this game did not make: move it out of "
                                                     "that folder"),
                  std::string::npos)
            << said;
        EXPECT_EQ(Start()->profiles[1].name, "B");
        EXPECT_EQ(fs::symlink_status(record).type(), kind);
    }
}
