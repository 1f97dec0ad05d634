/*
 * Implements the shared test helpers: temporary folders and working-folder changes that are undone
 * by destructors, whole-file reads and writes, a polling wait, per-test picture folders, a hang
 * timer, files made to trip up readers, and a re-run of this test program as a child process.
 * TempDir and CurrentDir tie their effect to the scope of the object. ChildTest starts the child
 * in its constructor. WaitForFile and Wait poll it with waitpid and reap it, after which mPid is
 * -1 and mStatus holds the result. The destructor kills and reaps any child still running.
 */
#include "tests/support/TestSupport.h"

#include "platform/Files.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process's own environment, read entry by entry when a child's environment is built.
extern char** environ;

namespace quortest {

namespace fs = std::filesystem;

TempDir::TempDir() : TempDir(fs::temp_directory_path())
{
}

TempDir::TempDir(const fs::path& parent)
{
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable buffer;
    // since C++17 std::string::data() gives one.
    std::string pattern = (parent / "quortest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

TempDir::~TempDir()
{
    // QUOR_KEEP_TEMP keeps what a run left (its screenshots, logs and saves) to be looked at.
    if (std::getenv("QUOR_KEEP_TEMP") != nullptr) {
        std::fprintf(stderr, "kept %s\n", mPath.c_str());
        return;
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(mPath, ec);
}

// The current folder is saved in the initializer, before the constructor body changes it, so the
// destructor can go back to it.
CurrentDir::CurrentDir(const std::string& dir) : mSaved(plat::GetCurrentDirectory())
{
    plat::SetCurrentDirectory(dir);
}

CurrentDir::~CurrentDir()
{
    plat::SetCurrentDirectory(mSaved);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // trunc drops any earlier content, so a shorter rewrite leaves no old tail behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked again after the write: opening can succeed while the write itself
    // fails.
    if (!out)
        throw std::runtime_error("short write " + path);
}

void WriteFile(const std::string& path, const std::string& text)
{
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // istreambuf_iterator takes every byte up to the end, and binary mode keeps them untranslated;
    // an empty file gives an empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string DataFile(const std::string& name)
{
    return std::string(QUOR_TEST_DATA_DIR) + "/" + name;
}

bool Eventually(const std::function<bool()>& condition)
{
    // 30000 rounds of a 1 ms sleep give the 30 s limit; the condition is asked once more after the
    // last sleep.
    for (int i = 0; i < 30000; i++) {
        if (condition())
            return true;
        plat::Sleep(1);
    }
    return condition();
}

namespace {

// The current test's name as a file name ("outside-a-test" outside one).
std::string TestFileName()
{
    std::string name = "outside-a-test";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(info->test_suite_name()) + "." + info->name();
    // Any character other than a letter, digit, '-', '_' or '.' becomes '_', so a parameterized
    // name such as "Suite/Case.Test/0" becomes "Suite_Case.Test_0".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            c = '_';
    return name;
}

} // namespace

fs::path PicturesFolder()
{
    // The run's scratch folder, as TestMain names it to the test and its children. A tool built
    // on the desktop tests' helpers (idle-cost) has none: its pictures go where they are kept.
    const char* run = std::getenv("QUORTEST_RUN_DIR");
    // A variable that is set but empty counts as unset.
    if (run == nullptr || *run == '\0')
        return KeptPicturesFolder();
    return fs::path(run) / "pictures" / TestFileName();
}

fs::path KeptPicturesFolder()
{
    return fs::temp_directory_path() / "quortest-screens" / TestFileName();
}

void EndIfHung(std::chrono::seconds limit)
{
    // The thread is detached and never stopped, so every call arms its own timer, and only a
    // process that ends before the limit escapes it.
    std::thread([limit] {
        std::this_thread::sleep_for(limit);
        std::fprintf(stderr, "the run did not end within %lld s: taken for hung\n", static_cast<long long>(limit.count()));
        // _Exit skips destructors and atexit handlers, so a process hung in its own cleanup still
        // ends.
        std::_Exit(99);
    }).detach();
}

const char* HostileFileName(HostileFile kind)
{
    switch (kind) {
    case HostileFile::Fifo: return "a FIFO";
    case HostileFile::LinkToZero: return "a link to /dev/zero";
    case HostileFile::Folder: return "a folder";
    case HostileFile::PastLimit: return "a file past the limit";
    }
    // Reached only for a value outside the four named kinds.
    return "";
}

void MakeHostileFile(HostileFile kind, const std::string& path)
{
    // The parent folders are made first; the kinds below fail if the path itself already exists.
    fs::create_directories(fs::path(path).parent_path());
    bool made = false;
    switch (kind) {
    case HostileFile::Fifo: made = mkfifo(path.c_str(), 0644) == 0; break;
    case HostileFile::LinkToZero: made = symlink("/dev/zero", path.c_str()) == 0; break;
    case HostileFile::Folder: made = fs::create_directory(path); break;
    case HostileFile::PastLimit: {
        // The temporary stream creates the file and closes it at the end of this statement, before
        // it is resized.
        std::ofstream(path, std::ios::binary).put('x');
        std::error_code ec;
        // The file is extended to one byte past plat::kMaxReadFileSize without writing the bytes;
        // if the file could not be created, the resize fails and ec reports it.
        fs::resize_file(path, uintmax_t(plat::kMaxReadFileSize) + 1, ec);
        made = !ec;
        break;
    }
    }
    if (!made)
        throw std::runtime_error(std::string("cannot make ") + HostileFileName(kind) + " at " + path);
}

bool IsHostileFile(HostileFile kind, const std::string& path)
{
    std::error_code ec;
    switch (kind) {
    // symlink_status does not follow links, so a link to a FIFO or a folder is not taken for one;
    // a missing path yields not_found and false.
    case HostileFile::Fifo: return fs::is_fifo(fs::symlink_status(path, ec));
    case HostileFile::LinkToZero: return fs::is_symlink(fs::symlink_status(path, ec)) && fs::read_symlink(path, ec) == "/dev/zero";
    case HostileFile::Folder: return fs::is_directory(fs::symlink_status(path, ec));
    // file_size follows links; on an error it returns uintmax_t(-1) with ec set.
    case HostileFile::PastLimit: return fs::file_size(path, ec) == uintmax_t(plat::kMaxReadFileSize) + 1;
    }
    return false;
}

ChildTest::ChildTest(const std::string& test, const std::string& variable, const std::string& value,
                     const std::string& log)
    : mLog(log)
{
    // The child is this same program, located through the Linux /proc link to the running
    // executable.
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string runDisabled = "--gtest_also_run_disabled_tests";
    std::string filter = "--gtest_filter=" + test;
    // The disabled-tests flag is needed because the named test is a disabled one, which gtest
    // otherwise skips.
    char* argv[] = {const_cast<char*>(program.c_str()), runDisabled.data(), filter.data(), nullptr};
    // The environment given whole: setenv in a program with threads is not safe.
    std::vector<std::string> variables;
    const std::string prefix = variable + "=";
    // Every entry that starts with "variable=" is dropped and the new pair is appended after the
    // loop, so the child sees the variable exactly once, with the new value.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0)
            variables.emplace_back(*e);
    variables.push_back(prefix + value);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The log is opened as the child's standard output, truncating any earlier run's log.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error is then made a copy of descriptor 1, so both streams go to the same log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // If posix_spawn fails, mPid stays -1 and Started() reports false.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0)
        mPid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildTest::~ChildTest()
{
    if (mPid > 0) {
        kill(mPid, SIGKILL);
        // Reaping after the kill leaves no zombie behind.
        waitpid(mPid, nullptr, 0);
    }
}

bool ChildTest::WaitForFile(const fs::path& path, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(path)) {
        if (mPid <= 0 || std::chrono::steady_clock::now() > end)
            return false;
        // Once the child is reaped its status is kept in mStatus, and mPid becomes -1, so a later
        // Wait returns that status. A file the child wrote just before it ended still counts.
        if (waitpid(mPid, &mStatus, WNOHANG) == mPid) {
            mPid = -1;
            return fs::exists(path);
        }
        plat::Sleep(20);
    }
    return true;
}

int ChildTest::Wait(std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (mPid > 0) {
        // A child that was never started, or that was already reaped, skips the loop and returns
        // mStatus as it stands.
        if (waitpid(mPid, &mStatus, WNOHANG) == mPid) {
            mPid = -1;
        } else if (std::chrono::steady_clock::now() > end) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
            mPid = -1;
            // -1 marks a timeout; it is distinct from any status that waitpid reports.
            mStatus = -1;
        } else {
            plat::Sleep(20);
        }
    }
    return mStatus;
}

std::string ChildTest::Log() const
{
    std::ifstream in(mLog, std::ios::binary);
    // A missing log opens a failed stream and yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace quortest
