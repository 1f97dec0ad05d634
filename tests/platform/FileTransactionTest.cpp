// Several files replaced all or none, on a disk as unkind as a real one: every call a commit or a
// recovery makes fails in turn, or is done and answered with an error (and the power may then be
// cut), and the disk stops after each call as a crash would, losing all, none, or part of what
// was not flushed (the bytes, the folders' entries, one entry alone while later ones stay, every
// change after any earlier state, or one file's tail); whatever the commit said is true, a
// commit called saved survives the crash, and after the recovery of the next start the files are
// all old or all new, nothing the commit made is left and nothing else in the folders is
// touched. The same with a file named in another letter case, and with a file that is a link
// into another folder; and each flush a commit makes, done in name only, lets some crash through.
// Also: what may be at the record's name, a folder moved or copied with a record in it, a folder
// without a folder flush, another program holding the same folder, a record naming paths or
// files that are not what it wrote down, and the order of the removals that end a save.
#include "platform/FileTransaction.h"
#include "platform/Files.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Loss = quortest::FaultyDisk::Loss;

namespace {

bool Own(const std::string& name) { return name == "a.dat" || name == "b.dat" || name == "c.dat"; }

// name -> bytes, every entry of the folder and of the folder beside it ("../other/<name>"); a
// link reads "-> " and where it leads.
using Files = std::map<std::string, std::string>;

// Where a.dat is: a plain file; a file named in another letter case ("A.DAT", as a copy put back
// by hand or a folder from a disk that ignores case leaves it); a link into another folder.
enum class Layout { Plain, OtherCase, Linked };

std::string Text(const std::string& path)
{
    std::vector<uint8_t> bytes;
    plat::ReadWholeFile(path, &bytes);
    return std::string(bytes.begin(), bytes.end());
}

// How a call is made to go wrong.
enum class Fault { Fails, Lies, Cut };
struct Way {
    Fault fault;
    Loss loss; // what the cut loses
    const char* name;
    const char* id; // the name of its case
};
const Way kWays[] = {
    {Fault::Fails, Loss::None, "fails", "Fails"},
    {Fault::Lies, Loss::None, "is done and answers an error", "Lies"},
    {Fault::Cut, Loss::None, "is cut, the disk keeping all", "CutKeepingAll"},
    {Fault::Cut, Loss::All, "is cut, the disk losing all it did not flush", "CutLosingAll"},
    {Fault::Cut, Loss::Data, "is cut, the disk losing the bytes it did not flush", "CutLosingBytes"},
    {Fault::Cut, Loss::Names, "is cut, the disk losing the entries it did not flush", "CutLosingEntries"},
    {Fault::Cut, Loss::Entry, "is cut, the disk losing one entry it did not flush", "CutLosingOneEntry"},
    {Fault::Fails, Loss::All, "fails, then the power is cut", "FailsThenPowerCut"},
    {Fault::Lies, Loss::All, "is done and answers an error, then the power is cut", "LiesThenPowerCut"},
    {Fault::Fails, Loss::Entry, "fails, then a cut loses one entry not flushed", "FailsThenCutLosingOneEntry"},
    {Fault::Lies, Loss::Entry, "is done and answers an error, then a cut loses one entry not flushed",
     "LiesThenCutLosingOneEntry"},
    {Fault::Cut, Loss::Prefix, "is cut, the disk going back to an earlier state of the folders",
     "CutToAnEarlierState"},
    {Fault::Cut, Loss::Torn, "is cut, one file's unflushed tail read as zeros", "CutTearingATail"},
};

// A line of a record as a save writes it: its text, " ~" and the CRC-32 of the text.
std::string SummedLine(const std::string& text)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : text) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    char sum[9];
    std::snprintf(sum, sizeof(sum), "%08x", ~crc);
    return text + " ~" + sum + "\n";
}

std::string Field(const std::string& text) { return std::to_string(text.size()) + ":" + text; }

// A record of a save's kind, its lines summed: the header, a line per file of its fields, "end"
// and the lines after it.
std::string HandRecord(const std::string& header, const std::vector<std::vector<std::string>>& files,
                       const std::vector<std::string>& after)
{
    std::string record = SummedLine(header);
    for (const auto& fields : files) {
        std::string line = "file";
        for (const std::string& field : fields)
            line += " " + Field(field);
        record += SummedLine(line);
    }
    record += SummedLine("end");
    for (const std::string& line : after)
        record += SummedLine(line);
    return record;
}

std::string SumOf(const std::string& bytes) { return plat::FileTransaction::Sum(bytes.data(), bytes.size()); }

