// The main loop's fixed-step timing, driven by a clock that moves only when the loop sleeps.
#include "tests/app/AppTestSupport.h"
#include "tests/support/WindowPixels.h"
#include "display/DDInterface.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/Sys.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

using quortest::TestApp;

namespace {

// Runs loop steps until the fake clock has moved by the given milliseconds.
void RunFor(TestApp& app, uint32_t ms)
{
    uint32_t end = app.mFakeClock.mNow + ms;
    for (int guard = 0; guard < 1000000 && int32_t(app.mFakeClock.mNow - end) < 0; ++guard)
        app.UpdateAppStep(nullptr);
}

// The most updates that ran between two consecutive redraw steps.
int MaxUpdatesBetweenRedraws(const TestApp& app)
{
    int most = 0;
    for (size_t i = 1; i < app.mRedrawUpdateCounts.size(); ++i)
        most = std::max(most, app.mRedrawUpdateCounts[i] - app.mRedrawUpdateCounts[i - 1]);
    return most;
}

// The app up in a 200 x 150 window: its display, or null when it did not come up.
Quor::DDInterface* UpInAWindow(TestApp& app, const char* title)
{
    PrepareWindowed(app, title, 200, 150);
    app.Init();
    return app.mInitialized ? app.mDdInterface : nullptr;
}

// The software cursor as a 16 x 16 picture of one colour at (100, 75); then the first screen goes
// up whole, the cursor on it. False when it did not go up.
bool FirstScreenWithCursor(TestApp& app, Quor::DDInterface& display, Quor::MemoryImage& cursor, uint32_t argb)
{
    std::vector<uint32_t> bits(16 * 16, argb);
    cursor.SetBits(bits.data(), 16, 16);
    display.SetCursorImage(&cursor);
    display.mCursorX = 100;
    display.mCursorY = 75;
    app.mNextDrawTick = app.mFakeClock.mNow.load();
    return app.QuorAppBase::Redraw();
}

} // namespace

TEST(MainLoop, UpdateRateFollowsTheMultiplier)
{
    struct Case {
        double multiplier;
        int perSecond;
    } cases[] = {{1.0, 100}, {0.25, 25}, {2.0, 200}};
    for (const Case& c : cases) {
        TestApp app;
        app.mLoadingCompletedHandled = true;
        app.mUpdateMultiplier = c.multiplier;
        RunFor(app, 100); // settle
        int before = app.mUpdateCount;
        RunFor(app, 1000);
        EXPECT_NEAR(app.mUpdateCount - before, c.perSecond, 1) << c.multiplier;
        // Idle: the time not spent updating is slept in place of spinning.
        EXPECT_GE(app.mFakeClock.mSlept, 1000u) << c.multiplier;
    }
}

TEST(MainLoop, StallCatchesUpAtMost200MsWithForcedRedraws)
{
    struct Case {
        double multiplier;
        int catchUp;         // updates owed by a 200 ms backlog
        int maxBetweenDraws; // update checks per redraw step, less the one that redraws
    } cases[] = {{1.0, 20, 9}, {0.25, 5, 2}};
    for (const Case& c : cases) {
        TestApp app;
        app.mLoadingCompletedHandled = true;
        app.mUpdateMultiplier = c.multiplier;
        RunFor(app, 200);
        app.mRedrawUpdateCounts.clear();
        int before = app.mUpdateCount;
        uint32_t sleeps = app.mFakeClock.mSleepCalls;
        app.mFakeClock.mNow += 1000; // the stall
        for (int guard = 0; guard < 10000 && app.mFakeClock.mSleepCalls == sleeps; ++guard)
            app.UpdateAppStep(nullptr);
        EXPECT_NEAR(app.mUpdateCount - before, c.catchUp, 1) << c.multiplier;
        EXPECT_LE(MaxUpdatesBetweenRedraws(app), c.maxBetweenDraws) << c.multiplier;
        EXPECT_GE(app.mRedrawUpdateCounts.size(), 2u) << c.multiplier;
    }
}

TEST(MainLoop, NoRedrawCapWhileLoading)
{
    TestApp app;
    app.mLoadingCompletedHandled = false;
    RunFor(app, 200);
    app.mRedrawUpdateCounts.clear();
    app.mRedrawUpdateCounts.push_back(app.mUpdateCount);
    uint32_t sleeps = app.mFakeClock.mSleepCalls;
    app.mFakeClock.mNow += 1000;
    for (int guard = 0; guard < 10000 && app.mFakeClock.mSleepCalls == sleeps; ++guard)
        app.UpdateAppStep(nullptr);
    EXPECT_GE(MaxUpdatesBetweenRedraws(app), 19);
}

