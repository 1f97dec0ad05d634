// Several files replaced all or none: every call a commit makes fails in turn, and the disk stops
// answering after each call as a crash would; whatever the commit said is true, and after the
// recovery a start runs, the files are all old or all new, nothing the commit made is left and
// nothing else in the folder is touched. Also on a folder that refuses second names.
#include "platform/FileTransaction.h"
#include "platform/Files.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

bool Own(const std::string& name) { return name == "a.dat" || name == "b.dat" || name == "c.dat"; }

using Files = std::map<std::string, std::string>; // name -> bytes, every entry of the folder

Files Contents(const quortest::TempDir& dir)
{
    Files files;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        std::vector<uint8_t> bytes;
        if (entry.is_regular_file())
            plat::ReadWholeFile(entry.path().string(), &bytes);
        files[entry.path().filename().string()] = std::string(bytes.begin(), bytes.end());
    }
    return files;
}

std::string Text(const std::string& path)
{
    std::vector<uint8_t> bytes;
    plat::ReadWholeFile(path, &bytes);
    return std::string(bytes.begin(), bytes.end());
}

class FileTransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quortest::WriteFile(mDir.File("a.dat"), std::string("old a"));
        quortest::WriteFile(mDir.File("b.dat"), std::string("old b"));
        // The player's own files, of names like the ones a save makes.
        for (const char* name : {".a.dat.backup", ".b.dat.bak.mine01", ".a.dat.copy01.old", ".a.dat.Ab12Cd.tmp"})
            quortest::WriteFile(mDir.File(name), std::string("mine"));
        mOld = Contents(mDir);
        mNew = mOld;
        mNew["a.dat"] = "new a";
        mNew["b.dat"] = "new b";
        mNew["c.dat"] = "new c";
    }

    plat::FileTransaction::Outcome Commit()
    {
        plat::FileTransaction save(Journal(), Own);
        for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
            const std::string bytes = std::string("new ") + name[0];
            save.Add(mDir.File(name), bytes.data(), bytes.size());
        }
        return save.Commit();
    }
    std::string Journal() const { return mDir.File(".save.journal"); }

    // The files as a reader sees them while a commit may be unfinished (through Source).
    Files AsRead() const
    {
        Files files = mOld;
        for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
            const std::string source = plat::FileTransaction::Source(Journal(), Own, mDir.File(name));
            if (source.empty() || !fs::exists(source))
                files.erase(name);
            else
                files[name] = Text(source);
        }
        return files;
    }

    quortest::TempDir mDir;
    Files mOld, mNew;
};

// What the commit said holds of the folder as the commit left it.
void ExpectTrue(const plat::FileTransaction::Outcome& outcome, const Files& now, const Files& before,
                const Files& after)
{
    auto selected = [](const Files& files) {
        Files out;
        for (const char* name : {"a.dat", "b.dat", "c.dat"})
            if (files.count(name))
                out[name] = files.at(name);
        return out;
    };
    if (outcome.saved) {
        EXPECT_EQ(selected(now), selected(after));
    } else if (!outcome.changed) {
        EXPECT_EQ(selected(now), selected(before)) << outcome.error;
    } else {
        ASSERT_FALSE(outcome.notPutBack.empty()) << outcome.error;
        for (const auto& [path, aside] : outcome.notPutBack) {
            const std::string name = fs::path(path).filename().string();
            EXPECT_EQ(now.at(name), after.at(name)) << name;
            EXPECT_NE(outcome.error.find(path), std::string::npos) << outcome.error;
            if (before.count(name)) {
                EXPECT_EQ(Text(aside), before.at(name)) << name;
                EXPECT_NE(outcome.error.find(aside), std::string::npos) << outcome.error;
            }
        }
    }
}

} // namespace