// Sets a file's last change of bytes `seconds` from now (a record's last line, older or newer).
void SetWritten(const std::string& path, int seconds)
{
    struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

void Arm(quortest::FaultyDisk& disk, const Way& way, int call)
{
    (way.fault == Fault::Fails ? disk.failAt : way.fault == Fault::Lies ? disk.lieAt : disk.deadFrom) = call;
}

// How many crashes a way has after one call: each entry, earlier state or file it may lose.
size_t Crashes(const Way& way, quortest::FaultyDisk& disk)
{
    switch (way.loss) {
    case Loss::Entry:
        return std::max<size_t>(disk.ChangedEntries(), 1);
    case Loss::Prefix:
        return disk.ChangesSinceFlush() + 1;
    case Loss::Torn:
        return std::max<size_t>(disk.TornFiles(), 1);
    default:
        return 1;
    }
}

class FileTransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = mDir.File("save");
        mOther = mDir.File("other");
        Lay(Layout::Plain);
    }
    // The old files, with a.dat where the layout has it, and the player's own files of names like
    // the ones a save makes.
    void Lay(Layout layout)
    {
        mLayout = layout;
        mOld = {{"a.dat", "old a"}, {"b.dat", "old b"}};
        if (layout == Layout::OtherCase) {
            mOld.erase("a.dat");
            mOld["A.DAT"] = "old a";
        } else if (layout == Layout::Linked) {
            mOld["a.dat"] = "-> ../other/a.dat";
            mOld["../other/a.dat"] = "old a";
            mOld["../other/notes.txt"] = "mine";
        }
        for (const char* name : {".a.dat.backup", ".b.dat.bak.mine01", ".a.dat.copy01.old", ".a.dat.Ab12Cd.tmp", "a.dat.x"})
            mOld[name] = "mine";
        PutOld();
        mNew = mOld;
        mNew[Key("a.dat")] = "new a";
        mNew["b.dat"] = "new b";
        mNew["c.dat"] = "new c";
    }
    // The entry of Files that holds a file of the save's as the layout has it.
    std::string Key(const std::string& name) const
    {
        if (name == "a.dat" && mLayout == Layout::OtherCase)
            return "A.DAT";
        if (name == "a.dat" && mLayout == Layout::Linked)
            return "../other/a.dat";
        return name;
    }
    void PutOld()
    {
        fs::remove_all(mFolder);
        fs::remove_all(mOther);
        fs::create_directories(mFolder);
        fs::create_directories(mOther);
        for (const auto& [name, bytes] : mOld) {
            if (bytes.rfind("-> ", 0) == 0)
                fs::create_symlink(bytes.substr(3), File(name));
            else
                quortest::WriteFile(File(name), bytes);
        }
    }
    // Every folder a save of the layout changes, watched by the disk.
    void Watch(quortest::FaultyDisk& disk) const
    {
        disk.Watch(mFolder);
        disk.Watch(mOther);
    }

    std::string File(const std::string& name) const { return mFolder + "/" + name; }
    // A record of the older kind (whole paths) of a commit cut while `name` of `folder` was
    // replaced, its old contents kept beside it (made here, when that is this folder).
    void OldRecord(const std::string& path, const std::string& folder, const std::string& name) const
    {
        auto field = [](const std::string& text) { return std::to_string(text.size()) + ":" + text; };
        const std::string kept = folder + "/." + name + ".Ab12Cd.tmp-keep";
        if (folder == mFolder)
            quortest::WriteFile(kept, std::string("kept"));
        quortest::WriteFile(path, "save journal 1\nfile " + field(folder + "/" + name) + " " +
                                      field(folder + "/." + name + ".Zz12Cd.tmp-save") + " " + field(kept) +
                                      "\nend\narmed\n");
    }
    std::string Journal() const { return File(".save.journal"); }
    Files Contents() const
    {
        Files files;
        for (const auto& [folder, prefix] : {std::pair{mFolder, ""}, std::pair{mOther, "../other/"}})
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = prefix + entry.path().filename().string();
                if (entry.is_symlink()) {
                    files[name] = "-> " + fs::read_symlink(entry.path()).string();
                    continue;
                }
                std::vector<uint8_t> bytes;
                if (entry.is_regular_file())
                    plat::ReadWholeFile(entry.path().string(), &bytes);
                files[name] = std::string(bytes.begin(), bytes.end());
            }
        return files;
    }

    plat::FileTransaction::Outcome Commit()
    {
        plat::FileTransaction save(Journal(), Own);
        for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
            const std::string bytes = std::string("new ") + name[0];
            save.Add(File(name), bytes.data(), bytes.size());
        }
        return save.Commit();
    }
    plat::FileTransaction::Recovery Recover() const { return plat::FileTransaction::Recover(Journal(), Own); }

    // The files as a reader sees them while a commit may be unfinished (through Source).
    Files AsRead() const
    {
        Files files = mOld;
        for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
            // As the game finds a file: whatever the letter case of its name.
            const std::string source = plat::NativePath(plat::FileTransaction::Source(Journal(), Own, File(name)));
            if (source.empty() || !fs::exists(source))
                files.erase(Key(name));
            else
                files[Key(name)] = Text(source);
        }
        return files;
    }

    // The call of a commit that goes well, on the old files, that puts b.dat's new bytes in place.
    int RenameOfB()
    {
        int rename = 0;
        {
            quortest::FaultyDisk count;
            Commit();
            for (const auto& line : count.log)
                if (line.find(" Rename ") != std::string::npos && line.find("/.b.dat.") != std::string::npos)
                    rename = std::stoi(line);
        }
        PutOld();
        return rename;
    }

    // The calls of a commit that goes well, on the old files.
    int CommitCalls(bool refuseLinks)
    {
        quortest::FaultyDisk disk;
        disk.refuseLinks = refuseLinks;
        const auto outcome = Commit();
        EXPECT_TRUE(outcome.saved) << outcome.error;
        EXPECT_EQ(Contents(), mNew) << disk.Calls();
        PutOld();
        return disk.calls;
    }

    quortest::TempDir mDir;
    std::string mFolder, mOther;
    Layout mLayout = Layout::Plain;
    Files mOld, mNew;
};

