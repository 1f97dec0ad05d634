// An application of the tests that keeps its message boxes and error-log lines instead of showing
// or writing them, over any application class of the framework or the game.
#pragma once

#include "platform/Dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quortest {

template <class App>
class Telling : public App {
public:
    struct Box {
        std::string caption;
        std::string text;
        uint32_t flags = 0;
        // "caption: text", as a player reads the box.
        std::string Said() const { return caption + ": " + text; }
    };
    std::vector<Box> mBoxes;
    std::vector<std::string> mErrorLog;
    // What every box answers.
    int mBoxAnswer = plat::IDOK;

    int MsgBox(const std::string& text, const std::string& caption, uint32_t flags) override
    {
        mBoxes.push_back({caption, text, flags});
        return mBoxAnswer;
    }
    void LogScreenError(const std::string& text) override { mErrorLog.push_back(text); }
};

} // namespace quortest