TEST_F(FileTransactionTest, EveryCallFailedOrCutLeavesAllOldOrAllNew)
{
    for (bool refuseLinks : {false, true}) {
        // The calls of a commit that goes well.
        int total = 0;
        {
            quortest::FaultyDisk disk;
            disk.refuseLinks = refuseLinks;
            const auto outcome = Commit();
            ASSERT_TRUE(outcome.saved) << outcome.error;
            EXPECT_EQ(Contents(mDir), mNew) << disk.Calls();
            total = disk.calls;
        }
        for (const auto& [name, bytes] : mOld)
            quortest::WriteFile(mDir.File(name), bytes);
        fs::remove(mDir.File("c.dat"));
        ASSERT_EQ(Contents(mDir), mOld);

        for (bool cut : {false, true}) {
            for (int call = 1; call <= total; ++call) {
                SCOPED_TRACE((refuseLinks ? "no second names, " : "") + std::string(cut ? "cut at call " : "call ") +
                             std::to_string(call) + " fails");
                plat::FileTransaction::Outcome outcome;
                std::string calls;
                {
                    quortest::FaultyDisk disk;
                    disk.refuseLinks = refuseLinks;
                    (cut ? disk.deadFrom : disk.failAt) = call;
                    outcome = Commit();
                    calls = disk.Calls();
                }
                ExpectTrue(outcome, Contents(mDir), mOld, mNew);
                // A reader before the recovery, then the recovery of the next start.
                const Files read = AsRead();
                const auto recovery = plat::FileTransaction::Recover(Journal(), Own);
                ASSERT_TRUE(recovery.whole) << recovery.error << "\n" << calls;
                const Files now = Contents(mDir);
                EXPECT_TRUE(now == mOld || now == mNew) << calls;
                EXPECT_EQ(read, now) << calls;
                if (outcome.saved)
                    EXPECT_EQ(now, mNew) << calls;
                if (HasFailure())
                    return;
                // Back to the old files for the next round.
                for (const auto& [name, bytes] : mOld)
                    quortest::WriteFile(mDir.File(name), bytes);
                fs::remove(mDir.File("c.dat"));
            }
        }
    }
}

// A commit stopped by a disk that goes on failing keeps the old contents of the files it could
// not put back; the next commit ends that one first and then saves.
TEST_F(FileTransactionTest, AFailedPutBackIsEndedByTheNextCommit)
{
    plat::FileTransaction::Outcome outcome;
    {
        quortest::FaultyDisk disk;
        // The renames: the second one fails, and every put-back after it.
        {
            quortest::FaultyDisk count;
            Commit();
            for (const auto& line : count.log)
                if (line.find(" Rename ") != std::string::npos && line.find("b.dat.") != std::string::npos)
                    disk.deadFrom = std::stoi(line);
        }
        for (const auto& [name, bytes] : mOld)
            quortest::WriteFile(mDir.File(name), bytes);
        fs::remove(mDir.File("c.dat"));
        ASSERT_GT(disk.deadFrom, 0);
        disk.calls = 0;
        disk.log.clear();
        outcome = Commit();
    }
    ASSERT_FALSE(outcome.saved);
    ASSERT_TRUE(outcome.changed) << outcome.error;
    ASSERT_EQ(outcome.notPutBack.size(), 1u) << outcome.error;
    EXPECT_EQ(Text(mDir.File("a.dat")), "new a");
    EXPECT_EQ(Text(outcome.notPutBack[0].second), "old a");
    EXPECT_EQ(AsRead(), mOld);

    const auto again = Commit();
    ASSERT_TRUE(again.saved) << again.error;
    EXPECT_EQ(Contents(mDir), mNew);
}

// A journal that is not one of ours stops the commits and is left as it is; so is every file it
// names that a commit would not have made.
TEST_F(FileTransactionTest, AForeignJournalRemovesNothing)
{
    const std::string forged = "save journal 1\nfile 5:a.dat 7:b.dat.x 0:\nend\narmed\n";
    quortest::WriteFile(Journal(), forged);
    const Files before = Contents(mDir);
    const auto recovery = plat::FileTransaction::Recover(Journal(), Own);
    EXPECT_FALSE(recovery.whole);
    EXPECT_EQ(Contents(mDir), before);
    const auto outcome = Commit();
    EXPECT_FALSE(outcome.saved);
    EXPECT_FALSE(outcome.changed);
    EXPECT_NE(outcome.error.find(Journal()), std::string::npos) << outcome.error;
    EXPECT_EQ(Contents(mDir), before);
}
