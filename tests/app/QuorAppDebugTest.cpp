// The debug keys, the numbered screenshot and the image dump.
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/Common.h"
#include "graphics/MemoryImage.h"
#include "platform/Files.h"
#include "platform/Sys.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <string>

using quortest::TestApp;

namespace {

// Key codes in the platform's virtual-key numbering for F3, F10 and F11, so DebugKeyDown gets the
// same values a real key press delivers.
constexpr int kF3 = 0x72;
constexpr int kF10 = 0x79;
constexpr int kF11 = 0x7A;

// Turns the file's bytes into a string unchanged, so the dumped HTML page can be searched as text.
std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> bytes = quortest::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Collects every text passed to the debug output sink. It is global because the sink takes a plain
// function pointer, and each test clears it before capturing.
std::string gOutput;
void Capture(const char* text)
{
    gOutput += text;
}

} // namespace

TEST(DebugKeys, UpdateRateStepAndOverlayKeys)
{
    // Each row gives a key, the modifier held with it, the update multiplier before and after, the
    // step mode expected afterwards and whether DebugKeyDown reports the key as taken. For
    // example, Ctrl+F10 takes 0.3 to 0.25, and 0.25 to 1.0.
    struct Case {
        int key;
        int modifier; // 0, 16 Shift, 17 Ctrl
        double multiplierBefore;
        double multiplierAfter;
        int stepMode;
        bool consumed;
    } cases[] = {
        {kF10, 17, 0.3, 0.25, 0, true}, {kF10, 17, 0.25, 1.0, 0, true},
        {kF10, 0, 1.0, 1.0, 1, true},   {kF10, 16, 1.0, 1.0, 0, true},
        {kF11, 0, 1.0, 1.0, 0, true},   // no display: the screenshot does nothing
        {'Q', 0, 1.0, 1.0, 0, false},
    };
    // A fresh TestApp per case keeps multipliers, step modes and held modifiers from carrying over
    // into the next case.
    for (const Case& c : cases) {
        TestApp app;
        app.mUpdateMultiplier = c.multiplierBefore;
        // Only Shift+F10 starts from step mode 2, so its expected 0 shows the key leaves that
        // mode. Every other case starts from 0.
        app.mStepMode = c.key == kF10 && c.modifier == 16 ? 2 : 0;
        // A held modifier is a true entry at its key code in the widget manager's key table.
        if (c.modifier)
            app.mWidgetManager->mKeyDown[c.modifier] = true;
        EXPECT_EQ(app.DebugKeyDown(c.key), c.consumed) << c.key << " " << c.modifier;
        EXPECT_DOUBLE_EQ(app.mUpdateMultiplier, c.multiplierAfter) << c.key << " " << c.modifier;
        EXPECT_EQ(app.mStepMode, c.stepMode) << c.key << " " << c.modifier;
    }

    TestApp app;
    // F3 alone toggles mShowFPS, yet DebugKeyDown returns false, so the key is not reported as
    // consumed.
    EXPECT_FALSE(app.DebugKeyDown(kF3));
    EXPECT_TRUE(app.mShowFPS);
    EXPECT_FALSE(app.DebugKeyDown(kF3));
    EXPECT_FALSE(app.mShowFPS);
    // With Shift (16) held, F3 steps mShowFPSMode instead, and the display stays on.
    app.mWidgetManager->mKeyDown[16] = true;
    app.DebugKeyDown(kF3);
    EXPECT_EQ(app.mShowFPSMode, 1);
    app.DebugKeyDown(kF3);
    EXPECT_EQ(app.mShowFPSMode, 0); // two Shift+F3 from mode 0 come back to it
    EXPECT_TRUE(app.mShowFPS);
}

TEST(DebugKeys, FailedRetuningClearsTheKeyTableAndPassesAltROn)
{
    TestApp app;
    // Alt and an unrelated key are both held, so the loop below shows the whole table was cleared,
    // not just the keys involved.
    app.mWidgetManager->mKeyDown[18] = true;
    app.mWidgetManager->mKeyDown[int{'X'}] = true;
    // The sink is removed right after the call, so gOutput holds only what the failed reparse
    // printed.
    plat::SetDebugOutputSink(&Capture);
    gOutput.clear();
    EXPECT_FALSE(app.DebugKeyDown('R')); // nothing is marked: the reparse warns and fails
    plat::SetDebugOutputSink(nullptr);
    EXPECT_NE(gOutput.find("MODVAL WARNING!"), std::string::npos) << gOutput;
    for (int key = 0; key < 255; ++key)
        EXPECT_FALSE(app.mWidgetManager->mKeyDown[key]) << key;
}

