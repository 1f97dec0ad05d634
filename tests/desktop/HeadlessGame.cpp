/*
 * A game run without a display inside the test process. It points the data and settings folders
 * below a home, reads the archive beside the program under test, and prints popups and message
 * boxes to standard error under its tag. When its texts are watched, each Look hashes the widget
 * tree and redraws the whole screen through ScreenReader only when that hash changed or kLookGap
 * updates have passed. The text recorder then reads this game's clock. UpdateFrames runs the
 * game's update and then the optional per-update callback.
 */
#include "tests/desktop/HeadlessGame.h"

#include "display/DDInterface.h"
#include "graphics/TextWatch.h"
#include "resources/PakInterface.h"
#include "tests/desktop/GameOnX.h"
#include "tests/desktop/ScreenReader.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <cstdio>
#include <cstdlib>

namespace xdesk {

namespace {

// The game whose texts are watched: its clock times how long a text stands on a ground.
HeadlessGame* gWatched = nullptr;

double WatchedSeconds()
{
    // The watched game's milliseconds as seconds (2500 gives 2.5); 0 when no game is watched.
    return gWatched != nullptr ? gWatched->mClockNow.mNow / 1000.0 : 0.0;
}

// A page of a dialog may change no widget: a look this many updates after the last drawing draws
// again all the same.
constexpr int kLookGap = 20;

void Mix(uint64_t& h, uint64_t v)
{
    // Folds v into h with a constant and shifts of h, so the order in which values are mixed
    // changes the result.
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
}

void MixTree(uint64_t& h, const Quor::WidgetContainer& c)
{
    for (const Quor::Widget* w : c.mWidgets) {
        // The widget's address is mixed too, so a widget replaced by another of the same place and
        // size still changes the hash.
        Mix(h, reinterpret_cast<uintptr_t>(w));
        Mix(h, uint64_t(w->mVisible));
        // Packs x into the high 32 bits and y into the low; the uint32_t cast keeps negative
        // values to their 32 bits.
        Mix(h, uint64_t(uint32_t(w->mX)) << 32 | uint32_t(w->mY));
        Mix(h, uint64_t(uint32_t(w->mWidth)) << 32 | uint32_t(w->mHeight));
        MixTree(h, *w);
    }
}

} // namespace

HeadlessGame::HeadlessGame(const std::string& home, const std::string& tag, const std::string& demo) : mTag(tag), mDemo(demo)
{
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    SetClock(&mClockNow);
    mCmdLineParsed = false;
    mOnlyAllowOneCopyToRun = false;
    mChangeDirTo = GameFolder();
    Quor::GetPakInterface()->AddPakFile(GameFolder() + "/main.pak");
}

HeadlessGame::~HeadlessGame()
{
    // Only the watched game stops the recorder and clears its clock; destroying any other game
    // leaves them as they are.
    if (gWatched == this) {
        Quor::TextWatch::Stop();
        Quor::TextWatch::SetClock(nullptr);
        gWatched = nullptr;
    }
}

void HeadlessGame::ParseCommandLine()
{
    mCmdLineParsed = true;
    if (!mDemo.empty()) {
        mRecordingDemo = true;
        mDemoFileName = mDemo;
    }
}

bool HeadlessGame::Redraw()
{
    // Nothing is drawn; the pending draw is only marked done.
    mHasPendingDraw = false;
    return true;
}

bool HeadlessGame::WatchTexts(const std::string& file)
{
    gWatched = this;
    Quor::TextWatch::SetClock(WatchedSeconds);
    mWatching = Quor::TextWatch::Start(file);
    return mWatching;
}

uint64_t HeadlessGame::ShownState() const
{
    uint64_t h = 0;
    if (mWidgetManager != nullptr)
        MixTree(h, *mWidgetManager);
    return h;
}

void HeadlessGame::Look()
{
    if (!mWatching || mWidgetManager == nullptr)
        return;
    const uint64_t state = ShownState();
    // Skips a look when the tree is unchanged and fewer than kLookGap updates have passed: drawn
    // at update 100, an unchanged tree is drawn again at 120.
    if (state == mDrawnState && mUpdateCount - mDrawnAt < kLookGap)
        return;
    // A failed drawing keeps the old state and update, so the next look tries again.
    if (!ScreenReader::DrawWhole(*this))
        return;
    mDrawnState = state;
    mDrawnAt = mUpdateCount;
    ++mDrawings;
}

void HeadlessGame::Popup(const std::string& text)
{
    std::fprintf(stderr, "%s popup: %s\n", mTag.c_str(), text.c_str());
}

int HeadlessGame::MsgBox(const std::string& text, const std::string& caption, uint32_t)
{
    std::fprintf(stderr, "%s box: %s: %s\n", mTag.c_str(), caption.c_str(), text.c_str());
    // Answers 1 at once, with no player to choose.
    return 1;
}

void HeadlessGame::UpdateFrames()
{
    GameApp::UpdateFrames();
    if (mOnUpdate)
        mOnUpdate(*this);
}

} // namespace xdesk
