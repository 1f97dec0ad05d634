// System fonts on FreeType with fontconfig: face lookup, sizes, per-font glyph caches of
// coverage bitmaps, measuring and rendering.
#include "platform/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace plat {

namespace {

// Library() creates gLibrary on demand and only under this lock; DestroyTextFont takes it too,
// because every face comes from the one shared library.
std::mutex gLibraryLock; // FreeType's library object and fontconfig's configuration
FT_Library gLibrary = nullptr;

// Creates the library on the first call; on failure it stays null, so a later call tries again.
// Callers hold gLibraryLock.
FT_Library Library()
{
    if (gLibrary == nullptr && FT_Init_FreeType(&gLibrary) != 0)
        gLibrary = nullptr;
    return gLibrary;
}

// One character's cached result. A character that could not be loaded or rendered keeps the zero
// advance and empty coverage it starts with.
struct Glyph {
    bool mLoaded = false;
    int mAdvance = 0;
    int mLeft = 0;  // bitmap position relative to the pen on the baseline
    int mTop = 0;
    int mWidth = 0;
    int mRows = 0;
    std::vector<uint8_t> mCoverage;
};

// Indexed by the byte minus 0x80, only for bytes 0x80 to 0x9F; Cp1252ToUnicode passes every other
// byte through as its own value.
const uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Rounds a 26.6 fixed-point value up to whole pixels: 641 gives (641 + 63) >> 6 = 11, while 640
// gives exactly 10.
int Ceil26_6(FT_Pos v)
{
    return static_cast<int>((v + 63) >> 6);
}

} // namespace

// A face at one pixel height with its glyph caches, filled lazily and guarded by mLock.
// CreateTextFont returns one even when no face was found; mFace is then null and every glyph comes
// out empty.
class TextFont {
public:
    std::string mFaceName;
    int mCharHeight = 0;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    bool mEmbolden = false;   // bold asked for but the face has none
    bool mSlant = false;      // italic asked for but the face has none
    FT_Face mFace = nullptr;
    TextFontMetrics mMetrics;
    int mUnderlinePos = 0;    // pixels below the baseline
    int mUnderlineThickness = 1;
    std::mutex mLock;
    // Characters below 256 use this fixed array and all others use mHigh; GetGlyph fills both on
    // demand.
    Glyph mLow[256];          // by Unicode character below 256
    std::unordered_map<uint32_t, Glyph> mHigh;

