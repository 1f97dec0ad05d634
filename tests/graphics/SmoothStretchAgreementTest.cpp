// The smooth stretch against a slow reference that works out each destination pixel on its own
// from the filter's definition: random pictures (translucent and opaque destinations, clear and
// opaque source areas), enlargements, reductions, fractional source windows and clipped
// destinations.
//
// The definition, per axis, in weights of 1/257: a destination that is larger than the source
// window samples it at evenly spaced points from its first pixel to its last (a point between
// two pixels weighs each by its nearness, cut to whole 257ths); a smaller one gives each
// destination cell every source pixel that the stretch lays over it, weighed by the share of the
// cell it covers. A pixel's colour and alpha are the sums of its weighed source pixels (straight
// colour, the two axes multiplied), at most 255; it goes over the destination by its alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "graphics/MemoryImage.h"

using namespace Quor;

namespace {

// The source pixels a span of the source touches, cut to the picture: [first, end).
void SourceWindow(double start, double size, int limit, int& first, int& end)
{
    first = std::max(0, int(std::floor(start)));
    end = std::min(limit, int(std::ceil(start + size)));
}

// The weight, in 257ths, of source pixel `src` in destination pixel `dst` along one axis.
uint32_t Weight(int src, int dst, double start, double size, int dstSize, int first, int end)
{
    if (src < first || src >= end)
        return 0;
    if (dstSize > size) {
        const double step = dstSize > 1 ? (size - 1.0) / (dstSize - 1) : size;
        const double at = start + dst * step;
        const int left = int(at);
        const auto near = uint32_t(std::clamp((1.0 - (at - left)) * 257.0, 0.0, 257.0));
        uint32_t w = 0;
        if (std::clamp(left, first, end - 1) == src)
            w += near;
        if (std::clamp(left + 1, first, end - 1) == src)
            w += 257 - near;
        return w;
    }
    // The source pixel lies over [from, to) of the destination axis; the cell is [dst, dst + 1).
    const double scale = dstSize / size;
    const double from = (src - start) * scale, to = from + scale;
    const double covered = std::min(to, dst + 1.0) - std::max(from, double(dst));
    return covered > 0 ? uint32_t(257.0 * covered) : 0;
}

// One destination pixel over `d` by the definition; `d` unchanged where nothing covers it.
uint32_t StretchedPixel(const std::vector<uint32_t>& src, int srcW, int srcH, const RectD& window, int dw, int dh,
                        int i, int j, uint32_t d)
{
    int x0, x1, y0, y1;
    SourceWindow(window.mX, window.mWidth, srcW, x0, x1);
    SourceWindow(window.mY, window.mHeight, srcH, y0, y1);
    uint64_t sum[4] = {};
    for (int y = y0; y < y1; ++y) {
        const uint32_t wy = Weight(y, j, window.mY, window.mHeight, dh, y0, y1);
        for (int x = x0; x < x1 && wy > 0; ++x) {
            const uint64_t w = uint64_t(Weight(x, i, window.mX, window.mWidth, dw, x0, x1)) * wy;
            const uint32_t p = src[size_t(y) * size_t(srcW) + size_t(x)];
            for (int c = 0; c < 4; ++c)
                sum[c] += w * ((p >> (24 - 8 * c)) & 0xFF);
        }
    }
    uint32_t s[4];
    for (int c = 0; c < 4; ++c)
        s[c] = uint32_t(std::min<uint64_t>(sum[c] >> 16, 255));
    const uint32_t a = s[0];
    if (a == 0)
        return d;
    const uint32_t dA = d >> 24;
    uint32_t out = (dA + (255 - dA) * a / 255) << 24;
    for (int c = 1; c < 4; ++c) {
        const int shift = 24 - 8 * c;
        const uint32_t under = (d >> shift) & 0xFF;
        out |= std::min<uint32_t>(((s[c] * a) >> 8) + ((under * (256 - a)) >> 8), 255) << shift;
    }
    return out;
}

// The largest difference of a channel (alpha too) between two pixels.
int Largest(uint32_t x, uint32_t y)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((x >> shift) & 0xFF) - int((y >> shift) & 0xFF)));
    return most;
}

TEST(SmoothStretchAgreement, RandomPicturesAndWindowsAgainstTheDefinition)
{
    std::mt19937 rng(21);
    auto pictureOf = [&](int w, int h, bool opaque) {
        std::vector<uint32_t> px(size_t(w) * h);
        uint32_t a = 0;
        for (auto& p : px) {
            if (rng() % 7 == 0)
                a = rng() % 3 == 0 ? 0 : rng() % 2 == 0 ? 255 : rng() % 256;
            p = (opaque ? 255u : a) << 24 | (rng() & 0xFFFFFF);
        }
        return px;
    };
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const int sw = 1 + int(rng() % 30), sh = 1 + int(rng() % 20);
        const int dw = 1 + int(rng() % 70), dh = 1 + int(rng() % 40);
        std::vector<uint32_t> spx = pictureOf(sw, sh, false);
        const std::vector<uint32_t> dpx = pictureOf(dw, dh, trial % 2 == 0);
        const Rect destRect(int(rng() % 20) - 8, int(rng() % 10) - 4, 1 + int(rng() % 80), 1 + int(rng() % 50));
        const RectD srcRect((rng() % 40) / 8.0, (rng() % 24) / 8.0, 0.5 + (rng() % 200) / 8.0,
                            0.5 + (rng() % 120) / 8.0);
        std::vector<uint32_t> got = dpx;
        MemoryImage source(nullptr), dest(nullptr);
        source.SetBits(spx.data(), sw, sh, true);
        dest.SetBits(got.data(), dw, dh, true);
        MemoryImage::SmoothStretchBlt(&dest, &source, destRect, srcRect);
        const uint32_t* bits = dest.GetBits();
        // A weight worked out by another sum of the same reals may fall a 257th lower: a step of
        // one in a channel.
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const int i = x - destRect.mX, j = y - destRect.mY;
                const size_t at = size_t(y) * size_t(dw) + size_t(x);
                const uint32_t want = i < 0 || j < 0 || i >= destRect.mWidth || j >= destRect.mHeight
                                          ? dpx[at]
                                          : StretchedPixel(spx, sw, sh, srcRect, destRect.mWidth,
                                                           destRect.mHeight, i, j, dpx[at]);
                const int off = Largest(bits[at], want);
                if (off > worst) {
                    worst = off;
                    worstX = x;
                    worstY = y;
                }
            }
        ASSERT_LE(worst, 1) << "at " << worstX << "," << worstY << " of a " << dw << " x " << dh
                            << " destination";
    }
}

} // namespace
