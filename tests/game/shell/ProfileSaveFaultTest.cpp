// The saves of the profiles on a disk that fails: each call a save makes fails in turn, or is done
// and answers an error, and the disk stops answering after each one as a crash would (keeping
// what it was given, or losing what was not flushed), for a delete, a rename and a name in the
// Profiles popup and for a slot's own save; also on a folder that refuses second names (FAT,
// exFAT, or files of another owner), and with the power cut after the save answered. Whatever
// the save said is true of the files as it left them, or as the power cut after it left them;
// at the next start every profile the player did not delete is in a slot, whole, each
// backup holds its slot's profile, nothing of the save is left over, the player's own files are
// untouched, and the same save then succeeds.
#include "tests/game/shell/ProfileFixture.h"

#include "platform/Files.h"
#include "tests/support/FaultyDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

using namespace Quor;
using quortest::ProfileApp;

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;
using Folder = std::map<std::string, std::vector<uint8_t>>; // name -> bytes

// A save file's profile as a reader of a failure message wants it.
std::string Described(const std::vector<uint8_t>& bytes)
{
    PlayerProfile p;
    ProfileFit fit = ProfileFit::Whole;
    const bool current = DecodePlayerProfile(bytes.data(), bytes.size(), p, &fit);
    if (fit != ProfileFit::Whole)
        return "(no whole profile, " + std::to_string(bytes.size()) + " bytes)";
    return "\"" + p.name + "\" $" + std::to_string(p.money) + " day " + std::to_string(p.day) +
           (current ? ", the current slot" : "");
}

std::string Described(const Folder& folder)
{
    std::string text;
    for (const auto& [name, bytes] : folder)
        text += "  " + name + ": " + (name.rfind(".P", 0) == 0 || name[0] != 'P' ? std::to_string(bytes.size()) +
                                                                                        " bytes"
                                                                                  : Described(bytes)) +
                "\n";
    return text;
}