// What the commit said holds of the folders as the commit left them; key gives the entry of a
// file of the save's.
void ExpectTrue(const plat::FileTransaction::Outcome& outcome, const Files& now, const Files& before,
                const Files& after, const std::function<std::string(const std::string&)>& key)
{
    auto selected = [&](const Files& files) {
        Files out;
        for (const char* name : {"a.dat", "b.dat", "c.dat"})
            if (files.count(key(name)))
                out[key(name)] = files.at(key(name));
        return out;
    };
    if (outcome.saved) {
        EXPECT_EQ(selected(now), selected(after));
    } else if (!outcome.changed) {
        EXPECT_EQ(selected(now), selected(before)) << outcome.error;
    } else {
        ASSERT_FALSE(outcome.notPutBack.empty()) << outcome.error;
        for (const auto& [path, aside] : outcome.notPutBack) {
            const std::string name = key(fs::path(path).filename().string());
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

// One kind of fault a case, with second names and without (a folder that refuses them), and with
// a.dat plain, in another letter case, or a link into another folder, so that the cases are short
// and run side by side.
class EveryCommitCall : public FileTransactionTest,
                        public ::testing::WithParamInterface<std::tuple<Layout, bool, int>> {};

TEST_P(EveryCommitCall, GoneWrongLeavesAllOldOrAllNew)
{
    const auto [layout, refuseLinks, wayIndex] = GetParam();
    Lay(layout);
    const Way& way = kWays[wayIndex];
    const int total = CommitCalls(refuseLinks);
    ASSERT_GT(total, 10);
    auto key = [this](const std::string& name) { return Key(name); };
    for (int call = 1; call <= total; ++call) {
        // Each entry lost alone in turn, where that is the loss.
        for (size_t entry = 0;; ++entry) {
            SCOPED_TRACE((refuseLinks ? "no second names, call " : "call ") + std::to_string(call) + " " + way.name +
                         (way.loss >= Loss::Entry ? " (crash " + std::to_string(entry) + ")" : ""));
            ASSERT_EQ(Contents(), mOld);
            plat::FileTransaction::Outcome outcome;
            std::string calls;
            size_t entries = 0;
            {
                quortest::FaultyDisk disk;
                Watch(disk);
                disk.refuseLinks = refuseLinks;
                Arm(disk, way, call);
                outcome = Commit();
                calls = disk.Calls();
                if (way.fault != Fault::Cut || way.loss == Loss::None)
                    ExpectTrue(outcome, Contents(), mOld, mNew, key);
                entries = Crashes(way, disk);
                disk.Crash(way.loss, entry);
            }
            // A reader before the recovery, then the recovery of the next start.
            const Files read = AsRead();
            const auto recovery = Recover();
            ASSERT_TRUE(recovery.whole) << recovery.error << "\n" << calls;
            const Files now = Contents();
            EXPECT_TRUE(now == mOld || now == mNew) << outcome.error << "\n" << calls;
            EXPECT_EQ(read, now) << calls;
            // Saved is saved on the disk: a crash right after it keeps it.
            if (outcome.saved) {
                EXPECT_EQ(now, mNew) << calls;
            }
            if (HasFailure())
                return;
            PutOld();
            if (entry + 1 >= entries)
                break;
        }
    }
}

// A commit cut at any call, then a recovery gone wrong at any of its calls, then another: the
// files end all old or all new, and a recovery that could not finish says which files hold new
// bytes, exactly. One case a way the commit is cut (a kill, or a power cut) and a way the
// recovery goes wrong.
class EveryRecoveryCall : public FileTransactionTest,
                          public ::testing::WithParamInterface<std::tuple<Layout, Loss, int>> {};

TEST_P(EveryRecoveryCall, GoneWrongIsEndedByTheNext)
{
    Lay(std::get<0>(GetParam()));
    const int total = CommitCalls(false);
    // The commit killed (the system keeps what it was given) or cut by a power cut (the disk
    // loses what was not flushed); the same disk then runs the next start's recovery.
    const Loss commitLoss = std::get<1>(GetParam());
    const Way& way = kWays[std::get<2>(GetParam())];
    int rounds = 0;
    for (int call = 1; call <= total; ++call) {
        auto cutCommit = [&](quortest::FaultyDisk& disk) {
            Watch(disk);
            disk.deadFrom = call;
            Commit();
            disk.Crash(commitLoss);
            disk.deadFrom = 0;
            disk.calls = 0;
            disk.log.clear();
        };
        // The calls of a recovery that goes well after this cut.
        int recoveryCalls = 0;
        {
            quortest::FaultyDisk count;
            cutCommit(count);
            ASSERT_TRUE(Recover().whole);
            recoveryCalls = count.calls;
        }
        PutOld();
        for (int recoveryCall = 1; recoveryCall <= recoveryCalls; ++recoveryCall) {
            for (size_t entry = 0;; ++entry) {
                SCOPED_TRACE("commit cut at call " + std::to_string(call) +
                             (commitLoss == Loss::All ? " by a power cut" : " by a kill") + ", recovery call " +
                             std::to_string(recoveryCall) + " " + way.name +
                             (way.loss >= Loss::Entry ? " (crash " + std::to_string(entry) + ")" : ""));
                plat::FileTransaction::Recovery first;
                std::string calls;
                size_t entries = 0;
                Files left; // as the recovery left the folders, before a crash
                {
                    quortest::FaultyDisk disk;
                    cutCommit(disk);
                    Arm(disk, way, recoveryCall);
                    first = Recover();
                    calls = disk.Calls();
                    left = Contents();
                    entries = Crashes(way, disk);
                    disk.Crash(way.loss, entry);
                }
                if (!first.whole && way.fault != Fault::Cut) {
                    // A file named holds new bytes; where old files were to come back, each file
                    // that holds new bytes is named (of the files as the recovery left them).
                    const Files& now = left;
                    const bool puttingBack = first.error.find("cannot put back") != std::string::npos;
                    for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
                        const std::string key = Key(name);
                        const bool isNew = now.count(key) && now.at(key) == mNew.at(key);
                        // Named as the file it is, wherever and in whatever case.
                        const bool named = std::any_of(first.changed.begin(), first.changed.end(), [&](const std::string& c) {
                            return fs::path(c).lexically_normal() == fs::path(File(key)).lexically_normal();
                        });
                        EXPECT_TRUE(named ? isNew : !(isNew && puttingBack))
                            << name << ": " << first.error << "\n" << calls;
                    }
                    EXPECT_NE(first.cause, 0) << first.error;
                }
                const auto second = Recover();
                ASSERT_TRUE(second.whole) << second.error << "\n" << calls;
                const Files now = Contents();
                EXPECT_TRUE(now == mOld || now == mNew) << first.error << "\n" << calls;
                ++rounds;
                PutOld();
                if (HasFailure())
                    return;
                if (entry + 1 >= entries)
                    break;
            }
        }
    }
    EXPECT_GT(rounds, total);
}


std::string CaseName(Layout layout, bool refuseLinks, int way)
{
    return std::string(kWays[way].id) + (refuseLinks ? "WithoutSecondNames" : "") +
           (layout == Layout::OtherCase ? "InAnotherCase" : layout == Layout::Linked ? "LinkedElsewhere" : "");
}

// Every way on plain files; a.dat in another case or linked elsewhere with the ways that reach
// what differs there (the names the record gives, the folder flushed beside the record's).
INSTANTIATE_TEST_SUITE_P(Ways, EveryCommitCall,
                         ::testing::Combine(::testing::Values(Layout::Plain), ::testing::Bool(),
                                            ::testing::Range(0, int(std::size(kWays)))),
                         [](const ::testing::TestParamInfo<std::tuple<Layout, bool, int>>& info) {
                             return CaseName(std::get<0>(info.param), std::get<1>(info.param), std::get<2>(info.param));
                         });
INSTANTIATE_TEST_SUITE_P(Layouts, EveryCommitCall,
                         ::testing::Values(std::tuple{Layout::OtherCase, false, 0}, std::tuple{Layout::OtherCase, false, 3},
                                           std::tuple{Layout::OtherCase, false, 6}, std::tuple{Layout::OtherCase, true, 6},
                                           std::tuple{Layout::Linked, false, 0}, std::tuple{Layout::Linked, false, 1},
                                           std::tuple{Layout::Linked, false, 3}, std::tuple{Layout::Linked, false, 5},
                                           std::tuple{Layout::Linked, false, 6}, std::tuple{Layout::Linked, true, 6},
                                           std::tuple{Layout::Linked, false, 9}, std::tuple{Layout::Linked, false, 11},
                                           std::tuple{Layout::Linked, false, 12}),
                         [](const ::testing::TestParamInfo<std::tuple<Layout, bool, int>>& info) {
                             return CaseName(std::get<0>(info.param), std::get<1>(info.param), std::get<2>(info.param));
                         });

std::string RecoveryName(const ::testing::TestParamInfo<std::tuple<Layout, Loss, int>>& info)
{
    return std::string(std::get<1>(info.param) == Loss::All ? "PowerCut" : "Kill") + "ThenRecovery" +
           CaseName(std::get<0>(info.param), false, std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Ways, EveryRecoveryCall,
                         ::testing::Combine(::testing::Values(Layout::Plain), ::testing::Values(Loss::None, Loss::All),
                                            ::testing::Values(0, 1, 3, 6, 7, 8, 9, 10, 11)),
                         RecoveryName);
INSTANTIATE_TEST_SUITE_P(Layouts, EveryRecoveryCall,
                         ::testing::Combine(::testing::Values(Layout::Linked), ::testing::Values(Loss::All),
                                            ::testing::Values(3, 6, 9, 11)),
                         RecoveryName);

// The proof sees every flush a commit makes: each flush in turn answers success and keeps nothing
// (as a flush taken out would), and some crash after it, of those the sweeps above make, leaves
// the files mixed, something of the save's left over, or a commit called saved not saved. Only
// the flush after the record is gone may do nothing: a record a crash brings back is ended by
// the next recovery, which keeps the new files. The flushes just before the record's removal
// guard against a disk that keeps that removal and loses an earlier one, which these crashes do
// not make: NothingOfASaveOutlivesItsRecord proves them.
TEST_F(FileTransactionTest, EveryFlushIsSeenByACrash)
{
    for (Layout layout : {Layout::Plain, Layout::Linked}) {
        Lay(layout);
        std::vector<std::string> log;
        {
            quortest::FaultyDisk count;
            ASSERT_TRUE(Commit().saved);
            log = count.log;
        }
        PutOld();
        const int total = int(log.size());
        int lastFlush = 0;
        std::vector<int> beforeRecordGoes, run;
        for (const std::string& line : log) {
            if (line.find(" Flush") != std::string::npos) {
                lastFlush = std::stoi(line);
                run.push_back(lastFlush);
            } else {
                if (line.find(" Remove " + Journal()) != std::string::npos)
                    beforeRecordGoes = run;
                run.clear();
            }
        }
        ASSERT_FALSE(beforeRecordGoes.empty());
        std::string table;
        for (const std::string& line : log) {
            if (line.find(" Flush") == std::string::npos)
                continue;
            const int flush = std::stoi(line);
            // A crash at each later call, or after the commit answered; each loss the sweeps use.
            std::string seen;
            for (int cut = flush + 1; cut <= total + 1 && seen.empty(); ++cut) {
                for (Loss loss : {Loss::All, Loss::Data, Loss::Names, Loss::Entry, Loss::Prefix}) {
                    for (size_t crash = 0; seen.empty(); ++crash) {
                        plat::FileTransaction::Outcome outcome;
                        size_t crashes = 0;
                        {
                            quortest::FaultyDisk disk;
                            Watch(disk);
                            disk.hollowAt = flush;
                            disk.deadFrom = cut;
                            outcome = Commit();
                            crashes = Crashes({Fault::Cut, loss, "", ""}, disk);
                            disk.Crash(loss, crash);
                        }
                        const bool whole = Recover().whole;
                        const Files now = Contents();
                        if (!whole || (now != mOld && now != mNew) || (outcome.saved && now != mNew))
                            seen = "cut at call " + std::to_string(cut) + ", crash " + std::to_string(crash);
                        PutOld();
                        if (crash + 1 >= crashes)
                            break;
                    }
                    if (!seen.empty())
                        break;
                }
            }
            table += line + (seen.empty() ? ": no crash sees it" : ": seen, " + seen) + "\n";
            if (flush != lastFlush &&
                std::find(beforeRecordGoes.begin(), beforeRecordGoes.end(), flush) == beforeRecordGoes.end()) {
                EXPECT_FALSE(seen.empty()) << line;
            }
        }
        std::printf("%s", table.c_str());
    }
}

// A commit stopped by a disk that goes on failing keeps the old contents of the files it could
// not put back; the next commit ends that one first and then saves.
TEST_F(FileTransactionTest, AFailedPutBackIsEndedByTheNextCommit)
{
    const int rename = RenameOfB();
    ASSERT_GT(rename, 0);
    plat::FileTransaction::Outcome outcome;
    {
        quortest::FaultyDisk disk;
        disk.deadFrom = rename; // the second rename fails, and every put-back after it
        outcome = Commit();
    }
    ASSERT_FALSE(outcome.saved);
    ASSERT_TRUE(outcome.changed) << outcome.error;
    ASSERT_EQ(outcome.notPutBack.size(), 1u) << outcome.error;
    EXPECT_EQ(Text(File("a.dat")), "new a");
    EXPECT_EQ(Text(outcome.notPutBack[0].second), "old a");
    EXPECT_EQ(AsRead(), mOld);

    const auto again = Commit();
    ASSERT_TRUE(again.saved) << again.error;
    EXPECT_EQ(Contents(), mNew);
}

// A recovery that the folder stops (a folder the player made read-only) says each step once, with
// each file by its name: a file back as it was is not one that "cannot be put back".
TEST_F(FileTransactionTest, ARecoveryTheFolderStopsNamesEachFileOnceByItsStep)
{
    const int rename = RenameOfB();
    ASSERT_GT(rename, 0);
    // Cut as a.dat holds the new save and b.dat its old contents under a second name.
    {
        quortest::FaultyDisk disk;
        disk.deadFrom = rename;
        ASSERT_TRUE(Commit().changed);
    }
    ASSERT_EQ(Text(File("a.dat")), "new a");
    ASSERT_EQ(Text(File("b.dat")), "old b");

    plat::FileTransaction::Recovery recovery;
    {
        quortest::FaultyDisk disk;
        disk.takesNoChanges = EACCES;
        recovery = Recover();
    }
    ASSERT_FALSE(recovery.whole);
    EXPECT_EQ(recovery.cause, EACCES);
    EXPECT_EQ(recovery.changed, std::vector<std::string>{File("a.dat")});
    const std::string& said = recovery.error;
    const std::string denied = std::strerror(EACCES);
    EXPECT_NE(said.find("in " + mFolder + ": "), std::string::npos) << said;
    EXPECT_EQ(said.find(mFolder + "/"), std::string::npos) << said;
    EXPECT_NE(said.find("cannot put back the earlier contents of a.dat: " + denied), std::string::npos) << said;
    EXPECT_NE(said.find("cannot tidy away the files kept beside b.dat: " + denied), std::string::npos) << said;
    EXPECT_EQ(said.find("b.dat", said.find("b.dat") + 1), std::string::npos) << said;
    EXPECT_EQ(said.find("tmp-keep"), std::string::npos) << said;
    // Nothing changed, and the next recovery with the folder's rights back ends it.
    EXPECT_EQ(Text(File("a.dat")), "new a");
    ASSERT_TRUE(Recover().whole);
    EXPECT_EQ(Contents(), mOld);
}

// Whatever is at the record's name that is no live record of this game is left as it is, named
// in a player's words, and stops a commit before it changes anything; a damaged last line of a
// record of ours is a line cut short.
TEST_F(FileTransactionTest, WhatIsAtTheRecordsNameIsNamedAndLeftAlone)
{
    const std::string side = ".a.dat.Ab12Cd.tmp-keep";
    quortest::WriteFile(File(side), std::string("kept"));
    mOld[side] = "kept";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* found;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "a folder"},
        {"a named pipe", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "a named pipe"},
        {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "a link to a device"},
        {"a large file", [](const std::string& p) { quortest::WriteFile(p, std::string("x")); fs::resize_file(p, 12 << 20); },
         "a file of 12 MB"},
        {"the player's notes", [](const std::string& p) { quortest::WriteFile(p, std::string("my notes\n")); },
         "a file this game did not write"},
        {"an old record naming a file elsewhere",
         [this](const std::string& p) { OldRecord(p, mDir.File("elsewhere"), "a.dat"); },
         "a file this game did not write"},
        {"an old record naming a file not the save's own",
         [this](const std::string& p) { OldRecord(p, mFolder, "a.dat.x"); },
         "a file this game did not write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(Journal());
        Files before = Contents();
        ASSERT_EQ(before.count(".save.journal"), 1u);
        const auto recovery = Recover();
        EXPECT_FALSE(recovery.whole);
        EXPECT_TRUE(recovery.foreign) << recovery.error;
        EXPECT_EQ(recovery.found, c.found);
        EXPECT_EQ(recovery.cause, 0);
        EXPECT_EQ(Contents(), before);
        const auto outcome = Commit();
        EXPECT_FALSE(outcome.saved);
        EXPECT_FALSE(outcome.changed);
        EXPECT_TRUE(outcome.foreign);
        EXPECT_EQ(outcome.found, c.found);
        EXPECT_NE(outcome.error.find(Journal()), std::string::npos) << outcome.error;
        EXPECT_EQ(Contents(), before);
        fs::remove_all(Journal());
    }
}

// A record of ours whose tail a crash damaged: zeros where the disk kept the size but not the
// bytes, or a line torn off, reads as cut short there; damage with a good line after it is no
// record of ours.
TEST_F(FileTransactionTest, ADamagedLastLineIsALineCutShort)
{
    // A commit cut just before its "done": the record ends with "armed".
    int done = 0;
    {
        quortest::FaultyDisk count;
        Commit();
        for (const auto& line : count.log)
            if (line.find(" Open " + Journal()) != std::string::npos)
                done = std::stoi(line);
    }
    PutOld();
    const struct {
        const char* name;
        std::string tail;
    } cases[] = {
        {"zeros", std::string(32, '\0')},
        {"a torn line", "done ~1234"},
        {"a last line whose sum is wrong", "done ~00000000\n"},
        {"a damaged line, then a good one", "dXne ~00000000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            quortest::FaultyDisk disk;
            disk.deadFrom = done;
            Commit();
        }
        const std::vector<uint8_t> armed = quortest::ReadFile(Journal());
        ASSERT_GT(armed.size(), 0u);
        std::string bytes(armed.begin(), armed.end());
        ASSERT_NE(bytes.find("\narmed ~"), std::string::npos);
        ASSERT_NE(Contents(), mOld);
        bytes += c.tail;
        if (std::string(c.name).find("good one") != std::string::npos) {
            // The good line: the record's own last line, again.
            const size_t last = bytes.rfind("armed ~");
            bytes = std::string(armed.begin(), armed.end()) + "dXne ~00000000\n" + bytes.substr(last, 16);
        }
        quortest::WriteFile(Journal(), bytes);
        const auto recovery = Recover();
        if (std::string(c.name).find("good one") != std::string::npos) {
            EXPECT_FALSE(recovery.whole);
            EXPECT_TRUE(recovery.foreign);
            fs::remove(Journal());
            ASSERT_TRUE(Commit().saved);
        } else {
            ASSERT_TRUE(recovery.whole) << recovery.error;
            EXPECT_TRUE(recovery.undid);
            EXPECT_EQ(Contents(), mOld);
        }
        PutOld();
    }
}

// A folder moved or copied, with a record of a commit cut between its renames in it, is
// recovered where it now is: all old, nothing of the commit left; the record of the older kind
// (whole paths) is read only in the folder it names.
TEST_F(FileTransactionTest, AMovedOrCopiedFolderIsRecoveredWhereItIs)
{
    int second = 0;
    {
        quortest::FaultyDisk count;
        Commit();
        int renames = 0;
        for (const auto& line : count.log)
            if (line.find(" Rename ") != std::string::npos && ++renames == 2)
                second = std::stoi(line);
    }
    PutOld();
    ASSERT_GT(second, 0);
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copied" : "moved");
        {
            quortest::FaultyDisk disk;
            disk.deadFrom = second;
            Commit();
        }
        ASSERT_EQ(Text(File("a.dat")), "new a");
        const std::string original = mFolder;
        const std::string moved = mDir.File(copy ? "copy" : "moved");
        if (copy)
            fs::copy(mFolder, moved);
        else
            fs::rename(mFolder, moved);
        mFolder = moved;
        const auto recovery = Recover();
        ASSERT_TRUE(recovery.whole) << recovery.error;
        EXPECT_TRUE(recovery.undid);
        EXPECT_EQ(Contents(), mOld);
        if (copy) {
            mFolder = original;
            const auto there = Recover();
            ASSERT_TRUE(there.whole) << there.error;
            EXPECT_EQ(Contents(), mOld);
            fs::remove_all(moved);
        } else {
            fs::rename(moved, original);
            mFolder = original;
        }
    }

    // The older kind of record: acted on in its own folder only.
    for (bool here : {true, false}) {
        SCOPED_TRACE(here ? "an old record of this folder" : "an old record of another folder");
        quortest::WriteFile(File(".a.dat.Ab12Cd.tmp-keep"), std::string("old a"));
        quortest::WriteFile(File("a.dat"), std::string("new a"));
        const std::string folder = here ? mFolder : mDir.File("other");
        auto field = [](const std::string& s) { return std::to_string(s.size()) + ":" + s; };
        quortest::WriteFile(Journal(), "save journal 1\nfile " + field(folder + "/a.dat") + " " +
                                           field(folder + "/.a.dat.Zz12Cd.tmp-save") + " " +
                                           field(folder + "/.a.dat.Ab12Cd.tmp-keep") + "\nend\narmed\n");
        // Its last line written before a.dat was replaced, as a commit writes it.
        SetWritten(Journal(), -3600);
        const Files before = Contents();
        const auto recovery = Recover();
        EXPECT_EQ(recovery.whole, here) << recovery.error;
        EXPECT_EQ(recovery.foreign, !here);
        if (here)
            EXPECT_EQ(Contents(), mOld);
        else
            EXPECT_EQ(Contents(), before);
        fs::remove(Journal());
        PutOld();
    }
}

// Where the folder has no flush of its own (the file system answers EINVAL or ENOTSUP) the save
// goes on; a real failure of that flush stops it, and nothing changes.
TEST_F(FileTransactionTest, AFolderWithoutAFlushStillSaves)
{
    for (int err : {EINVAL, ENOTSUP, EIO}) {
        SCOPED_TRACE(std::strerror(err));
        plat::FileTransaction::Outcome outcome;
        {
            quortest::FaultyDisk disk;
            disk.folderFlushErrno = err;
            outcome = Commit();
        }
        if (err == EIO) {
            EXPECT_FALSE(outcome.saved);
            EXPECT_EQ(outcome.failedErrno, EIO);
            EXPECT_EQ(Contents(), mOld);
        } else {
            EXPECT_TRUE(outcome.saved) << outcome.error;
            EXPECT_EQ(Contents(), mNew);
        }
        PutOld();
    }
}

// One save at a time per folder: while another program holds the folder (here a tool that
// locks it, as a backup does; another copy's save holds the same lock), a commit and a recovery
// wait a while, then say the folder is in use by another program, not that a game saves, and
// touch nothing.
TEST_F(FileTransactionTest, AnotherProgramHoldingTheFolderIsWaitedForThenNamed)
{
    const int held = open(mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    quortest::WriteFile(Journal(), std::string("save record 2 ~"));
    const Files before = Contents();
    {
        quortest::FaultyDisk disk;
        disk.lockWaitMs = 50;
        const auto outcome = Commit();
        EXPECT_FALSE(outcome.saved);
        EXPECT_FALSE(outcome.changed);
        EXPECT_EQ(outcome.failedErrno, EWOULDBLOCK);
        EXPECT_NE(outcome.error.find("the folder " + mFolder +
                                     " is in use by another program (a copy of the game or another tool); "
                                     "once it is done, try again"),
                  std::string::npos)
            << outcome.error;
        EXPECT_EQ(outcome.error.find("another game"), std::string::npos) << outcome.error;
        const auto recovery = Recover();
        EXPECT_FALSE(recovery.whole);
        EXPECT_EQ(recovery.cause, EWOULDBLOCK);
        EXPECT_EQ(Contents(), before);
    }
    close(held);
    const auto recovery = Recover();
    EXPECT_TRUE(recovery.whole) << recovery.error;
    EXPECT_TRUE(Commit().saved);
}

// A file keeps its permissions through a commit, and through a put-back from a copy (a folder
// that refuses second names); a copy that fails names its own cause.
TEST_F(FileTransactionTest, PermissionsStayAndACopyNamesItsCause)
{
    ASSERT_EQ(chmod(File("a.dat").c_str(), 0640), 0);
    auto mode = [this](const char* name) {
        struct stat st;
        return stat(File(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    int rename = 0, copyOpen = 0;
    {
        quortest::FaultyDisk count;
        count.refuseLinks = true;
        ASSERT_TRUE(Commit().saved);
        for (const auto& line : count.log) {
            if (!rename && line.find(" Rename ") != std::string::npos && line.find("/.b.dat.") != std::string::npos)
                rename = std::stoi(line);
            if (!copyOpen && line.find(" Open ") != std::string::npos && line.find("tmp-keep") != std::string::npos)
                copyOpen = std::stoi(line);
        }
    }
    EXPECT_EQ(mode("a.dat"), 0640u);
    PutOld();
    ASSERT_EQ(chmod(File("a.dat").c_str(), 0640), 0);
    {
        quortest::FaultyDisk disk;
        disk.refuseLinks = true;
        disk.failAt = rename;
        const auto outcome = Commit();
        ASSERT_FALSE(outcome.saved);
        EXPECT_FALSE(outcome.changed) << outcome.error;
    }
    EXPECT_EQ(Contents(), mOld);
    EXPECT_EQ(mode("a.dat"), 0640u);
    {
        quortest::FaultyDisk disk;
        disk.refuseLinks = true;
        disk.failAt = copyOpen;
        disk.failErrno = ENOSPC;
        const auto outcome = Commit();
        ASSERT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.failedErrno, ENOSPC);
        EXPECT_NE(outcome.error.find(std::strerror(ENOSPC)), std::string::npos) << outcome.error;
        EXPECT_EQ(outcome.error.find(std::strerror(EPERM)), std::string::npos) << outcome.error;
    }
    EXPECT_EQ(Contents(), mOld);
}

// A commit writes only the save's own files of its folder: nothing else is touched (a link is
// written through, and stays); a commit of no file is saved as it is.
TEST_F(FileTransactionTest, OnlyTheSavesOwnFilesAreWritten)
{
    fs::create_directories(mDir.File("elsewhere"));
    quortest::WriteFile(mDir.File("elsewhere/c.dat"), std::string("theirs"));
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* path;
        bool saves;
    };
    const Case cases[] = {
        {"a file not the save's own", [] {}, "a.dat.x", false},
        {"a link out of the folder", [this] { fs::create_symlink(mDir.File("elsewhere/c.dat"), File("c.dat")); }, "c.dat", true},
        {"a link within the folder", [this] { fs::create_symlink("b.dat", File("c.dat")); }, "c.dat", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const Files before = Contents();
        plat::FileTransaction save(Journal(), Own);
        save.Add(File(c.path), "new", 3);
        const auto outcome = save.Commit();
        EXPECT_EQ(outcome.saved, c.saves) << outcome.error;
        if (c.saves) {
            // The link stays, and the file it leads to has the new bytes, wherever it is.
            EXPECT_TRUE(fs::is_symlink(File(c.path)));
            EXPECT_EQ(Text(File(c.path)), "new");
            EXPECT_EQ(fs::directory_iterator(mDir.File("elsewhere"))->path().filename(), "c.dat");
        } else {
            EXPECT_EQ(Contents(), before);
        }
        fs::remove(File("c.dat"));
        quortest::WriteFile(mDir.File("elsewhere/c.dat"), std::string("theirs"));
        PutOld();
    }
    quortest::FaultyDisk disk;
    disk.folderFlushErrno = EIO;
    const auto none = plat::FileTransaction(Journal(), Own).Commit();
    EXPECT_TRUE(none.saved) << none.error;
    EXPECT_EQ(Contents(), mOld);
}

// A record names plain names of its own folder only: one naming a path, up and out of it or from
// the root, in any field and of any kind, is no record of ours, and nothing is touched.
TEST_F(FileTransactionTest, ARecordNamingAPathIsNoRecordOfOurs)
{
    fs::create_directories(mDir.File("x"));
    for (const char* name : {"x/a.dat", "x/.a.dat.Zz12Cd.tmp-save", "x/.a.dat.Ab12Cd.tmp-keep"})
        quortest::WriteFile(mDir.File(name), std::string("theirs"));
    quortest::WriteFile(File(".a.dat.Ab12Cd.tmp-keep"), std::string("old a"));
    quortest::WriteFile(File("a.dat"), std::string("new a"));
    const std::string up = "../x/", root = mDir.File("x") + "/";
    const std::string target = "a.dat", temp = ".a.dat.Zz12Cd.tmp-save", kept = ".a.dat.Ab12Cd.tmp-keep";
    struct Case {
        std::string name;
        std::string record;
    };
    std::vector<Case> cases;
    for (const std::string& at : {up, root}) {
        const std::string how = at == up ? "up out of the folder" : "from the root";
        const std::string names[3][3] = {{at + target, temp, kept}, {target, at + temp, kept}, {target, temp, at + kept}};
        for (int f = 0; f < 3; ++f) {
            const char* which[] = {"the file", "its new bytes", "its kept contents"};
            cases.push_back({std::string("a record naming ") + which[f] + " " + how,
                             HandRecord("save record 3",
                                        {{names[f][0], names[f][1], names[f][2], SumOf("new a"), SumOf("old a")}},
                                        {"armed"})});
            cases.push_back({std::string("an unsummed record naming ") + which[f] + " " + how,
                             HandRecord("save record 2", {{names[f][0], names[f][1], names[f][2]}}, {"armed"})});
        }
    }
    // The oldest kind names whole paths: only those of its own folder, as written there.
    for (const std::string& path : {mFolder + "/../x/a.dat", mFolder + "/./a.dat", mDir.File("x") + "/a.dat"})
        cases.push_back({"an old record naming " + path,
                         "save journal 1\nfile " + Field(path) + " " + Field(mFolder + "/" + temp) + " " +
                             Field(mFolder + "/" + kept) + "\nend\narmed\n"});
    const std::string outside = mDir.File("x");
    auto theirs = [&] {
        Files files;
        for (const auto& entry : fs::directory_iterator(outside))
            files[entry.path().filename().string()] = Text(entry.path().string());
        return files;
    };
    const Files elsewhere = theirs();
    ASSERT_EQ(elsewhere.size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quortest::WriteFile(Journal(), c.record);
        const Files before = Contents();
        const auto recovery = Recover();
        EXPECT_FALSE(recovery.whole);
        EXPECT_TRUE(recovery.foreign) << recovery.error;
        EXPECT_FALSE(recovery.undid);
        EXPECT_EQ(Contents(), before);
        EXPECT_EQ(theirs(), elsewhere);
        EXPECT_EQ(Text(plat::FileTransaction::Source(Journal(), Own, File("a.dat"))), "new a");
        fs::remove(Journal());
    }
}

// A record is believed only where the files are what it wrote down: a file it calls made by the
// save, a kept copy it would put back, a file at the end of a link, each with other bytes than
// the record's sums, is left as found and named, nothing is said to be back, and the reader
// reads the files as they are. A record of the kind that wrote down no bytes acts only on files
// changed since its last line: one cut short by a crash is still ended.
TEST_F(FileTransactionTest, ARecordIsBelievedOnlyWhereTheFilesAreWhatItSays)
{
    fs::create_directories(mDir.File("other"));
    const std::string notes = mDir.File("other/notes.txt");
    const std::string mine = ".b.dat.Ab12Cd.tmp-keep";
    const std::string temp = ".a.dat.Zz12Cd.tmp-save";
    struct Case {
        const char* name;
        std::function<std::string()> make; // the record, once the files are made
        const char* kept;                  // the file named and kept as found
    };
    const Case cases[] = {
        {"a.dat said to be made by the save",
         [&] { return HandRecord("save record 3", {{"a.dat", temp, "", SumOf("new a"), ""}}, {"armed"}); }, "a.dat"},
        {"the player's own kept copy said to be b.dat's",
         [&] {
             quortest::WriteFile(File(mine), std::string("mine"));
             return HandRecord("save record 3", {{"b.dat", ".b.dat.Zz12Cd.tmp-save", mine, SumOf("new b"), SumOf("old b")}},
                               {"armed"});
         },
         "b.dat"},
        {"b.dat holding bytes the save did not write",
         [&] {
             quortest::WriteFile(File(mine), std::string("old b"));
             quortest::WriteFile(File("b.dat"), std::string("the player's b"));
             return HandRecord("save record 3", {{"b.dat", ".b.dat.Zz12Cd.tmp-save", mine, SumOf("new b"), SumOf("old b")}},
                               {"armed"});
         },
         "b.dat"},
        {"a link to notes outside said to be made by the save",
         [&] {
             fs::create_symlink(notes, File("c.dat"));
             return HandRecord("save record 3", {{"c.dat", ".notes.txt.Zz12Cd.tmp-save", "", SumOf("new c"), ""}},
                               {"armed"});
         },
         "c.dat"},
        {"a link to notes outside with a kept copy beside them",
         [&] {
             fs::create_symlink(notes, File("c.dat"));
             quortest::WriteFile(mDir.File("other/.notes.txt.Ab12Cd.tmp-keep"), std::string("old c"));
             return HandRecord("save record 3",
                               {{"c.dat", ".notes.txt.Zz12Cd.tmp-save", ".notes.txt.Ab12Cd.tmp-keep", SumOf("new c"),
                                 SumOf("old c")}},
                               {"armed"});
         },
         "c.dat"},
        {"a.dat said to be made by a save that wrote down no bytes, older than its record",
         [&] {
             const std::string record = HandRecord("save record 2", {{"a.dat", temp, ""}}, {"armed"});
             quortest::WriteFile(Journal(), record);
             SetWritten(Journal(), 3600);
             return std::string();
         },
         "a.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quortest::WriteFile(notes, std::string("my notes"));
        const std::string record = c.make();
        if (!record.empty())
            quortest::WriteFile(Journal(), record);
        const Files before = Contents();
        ASSERT_EQ(before.count(".save.journal"), 1u);
        const Files asRead = AsRead();
        EXPECT_EQ(asRead.at("a.dat"), "old a");
        EXPECT_EQ(asRead.count("b.dat"), 1u);
        for (int round = 0; round < 2; ++round) {
            const auto recovery = Recover();
            EXPECT_FALSE(recovery.whole);
            EXPECT_FALSE(recovery.foreign);
            EXPECT_FALSE(recovery.undid);
            EXPECT_TRUE(recovery.changed.empty()) << recovery.error;
            EXPECT_EQ(recovery.cause, 0) << recovery.error;
            const std::string& said = recovery.error;
            EXPECT_NE(said.find(std::string(" ") + c.kept + " "), std::string::npos) << said;
            EXPECT_NE(said.find(".save.journal stays until it is moved out"), std::string::npos) << said;
            EXPECT_EQ(said.find("Success"), std::string::npos) << said;
            EXPECT_EQ(Contents(), before);
            EXPECT_EQ(Text(notes), "my notes");
        }
        fs::remove(Journal());
        fs::remove(File("c.dat"));
        fs::remove(mDir.File("other/.notes.txt.Ab12Cd.tmp-keep"));
        fs::remove(File(mine));
        PutOld();
    }

    // Cut short by a crash, a record of that kind still ends: its files changed since its last
    // line come back, and a file it made goes.
    quortest::WriteFile(Journal(), HandRecord("save record 2",
                                              {{"a.dat", temp, ".a.dat.Ab12Cd.tmp-keep"}, {"c.dat", ".c.dat.Zz12Cd.tmp-save", ""}},
                                              {"armed"}));
    SetWritten(Journal(), -3600);
    quortest::WriteFile(File(".a.dat.Ab12Cd.tmp-keep"), std::string("old a"));
    quortest::WriteFile(File("a.dat"), std::string("new a"));
    quortest::WriteFile(File("c.dat"), std::string("new c"));
    const auto recovery = Recover();
    ASSERT_TRUE(recovery.whole) << recovery.error;
    EXPECT_TRUE(recovery.undid);
    EXPECT_EQ(Contents(), mOld);
}

// Nothing a commit made outlives its record: the removals of what it made and kept are on the
// disk before the record's own, so that a file system that reorders its changes cannot keep the
// record's removal and lose one of theirs (a kept copy that nothing names would stay for ever).
// Each removal the log shows after the last folder flush before the record's removal is one a
// power cut may lose while keeping the record's.
TEST_F(FileTransactionTest, NothingOfASaveOutlivesItsRecord)
{
    auto unflushed = [this](const std::vector<std::string>& log) {
        std::vector<std::string> exposed;
        for (const std::string& line : log) {
            if (line.find(" FlushFolder ") != std::string::npos)
                exposed.clear();
            else if (line.find(" Remove " + Journal()) != std::string::npos)
                return exposed;
            else if (line.find(" Remove ") != std::string::npos)
                exposed.push_back(line);
        }
        return std::vector<std::string>{"(the record stayed)"};
    };
    const int rename = RenameOfB();
    ASSERT_GT(rename, 0);
    int armed = 0; // the call that opens the record to say "armed"
    {
        quortest::FaultyDisk count;
        ASSERT_TRUE(Commit().saved);
        int opens = 0;
        for (const auto& line : count.log)
            if (line.find(" Open " + Journal()) != std::string::npos && ++opens == 2)
                armed = std::stoi(line);
    }
    PutOld();
    ASSERT_GT(armed, 0);
    struct Case {
        const char* name;
        bool refuseLinks;
        int failAt;      // 0: the commit goes well
        bool recovered;  // cut after "done"; the next start ends it
    };
    const Case cases[] = {
        {"a commit that goes well", false, 0, false},
        {"a commit that goes well, keeping copies", true, 0, false},
        {"a commit that fails before it replaces a file", false, armed, false},
        {"a commit whose second rename fails", false, rename, false},
        {"a recovery of a commit cut after its end", false, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        if (c.recovered) {
            int done = 0;
            {
                quortest::FaultyDisk count;
                ASSERT_TRUE(Commit().saved);
                for (const auto& line : count.log)
                    if (line.find(" Remove ") != std::string::npos && line.find("tmp-keep") != std::string::npos)
                        done = done ? done : std::stoi(line);
            }
            PutOld();
            ASSERT_GT(done, 0);
            {
                quortest::FaultyDisk disk;
                disk.deadFrom = done;
                Commit();
            }
            ASSERT_TRUE(fs::exists(Journal()));
            quortest::FaultyDisk disk;
            ASSERT_TRUE(Recover().whole);
            log = disk.log;
        } else {
            quortest::FaultyDisk disk;
            disk.refuseLinks = c.refuseLinks;
            disk.failAt = c.failAt;
            const auto outcome = Commit();
            EXPECT_EQ(outcome.saved, c.failAt == 0) << outcome.error;
            ASSERT_FALSE(outcome.changed) << outcome.error;
            log = disk.log;
        }
        // The premise: the commit made and removed files beside its own.
        ASSERT_TRUE(std::any_of(log.begin(), log.end(),
                                [](const std::string& line) { return line.find(" Remove ") != std::string::npos; }));
        std::string calls;
        for (const std::string& line : log)
            calls += line + "\n";
        EXPECT_EQ(unflushed(log), std::vector<std::string>{}) << calls;
        EXPECT_FALSE(fs::exists(Journal()));
        for (const auto& [name, bytes] : Contents())
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        PutOld();
    }
}
