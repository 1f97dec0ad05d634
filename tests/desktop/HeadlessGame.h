// The game on the archive beside the program under test, run in the test's own process without a
// display: the data and settings folders lie below a home folder of the test, nothing is drawn,
// time passes only when the main loop sleeps (so a walk runs as fast as the machine goes), popups
// and message boxes go to the error stream, a hook runs after every update, and a demo can be
// recorded as the command line's -record records one. While its texts are watched, a walker's
// look draws the whole screen as the game draws it, so that each text it shows is recorded.
#pragma once

#include "app/QuorAppBase.h"
#include "game/shell/GameApp.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace xdesk {

class HeadlessGame : public Quor::GameApp {
public:
    // A clock that stands still but for the loop's sleeps.
    class Clock : public Quor::AppClock {
    public:
        std::atomic<uint32_t> mNow{1000};
        uint32_t GetTime() override { return mNow; }
        uint32_t GetTickCount() override { return mNow; }
        void Sleep(uint32_t ms) override { mNow += ms; }
    };

    // `tag` begins the lines of its popups; a `demo` path records the run there.
    HeadlessGame(const std::string& home, const std::string& tag, const std::string& demo = "");
    ~HeadlessGame() override;
    void ParseCommandLine() override;
    bool Redraw() override;
    void Popup(const std::string& text) override;
    int MsgBox(const std::string& text, const std::string& caption, uint32_t flags) override;
    void UpdateFrames() override;

    // From now on every text the game draws is recorded into `file` (TextWatch), timed by the
    // game's clock. False when the file cannot be opened.
    bool WatchTexts(const std::string& file);
    // A player looks at the screen before acting on it: while texts are watched, the whole screen
    // is drawn into the display's surface, as the game draws it, when what is shown may have
    // changed since the last drawing (other widgets, or widgets elsewhere, or a while has passed:
    // another page of the same dialog). Nothing is drawn otherwise, for speed.
    void Look();

    std::function<void(Quor::GameApp&)> mOnUpdate;
    Clock mClockNow;
    int mDrawings = 0;  // screens drawn for the text watch

private:
    // What is shown, in brief: every widget of the tree, whether it shows and where.
    uint64_t ShownState() const;

    bool mWatching = false;
    uint64_t mDrawnState = 0;
    int mDrawnAt = -1000000;  // the update of the last drawing

    std::string mTag;
    std::string mDemo;
};

} // namespace xdesk