TEST(MainLoop, PausedOrStoppedRunsNoUpdateAndDoesNotSleep)
{
    for (int variant = 0; variant < 2; ++variant) {
        TestApp app;
        if (variant == 0)
            app.mUpdateMultiplier = 0.0;
        else
            app.mPaused = true;
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(app.UpdateAppStep(nullptr));
        EXPECT_EQ(app.mUpdateCount, 0) << variant;
        EXPECT_EQ(app.mFakeClock.mSleepCalls, 0u) << variant;
    }
}

TEST(MainLoop, UpdateAppRunsExactlyOneUpdate)
{
    TestApp app;
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(app.UpdateApp());
        EXPECT_EQ(app.mUpdateCount, i);
    }
    app.mExitToTop = true;
    EXPECT_FALSE(app.UpdateApp());
}

// The loop's redraw shows only what the widgets drew: a small widget drawn again uploads just
// its rectangle, and a redraw with nothing drawn (the one at least once a second) presents
// nothing. Every frame goes up through the application's one presenting operation, without a
// clip rectangle, so that a class presenting in its own way sees them all.
TEST(MainLoop, ARedrawPresentsOnlyWhatTheWidgetsDrew)
{
    struct Presenting : TestApp {
        int mWholeCalls = 0;
        void PresentScreen(const Quor::Rect* clip) override
        {
            mWholeCalls += clip == nullptr ? 1 : 0;
            TestApp::PresentScreen(clip);
        }
    } app;
    ASSERT_NE(UpInAWindow(app, "PartialPresentTest"), nullptr);
    Quor::Widget small;
    small.Resize(30, 40, 20, 10);
    app.mWidgetManager->AddWidget(&small);
    app.mNextDrawTick = app.mFakeClock.mNow.load();
    ASSERT_TRUE(app.QuorAppBase::Redraw()); // a new screen goes up whole
    plat::VideoDevice* device = app.mDdInterface->mDD;
    uint64_t presents = device->PresentCount();
    const uint64_t uploaded = plat::GetGpuTransfers().pixelsUploaded;
    small.SetDirty();
    app.mFakeClock.mNow += 20;
    EXPECT_TRUE(app.QuorAppBase::Redraw());
    EXPECT_EQ(device->PresentCount(), presents + 1);
    EXPECT_EQ(plat::GetGpuTransfers().pixelsUploaded - uploaded, 20u * 10);
    EXPECT_EQ(app.mWholeCalls, 2);

    presents = device->PresentCount();
    app.mFakeClock.mNow += 1000;
    EXPECT_TRUE(app.QuorAppBase::Redraw());
    EXPECT_EQ(device->PresentCount(), presents);
    EXPECT_EQ(app.mWholeCalls, 3);

    // The debug overlays are drawn where no widget notes them: that frame goes up whole.
    app.mShowFPS = true;
    small.SetDirty();
    app.mFakeClock.mNow += 20;
    const uint64_t before = plat::GetGpuTransfers().pixelsUploaded;
    EXPECT_TRUE(app.QuorAppBase::Redraw());
    EXPECT_EQ(plat::GetGpuTransfers().pixelsUploaded - before, 200u * 150);
    EXPECT_EQ(app.mWholeCalls, 4);
    app.mShowFPS = false;
    app.mWidgetManager->RemoveWidget(&small);
}

// The software cursor's shape or place changing while no widget is drawn is shown by the next
// redraw, its old and new areas only, though no redraw was asked for; a hidden cursor's area
// goes up without it.
TEST(MainLoop, ACursorChangeIsPresentedWithNoWidgetDrawn)
{
    TestApp app;
    Quor::DDInterface* up = UpInAWindow(app, "CursorPresentTest");
    ASSERT_NE(up, nullptr);
    Quor::DDInterface& display = *up;
    Quor::MemoryImage arrow(nullptr), hand(nullptr);
    const std::vector<uint32_t> bits(16 * 16, 0xFFE0D0C0);
    hand.SetBits(bits.data(), 16, 16);
    ASSERT_TRUE(FirstScreenWithCursor(app, display, arrow, 0xFF102030));
    struct Case {
        const char* what;
        Quor::Image* image;
        int x, y;
        uint64_t uploaded; // 64 x 64 cursor areas
    };
    const Case cases[] = {
        {"nothing changed", &arrow, 100, 75, 0},
        {"the arrow turns into the hand", &hand, 100, 75, 64 * 64},
        {"the hand moves", &hand, 110, 75, 74 * 64},
        {"the cursor hides", nullptr, 110, 75, 64 * 64},
        {"the arrow shows again", &arrow, 110, 75, 64 * 64},
    };
    plat::VideoDevice* device = display.mDD;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display.SetCursorImage(c.image);
        display.mCursorX = c.x;
        display.mCursorY = c.y;
        app.mCustomDrawRequested = false;
        app.mFakeClock.mNow += 20;
        const uint64_t presents = device->PresentCount();
        const uint64_t uploaded = plat::GetGpuTransfers().pixelsUploaded;
        app.QuorAppBase::Redraw();
        EXPECT_EQ(device->PresentCount() - presents, c.uploaded > 0 ? 1u : 0u);
        EXPECT_EQ(plat::GetGpuTransfers().pixelsUploaded - uploaded, c.uploaded);
        EXPECT_FALSE(display.CursorChanged());
    }
}