// Two folders alike, or what each holds, by profile.
testing::AssertionResult Alike(const Folder& now, const Folder& expected)
{
    if (now == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the files are\n" << Described(now) << "where they should be\n"
                                       << Described(expected);
}

struct Road {
    const char* id; // the test's name
    const char* name;
    bool freeLast;
    std::function<bool(ProfileApp&)> act;
    Names after;
};

class ProfileSaveFaultTest : public quortest::ProfileTest, public testing::WithParamInterface<Road> {
protected:
    // Five named profiles A-E, each with $100 + its slot (slot 4 free when freeLast, with no file),
    // and the player's own files of names like the ones a save makes.
    void MakeFiles(bool freeLast)
    {
        fs::remove_all(PlayerProfileFolder());
        ProfileApp app;
        app.FillTables();
        app.CreateFiveProfiles();
        for (int slot = 0; slot < 5; ++slot) {
            app.profiles[size_t(slot)].name = slot == 4 && freeLast ? "" : std::string(1, char('A' + slot));
            app.profiles[size_t(slot)].money = 100 + slot;
        }
        ASSERT_TRUE(app.SaveFivePlayerProfiles());
        if (freeLast)
            fs::remove(SavePath(4));
        for (const char* name : {".P1.dat.backup", ".P2.dat.bak.mine01", ".P3.dat.copy01.old", ".P0.dat.Ab12Cd.tmp"})
            quortest::WriteFile(PlayerProfileFolder() + "/" + name, std::string("mine"));
        mFiles = Contents();
    }
    void PutBackFiles()
    {
        fs::remove_all(PlayerProfileFolder());
        fs::create_directories(PlayerProfileFolder());
        for (const auto& [name, bytes] : mFiles)
            quortest::WriteFile(PlayerProfileFolder() + "/" + name, bytes);
    }
    Folder Contents() const
    {
        Folder folder;
        for (const auto& entry : fs::directory_iterator(PlayerProfileFolder()))
            folder[entry.path().filename().string()] = quortest::ReadFile(entry.path().string());
        return folder;
    }
    // The save files alone (P<n>.dat and P<n>.dat.bak): any other name is a left-over.
    static bool IsSaveFile(const std::string& name)
    {
        for (int slot = 0; slot < 5; ++slot)
            if (name == "P" + std::to_string(slot) + ".dat" || name == "P" + std::to_string(slot) + ".dat.bak")
                return true;
        return false;
    }
    static Folder SaveFiles(const Folder& folder)
    {
        Folder files;
        for (const auto& [name, bytes] : folder)
            if (IsSaveFile(name))
                files[name] = bytes;
        return files;
    }

    // A start of the game on the files as they are.
    std::unique_ptr<ProfileApp> Start()
    {
        auto app = std::make_unique<ProfileApp>();
        app->FillTables();
        app->LoadFivePlayerProfiles();
        return app;
    }
    static Names NamesOf(const ProfileApp& app)
    {
        Names names;
        for (const PlayerProfile& p : app.profiles)
            names.push_back(p.name);
        return names;
    }

    Folder mFiles;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

// How a call is made to go wrong: it fails; it is done and answers an error; or the disk stops
// there as a crash would, keeping all it was given or losing all it did not flush. A save that
// answered (whatever it said, after a failed or lying call, or none) may then have the power cut
// under it: what it said must hold of the files the disk keeps.
enum class Fault { None, Fails, Lies, Cut };
struct Way {
    Fault fault;
    quortest::FaultyDisk::Loss loss;
    const char* name;
};
const Way kWays[] = {
    {Fault::Fails, quortest::FaultyDisk::Loss::None, "fails"},
    {Fault::Lies, quortest::FaultyDisk::Loss::None, "is done and answers an error"},
    {Fault::Cut, quortest::FaultyDisk::Loss::None, "is cut, the disk keeping all"},
    {Fault::Cut, quortest::FaultyDisk::Loss::All, "is cut, the disk losing all it did not flush"},
    {Fault::None, quortest::FaultyDisk::Loss::All, "(none failing) is answered, then the power is cut"},
    {Fault::Fails, quortest::FaultyDisk::Loss::All, "fails, the save answers, then the power is cut"},
    {Fault::Lies, quortest::FaultyDisk::Loss::All, "answers an error, the save answers, then the power is cut"},
};

const Road kRoads[] = {
    {"Delete", "delete", false, [](ProfileApp& a) { a.DeleteProfile(1); return a.SaveFivePlayerProfiles(); },
     {"A", "C", "D", "E", ""}},
    {"Rename", "rename", false, [](ProfileApp& a) { a.profiles[2].name = "ABBA"; return a.SaveFivePlayerProfiles(); },
     {"A", "B", "ABBA", "D", "E"}},
    {"Name", "name", true, [](ProfileApp& a) { a.profiles[4].name = "BABA"; return a.SaveFivePlayerProfiles(); },
     {"A", "B", "C", "D", "BABA"}},
    {"SlotsOwnSave", "slot's own save", false, [](ProfileApp& a) { a.profiles[3].day = 99; return a.SavePlayerProfile(3); },
     {"A", "B", "C", "D", "E"}},
};

} // namespace

TEST_P(ProfileSaveFaultTest, EveryCallFailedOrCutKeepsEveryProfile)
{
    {
        const Road& road = GetParam();
        for (bool refuseLinks : {false, true}) {
            MakeFiles(road.freeLast);
            const Names before = NamesOf(*Start());
            // The save on a disk that answers: its calls, and the files it leaves.
            int total = 0;
            Folder saved;
            {
                std::unique_ptr<ProfileApp> app = Start();
                quortest::FaultyDisk disk;
                disk.refuseLinks = refuseLinks;
                ASSERT_TRUE(road.act(*app)) << road.name;
                ASSERT_TRUE(app->mBoxes.empty()) << app->mBoxes[0].Said();
                total = disk.calls;
                saved = SaveFiles(Contents());
            }
            for (const Way& way : kWays) {
                const bool cut = way.fault == Fault::Cut;
                for (int call = 1; call <= (way.fault == Fault::None ? 1 : total); ++call) {
                    SCOPED_TRACE(std::string(road.name) + (refuseLinks ? ", no second names" : "") + ", call " +
                                 std::to_string(call) + " " + way.name);
                    PutBackFiles();
                    std::unique_ptr<ProfileApp> app = Start();
                    std::string calls;
                    Folder left; // as the save left the folder, before a crash
                    {
                        quortest::FaultyDisk disk;
                        disk.Watch(PlayerProfileFolder());
                        disk.refuseLinks = refuseLinks;
                        if (way.fault != Fault::None)
                            (way.fault == Fault::Fails  ? disk.failAt
                             : way.fault == Fault::Lies ? disk.lieAt
                                                        : disk.deadFrom) = call;
                        road.act(*app);
                        calls = disk.Calls();
                        left = Contents();
                        disk.Crash(way.loss);
                    }
                    // A save cut short said what it said of the files as it left them; one that
                    // answered said it of the files as the power cut after it leaves them.
                    const Folder now = cut ? left : Contents();
                    const Folder files = SaveFiles(now);
                    const Folder old = SaveFiles(mFiles);
                    const std::string said = app->mBoxes.empty() ? std::string() : app->mBoxes[0].Said();
                    const std::string state = said + "\nFiles now:\n" + Described(now) + "Calls:\n" + calls;
                    // One box per failure, and what it says holds.
                    EXPECT_LE(app->mBoxes.size(), 1u) << state;
                    // What the box says the next start does: puts the earlier files back, or
                    // decides between them and the new save.
                    bool putBack = false;
                    if (said.empty()) {
                        EXPECT_TRUE(Alike(files, saved)) << state;
                    } else if (said.find("no profile file has changed") != std::string::npos ||
                               said.find("its file keeps its earlier contents") != std::string::npos ||
                               said.find("so nothing was written") != std::string::npos) {
                        EXPECT_TRUE(Alike(files, old)) << state;
                    } else if (said.find("The profile is saved, but the disk did not confirm that it keeps the new "
                                         "save of ") != std::string::npos) {
                        // Each file the disk did not confirm is named, and holds the save or its
                        // earlier contents; every other file the save.
                        for (const auto& [name, bytes] : files) {
                            if (saved.count(name) && saved.at(name) == bytes)
                                continue;
                            EXPECT_NE(said.find(" " + name), std::string::npos) << name << "\n" << state;
                            EXPECT_TRUE(old.count(name) && old.at(name) == bytes) << name << "\n" << state;
                        }
                    } else if (said.find("The profile is saved, but its backup P3.dat.bak") != std::string::npos) {
                        EXPECT_EQ(Described(files.at("P3.dat")), Described(saved.at("P3.dat"))) << state;
                        EXPECT_EQ(files.at("P3.dat.bak"), old.at("P3.dat.bak")) << state;
                    } else if (said.find("not every file could be put back") != std::string::npos ||
                               said.find("the disk did not confirm") != std::string::npos) {
                        putBack = said.find("not every file could be put back") != std::string::npos;
                        // Each file that changed is named, with a file named beside it that
                        // keeps its old contents.
                        for (const auto& [name, bytes] : files) {
                            if (old.count(name) && old.at(name) == bytes)
                                continue;
                            EXPECT_NE(said.find("/" + name + " ("), std::string::npos) << name << "\n" << state;
                            if (!old.count(name))
                                continue;
                            bool kept = false;
                            for (const auto& [other, keptBytes] : now)
                                kept = kept || (keptBytes == old.at(name) && other != name &&
                                                said.find("/" + other) != std::string::npos);
                            EXPECT_TRUE(kept) << name << "\n" << state;
                        }
                    } else {
                        ADD_FAILURE() << "a box that says nothing known: " << state;
                    }

                    // The next start, on a disk that answers.
                    std::unique_ptr<ProfileApp> next = Start();
                    const Names names = NamesOf(*next);
                    EXPECT_TRUE(names == before || names == road.after) << state;
                    if (putBack && !cut) {
                        EXPECT_EQ(names, before) << "the box said the earlier files come back\n" << state;
                    }
                    for (const PlayerProfile& p : next->profiles) {
                        if (p.name.size() == 1) {
                            EXPECT_EQ(p.money, 100 + (p.name[0] - 'A')) << p.name << "\n" << state;
                        }
                        EXPECT_TRUE(p.day == 0 || (p.day == 99 && p.name == "D")) << p.name << "\n" << state;
                    }
                    for (int slot = 0; slot < 5; ++slot) {
                        const std::string dat = "P" + std::to_string(slot) + ".dat";
                        const Folder after = Contents();
                        if (names[size_t(slot)].empty() || !after.count(dat + ".bak"))
                            continue;
                        PlayerProfile backup;
                        const std::vector<uint8_t>& bytes = after.at(dat + ".bak");
                        DecodePlayerProfile(bytes.data(), bytes.size(), backup);
                        EXPECT_EQ(backup.name, names[size_t(slot)]) << dat << "\n" << state;
                    }
                    // Nothing of the save is left, and the player's own files are as they were.
                    Folder expected = SaveFiles(Contents());
                    for (const auto& [name, bytes] : mFiles)
                        if (name[0] != 'P')
                            expected[name] = bytes;
                    EXPECT_TRUE(Alike(Contents(), expected)) << state;
                    if (!said.empty() && !cut && names == before) {
                        // The same save holds once the disk answers.
                        EXPECT_TRUE(road.act(*next)) << state;
                        EXPECT_EQ(NamesOf(*Start()), road.after) << state;
                    }
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ProfileSaveFaultTest, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<Road>& info) { return info.param.id; });

// Profiles named in another letter case (a backup copied back by hand, a folder from a disk that
// ignores case), or every profile a link into another folder: the Profiles popup's save and a
// slot's own save write each file where it is, one file a slot, and a power cut that loses what
// was not flushed, right after the save answered, keeps what it saved.
TEST_F(ProfileSaveFaultTest, ProfilesInAnotherCaseOrLinkedElsewhereAreSaved)
{
    const std::string other = fs::path(PlayerProfileFolder()).parent_path().string() + "/other-profiles";
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "every profile a link into another folder" : "P1.dat and P1.dat.bak in lower case");
        MakeFiles(false);
        fs::remove_all(other);
        fs::create_directories(other);
        for (const auto& [name, bytes] : SaveFiles(Contents())) {
            const std::string path = PlayerProfileFolder() + "/" + name;
            if (linked) {
                fs::rename(path, other + "/" + name);
                fs::create_symlink("../other-profiles/" + name, path);
            } else if (name.rfind("P1.", 0) == 0) {
                fs::rename(path, PlayerProfileFolder() + "/p" + name.substr(1));
            }
        }
        // Each file of a slot, by the name it has in its folder.
        auto listed = [&] {
            std::vector<std::string> names;
            for (const std::string& folder : {PlayerProfileFolder(), other})
                for (const auto& entry : fs::directory_iterator(folder))
                    if (entry.path().filename().string()[0] != '.')
                        names.push_back(entry.path().filename().string() + (entry.is_symlink() ? " (link)" : ""));
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> layout = listed();
        std::unique_ptr<ProfileApp> app = Start();
        ASSERT_EQ(NamesOf(*app), (Names{"A", "B", "C", "D", "E"}));
        {
            quortest::FaultyDisk disk;
            disk.Watch(PlayerProfileFolder());
            disk.Watch(other);
            app->DeleteProfile(1);
            ASSERT_TRUE(app->SaveFivePlayerProfiles());
            ASSERT_TRUE(app->mBoxes.empty()) << app->mBoxes[0].Said();
            disk.Crash(quortest::FaultyDisk::Loss::Names);
        }
        app = Start();
        EXPECT_EQ(NamesOf(*app), (Names{"A", "C", "D", "E", ""}));
        EXPECT_EQ(listed(), layout);
        // The slot's own save, of the profile now in the file of the other case or behind a link.
        app->profiles[1].day = 99;
        {
            quortest::FaultyDisk disk;
            disk.Watch(PlayerProfileFolder());
            disk.Watch(other);
            ASSERT_TRUE(app->SavePlayerProfile(1));
            ASSERT_TRUE(app->mBoxes.empty()) << app->mBoxes[0].Said();
            disk.Crash(quortest::FaultyDisk::Loss::Names);
        }
        app = Start();
        EXPECT_EQ(app->profiles[1].name, "C");
        EXPECT_EQ(app->profiles[1].day, 99);
        EXPECT_EQ(listed(), layout);
    }
}

// A save that cannot be made says why and what the player can do about it, and offers a try
// again only where nothing better is known: a disk that takes no writes, a full one, a failing
// one, a file of another owner that cannot be read to keep its old contents aside.
TEST_F(ProfileSaveFaultTest, AFailureSaysWhatThePlayerCanDo)
{
    struct Case {
        const char* name;
        int err;
        bool otherOwner; // P1.dat belongs to another user, and its copy is what fails
        const char* advice; // empty: none
    };
    const Case cases[] = {
        {"read-only disk", EROFS, false, "takes no writes: once it does, try again."},
        {"full disk", ENOSPC, false, "The disk is full: free some space, then try again."},
        {"a failing disk", EIO, false,
         "reported a fault and may be failing: copy that folder to another disk while it can still be read"},
        {"a refusal without advice", EBUSY, false, ""},
        {"another owner's file", EACCES, true, "P1.dat belongs to user 4242 and does not let you read it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && geteuid() != 0)
            continue; // only the superuser can give a file away
        MakeFiles(false);
        if (c.otherOwner) {
            ASSERT_EQ(chown(SavePath(1).c_str(), 4242, 4242), 0);
        }
        std::unique_ptr<ProfileApp> app = Start();
        {
            quortest::FaultyDisk disk;
            disk.refuseLinks = c.otherOwner;
            disk.failErrno = c.err;
            // The first call that writes, the record's, or the one that opens P1.dat to copy it.
            {
                quortest::FaultyDisk count;
                Start()->SaveFivePlayerProfiles();
                for (const std::string& line : count.log)
                    if (disk.failAt == 0 && line.find(" Open " + PlayerProfileFolder()) != std::string::npos)
                        disk.failAt = std::stoi(line);
                PutBackFiles();
            }
            if (c.otherOwner) {
                disk.failAt = 1;
                quortest::FaultyDisk count;
                count.refuseLinks = true;
                Start()->SaveFivePlayerProfiles();
                for (const std::string& line : count.log)
                    if (disk.failAt == 1 && line.find(" Open " + SavePath(1)) != std::string::npos &&
                        line.size() == line.find(SavePath(1)) + SavePath(1).size())
                        disk.failAt = std::stoi(line);
                PutBackFiles();
                ASSERT_EQ(chown(SavePath(1).c_str(), 4242, 4242), 0);
            }
            app->profiles[2].name = "ABBA";
            EXPECT_FALSE(app->SaveFivePlayerProfiles());
        }
        ASSERT_EQ(app->mBoxes.size(), 1u);
        const std::string said = app->mBoxes[0].Said();
        EXPECT_NE(said.find("no profile file has changed"), std::string::npos) << said;
        EXPECT_TRUE(Alike(SaveFiles(Contents()), SaveFiles(mFiles))) << said;
        if (*c.advice) {
            EXPECT_NE(said.find(c.advice), std::string::npos) << said;
            EXPECT_NE(app->profilesSaveAdvice.find(c.advice), std::string::npos) << app->profilesSaveAdvice;
        } else {
            EXPECT_EQ(app->profilesSaveAdvice, "") << said;
        }
    }
}
