#include "tests/desktop/KeptPixels.h"

#include <algorithm>

namespace xdesk {

KeptPixels::KeptPixels(const std::vector<Mask>& masks, int width, int height)
    : mSize(size_t(width) * size_t(height))
{
    // The columns each row leaves out, [first, end), clipped to the screen as ApplyMasks clips
    // them: a wait's masks are many small runs, and a picture of them would cost more.
    std::vector<std::vector<std::pair<int, int>>> left(size_t(std::max(height, 0)));
    for (const Mask& m : masks) {
        const int x0 = std::max(0, m.x), x1 = std::min(width, m.x + m.w);
        if (x0 >= x1)
            continue;
        for (int y = std::max(0, m.y); y < std::min(height, m.y + m.h); ++y)
            left[size_t(y)].emplace_back(x0, x1);
    }
    for (int y = 0; y < height; ++y) {
        std::vector<std::pair<int, int>>& row = left[size_t(y)];
        std::sort(row.begin(), row.end());
        const size_t start = size_t(y) * size_t(width);
        int x = 0;  // the first column not yet left out or kept
        for (const auto& [first, end] : row) {
            if (first > x)
                mRuns.emplace_back(start + size_t(x), start + size_t(first));
            x = std::max(x, end);
        }
        if (x < width)
            mRuns.emplace_back(start + size_t(x), start + size_t(width));
    }
}

bool KeptPixels::Same(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) const
{
    if (a.size() != mSize || b.size() != mSize)
        return false;
    return std::all_of(mRuns.begin(), mRuns.end(), [&](const std::pair<size_t, size_t>& run) {
        return std::equal(a.begin() + std::ptrdiff_t(run.first), a.begin() + std::ptrdiff_t(run.second),
                          b.begin() + std::ptrdiff_t(run.first));
    });
}

ScreenDifference KeptPixels::Compare(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                                     const Tolerance& tolerance) const
{
    ScreenDifference d;
    if (got.size() != mSize || want.size() != mSize) {
        d.sizes = false;
        return d;
    }
    for (const auto& [first, end] : mRuns)
        CompareRun(got, want, first, end, tolerance, d);
    return d;
}

} // namespace xdesk
