// The words the bottom bar's picture carries beside the calendar's numbers, defined once: the
// content tool paints them into the bar, and the game tells where they stand, as it tells where
// each text it writes stands, so that nothing it places (the tutorial's arrow) lies over them.
#pragma once

namespace Quor {

struct CalendarLabel {
    const char* text;
    int x, y;           // in the bar, from its left and from its top
    int width, height;  // the box the word is centred in
};

// The bar's height in its picture (the picture may be taller, clear above the bar).
inline constexpr int kCalendarBarHeight = 152;
inline constexpr CalendarLabel kCalendarLabels[] = {
    {"Week", 70, 56, 64, 22},
    {"Day", 20, 12, 58, 22},
};

} // namespace Quor