TEST(Screenshot, NextNumberAfterTheHighestPresent)
{
    TestApp app;
    PrepareWindowed(app, "ShotTest", 64, 48);
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    // Deleting the screenshot folder first makes image1.png the first number, whatever earlier
    // runs left behind.
    const std::string folder = Quor::GetAppDataFolder() + "_screenshots/";
    Quor::DeleteTree(folder);
    app.TakeScreenshot();
    EXPECT_TRUE(plat::FileExists(folder + "image1.png"));
    // image7.png raises the highest number present to 7, and notes.png carries no number, so the
    // next shot must be image8.png.
    for (const char* name : {"image7.png", "notes.png"})
        quortest::WriteFile(folder + name, std::string("x"));
    app.TakeScreenshot();
    // A PNG's second signature byte is 'P'. The header's big-endian width and height end at bytes
    // 19 and 23, which hold 64 and 48 here.
    std::vector<uint8_t> png = quortest::ReadFile(folder + "image8.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[19], 64); // width in the header
    EXPECT_EQ(png[23], 48); // height
    Quor::DeleteTree(folder);
}

TEST(ImageDump, PageListsImagesByMemoryUseAndWritesTheirFiles)
{
    quortest::TempDir dir;
    const std::string oldFolder = Quor::GetAppDataFolder();
    // Points the data folder at a temporary directory so _dump is made there. The old folder is
    // restored at the end.
    Quor::SetAppDataFolder(dir.Path().string() + "/");
    const std::string dump = dir.File("_dump");
    {
        TestApp app;
        app.DumpImages();
        std::string page = ReadText(dump + "/imagelist.html");
        EXPECT_EQ(page.rfind("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>", 0), 0u);
        EXPECT_NE(page.find("Total Image Allocation: 0 bytes<BR>\n"), std::string::npos);
        EXPECT_EQ(page.find("<TR>\n"), std::string::npos); // only the totals
        EXPECT_NE(page.find("<TD>Totals</TD>"), std::string::npos);
        EXPECT_FALSE(plat::FileExists(dump + "/img0000.png"));

        Quor::MemoryImage big(&app);
        big.Create(100, 50);
        Quor::MemoryImage small(&app);
        small.Create(10, 10);
        Quor::MemoryImage empty(&app); // no pixels at all: not listed
        big.GetBits(); // the 32-bit pixels are made on first use
        small.GetBits();
        app.DumpImages();
        page = ReadText(dump + "/imagelist.html");
        // Worked total: 100×50×4 = 20,000 bytes plus 10×10×4 = 400 bytes makes 20,400. The image
        // without pixels adds nothing.
        EXPECT_NE(page.find("Total Image Allocation: 20,400 bytes<BR>"), std::string::npos);
        size_t first = page.find("10 x 10<BR>400 bytes");
        size_t second = page.find("100 x 50<BR>20,000 bytes</TD><TD>mBits<BR>20,000</TD>");
        EXPECT_NE(first, std::string::npos) << page;
        EXPECT_NE(second, std::string::npos) << page;
        EXPECT_LT(first, second); // smaller totals first
        EXPECT_NE(page.find("<A HREF=img0001.png><IMG SRC=thumb0001.jpg WIDTH=64 HEIGHT=64>"),
                  std::string::npos);
        // Two listed images give the file pairs 0000 and 0001, and no 0002.
        for (const char* name : {"img0000.png", "thumb0000.jpg", "img0001.png", "thumb0001.jpg"})
            EXPECT_TRUE(plat::FileExists(dump + "/" + name)) << name;
        EXPECT_FALSE(plat::FileExists(dump + "/img0002.png"));
    }
    Quor::SetAppDataFolder(oldFolder);
}

TEST(ImageDump, AFolderThatCannotBeMadeEndsTheDump)
{
    quortest::TempDir dir;
    const std::string oldFolder = Quor::GetAppDataFolder();
    // A plain file stands where the data folder should be, so _dump cannot be created beneath it.
    quortest::WriteFile(dir.File("file"), std::string("not a folder"));
    Quor::SetAppDataFolder(dir.File("file") + "/");
    {
        TestApp app;
        app.DumpImages(); // returns after its tries instead of waiting for ever
    }
    EXPECT_FALSE(plat::FileExists(dir.File("file") + "/_dump"));
    Quor::SetAppDataFolder(oldFolder);
}

TEST(DebugOverlays, FrameRateAndPlaybackTimeImagesSitBottomRight)
{
    TestApp app;
    PrepareWindowed(app, "OverlayTest", 200, 150);
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    Quor::Image* screen = app.mWidgetManager->mImage;
    ASSERT_NE(screen, nullptr);
    app.DebugKeyDown(kF3);
    ASSERT_TRUE(app.mShowFPS);
    app.mPlayingDemo = true; // the playback-time image goes above the first one
    app.mDemoLength = 360000;
    app.mCustomDrawRequested = true;
    // With the next draw tick at the current time and the clock then moved 2000 ahead, the redraw
    // is due and presents at once.
    app.mNextDrawTick = app.mFakeClock.mNow.load(); // no present is held back
    app.mFakeClock.mNow += 2000;
    EXPECT_TRUE(app.QuorAppBase::Redraw());
    app.mPlayingDemo = false;
    auto* display = dynamic_cast<Quor::MemoryImage*>(screen);
    ASSERT_NE(display, nullptr);
    const uint32_t* bits = display->GetBits();
    ASSERT_NE(bits, nullptr);
    // Drops the top byte and indexes row by row with a stride of 200, the window width.
    auto pixel = [&](int x, int y) { return bits[y * 200 + x] & 0xFFFFFF; };
    // The overlays are opaque black boxes 50 pixels wide ending 10 pixels from the corner, with
    // light text in them.
    EXPECT_EQ(pixel(200 - 11, 150 - 11), 0u);
    // This point lies just inside the box's left edge, 59 pixels from the right.
    EXPECT_EQ(pixel(200 - 59, 150 - 12), 0u);
    bool white = false;
    // Light text means a pixel with the high bit set in all three channels, anywhere in the
    // overlays' 50-pixel column above the 10-pixel margin.
    for (int y = 0; y < 150 - 10; ++y)
        for (int x = 200 - 60; x < 200 - 10; ++x)
            white = white || (pixel(x, y) & 0x808080) == 0x808080;
    EXPECT_TRUE(white);
}
