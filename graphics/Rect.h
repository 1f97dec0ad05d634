// Rectangles by left, top, width and height: Rect in integers, RectD in doubles. A rectangle
// covers x <= px < x + width, y <= py < y + height.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace Quor {

// v held to the range of int: for coordinates worked out in 64 bits, where a point far off
// every rectangle stays far off.
constexpr int ClampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

namespace detail {
// The common part of two rectangles, computed in the wide type W. Rectangles that only touch
// give a zero-size rectangle at the touching edge; rectangles apart give (0, 0, 0, 0).
template <typename R, typename W>
constexpr R IntersectRects(const R& a, const R& b)
{
    W x = std::max<W>(a.mX, b.mX);
    W right = std::min<W>(W(a.mX) + a.mWidth, W(b.mX) + b.mWidth);
    W y = std::max<W>(a.mY, b.mY);
    W bottom = std::min<W>(W(a.mY) + a.mHeight, W(b.mY) + b.mHeight);
    W width = right - x;
    if (width < 0)
        return R();
    W height = bottom - y;
    if (height < 0)
        return R();
    return R(static_cast<decltype(a.mX)>(x), static_cast<decltype(a.mX)>(y),
             static_cast<decltype(a.mX)>(width), static_cast<decltype(a.mX)>(height));
}
} // namespace detail

struct Rect {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;

    constexpr Rect() = default;
    constexpr Rect(int x, int y, int width, int height)
        : mX(x), mY(y), mWidth(width), mHeight(height)
    {
    }

    constexpr bool Contains(int px, int py) const
    {
        return px >= mX && py >= mY && int64_t(px) < int64_t(mX) + mWidth &&
               int64_t(py) < int64_t(mY) + mHeight;
    }
    constexpr Rect Intersection(const Rect& other) const
    {
        return detail::IntersectRects<Rect, int64_t>(*this, other);
    }
    constexpr bool IsEmpty() const { return mWidth <= 0 || mHeight <= 0; }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr Rect Union(const Rect& other) const
    {
        if (other.IsEmpty())
            return *this;
        if (IsEmpty())
            return other;
        const int left = mX < other.mX ? mX : other.mX;
        const int top = mY < other.mY ? mY : other.mY;
        const int64_t right = int64_t(mX) + mWidth > int64_t(other.mX) + other.mWidth ? int64_t(mX) + mWidth
                                                                                          : int64_t(other.mX) + other.mWidth;
        const int64_t bottom = int64_t(mY) + mHeight > int64_t(other.mY) + other.mHeight ? int64_t(mY) + mHeight
                                                                                             : int64_t(other.mY) + other.mHeight;
        return Rect(left, top, int(right - left), int(bottom - top));
    }
    constexpr bool operator==(const Rect& other) const = default;
};

// Writes "Rect(x, y, width, height)": how a test's failure shows a rectangle.
inline void PrintTo(const Rect& rect, std::ostream* out)
{
    *out << "Rect(" << rect.mX << ", " << rect.mY << ", " << rect.mWidth << ", " << rect.mHeight << ")";
}

struct RectD {
    double mX = 0;
    double mY = 0;
    double mWidth = 0;
    double mHeight = 0;

    constexpr RectD() = default;
    constexpr RectD(double x, double y, double width, double height)
        : mX(x), mY(y), mWidth(width), mHeight(height)
    {
    }

    constexpr bool Contains(double px, double py) const
    {
        return px >= mX && py >= mY && px < mX + mWidth && py < mY + mHeight;
    }
    constexpr RectD Intersection(const RectD& other) const
    {
        return detail::IntersectRects<RectD, double>(*this, other);
    }
    constexpr bool operator==(const RectD& other) const = default;
};

} // namespace Quor
