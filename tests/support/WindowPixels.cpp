/*
 * Reads back what a window shows. It makes a w by h off-screen surface, locates the window's
 * client origin on the screen, copies that area of the primary surface into the surface, then
 * locks it and copies its rows out. Failures are recorded with ADD_FAILURE, which does not stop
 * the test, and an empty vector is returned.
 */
#include "tests/support/WindowPixels.h"

#include "display/DDInterface.h"
#include "platform/Video.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace quortest {

std::vector<uint8_t> WindowPixels(Quor::DDInterface& display, uint32_t window, int w, int h)
{
    plat::SurfaceDesc desc;
    // The flags mark which fields of desc are filled in.
    desc.flags = plat::kDescCaps | plat::kDescWidth | plat::kDescHeight;
    desc.width = uint32_t(w);
    desc.height = uint32_t(h);
    desc.caps = plat::kCapsOffscreen;
    plat::Surface* copy = nullptr;
    if (display.mDD->CreateSurface(desc, &copy) != plat::DD_OK || copy == nullptr) {
        ADD_FAILURE() << "no surface for a copy of the window's picture";
        return {};
    }
    plat::WinPoint o{};
    // Starting from (0, 0), o ends up as the client area's top-left corner in screen coordinates.
    plat::ClientToScreen(window, o);
    // The rectangle is given as left, top, right, bottom: a client area at (100, 50) with w = 40
    // and h = 30 gives 100, 50, 140, 80.
    const plat::VRect area{o.x, o.y, o.x + w, o.y + h};
    std::vector<uint8_t> out;
    plat::SurfaceDesc d;
    // The && means Lock is tried only after the copy succeeded.
    if (copy->Blt(nullptr, display.mPrimarySurface, &area, 0) == plat::DD_OK && copy->Lock(d) == plat::DD_OK) {
        // pitch * height bytes include any padding at the end of each row, as the header
        // describes.
        out.assign(static_cast<uint8_t*>(d.pixels), static_cast<uint8_t*>(d.pixels) + d.pitch * d.height);
        copy->Unlock();
    } else {
        ADD_FAILURE() << "the window's picture could not be read";
    }
    // The surface is released on both the success path and the read-failure path.
    copy->Release();
    return out;
}

} // namespace quortest