    // Callers must hold mLock. mHigh[ch] inserts an entry when none exists; references to
    // unordered_map elements stay valid across rehashing, so the returned reference survives later
    // inserts.
    const Glyph& GetGlyph(uint32_t ch)
    {
        Glyph& g = ch < 256 ? mLow[ch] : mHigh[ch];
        if (g.mLoaded)
            return g;
        // Set before loading, so any early return below caches the empty glyph and the load is
        // never retried.
        g.mLoaded = true;
        if (mFace == nullptr || mCharHeight <= 0)
            return g;
        FT_UInt index = FT_Get_Char_Index(mFace, ch);
        if (FT_Load_Glyph(mFace, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
            return g;
        FT_GlyphSlot slot = mFace->glyph;
        // Synthetic bold and slant apply only to outlines and run before the advance is read, so
        // the emboldened advance is the one kept.
        if (mEmbolden && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_GlyphSlot_Embolden(slot);
        if (mSlant && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_GlyphSlot_Oblique(slot);
        // Rounds the 26.6 advance to the nearest pixel: 608 (9.5 px) gives (608 + 32) >> 6 = 10.
        g.mAdvance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        g.mLeft = slot->bitmap_left;
        g.mTop = slot->bitmap_top;
        g.mWidth = static_cast<int>(bm.width);
        g.mRows = static_cast<int>(bm.rows);
        g.mCoverage.resize(static_cast<size_t>(g.mWidth) * g.mRows);
        for (int r = 0; r < g.mRows; r++)
            for (int c = 0; c < g.mWidth; c++) {
                uint8_t v = bm.buffer[r * bm.pitch + c];
                // In a one-bit bitmap each byte holds eight pixels, most significant bit first.
                // Pixel c is bit 7 - c % 8 of byte c / 8, widened to coverage 0 or 255.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (bm.buffer[r * bm.pitch + c / 8] & (0x80 >> (c % 8))) ? 255 : 0;
                g.mCoverage[static_cast<size_t>(r) * g.mWidth + c] = v;
            }
        return g;
    }

    // Width is the sum of rounded advances, with no kerning. The lock is taken because GetGlyph
    // may fill the caches; map turns each character into a code point.
    template <typename Ch, typename Map>
    int Measure(const Ch* text, size_t length, Map map)
    {
        std::lock_guard<std::mutex> guard(mLock);
        int w = 0;
        for (size_t i = 0; i < length; i++)
            w += GetGlyph(map(text[i])).mAdvance;
        return w;
    }

    // Adds glyph coverage into a width-by-height 8-bit buffer whose row stride is width. (x, y) is
    // the top of the line, and the baseline lies at y plus the ascent.
    template <typename Ch, typename Map>
    void Render(const Ch* text, size_t length, Map map, uint8_t* cov, int width, int height,
                int x, int y)
    {
        std::lock_guard<std::mutex> guard(mLock);
        const int baseline = y + mMetrics.mAscent;
        int pen = x;
        for (size_t i = 0; i < length; i++) {
            const Glyph& g = GetGlyph(map(text[i]));
            const int gx = pen + g.mLeft;
            const int gy = baseline - g.mTop;
            for (int r = 0; r < g.mRows; r++) {
                const int dy = gy + r;
                if (dy < 0 || dy >= height)
                    continue;
                // Clips columns to the buffer. With gx = -3, a glyph width of 5 and a width of 10,
                // c0 = 3 and c1 = 5, so only buffer columns 0 and 1 are written.
                const int c0 = std::max(0, -gx);
                const int c1 = std::min(g.mWidth, width - gx);
                const uint8_t* src = &g.mCoverage[static_cast<size_t>(r) * g.mWidth];
                uint8_t* row = cov + static_cast<size_t>(dy) * width;
                for (int c = c0; c < c1; c++)
                    row[gx + c] = static_cast<uint8_t>(std::min(255, row[gx + c] + src[c]));
            }
            pen += g.mAdvance;
        }
        // Underlines only text that advanced the pen. The line spans x to pen, clipped, for
        // mUnderlineThickness rows starting mUnderlinePos below the baseline.
        if (mUnderline && pen > x) {
            for (int t = 0; t < mUnderlineThickness; t++) {
                const int dy = baseline + mUnderlinePos + t;
                if (dy < 0 || dy >= height)
                    continue;
                for (int dx = std::max(0, x); dx < std::min(width, pen); dx++)
                    cov[static_cast<size_t>(dy) * width + dx] = 255;
            }
        }
    }
};

uint32_t Cp1252ToUnicode(uint8_t c)
{
    return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c;
}

// Compares without regard to ASCII case and sends a few face names to installed substitutes; any
// other name goes to fontconfig unchanged.
std::string TextFaceFor(const std::string& faceName)
{
    std::string lower;
    for (char c : faceName)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "arial" || lower == "tahoma")
        return "Liberation Sans";
    if (lower == "courier new")
        return "Liberation Mono";
    if (lower == "arial unicode ms")
        return "DejaVu Sans";
    return faceName;
}

// The caller owns the result and frees it with DestroyTextFont; TextFontIsValid tells whether a
// face was found.
TextFont* CreateTextFont(const std::string& faceName, int charHeight, bool bold, bool italic,
                         bool underline)
{
    auto* font = new TextFont();
    font->mFaceName = faceName;
    font->mCharHeight = charHeight;
    font->mBold = bold;
    font->mItalic = italic;
    font->mUnderline = underline;

    std::lock_guard<std::mutex> guard(gLibraryLock);
    FT_Library lib = Library();
    // A configuration of our own, not fontconfig's shared one: other code in the process (a
    // library that draws text, as the content tool's does) may still hold fonts of the shared
    // one at the end, and shutting fontconfig down under them (FcFini) aborts the process.
    // Our own is given back alone at exit.
    static FcConfig* sConfig = nullptr;
    // The configuration is made once under gLibraryLock. If the library or the configuration
    // fails, this font is returned without a face, and the next call tries again.
    if (sConfig == nullptr) {
        if (lib == nullptr || (sConfig = FcInitLoadConfigAndFonts()) == nullptr)
            return font;
        std::atexit([] {
            FcConfigDestroy(sConfig);
            sConfig = nullptr;
        });
    }

    const std::string family = TextFaceFor(faceName);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // fontconfig needs the configuration's substitutions and then the defaults applied to a
    // pattern before FcFontMatch.
    FcConfigSubstitute(sConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(sConfig, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return font;

    FcChar8* file = nullptr;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    // A property the match lacks leaves its default above, so a missing weight or slant counts as
    // regular or roman.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // The file string belongs to match, so it is used before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FT_New_Face(lib, reinterpret_cast<const char*>(file), index, &font->mFace) != 0)
        font->mFace = nullptr;
    FcPatternDestroy(match);
    if (font->mFace == nullptr)
        return font;

    // The style is synthesized only when the matched face lacks it: a weight below demibold, or an
    // upright face for italic.
    font->mEmbolden = bold && weight < FC_WEIGHT_DEMIBOLD;
    font->mSlant = italic && slant == FC_SLANT_ROMAN;
    // charHeight is the pixel height. When it is not positive or the size is refused, the metrics
    // and underline values stay at their defaults.
    if (charHeight > 0 && FT_Set_Pixel_Sizes(font->mFace, 0, static_cast<FT_UInt>(charHeight)) == 0) {
        const FT_Size_Metrics& m = font->mFace->size->metrics;
        font->mMetrics.mAscent = Ceil26_6(m.ascender);
        // The descender is negative. An ascender of 11.2 px and a descender of -2.5 px give an
        // ascent of 12 and a height of 12 + 3 = 15.
        font->mMetrics.mHeight = font->mMetrics.mAscent + Ceil26_6(-m.descender);
        const FT_Fixed scale = m.y_scale;
        // The underline position in font units (negative below the baseline) is scaled to 26.6 by
        // y_scale, negated and rounded to pixels, and is at least 1.
        font->mUnderlinePos =
            std::max(1, static_cast<int>(std::lround(-FT_MulFix(font->mFace->underline_position, scale) / 64.0)));
        font->mUnderlineThickness = std::max(
            1, static_cast<int>(std::lround(FT_MulFix(font->mFace->underline_thickness, scale) / 64.0)));
    }
    return font;
}

// A null font is ignored. The face is released under the library lock because the FreeType library
// is shared.
void DestroyTextFont(TextFont* font)
{
    if (font == nullptr)
        return;
    if (font->mFace != nullptr) {
        std::lock_guard<std::mutex> guard(gLibraryLock);
        FT_Done_Face(font->mFace);
    }
    delete font;
}

void GetTextFontDesc(const TextFont* font, std::string* faceName, int* charHeight, bool* bold,
                     bool* italic, bool* underline)
{
    *faceName = font->mFaceName;
    *charHeight = font->mCharHeight;
    *bold = font->mBold;
    *italic = font->mItalic;
    *underline = font->mUnderline;
}

bool TextFontIsValid(const TextFont* font)
{
    return font != nullptr && font->mFace != nullptr;
}

// All zero for a font whose face or size could not be set.
TextFontMetrics GetTextFontMetrics(const TextFont* font)
{
    return font->mMetrics;
}

namespace {
uint32_t NarrowChar(char c)
{
    return Cp1252ToUnicode(static_cast<uint8_t>(c));
}
uint32_t WideChar(wchar_t c)
{
    return static_cast<uint32_t>(c);
}
} // namespace

// Narrow text is read as Windows-1252 through Cp1252ToUnicode; the wide forms take each wchar_t
// value as its code point.
int MeasureText(TextFont* font, const char* text, size_t length)
{
    return font->Measure(text, length, NarrowChar);
}

int MeasureTextW(TextFont* font, const wchar_t* text, size_t length)
{
    return font->Measure(text, length, WideChar);
}

void RenderText(TextFont* font, const char* text, size_t length, uint8_t* coverage, int width,
                int height, int x, int y)
{
    font->Render(text, length, NarrowChar, coverage, width, height, x, y);
}

void RenderTextW(TextFont* font, const wchar_t* text, size_t length, uint8_t* coverage,
                 int width, int height, int x, int y)
{
    font->Render(text, length, WideChar, coverage, width, height, x, y);
}

} // namespace plat