// A picture drawn while the next frame is not yet due (the loading screen spaces its frames) goes
// up with the next frame that is, even when that frame draws nothing itself and only the cursor
// moved: the screen never keeps an older picture around a square of the newer one.
TEST(MainLoop, APictureDrawnBeforeItsFrameIsDueGoesUpWithTheNextFrame)
{
    TestApp app;
    Quor::DDInterface* up = UpInAWindow(app, "SkippedFrameTest");
    ASSERT_NE(up, nullptr);
    Quor::DDInterface& display = *up;
    struct Fill : Quor::Widget {
        Quor::Color mColour = Quor::Color(0, 0, 0);
        void Draw(Quor::Graphics* g) override
        {
            g->SetColor(mColour);
            g->FillRect(0, 0, mWidth, mHeight);
        }
    } screen;
    screen.Resize(0, 0, 200, 150);
    app.mWidgetManager->AddWidget(&screen);
    Quor::MemoryImage arrow(nullptr);
    ASSERT_TRUE(FirstScreenWithCursor(app, display, arrow, 0xFFE0D0C0));
    // The window's pixels on the screen.
    const auto primary = [&display] { return quortest::WindowPixels(display, display.mHWnd, 200, 150); };
    // One step of a fade is drawn, but its frame is not due yet.
    screen.mColour = Quor::Color(90, 90, 90);
    screen.SetDirty();
    app.mFakeClock.mNow += 5;
    app.mNextDrawTick = app.mFakeClock.mNow + 40;
    EXPECT_FALSE(app.QuorAppBase::Redraw());
    // The screen stands; the cursor moves and the frame for it comes.
    app.mFakeClock.mNow += 50;
    display.mCursorX = 104;
    EXPECT_TRUE(app.QuorAppBase::Redraw());
    const std::vector<uint8_t> shown = primary();
    ASSERT_TRUE(display.RedrawScreen(nullptr));
    EXPECT_TRUE(shown == primary());
    app.mWidgetManager->RemoveWidget(&screen);
}

TEST(MainLoop, LoadingProgress)
{
    struct Case {
        int total, done;
        double progress;
    } cases[] = {{0, 0, 1.0}, {0, 5, 1.0}, {4, 1, 0.25}, {2, 3, 1.0}, {3, 3, 1.0}};
    TestApp app;
    for (const Case& c : cases) {
        app.mNumLoadingThreadTasks = c.total;
        app.mCompletedLoadingThreadTasks = c.done;
        EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), c.progress) << c.total << "/" << c.done;
    }
}

namespace {
struct TrackedWidget : Quor::Widget {
    bool* mDeleted;
    explicit TrackedWidget(bool* deleted) : mDeleted(deleted) {}
    ~TrackedWidget() override { *mDeleted = true; }
};
} // namespace

TEST(MainLoop, SafeDeletesWaitForTheirStepDepth)
{
    TestApp app;
    bool outerDeleted = false;
    bool innerDeleted = false;
    app.mUpdateAppDepth = 1;
    app.SafeDeleteWidget(new TrackedWidget(&outerDeleted));
    app.mUpdateAppDepth = 2; // a nested modal loop
    app.SafeDeleteWidget(new TrackedWidget(&innerDeleted));
    app.ProcessSafeDeletes();
    EXPECT_TRUE(innerDeleted);
    EXPECT_FALSE(outerDeleted);
    app.mUpdateAppDepth = 1;
    app.ProcessSafeDeletes();
    EXPECT_TRUE(outerDeleted);
    EXPECT_TRUE(app.mSafeDeleteList.empty());
}

