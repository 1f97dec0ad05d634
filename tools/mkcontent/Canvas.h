// A picture made by the content tool: 8-bit straight-alpha RGBA pixels and their PNG encoding
// into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkcontent {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    Rgba& At(int x, int y) { return mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)]; }
    const Rgba& At(int x, int y) const { return mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)]; }

    // The canvas as a PNG file (RGBA, or RGB when fully opaque; 8 bits a channel, no time or
    // text chunks).
    std::vector<uint8_t> EncodePng() const;

private:
    int mWidth;
    int mHeight;
    std::vector<Rgba> mPixels;
};

} // namespace mkcontent
