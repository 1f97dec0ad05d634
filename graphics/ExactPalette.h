// The exact palette of a picture of at most 256 distinct 32-bit values, built pixel by pixel in
// reading order (rows from the top, each from the left), as a memory image's palette form takes
// it, and the quick proof from a sample that a picture holds more values than that.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quor {

class ExactPalette {
public:
    // theColorTable (256 words) takes the colours in order of first appearance; entries past the
    // last colour found are left as they are.
    explicit ExactPalette(uint32_t* theColorTable);
    ExactPalette(const ExactPalette&) = delete;
    ExactPalette& operator=(const ExactPalette&) = delete;

    // Gives each of theCount pixels its colour number in theIndices. False at the 257th distinct value: the palette is then of no further use.
    bool Add(const uint32_t* thePixels, uint8_t* theIndices, size_t theCount);

    // True when some pixels spread evenly over theCount pixels (a few thousand at most) hold more
    // than 256 distinct values, which proves that the whole does too; false says nothing.
    static bool SampleOver256(const uint32_t* thePixels, size_t theCount);

private:
    // The colour number of theColor, which is added when new; -1 at the 257th distinct value.
    int NumberOf(uint32_t theColor);

    // Colours found so far in an open-addressed table that is never more than a quarter full.
    static constexpr uint32_t kSlots = 1024;
    uint32_t mKeys[kSlots];
    uint16_t mNumbers[kSlots];  // colour number + 1; 0 for an empty slot
    uint32_t* mColorTable;
    int mCount = 0;
};

} // namespace Quor
