// Drawing with cairo, Pango and librsvg into an image surface.
#include "tools/mkcontent/Painter.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <vector>

#include "tools/mkcontent/Table.h"

namespace mkcontent {

namespace {

// Whether any drawing reached Pango's fonts (text, or an illustration that may hold text): a
// process that never did has nothing to let go, and asking for the font map would start one.
std::atomic<bool> gFontsUsed{false};

// This is sRGB's decoding curve. It turns a channel in 0..1 into linear light: a straight line
// near black, and a 2.4 power above 0.04045.
double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Fixed font options: the same glyphs on every machine and every run.
void SetFontOptions(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

} // namespace

Colour Hex(uint32_t rgb, double alpha) {
    // The bytes 0xRRGGBB become channels in 0..1: 0xff8000 gives r 1, g 128/255 (about 0.502) and
    // b 0. Alpha is passed through.
    return Colour{((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha};
}

Colour Mix(Colour a, Colour b, double t) {
    // A linear blend of every channel and of alpha: t = 0 gives a, t = 1 gives b, and t is not
    // held to 0..1.
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour Greyed(Colour c) {
    // The Rec. 601 luma weights are applied to the channels as stored, not linearised, and alpha
    // is kept.
    double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    return Colour{y, y, y, c.a};
}

double Luminance(Colour c) {
    // Relative luminance: Rec. 709 weights on the linearised channels, with alpha ignored. White
    // gives 1 and black gives 0.
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double Contrast(Colour a, Colour b) {
    double la = Luminance(a), lb = Luminance(b);
    // The WCAG contrast ratio runs from 1 for equal colours up to 21 for black on white, which is
    // (1 + 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Painter::Painter(int width, int height)
    : mWidth(width), mHeight(height), mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      mCr(cairo_create(mSurface)) {
    // A failed surface makes cairo_create return a context in an error state, so checking the
    // context's status covers both.
    if (cairo_status(mCr) != CAIRO_STATUS_SUCCESS)
        throw ContentError("cairo cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height));
}

Painter::~Painter() {
    cairo_destroy(mCr);
    cairo_surface_destroy(mSurface);
}

void Painter::RoundRect(double x, double y, double w, double h, double radius) {
    // The radius is held between 0 and half the shorter side: w = 10, h = 4 and radius 3 give a
    // radius of 2.
    radius = std::max(0.0, std::min(radius, std::min(w, h) / 2));
    cairo_new_path(mCr);
    if (radius <= 0) {
        cairo_rectangle(mCr, x, y, w, h);
        return;
    }
    // The first arc starts a sub-path at its own point, and the four arcs go clockwise from the
    // top-right corner.
    cairo_new_sub_path(mCr);
    cairo_arc(mCr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(mCr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(mCr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(mCr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(mCr);
}

void Painter::Circle(double cx, double cy, double radius) {
    cairo_new_path(mCr);
    cairo_arc(mCr, cx, cy, radius, 0, 2 * M_PI);
    cairo_close_path(mCr);
}

void Painter::Source(Colour c) {
    cairo_set_source_rgba(mCr, c.r, c.g, c.b, c.a);
}

void Painter::Gradient(double x0, double y0, Colour from, double x1, double y1, Colour to) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, from.r, from.g, from.b, from.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, to.r, to.g, to.b, to.a);
    cairo_set_source(mCr, pattern);
    // cairo_set_source keeps its own reference, so the pattern can be released at once.
    cairo_pattern_destroy(pattern);
}

void Painter::Fill(bool keepPath) {
    if (keepPath) cairo_fill_preserve(mCr);
    else cairo_fill(mCr);
}

void Painter::Stroke(double width, bool keepPath) {
    // Join and cap are set on every call and stay set on the context, so they also apply to later
    // strokes made directly with cairo.
    cairo_set_line_width(mCr, width);
    cairo_set_line_join(mCr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(mCr, CAIRO_LINE_CAP_ROUND);
    if (keepPath) cairo_stroke_preserve(mCr);
    else cairo_stroke(mCr);
}

bool Painter::Text(double x, double y, double w, double h, const std::string& text, TextStyle style) {
    // Empty text draws nothing, counts as fitting and skips the font check.
    if (text.empty()) return true;
    gFontsUsed = true;
    PangoLayout* layout = pango_cairo_create_layout(mCr);
    SetFontOptions(pango_layout_get_context(layout));
    // The layout must be told that its context changed, or it will not pick up the new font
    // options.
    pango_layout_context_changed(layout);
    if (style.markup) pango_layout_set_markup(layout, text.c_str(), -1);
    else pango_layout_set_text(layout, text.c_str(), -1);
    pango_layout_set_alignment(layout, style.align < 0 ? PANGO_ALIGN_LEFT : style.align > 0 ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_CENTER);
    if (style.wrap) {
        pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    bool fits = false;
    PangoRectangle ink{}, logical{};
    // The size shrinks by 6% per try until the text fits, so 11.5 goes to 10.81, then 10.16, and
    // so on. If no size down to 6 fits, the last size tried is kept and false is returned.
    for (double size = style.size; size >= 6; size *= 0.94) {
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, style.family.c_str());
        pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        // The logical box must fit in both width and height, and so must the inked width, each
        // with half a pixel of slack.
        if (logical.width <= w + 0.5 && logical.height <= h + 0.5 && ink.width <= w + 0.5) {
            fits = true;
            break;
        }
    }
    // Pango falls back to another face when the asked one is missing: the picture would look
    // right but not be ours, so the family is checked.
    thread_local std::set<std::string> checked;
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_layout_get_context(layout);
    PangoFontDescription* asked = pango_font_description_from_string(style.family.c_str());
    // Each thread remembers the families it has already found, so the lookup runs once per family.
    // The loaded font's family name must equal the one asked for exactly.
    PangoFont* found = checked.count(style.family) ? nullptr : pango_font_map_load_font(map, context, asked);
    bool installed = checked.count(style.family) != 0;
    if (found != nullptr) {
        PangoFontDescription* got = pango_font_describe(found);
        const char* family = pango_font_description_get_family(got);
        installed = family != nullptr && style.family == family;
        pango_font_description_free(got);
        g_object_unref(found);
    }
    pango_font_description_free(asked);
    if (installed) checked.insert(style.family);
    if (!installed) {
        g_object_unref(layout);
        throw ContentError("the face " + style.family + " is not installed");
    }
    // The logical box is placed left, right or centred according to align; logical.x is subtracted
    // below to cancel Pango's offset of that box.
    double left = style.align < 0 ? x : style.align > 0 ? x + w - logical.width : x + (w - logical.width) / 2;
    if (style.wrap) left = x;  // the layout aligns its lines inside the box's width itself
    // The text is centred vertically unless style.top puts it at the top of the box.
    double top = style.top ? y : y + (h - logical.height) / 2;
    Source(style.ink);
    // The position is rounded so the layout's origin lands on whole pixels.
    cairo_move_to(mCr, std::round(left - (style.wrap ? 0 : logical.x)), std::round(top - logical.y));
    pango_cairo_show_layout(mCr, layout);
    g_object_unref(layout);
    return fits;
}

bool Painter::EngravedText(double x, double y, double w, double h, const std::string& text, const TextStyle& style,
                           Colour shadow) {
    TextStyle dark = style;
    dark.ink = shadow;
    // The shadow copy is drawn 1 px right and 1 px down first, so the text covers it. Only the
    // main text's fit is returned.
    Text(x + 1, y + 1, w, h, text, dark);
    return Text(x, y, w, h, text, style);
}

void Painter::Svg(const std::string& file) {
    gFontsUsed = true;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
    if (handle == nullptr) {
        std::string why = error != nullptr ? error->message : "unknown fault";
        if (error != nullptr) g_error_free(error);
        throw ContentError(file + ": the SVG does not parse: " + why);
    }
    double w = 0, h = 0;
    // The SVG's own size in pixels, rounded, must equal the painter's size, or the error reports
    // both sizes.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || std::lround(w) != mWidth || std::lround(h) != mHeight) {
        g_object_unref(handle);
        throw ContentError(file + ": the SVG is " + std::to_string(std::lround(w)) + " x " + std::to_string(std::lround(h)) +
                           " pixels (width and height in px), the table says " + std::to_string(mWidth) + " x " +
                           std::to_string(mHeight));
    }
    // The SVG is drawn into a viewport that covers the whole surface.
    RsvgRectangle viewport{0, 0, static_cast<double>(mWidth), static_cast<double>(mHeight)};
    bool drawn = rsvg_handle_render_document(handle, mCr, &viewport, &error);
    g_object_unref(handle);
    if (!drawn) {
        std::string why = error != nullptr ? error->message : "unknown fault";
        if (error != nullptr) g_error_free(error);
        throw ContentError(file + ": the SVG cannot be drawn: " + why);
    }
}

void Painter::ReleaseFonts() {
    if (!gFontsUsed)
        return;
    // Only the map is given up. Resetting cairo's static data or shutting fontconfig down gives
    // up the process while any font is still held (Pango's font matching holds some on a thread
    // of its own for a while), and a process at its end gains nothing by either.
    pango_cairo_font_map_set_default(nullptr);
    // Clearing the flag lets a later text or SVG mark fonts as used again;
    // pango_cairo_font_map_get_default then creates a new map.
    gFontsUsed = false;
}

Canvas Painter::ToCanvas() const {
    // Flushing puts every pending drawing into the pixel data before it is read.
    cairo_surface_flush(mSurface);
    Canvas canvas(mWidth, mHeight);
    const unsigned char* data = cairo_image_surface_get_data(mSurface);
    const int stride = cairo_image_surface_get_stride(mSurface);
    for (int y = 0; y < mHeight; ++y) {
        // Rows are stride bytes apart, and the stride may be more than width * 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int x = 0; x < mWidth; ++x) {
            // ARGB32 stores each pixel as one native-endian 32-bit word with alpha in the top
            // byte, so shifting reads the channels correctly on any byte order.
            uint32_t p = row[x];
            unsigned a = p >> 24;
            Rgba& out = canvas.At(x, y);
            // Fully transparent pixels become a default Rgba, which also keeps the division below
            // from dividing by zero.
            if (a == 0) {
                out = Rgba{};
                continue;
            }
            // Premultiplied to straight alpha.
            auto un = [&](unsigned c) { return static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a)); };
            // Each channel is divided by alpha with rounding and capped at 255: a = 128 and c = 64
            // give (16320 + 64) / 128 = 128.
            out = Rgba{un((p >> 16) & 255), un((p >> 8) & 255), un(p & 255), static_cast<uint8_t>(a)};
        }
    }
    return canvas;
}

} // namespace mkcontent
