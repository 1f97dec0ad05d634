// The end of the session: SIGTERM, SIGHUP and SIGINT sent to a running program (this test program
// started again on the disabled child test below) end it as a normal shutdown does, also while
// it plays a demo back.
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include "platform/Settings.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>

namespace {

const char kProduct[] = "QuorSessionEnd";
const char kRegistryKey[] = "QuorTest\\SessionEnd";

// Records a demo, and says it runs (a file "ready") after 20 updates; playing one back, it says
// so after 10 updates and slows the playback down to two updates a second (as its slower key
// does), so that the recorded end lies seconds ahead.
struct SessionApp : quortest::TestApp {
    std::string mReadyFile;
    bool mPlay = false;
    // The demo is recorded or played from where the game's command line would say so: after the
    // settings are read.
    bool ChangeDirHook(const std::string& path) override
    {
        mPlayingDemo = mPlay;
        mRecordingDemo = !mPlay;
        return TestApp::ChangeDirHook(path);
    }
    void UpdateFrames() override
    {
        TestApp::UpdateFrames();
        if (mUpdateCount == (mPlayingDemo ? 10 : 20))
            quortest::WriteFile(mReadyFile, std::string("ready"));
        if (mPlayingDemo && mUpdateCount == 10)
            mUpdateMultiplier = 0.02;
    }
};

} // namespace

// Child: runs the program until something ends it.
TEST(SessionEndChild, DISABLED_Run)
{
    const std::string dir = plat::GetEnv("QUOR_SESSION_DIR");
    ASSERT_FALSE(dir.empty());
    SessionApp app;
    app.SetClock(nullptr); // real time
    app.mReadyFile = dir + "/ready";
    app.mProductName = kProduct;
    app.mRegistryKey = kRegistryKey;
    app.mCmdLineParsed = true;
    app.mLoadingThreadWanted = false;
    app.mOnlyAllowOneCopyToRun = false;
    app.mWindowed = true;
    app.mWidth = 320;
    app.mHeight = 200;
    // The error log goes to the folder of the run.
    app.mChangeDirTo = dir;
    // A file "play" in the folder: the demo there is played back.
    app.mPlay = std::filesystem::exists(dir + "/play");
    app.mDemoFileName = dir + "/session.dmo";
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    app.Start(); // the demo is written when the application goes
}

TEST(SessionEnd, SignalsShutDownNormally)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        quortest::TempDir dir;
        // The child shares this program's scratch folders, so its settings are read here.
        quortest::ChildTest child("SessionEndChild.DISABLED_Run", "QUOR_SESSION_DIR", dir.Path().string(),
                                  dir.File("child.log"));
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(child.WaitForFile(dir.Path() / "ready", std::chrono::seconds(60)))
            << "the child never ran:\n" << child.Log();
        int inProgress = 0;
        uint32_t type = 0;
        std::vector<uint8_t> value;
        ASSERT_TRUE(plat::SettingsRead(std::string("SOFTWARE\\") + kRegistryKey, "InProgress", &type, &value));
        ASSERT_EQ(value.size(), 4u);
        EXPECT_EQ(value[0], 1); // the run is in progress

        kill(child.Pid(), sig);
        int status = child.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(WIFEXITED(status)) << sig << ": the child did not end normally\n" << child.Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << sig << "\n" << child.Log();

        // Settings written, "InProgress" cleared, the recorded demo written whole.
        ASSERT_TRUE(plat::SettingsRead(std::string("SOFTWARE\\") + kRegistryKey, "InProgress", &type, &value));
        ASSERT_EQ(value.size(), 4u);
        inProgress = value[0] | value[1] << 8 | value[2] << 16 | value[3] << 24;
        EXPECT_EQ(inProgress, 0) << sig;
        quortest::TestApp reader;
        reader.mProductName = kProduct;
        reader.mDemoFileName = dir.File("session.dmo");
        std::string error;
        EXPECT_TRUE(reader.ReadDemoFile(error)) << sig << ": " << error;
        EXPECT_GE(reader.mDemoLength, 20) << sig;
    }
}

// A signal while a demo plays ends the playback as the window's close does: the run ends
// normally, and nothing in the error log calls the (whole) demo file damaged.
TEST(SessionEnd, ASignalWhileADemoPlaysCallsNothingDamaged)
{
    quortest::TempDir dir;
    {
        quortest::ChildTest recorder("SessionEndChild.DISABLED_Run", "QUOR_SESSION_DIR", dir.Path().string(),
                                     dir.File("recorder.log"));
        ASSERT_TRUE(recorder.WaitForFile(dir.Path() / "ready", std::chrono::seconds(60))) << recorder.Log();
        kill(recorder.Pid(), SIGTERM);
        ASSERT_EQ(recorder.Wait(std::chrono::seconds(60)), 0) << recorder.Log();
    }
    quortest::WriteFile(dir.File("play"), std::string("play"));
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        std::filesystem::remove(dir.Path() / "ready");
        std::filesystem::remove(dir.Path() / "ScrError.txt");
        quortest::ChildTest player("SessionEndChild.DISABLED_Run", "QUOR_SESSION_DIR", dir.Path().string(),
                                   dir.File("player.log"));
        ASSERT_TRUE(player.WaitForFile(dir.Path() / "ready", std::chrono::seconds(60))) << player.Log();
        kill(player.Pid(), sig);
        const int status = player.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(WIFEXITED(status)) << player.Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << player.Log();
        std::vector<uint8_t> bytes;
        if (std::filesystem::exists(dir.Path() / "ScrError.txt"))
            bytes = quortest::ReadFile(dir.File("ScrError.txt"));
        const std::string log(bytes.begin(), bytes.end());
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
    }
}
