// A font's measure (ascent, height, an advance, an offset, a point size): an int that holds
// itself within +-FontMetric::kLimit whatever it is set from, so a font read from any file
// gives values that a drawing position can add a few of without overflowing.
#pragma once

#include <concepts>
#include <utility>

namespace Quor {

class FontMetric {
public:
    // Far beyond any real glyph, and small enough that sums of a few metrics and a screen
    // coordinate stay well inside an int.
    static constexpr int kLimit = 32767;

    constexpr FontMetric() = default;
    template <std::integral T>
    constexpr FontMetric(T theValue)
        : mValue(std::cmp_greater(theValue, kLimit) ? kLimit
                 : std::cmp_less(theValue, -kLimit) ? -kLimit
                                                    : static_cast<int>(theValue))
    {
    }
    // Toward zero; NaN gives 0.
    template <std::floating_point T>
    constexpr FontMetric(T theValue)
        : mValue(!(theValue == theValue) ? 0
                 : theValue >= kLimit    ? kLimit
                 : theValue <= -kLimit   ? -kLimit
                                         : static_cast<int>(theValue))
    {
    }

    constexpr operator int() const { return mValue; }

private:
    int mValue = 0;
};

} // namespace Quor
