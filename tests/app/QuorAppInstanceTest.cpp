// Single instance, with a second real process: this test program started again on one of the
// disabled child tests below.
#include "tests/app/AppTestSupport.h"

#include "platform/Instance.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using quortest::TestApp;

namespace {

const char kProduct[] = "QuorInstanceTest";

// Runs one child test in a new process of this program; returns its exit status, or -1 when
// it did not exit normally.
int RunChild(const std::string& test, const std::string& env = std::string())
{
    // The child's test main makes its own scratch folders: hand it this one's runtime folder.
    std::string command = env + " QUOR_PARENT_RUNTIME='" + plat::GetEnv("XDG_RUNTIME_DIR") + "' '" +
                          plat::GetProgramPath() +
                          "' --gtest_also_run_disabled_tests --gtest_filter=InstanceChild." +
                          test + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void UseParentRuntimeFolder()
{
    std::string parent = plat::GetEnv("QUOR_PARENT_RUNTIME");
    if (!parent.empty())
        setenv("XDG_RUNTIME_DIR", parent.c_str(), 1);
}

struct InstanceApp : TestApp {
    InstanceApp()
    {
        mProductName = kProduct;
        mCmdLineParsed = true;
        mLoadingThreadWanted = false;
    }
    // A child's box goes to the file its parent names, which reads it once the child has ended.
    int MsgBox(const std::string& text, const std::string& caption, uint32_t flags) override
    {
        const std::string file = plat::GetEnv("QUOR_BOX_FILE");
        if (!file.empty())
            quortest::WriteFile(file, caption + ": " + text);
        return TestApp::MsgBox(text, caption, flags);
    }
};

// The data folder of the product's copies, as Init sets it.
std::string DataFolder() { return plat::GetEnv("XDG_DATA_HOME") + "/" + kProduct; }

} // namespace

// Child: a second start of the same product. Init must end the process with status 0.
TEST(InstanceChild, DISABLED_SecondStart)
{
    UseParentRuntimeFolder();
    InstanceApp app;
    app.Init();
    std::exit(3); // reached only when Init let a second copy run
}

// Child: a start of the same product in a session of its own (another runtime folder, so the
// first copy cannot be brought forward). Init must say so and end the process with status 0.
TEST(InstanceChild, DISABLED_StartInAnotherSession)
{
    setenv("XDG_RUNTIME_DIR", plat::GetEnv("QUOR_CHILD_RUNTIME").c_str(), 1);
    InstanceApp app;
    app.Init();
    std::exit(3);
}

// Child: takes both locks and dies without releasing anything.
TEST(InstanceChild, DISABLED_KilledHolder)
{
    UseParentRuntimeFolder();
    bool running = false;
    auto lock = plat::InstanceLock::Acquire(std::string(kProduct) + "Mutex", &running, DataFolder());
    if (!lock)
        std::exit(4);
    std::raise(SIGKILL);
}

TEST(Instance, SecondStartNotifiesTheFirstAndExitsZero)
{
    InstanceApp first;
    first.Init();
    ASSERT_NE(first.mMutex, nullptr);

    EXPECT_EQ(RunChild("DISABLED_SecondStart"), 0);
    for (int i = 0; i < 10; ++i)
        first.UpdateAppStep(nullptr);
    EXPECT_EQ(first.mBringToFront, 1);
}

TEST(Instance, KilledInstanceDoesNotBlockANewStart)
{
    int status = RunChild("DISABLED_KilledHolder");
    EXPECT_TRUE(status == -1 || status == 128 + SIGKILL) << status; // died by the signal
    InstanceApp app;
    app.Init();
    ASSERT_NE(app.mMutex, nullptr);
    // Its socket works: a notify reaches it.
    EXPECT_TRUE(plat::NotifyRunningInstance(std::string(kProduct) + "Mutex",
                                            app.mNotifyGameMessage, 0, 0));
    for (int i = 0; i < 10; ++i)
        app.UpdateAppStep(nullptr);
    EXPECT_EQ(app.mBringToFront, 1);
}

TEST(Instance, ScreenSaverMayRunBesideTheFirst)
{
    InstanceApp first;
    first.Init();
    InstanceApp saver;
    saver.mIsScreenSaver = true;
    saver.Init(); // would end this process if it counted as a second copy
    EXPECT_TRUE(saver.mInitialized);
    EXPECT_EQ(saver.mMutex, nullptr);
}

// The lock beside the player's files: a second copy with a runtime folder of its own still finds
// the first; a lock file that cannot be made (a folder in its place) is no lock, and says why.
TEST(Instance, TheDataFolderLockHoldsAcrossRuntimeFoldersAndAFailureIsSaid)
{
    quortest::TempDir data, otherRuntime;
    const std::string name = std::string(kProduct) + "Data";
    bool running = true;
    std::string error;
    auto first = plat::InstanceLock::Acquire(name, &running, data.Path(), &error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_FALSE(running);

    const std::string oldRuntime = plat::GetEnv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", otherRuntime.Path().c_str(), 1);
    bool inUse = false;
    auto second = plat::InstanceLock::Acquire(name, &running, data.Path(), &error, &inUse);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(running);
    EXPECT_TRUE(inUse);
    setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
    first.reset();

    // A folder where the lock file goes.
    quortest::TempDir blocked;
    std::filesystem::create_directories(blocked.File("quor-" + name + ".lock"));
    error.clear();
    auto none = plat::InstanceLock::Acquire(name, &running, blocked.Path(), &error);
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(running);
    EXPECT_NE(error.find(".lock: "), std::string::npos) << error;
}

// A start in another session on the same data folder cannot bring the first copy forward: it
// says that another copy of the game is using that folder, and ends with status 0.
TEST(Instance, AStartInAnotherSessionSaysTheFolderIsInUse)
{
    InstanceApp first;
    first.Init();
    ASSERT_NE(first.mMutex, nullptr);
    quortest::TempDir runtime;
    const std::string box = runtime.File("box.txt");
    EXPECT_EQ(RunChild("DISABLED_StartInAnotherSession",
                       "QUOR_CHILD_RUNTIME='" + runtime.Path().string() + "' QUOR_BOX_FILE='" + box + "'"),
              0);
    ASSERT_TRUE(std::filesystem::exists(box));
    const std::vector<uint8_t> bytes = quortest::ReadFile(box);
    const std::string said(bytes.begin(), bytes.end());
    EXPECT_NE(said.find("Another copy of the game is already using the folder " + DataFolder() + ","),
              std::string::npos)
        << said;
}

namespace {

// Runs 'step' in a child process under another account (uid and gid 4242) with a runtime
// folder of its own; its exit status, or -1.
int AsAnotherAccount(const std::string& runtime, const std::function<int()>& step)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(4242, 4242, 4242) != 0 || setresuid(4242, 4242, 4242) != 0)
            _exit(90);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        _exit(step());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace

// Two accounts that share a data folder (group-writable) run one copy between them: while one
// holds it, the other's start finds the folder in use, whichever starts first and whatever the
// first's file mode mask; once it ends, or dies, the other starts.
TEST(Instance, TwoAccountsOnOneDataFolderRunOneCopy)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can act as another account";
    // A folder both can reach, outside this program's own scratch folder (which the other
    // account cannot enter); removed at the end.
    char shared[] = "/tmp/quor-accounts-XXXXXX";
    ASSERT_NE(mkdtemp(shared), nullptr);
    const std::string root = shared;
    const std::string data = root + "/data", theirs = root + "/their-runtime";
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(data.c_str(), 0777), 0);
    ASSERT_EQ(chmod(data.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
    ASSERT_EQ(chown(theirs.c_str(), 4242, 4242), 0);
    const std::string name = std::string(kProduct) + "Accounts";
    enum { Held = 10, InUse = 11, Failed = 12 };
    auto start = [&](bool hold) {
        return [&, hold]() {
            bool running = false, inUse = false;
            std::string error;
            auto lock = plat::InstanceLock::Acquire(name, &running, data, &error, &inUse);
            if (!lock)
                return running && inUse ? int(InUse) : int(Failed);
            if (hold)
                std::raise(SIGKILL);
            return int(Held);
        };
    };

    // This account first, with a mask that lets no one else read what it makes.
    const mode_t mask = umask(077);
    bool running = true, inUse = true;
    std::string error;
    auto mine = plat::InstanceLock::Acquire(name, &running, data, &error, &inUse);
    umask(mask);
    ASSERT_NE(mine, nullptr) << error;
    EXPECT_EQ(AsAnotherAccount(theirs, start(false)), InUse);
    mine.reset();
    EXPECT_EQ(AsAnotherAccount(theirs, start(false)), Held);

    // The other account's copy killed while it holds the folder: no lock is left behind.
    EXPECT_EQ(AsAnotherAccount(theirs, start(true)), 128 + SIGKILL);
    mine = plat::InstanceLock::Acquire(name, &running, data, &error, &inUse);
    EXPECT_NE(mine, nullptr) << error;
    mine.reset();
    std::filesystem::remove_all(root);
}
