// Helpers shared by the test programs: a fresh temporary folder per test and file shortcuts.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quortest {

// A temporary folder that is removed with everything in it when the object goes away.
class TempDir {
public:
    TempDir();
    // A fresh folder inside parent (the system's temporary folder when none is given).
    explicit TempDir(const std::filesystem::path& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    std::string File(const std::string& name) const { return (mPath / name).string(); }

private:
    std::filesystem::path mPath;
};

// Changes the current folder for one test and restores it.
class CurrentDir {
public:
    explicit CurrentDir(const std::string& dir);
    ~CurrentDir();
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    std::string mSaved;
};

// Whole-file helpers for fixtures; they throw std::runtime_error on failure.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteFile(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::string& path);

// Path of a file under tests/data.
std::string DataFile(const std::string& name);

// The per-run scratch folder that TestMain points the XDG folders at.
const std::filesystem::path& RunDir();

// Pictures a test leaves to be looked at should it fail (its screenshots, a failed comparison's
// pictures) go to PicturesFolder(), below the run's scratch folder. When the test ends, the test
// program copies them to KeptPicturesFolder() if it failed, and says where, and removes them
// either way: a passing test leaves nothing outside its scratch folder. Both are the current
// test's own (one folder a test, named after it).
std::filesystem::path PicturesFolder();
std::filesystem::path KeptPicturesFolder();  // $TMPDIR/quortest-screens/<suite>.<test>

// Waits up to 30 s for the condition, looking every millisecond; its last answer.
bool Eventually(const std::function<bool()>& condition);

// A guard against a hang, not a wait: a process that runs a game to its end (a death test's
// child, a child test) and has not ended after `limit` says so and ends with status 99, so that a
// hang fails its test within ctest's limit of 300 s a test instead of being cut off by it. No
// passing run comes near it, however loaded the machine: the slowest such run takes well under
// a minute in the sanitizer build.
inline constexpr std::chrono::seconds kHangLimit{240};
void EndIfHung(std::chrono::seconds limit = kHangLimit);

// The kinds of file a reader of the player's files must refuse without waiting or filling the
// memory: a FIFO no one writes, a link to /dev/zero, a folder, and a file (sparse) one byte
// larger than the read limit.
enum class HostileFile { Fifo, LinkToZero, Folder, PastLimit };
inline constexpr HostileFile kHostileFiles[] = {HostileFile::Fifo, HostileFile::LinkToZero,
                                                HostileFile::Folder, HostileFile::PastLimit};
const char* HostileFileName(HostileFile kind);
// Makes one at the path, its folders first.
void MakeHostileFile(HostileFile kind, const std::string& path);
// Whether the path is still that kind of file (left as it was).
bool IsHostileFile(HostileFile kind, const std::string& path);

// This test program started again as a child process that runs the one test named (a disabled
// one: it runs only so), with name=value added to its environment and its output in a log.
class ChildTest {
public:
    ChildTest(const std::string& test, const std::string& variable, const std::string& value,
              const std::string& log);
    ~ChildTest(); // kills a child still running
    ChildTest(const ChildTest&) = delete;
    ChildTest& operator=(const ChildTest&) = delete;

    bool Started() const { return mPid > 0; }
    pid_t Pid() const { return mPid; }
    // Waits for the file to exist while the child runs; false when the child ended first or the
    // limit passed.
    bool WaitForFile(const std::filesystem::path& path, std::chrono::seconds limit);
    // Waits for the child to end: its wait status, or -1 when it did not start or did not end
    // in time (it is killed then).
    int Wait(std::chrono::seconds limit);
    std::string Log() const;

private:
    pid_t mPid = -1;
    int mStatus = -1; // once the child ended
    std::string mLog;
};

} // namespace quortest