TEST(MainLoop, StartAfterEarlyShutdownReturnsWithoutWritingSettings)
{
    TestApp app;
    app.mRegistryKey = "QuorTest\\EarlyShutdown";
    app.Shutdown();
    app.Start();
    int value = 0;
    EXPECT_FALSE(app.RegistryReadInteger("InProgress", &value));
    EXPECT_FALSE(app.RegistryReadInteger("MusicVolume", &value));
    EXPECT_FALSE(app.mLoadingThreadStarted);
}

TEST(MainLoop, HeadlessRunStartsRunsAndShutsDown)
{
    int loadingRuns = 0;
    struct RunApp : TestApp {
        int* mLoadingRuns;
        int mCompleted = 0;
        explicit RunApp(int* runs) : mLoadingRuns(runs) {}
        void LoadingThreadProc() override
        {
            ++*mLoadingRuns;
            mNumLoadingThreadTasks = 2;
            mCompletedLoadingThreadTasks = 2;
        }
        void LoadingThreadCompleted() override { ++mCompleted; }
    };
    RunApp app(&loadingRuns);
    app.SetClock(nullptr); // real time
    app.mRegistryKey = "QuorTest\\HeadlessRun";
    app.mCmdLineParsed = true; // the test program's own arguments are not ours
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    int inProgress = 0;
    ASSERT_TRUE(app.RegistryReadInteger("InProgress", &inProgress));
    EXPECT_EQ(inProgress, 1);

    app.mShutdownAfterUpdates = 30;
    app.Start();
    EXPECT_TRUE(app.mShutdown);
    EXPECT_GE(app.mUpdateCount, 30);
    EXPECT_EQ(loadingRuns, 1);
    EXPECT_EQ(app.mCompleted, 1);
    ASSERT_TRUE(app.RegistryReadInteger("InProgress", &inProgress));
    EXPECT_EQ(inProgress, 0);
}

namespace {
std::vector<std::string> gDebugLines;
void KeepDebugLine(const char* text)
{
    gDebugLines.emplace_back(text);
}
} // namespace

TEST(MainLoop, AverageFrameRateOfALongRunIsWrittenWhole)
{
    // Three million frames in 1000 s: the frame count times 1000 passes the int range.
    struct LongRunApp : TestApp {
        void UpdateFrames() override
        {
            TestApp::UpdateFrames();
            mDrawCount = 3000000;
            mDrawTime = 999000;
            mScreenBltTime = 1000;
        }
    };
    LongRunApp app;
    app.mLoadingThreadWanted = false;
    app.mShutdownAfterUpdates = 1;
    gDebugLines.clear();
    plat::SetDebugOutputSink(KeepDebugLine);
    app.Start();
    plat::SetDebugOutputSink(nullptr);
    EXPECT_NE(std::find(gDebugLines.begin(), gDebugLines.end(), "Avg FPS       = 3000\r\n"),
              gDebugLines.end());
}

TEST(MainLoop, ClosingStatisticsStayOffTheTerminalUnlessAsked)
{
    // The closing statistics go through the debug output: by default neither standard output
    // nor standard error shows them; the debug setting sends them to standard error only.
    struct ShortRunApp : TestApp {
        void UpdateFrames() override
        {
            TestApp::UpdateFrames();
            mDrawCount = 100;
            mDrawTime = 50;
        }
    };
    const std::string before = plat::GetEnv("QUOR_DEBUG_OUTPUT");
    const struct {
        const char* setting; // null: not set
        bool shownOnError;
    } cases[] = {{nullptr, false}, {"0", false}, {"", false}, {"1", true}};
    for (const auto& c : cases) {
        if (c.setting)
            setenv("QUOR_DEBUG_OUTPUT", c.setting, 1);
        else
            unsetenv("QUOR_DEBUG_OUTPUT");
        ShortRunApp app;
        app.mLoadingThreadWanted = false;
        app.mShutdownAfterUpdates = 1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        app.Start();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string label = c.setting ? std::string("setting \"") + c.setting + "\"" : "not set";
        EXPECT_EQ(out.find("FPS"), std::string::npos) << label;
        EXPECT_EQ(out.find("Update Count"), std::string::npos) << label;
        EXPECT_EQ(err.find("Avg FPS       = 2000") != std::string::npos, c.shownOnError) << label << ": " << err;
        EXPECT_EQ(err.find("Update Count") != std::string::npos, c.shownOnError) << label << ": " << err;
    }
    if (before.empty())
        unsetenv("QUOR_DEBUG_OUTPUT");
    else
        setenv("QUOR_DEBUG_OUTPUT", before.c_str(), 1);
}
