// A picture being drawn by the content tool with cairo: shapes, gradients and antialiasing,
// text laid out by Pango, SVG illustrations rendered by librsvg; handed over as a Canvas.
#pragma once

#include <cstdint>
#include <string>

#include "tools/mkcontent/Canvas.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace mkcontent {

// A colour with components 0-1.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

Colour Hex(uint32_t rgb, double alpha = 1.0);
Colour Mix(Colour a, Colour b, double t);          // t = 0 gives a, 1 gives b
Colour Greyed(Colour c);                           // the colour's lightness, without hue
double Luminance(Colour c);                        // relative luminance, 0-1
double Contrast(Colour a, Colour b);               // 1-21, as the readability rule counts it

struct TextStyle {
    std::string family = "DejaVu Sans";
    double size = 14;        // pixels
    bool bold = false;
    bool italic = false;
    Colour ink;
    bool wrap = false;       // wrap at the box's width instead of one line per '\n'
    bool markup = false;     // the text holds Pango markup
    int align = 0;           // -1 left, 0 centre, 1 right
    bool top = false;        // at the top of the box instead of centred in its height
};

class Painter {
public:
    Painter(int width, int height);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    cairo_t* Cr() const { return mCr; }

    // Paths (the current path is replaced).
    void RoundRect(double x, double y, double w, double h, double radius);
    void Circle(double cx, double cy, double radius);

    void Source(Colour c);
    // A linear gradient from (x0, y0) in 'from' to (x1, y1) in 'to'.
    void Gradient(double x0, double y0, Colour from, double x1, double y1, Colour to);
    void Fill(bool keepPath = false);
    void Stroke(double width, bool keepPath = false);

    // Text in the box: lines centred vertically, aligned as the style says. The size shrinks
    // (down to 6 px) until the text fits the box; returns false when it never does.
    bool Text(double x, double y, double w, double h, const std::string& text, TextStyle style);
    // The same with a soft dark copy one pixel down and right, for text on wood.
    bool EngravedText(double x, double y, double w, double h, const std::string& text, const TextStyle& style,
                      Colour shadow);

    // An SVG file drawn over the whole picture; throws ContentError when it does not parse or
    // its size is not the picture's.
    void Svg(const std::string& file);

    Canvas ToCanvas() const;

    // Lets go of the calling thread's font map, once the drawing is over: its fonts go with
    // their last holder. Cairo's and fontconfig's static data stay to the process's end.
    static void ReleaseFonts();

private:
    int mWidth;
    int mHeight;
    cairo_surface_t* mSurface;
    cairo_t* mCr;
};

} // namespace mkcontent
