// The game on the content the build made (main.pak), started headless for the tests that look
// at what the real pictures show: its folders in a scratch folder, the effects group and the
// game data loaded, the current profile past the tutorial with money enough for no rescue.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/shell/GameApp.h"
#include "tests/support/TestSupport.h"

namespace quortest {

class SampleGame : public Quor::GameApp {
public:
    explicit SampleGame(const std::string& folder);
    void Popup(const std::string& text) override { mLastPopup = text; }
    std::string mLastPopup;
};

class SampleGameTest : public ::testing::Test {
protected:
    void SetUp() override;

    TempDir mDir;
    std::unique_ptr<SampleGame> game;
};

} // namespace quortest
