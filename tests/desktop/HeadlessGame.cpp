#include "tests/desktop/HeadlessGame.h"

#include "resources/PakInterface.h"
#include "tests/desktop/GameOnX.h"

#include <cstdio>
#include <cstdlib>

namespace xdesk {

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
    mHasPendingDraw = false;
    return true;
}

void HeadlessGame::Popup(const std::string& text)
{
    std::fprintf(stderr, "%s popup: %s\n", mTag.c_str(), text.c_str());
}

int HeadlessGame::MsgBox(const std::string& text, const std::string& caption, uint32_t)
{
    std::fprintf(stderr, "%s box: %s: %s\n", mTag.c_str(), caption.c_str(), text.c_str());
    return 1;
}

void HeadlessGame::UpdateFrames()
{
    GameApp::UpdateFrames();
    if (mOnUpdate)
        mOnUpdate(*this);
}

} // namespace xdesk
