// The pixels of a screen that a set of masks leaves, as runs along its rows: a wait compares each
// screenshot with its stored picture and with the one before only there, as ApplyMasks and
// CompareScreens would, without a copy of the screenshot with the masks painted over it.
#pragma once

#include "tests/desktop/ScreenMatch.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace xdesk {

class KeptPixels {
public:
    explicit KeptPixels(const std::vector<Mask>& masks, int width = 1024, int height = 768);

    // Whether two screens of the size given agree on every kept pixel: as the two, both masked,
    // are equal. False when either is of another size.
    bool Same(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) const;
    // CompareScreens of the two, both masked: the masked pixels, equal in both, count for nothing.
    ScreenDifference Compare(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                             const Tolerance& tolerance) const;

private:
    size_t mSize;
    std::vector<std::pair<size_t, size_t>> mRuns; // the kept pixels' indices, [first, end)
};

} // namespace xdesk
