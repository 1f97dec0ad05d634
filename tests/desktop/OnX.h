// The frame of a test that runs a program on an X server of its own (Xvfb): the server, a
// temporary folder and the path of the log the program writes there. The test is skipped where
// Xvfb or xdotool is missing.
#pragma once

#include "tests/desktop/XSession.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace xdesk {

class OnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_X_TOOLS();
        mServer.emplace();
        ASSERT_TRUE(mServer->Up());
    }

    const std::string& Display() const { return mServer->Display(); }

    quortest::TempDir dir;
    const std::string log = dir.File("log.txt");

private:
    std::optional<XServer> mServer; // 800 x 600, started once the tools are known to be there
};

} // namespace xdesk
