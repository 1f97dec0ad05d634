// What the crash windows' X runs read off the screen: screenshots of the 800 x 600 Xvfb screen,
// its pixels, the rectangles framed in one colour, and clicks.
#pragma once

#include "tests/desktop/XSession.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace crashshots {

using xdesk::WindowRect;
using xdesk::XRun;

constexpr int kScreenW = 800, kScreenH = 600;

struct Rect : WindowRect {
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};

inline bool Visible(const std::string& display, const std::string& title)
{
    return !XRun(display, "xdotool search --onlyvisible --name '^" + title + "$'").empty();
}

// The screen as 8-bit RGB, also kept as a PNG beside it to be looked at.
inline std::vector<uint8_t> Screenshot(const std::string& display, const quortest::TempDir& dir, const std::string& name)
{
    XRun(display, "import -window root png:" + dir.File(name + ".png"));
    XRun(display, "import -window root -depth 8 rgb:" + dir.File(name + ".rgb"));
    return quortest::ReadFile(dir.File(name + ".rgb"));
}

inline uint32_t Pixel(const std::vector<uint8_t>& rgb, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * kScreenW + static_cast<size_t>(x)) * 3;
    return static_cast<uint32_t>(rgb[i]) << 16 | static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2];
}

// The rectangles inside the window framed in the colour: a top edge of at least 20 pixels of it
// and a left edge running down from its start.
inline std::vector<Rect> Frames(const std::vector<uint8_t>& rgb, const Rect& window, uint32_t colour)
{
    std::vector<Rect> found;
    if (rgb.size() != static_cast<size_t>(kScreenW) * kScreenH * 3)
        return found;
    for (int y = window.y; y < window.y + window.h; ++y) {
        for (int x = window.x; x < window.x + window.w; ++x) {
            if (Pixel(rgb, x, y) != colour || (y > window.y && Pixel(rgb, x, y - 1) == colour) ||
                (x > window.x && Pixel(rgb, x - 1, y) == colour))
                continue;
            int w = 0, h = 0;
            while (x + w < window.x + window.w && Pixel(rgb, x + w, y) == colour)
                ++w;
            while (y + h < window.y + window.h && Pixel(rgb, x, y + h) == colour)
                ++h;
            if (w >= 20 && h >= 10)
                found.push_back(Rect{{x, y, w, h}});
        }
    }
    return found;
}

inline void Click(const std::string& display, int x, int y)
{
    XRun(display, "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

} // namespace crashshots
