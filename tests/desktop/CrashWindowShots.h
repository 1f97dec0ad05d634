// What the crash windows' X runs share: the child process that shows the windows, and what they
// read off the screen (screenshots of the 800 x 600 Xvfb screen, its pixels, a window's place, the
// rectangles framed in one colour) and clicks.
#pragma once

#include "tests/desktop/XInput.h"
#include "tests/desktop/XSession.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace crashshots {

using xdesk::WindowRect;
using xdesk::XInput;
using xdesk::WindowShows;
using xdesk::XRun;

constexpr int kScreenW = 800, kScreenH = 600;

struct Rect : WindowRect {
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};

// The screen as 8-bit RGB, also kept as a PNG beside it to be looked at.
inline std::vector<uint8_t> Screenshot(const std::string& display, const quortest::TempDir& dir, const std::string& name)
{
    int w = 0;
    int h = 0;
    const std::vector<uint32_t> px = XInput::On(display).Screen(&w, &h);
    quortest::WritePng(dir.File(name + ".png"), px, w, h);
    std::vector<uint8_t> rgb;
    rgb.reserve(px.size() * 3);
    for (uint32_t p : px)
        rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    return rgb;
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

// Forks the child that shows crash windows as the crash catcher's child does: its error output
// goes to the log, its windows to the display. The child's id in the parent, 0 in the child.
inline pid_t ForkWindowChild(const std::string& display, const std::string& log)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return 0;
}

// Waits for the window of that title; the crash window and the details window both stand
// 400 x 300 at (64, 64) on the screen. The window's place is given back.
inline ::testing::AssertionResult ShowsAtItsPlace(const std::string& display, const std::string& title, Rect& window)
{
    if (!xdesk::Eventually([&] { return WindowShows(display, title); }))
        return ::testing::AssertionFailure() << "\"" << title << "\" never showed";
    window = Rect{xdesk::FindWindow(display, "^" + title + "$")};
    if (window.x != 64 || window.y != 64 || window.w != 400 || window.h != 300)
        return ::testing::AssertionFailure() << "\"" << title << "\" stands at " << window.x << "," << window.y
                                             << ", " << window.w << " x " << window.h;
    return ::testing::AssertionSuccess();
}

// Screenshots until the window is drawn: as many rectangles framed in each colour as wanted.
// The frames found of each colour, in the order asked; the last screenshot is kept in shot.
inline std::vector<std::vector<Rect>> WaitForFrames(const std::string& display, const quortest::TempDir& dir,
                                                    const std::string& name, const Rect& window,
                                                    const std::vector<std::pair<uint32_t, size_t>>& wanted,
                                                    std::vector<uint8_t>& shot)
{
    std::vector<std::vector<Rect>> found(wanted.size());
    xdesk::Eventually([&] {
        shot = Screenshot(display, dir, name);
        bool all = true;
        for (size_t i = 0; i < wanted.size(); ++i) {
            found[i] = Frames(shot, window, wanted[i].first);
            all = all && found[i].size() == wanted[i].second;
        }
        return all;
    });
    return found;
}

inline void Click(const std::string& display, int x, int y)
{
    XInput::On(display).Move(x, y);
    XInput::On(display).Click(1);
}

} // namespace crashshots
