// The exact palette of at most 256 colours, built in reading order.
#include "graphics/ExactPalette.h"

#include "graphics/PixelRows.h"

#include <algorithm>
#include <cstring>

namespace Quor {

ExactPalette::ExactPalette(uint32_t* theColorTable) : mColorTable(theColorTable)
{
    std::memset(mNumbers, 0, sizeof(mNumbers));
}

int ExactPalette::NumberOf(uint32_t theColor)
{
    uint32_t aSlot = (theColor * 0x9E3779B1u) >> 22;
    while (mNumbers[aSlot] != 0 && mKeys[aSlot] != theColor)
        aSlot = (aSlot + 1) & (kSlots - 1);
    if (mNumbers[aSlot] == 0) {
        if (mCount >= 256)
            return -1;
        mKeys[aSlot] = theColor;
        mNumbers[aSlot] = static_cast<uint16_t>(++mCount);
        mColorTable[mCount - 1] = theColor;
    }
    return mNumbers[aSlot] - 1;
}

bool ExactPalette::Add(const uint32_t* thePixels, uint8_t* theIndices, size_t theCount)
{
    // Runs of one colour take one search.
    for (size_t i = 0; i < theCount;) {
        const int aNumber = NumberOf(thePixels[i]);
        if (aNumber < 0)
            return false;
        i += PixelRows::FillRun(thePixels + i, theCount - i, theIndices + i, static_cast<uint8_t>(aNumber));
    }
    return true;
}

bool ExactPalette::SampleOver256(const uint32_t* thePixels, size_t theCount)
{
    // About kSample pixels, one every aStep, so from all over the picture; a picture of fewer
    // pixels than that is scanned whole about as soon. The step is odd, so that a picture of even
    // width gives pixels of every column.
    constexpr size_t kSample = 4096;
    if (theCount < kSample)
        return false;
    uint32_t aTable[256];
    ExactPalette aPalette(aTable);
    const size_t aStep = std::max<size_t>(theCount / kSample, 5) | 1;
    for (size_t i = 0; i < theCount; i += aStep)
        if (aPalette.NumberOf(thePixels[i]) < 0)
            return true;
    return false;
}

} // namespace Quor
