// The pixels a set of masks leaves: comparing only those says what comparing the two pictures
// with the masks painted over both says, masks beyond the edges, overlapping or covering all
// included.
#include "tests/desktop/KeptPixels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace xdesk;

TEST(KeptPixels, ComparesAsThePicturesWithTheMasksPaintedOver)
{
    constexpr int kWidth = 40, kHeight = 30;
    const std::vector<std::vector<Mask>> maskSets = {
        {},
        {{0, 0, kWidth, kHeight}},
        {{5, 5, 10, 10}, {10, 10, 10, 10}},           // overlapping
        {{-5, -5, 12, 8}, {35, 25, 20, 20}},           // beyond the edges
        {{0, 3, kWidth, 1}, {39, 0, 1, kHeight}},      // a whole row, the last column
        {{0, 0, 1, 1}, {20, 0, 0, 5}, {3, 4, 5, -2}},  // a pixel, empty rectangles
    };
    const Tolerance tolerance{16, 3};
    std::mt19937 random(7);
    std::vector<uint32_t> want(size_t(kWidth) * kHeight);
    for (uint32_t& p : want)
        p = 0xFF000000u | (random() & 0xFFFFFFu);
    for (size_t set = 0; set < maskSets.size(); ++set) {
        const std::vector<Mask>& masks = maskSets[set];
        const KeptPixels kept(masks, kWidth, kHeight);
        for (int trial = 0; trial < 200; ++trial) {
            SCOPED_TRACE(testing::Message() << "masks " << set << ", trial " << trial);
            // A few pixels changed, some by little, some by much, anywhere.
            std::vector<uint32_t> got = want;
            for (int n = int(random() % 6); n > 0; --n) {
                const size_t at = random() % got.size();
                got[at] ^= random() % 2 == 0 ? 0x070307u : (random() & 0xFFFFFFu);
            }
            std::vector<uint32_t> maskedGot = got, maskedWant = want;
            ApplyMasks(maskedGot, masks, kWidth);
            ApplyMasks(maskedWant, masks, kWidth);
            EXPECT_EQ(kept.Same(got, want), maskedGot == maskedWant);
            const ScreenDifference d = kept.Compare(got, want, tolerance), m = CompareScreens(maskedGot, maskedWant, tolerance);
            EXPECT_EQ(d.pixels, m.pixels);
            EXPECT_EQ(d.first, m.first);
            EXPECT_EQ(d.largest, m.largest);
            EXPECT_EQ(d.Within(tolerance), m.Within(tolerance));
        }
        EXPECT_FALSE(kept.Same(want, {}));
        EXPECT_FALSE(kept.Compare({}, want, tolerance).Within(tolerance));
    }
}

} // namespace
