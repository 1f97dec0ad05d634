// The game run in the test's own process on an X server's display: the game on the archive
// beside the program under test, with the environment of the server's program (its display,
// drivers and folders); a hook runs after every frame.
#pragma once

#include "game/shell/GameApp.h"
#include "resources/PakInterface.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TellingApp.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace xdesk {

class GameOnDisplay : public quortest::Telling<Quor::GameApp> {
public:
    explicit GameOnDisplay(const std::vector<std::string>& environment)
    {
        for (const std::string& entry : environment) {
            const size_t equals = entry.find('=');
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        mCmdLineParsed = true;
        mOnlyAllowOneCopyToRun = false;
        mChangeDirTo = GameFolder();
        Quor::GetPakInterface()->AddPakFile(GameFolder() + "/main.pak");
    }
    void UpdateFrames() override
    {
        GameApp::UpdateFrames();
        if (mOnUpdate)
            mOnUpdate(*this);
    }
    std::function<void(GameOnDisplay&)> mOnUpdate;
};

} // namespace xdesk
