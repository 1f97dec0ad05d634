// The end of the session: SIGTERM, SIGHUP and SIGINT sent to a running program (this test program
// started again on the disabled child test below) end it as a normal shutdown does.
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

// Records a demo, and says it runs (a file "ready") after 20 updates.
struct SessionApp : quortest::TestApp {
    std::string mReadyFile;
    void UpdateFrames() override
    {
        TestApp::UpdateFrames();
        if (mUpdateCount == 20)
            quortest::WriteFile(mReadyFile, std::string("ready"));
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
    app.mRecordingDemo = true;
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
