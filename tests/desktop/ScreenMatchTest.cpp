// The comparison of screenshots with stored pictures: channel tolerance, the bounded count of
// pixels beyond it, and the picture of the difference.
#include "tests/desktop/ScreenMatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace xdesk;

TEST(ScreenMatch, CountsOnlyPixelsBeyondTheChannelToleranceAndAllowsABoundedNumber)
{
    const Tolerance tolerance{16, 2};
    const std::vector<uint32_t> want(8, 0xFF808080u);
    struct Case {
        const char* what;
        std::vector<uint32_t> changed;  // the new values of the first pixels
        size_t beyond;
        int largest;
        bool within;
    };
    const Case cases[] = {
        {"equal", {}, 0, 0, true},
        {"every channel at the tolerance", {0xFF909090u, 0xFF707070u}, 0, 16, true},
        {"one channel a step beyond", {0xFF808091u}, 1, 17, true},
        {"as many beyond as allowed", {0xFF000000u, 0xFFFFFFFFu}, 2, 128, true},
        {"one more than allowed", {0xFF800080u, 0xFF008080u, 0xFF80FF80u}, 3, 128, false},
        {"alpha is not compared", {0x00808080u}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> got = want;
        for (size_t i = 0; i < c.changed.size(); ++i)
            got[i] = c.changed[i];
        const ScreenDifference d = CompareScreens(got, want, tolerance);
        EXPECT_EQ(d.pixels, c.beyond);
        EXPECT_EQ(d.largest, c.largest);
        EXPECT_EQ(d.Within(tolerance), c.within);
    }
    EXPECT_FALSE(CompareScreens(std::vector<uint32_t>(7, 0xFF808080u), want, tolerance).Within(tolerance));
}

TEST(ScreenMatch, TheDifferencePictureMarksWhatStraysBeyondAndWithinTheTolerance)
{
    const std::vector<uint32_t> want{0xFF606060u, 0xFF606060u, 0xFF606060u};
    const std::vector<uint32_t> got{0xFF606060u, 0xFF686060u, 0xFFFF6060u};
    const std::vector<uint32_t> picture = DifferencePicture(got, want, Tolerance{16, 0});
    EXPECT_EQ(picture, (std::vector<uint32_t>{0xFF181818u, 0xFFFFFF00u, 0xFFFF0000u}));
}

} // namespace
