/*
 * Records drawing calls instead of making them, so a frame can be compared with the one before and
 * redrawn only where it changed. Each override stores its arguments in a Call through Add. Finish
 * then gives the call its bounds within the target, whether it can be cut at an area's edges, and
 * a byte key of everything that decides its pixels. ChangedSince compares two records by their
 * keys, Widen grows an area over any uncuttable call it touches, and Replay makes the recorded
 * calls on a real image within that widened area. A record is compared or replayed only after its
 * calls are recorded.
 */
#include "graphics/DrawRecord.h"

#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace Quor {

namespace {

template <typename T>
void Append(std::string& key, const T& value)
{
    // Raw bytes of the value, so keys compare by exact bit pattern: equal doubles with different
    // bits, such as 0.0 and -0.0, give different keys.
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void AppendRect(std::string& key, const Rect& r)
{
    for (int v : {r.mX, r.mY, r.mWidth, r.mHeight})
        Append(key, v);
}

template <typename T>
std::vector<uint8_t> Bytes(const T* items, size_t count)
{
    // Copies count items byte for byte; with count 0 the vector is empty and memcpy is skipped,
    // since items may then be null.
    std::vector<uint8_t> out(count * sizeof(T));
    if (count > 0)
        std::memcpy(out.data(), items, out.size());
    return out;
}

} // namespace

DrawRecord::DrawRecord(Image* theTarget, bool polyFills) : mTarget(theTarget), mPolyFills(polyFills)
{
    // Only the target's size is kept; it bounds every call in Finish.
    mWidth = theTarget->mWidth;
    mHeight = theTarget->mHeight;
}

DrawRecord::Call& DrawRecord::Add(Kind kind, Image* image, const Color& color, int mode)
{
    // As the blitters do, whether the call is made on the screen now or later.
    if (image != nullptr)
        image->mDrawn = true;
    // The reference is good only until the next Add, which may move the vector; each override
    // finishes its call before returning.
    Call& c = mCalls.emplace_back();
    c.kind = kind;
    c.image = image;
    // A plain memory picture may be made for one call (a line of text) and gone before the
    // calls are made on the target: a copy is made then, and it is told apart by its pixels.
    if (image != nullptr && typeid(*image) == typeid(MemoryImage)) {
        c.copy = std::make_shared<MemoryImage>(static_cast<const MemoryImage&>(*image));
        c.image = c.copy.get();
    }
    c.color = color;
    c.mode = mode;
    return c;
}

Rect DrawRecord::Around(double x0, double y0, double x1, double y1)
{
    // Two pixels more on each side for filtering and rounding; non-finite corners cover all.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return Rect(std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::min() / 2,
                    std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    // Clamping to ±1e9 keeps the cast to int defined for huge finite values.
    const auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    // floor − 2 on the near side, ceil + 3 on the far side: x from 10.5 to 20.2 gives left 8,
    // right 24, width 16.
    const int left = clamp(std::floor(std::min(x0, x1)) - 2), top = clamp(std::floor(std::min(y0, y1)) - 2);
    const int right = clamp(std::ceil(std::max(x0, x1)) + 3), bottom = clamp(std::ceil(std::max(y0, y1)) + 3);
    return Rect(left, top, right - left, bottom - top);
}

void DrawRecord::Finish(Call& c, const Rect& bounds, bool cuttable)
{
    // Bounds never reach past the target, so the huge rectangle of a non-finite call becomes the
    // whole target.
    c.bounds = bounds.Intersection(Rect(0, 0, mWidth, mHeight));
    c.cuttable = cuttable;
    std::string& key = c.key;
    // Key order is kind, picture identity, rect, src, clip, colour and mode, ints, floats,
    // doubles, flag, matrix, then the extra bytes; two calls share a key only when all of these
    // match.
    key.reserve(160 + c.extra.size());
    Append(key, c.kind);
    // A copied memory picture is keyed by all its pixels plus its size, so the same text drawn
    // from a fresh temporary picture still matches the frame before.
    if (c.copy != nullptr) {
        auto* memory = static_cast<MemoryImage*>(c.copy.get());
        const uint32_t* bits = memory->GetBits();
        // Without a pixel buffer no pixels are added, only the size.
        const size_t count = bits != nullptr ? size_t(memory->mWidth) * size_t(memory->mHeight) : 0;
        key.append(reinterpret_cast<const char*>(bits), count * sizeof(uint32_t));
        Append(key, memory->mWidth);
        Append(key, memory->mHeight);
    } else if (c.image != nullptr) {
        // The picture by its serial number and, for one with pixels, the count of their changes.
        Append(key, c.image->mSerial);
        // Other pictures add their change count (-1 for non-memory images), so drawing again after
        // the pixels changed under the same serial gives a different key.
        const auto* memory = dynamic_cast<const MemoryImage*>(c.image);
        Append(key, memory != nullptr ? memory->mChangeCount : -1);
        Append(key, c.image->mWidth);
        Append(key, c.image->mHeight);
    }
    AppendRect(key, c.rect);
    AppendRect(key, c.src);
    AppendRect(key, c.clip);
    for (int v : {c.color.mRed, c.color.mGreen, c.color.mBlue, c.color.mAlpha, c.mode})
        Append(key, v);
    Append(key, c.ints);
    Append(key, c.floats);
    Append(key, c.doubles);
    Append(key, c.flag);
    Append(key, c.matrix.m);
    key.append(reinterpret_cast<const char*>(c.extra.data()), c.extra.size());
}

// ---- the calls

bool DrawRecord::PolyFill(const Point* theVertexList, int theNumVertices, const Rect* theClipRect,
                          const Color& theColor, int theDrawMode, int tx, int ty, int theExtra)
{
    // Without polyFills nothing is recorded and false is returned.
    if (!mPolyFills)
        return false;
    Call& c = Add(Kind::PolyFill, nullptr, theColor, theDrawMode);
    const size_t count = theVertexList != nullptr && theNumVertices > 0 ? size_t(theNumVertices) : 0;
    c.extra = Bytes(theVertexList, count);
    c.ints[0] = tx;
    c.ints[1] = ty;
    c.ints[2] = theExtra;
    // flag tells Replay whether to pass the stored clip or null.
    c.flag = theClipRect != nullptr;
    if (theClipRect != nullptr)
        c.clip = *theClipRect;
    // Polygons are not cut: the whole target is theirs.
    Finish(c, Rect(0, 0, mWidth, mHeight), false);
    return true;
}

void DrawRecord::FillRect(const Rect& theRect, const Color& theColor, int theDrawMode)
{
    Call& c = Add(Kind::FillRect, nullptr, theColor, theDrawMode);
    c.rect = theRect;
    Finish(c, theRect, true);
}

void DrawRecord::DrawRect(const Rect& theRect, const Color& theColor, int theDrawMode)
{
    Call& c = Add(Kind::DrawRect, nullptr, theColor, theDrawMode);
    c.rect = theRect;
    // An outline is bounded one pixel wider and taller than its rect: rect (10,10,5,5) gives
    // bounds (10,10,6,6). It is not cut, so Widen pulls all of it into a redraw area.
    Finish(c, Rect(theRect.mX, theRect.mY, theRect.mWidth + 1, theRect.mHeight + 1), false);
}

void DrawRecord::ClearRect(const Rect& theRect)
{
    Call& c = Add(Kind::ClearRect, nullptr, Color(), 0);
    c.rect = theRect;
    Finish(c, theRect, true);
}

void DrawRecord::DrawLine(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor,
                          int theDrawMode)
{
    Call& c = Add(Kind::DrawLine, nullptr, theColor, theDrawMode);
    c.doubles[0] = theStartX;
    c.doubles[1] = theStartY;
    c.doubles[2] = theEndX;
    c.doubles[3] = theEndY;
    // Lines are not cut: Replay draws the whole line, so Widen must take in all of its bounds.
    Finish(c, Around(theStartX, theStartY, theEndX, theEndY), false);
}

void DrawRecord::DrawLineAA(double theStartX, double theStartY, double theEndX, double theEndY,
                            const Color& theColor, int theDrawMode)
{
    Call& c = Add(Kind::DrawLineAA, nullptr, theColor, theDrawMode);
    c.doubles[0] = theStartX;
    c.doubles[1] = theStartY;
    c.doubles[2] = theEndX;
    c.doubles[3] = theEndY;
    Finish(c, Around(theStartX, theStartY, theEndX, theEndY), false);
}

void DrawRecord::FillScanLines(Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode)
{
    Call& c = Add(Kind::FillScanLines, nullptr, theColor, theDrawMode);
    c.extra = Bytes(theSpans, theSpans != nullptr && theSpanCount > 0 ? size_t(theSpanCount) : 0);
    Finish(c, Rect(0, 0, mWidth, mHeight), false);
}

void DrawRecord::FillScanLinesWithCoverage(Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode,
                                           const uint8_t* theCoverage, int theCoverX, int theCoverY,
                                           int theCoverWidth, int theCoverHeight)
{
    Call& c = Add(Kind::FillScanLinesWithCoverage, nullptr, theColor, theDrawMode);
    const size_t spans = theSpans != nullptr && theSpanCount > 0 ? size_t(theSpanCount) : 0;
    const size_t cover =
        theCoverage != nullptr && theCoverWidth > 0 && theCoverHeight > 0 ? size_t(theCoverWidth) * size_t(theCoverHeight) : 0;
    c.extra = Bytes(theSpans, spans);
    // Coverage bytes follow the spans in extra, and ints[0] keeps the span count so Replay can
    // split them again: 3 spans with a 4×2 coverage give 3 × sizeof(Span) + 8 bytes.
    c.extra.insert(c.extra.end(), theCoverage, theCoverage + cover);
    c.ints[0] = int(spans);
    c.ints[1] = theCoverX;
    c.ints[2] = theCoverY;
    c.ints[3] = theCoverWidth;
    c.ints[4] = theCoverHeight;
    // Marks whether coverage was stored; Replay passes null otherwise.
    c.flag = cover > 0;
    Finish(c, Rect(0, 0, mWidth, mHeight), false);
}

void DrawRecord::Blt(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                     int theDrawMode)
{
    Call& c = Add(Kind::Blt, theImage, theColor, theDrawMode);
    // The destination is the source's size at the given spot; being cuttable, Replay may draw any
    // part of it.
    c.rect = Rect(theX, theY, theSrcRect.mWidth, theSrcRect.mHeight);
    c.src = theSrcRect;
    Finish(c, c.rect, true);
}

void DrawRecord::BltF(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                      const Color& theColor, int theDrawMode)
{
    Call& c = Add(Kind::BltF, theImage, theColor, theDrawMode);
    c.floats[0] = theX;
    c.floats[1] = theY;
    c.src = theSrcRect;
    c.clip = theClipRect;
    // Bounds run from the float position over the source size, widened by Around and kept within
    // the clip.
    Finish(c, Around(theX, theY, double(theX) + theSrcRect.mWidth, double(theY) + theSrcRect.mHeight).Intersection(theClipRect),
           true);
}

void DrawRecord::BltRotated(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                            const Color& theColor, int theDrawMode, double theRot, float theRotCenterX,
                            float theRotCenterY)
{
    Call& c = Add(Kind::BltRotated, theImage, theColor, theDrawMode);
    c.floats[0] = theX;
    c.floats[1] = theY;
    c.floats[2] = theRotCenterX;
    c.floats[3] = theRotCenterY;
    c.doubles[0] = theRot;
    c.src = theSrcRect;
    c.clip = theClipRect;
    // Whatever the angle, the picture stays within its farthest corner's distance of the centre.
    double radius = 0;
    for (double cx : {0.0, double(theSrcRect.mWidth)})
        for (double cy : {0.0, double(theSrcRect.mHeight)})
            radius = std::max(radius, std::hypot(cx - theRotCenterX, cy - theRotCenterY));
    // The rotation centre is relative to the drawing position.
    const double x = double(theX) + theRotCenterX, y = double(theY) + theRotCenterY;
    Finish(c, Around(x - radius, y - radius, x + radius, y + radius).Intersection(theClipRect), true);
}

void DrawRecord::StretchBlt(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect, const Rect& theClipRect,
                            const Color& theColor, int theDrawMode, bool fastStretch)
{
    Call& c = Add(Kind::StretchBlt, theImage, theColor, theDrawMode);
    c.rect = theDestRect;
    c.src = theSrcRect;
    c.clip = theClipRect;
    c.flag = fastStretch;
    Finish(c, theDestRect.Intersection(theClipRect), true);
}

void DrawRecord::BltMatrix(Image* theImage, float x, float y, const Matrix3& theMatrix, const Rect& theClipRect,
                           const Color& theColor, int theDrawMode, const Rect& theSrcRect, bool blend)
{
    Call& c = Add(Kind::BltMatrix, theImage, theColor, theDrawMode);
    c.floats[0] = x;
    c.floats[1] = y;
    c.matrix = theMatrix;
    c.clip = theClipRect;
    c.src = theSrcRect;
    c.flag = blend;
    // The source's corners taken both from its top left and about its centre, through the matrix.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    const double w = theSrcRect.mWidth, h = theSrcRect.mHeight;
    for (double ox : {0.0, -w / 2})
        for (double oy : {0.0, -h / 2})
            for (double cx : {ox, ox + w})
                for (double cy : {oy, oy + h}) {
                    // Sixteen transformed points in all; the box covers both placements, plus the
                    // x, y offset.
                    const double px = theMatrix.m[0][0] * cx + theMatrix.m[0][1] * cy + theMatrix.m[0][2] + x;
                    const double py = theMatrix.m[1][0] * cx + theMatrix.m[1][1] * cy + theMatrix.m[1][2] + y;
                    x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
                }
    Finish(c, Around(x0, y0, x1, y1).Intersection(theClipRect), true);
}

void DrawRecord::BltTriangles(Image* theImage, const TriVertex theVertices[][3], int theNumTriangles,
                              const Rect& theClipRect, const Color& theColor, int theDrawMode, float tx, float ty,
                              bool blend)
{
    Call& c = Add(Kind::BltTriangles, theImage, theColor, theDrawMode);
    // Three vertices per triangle, stored flat in extra.
    const size_t count = theVertices != nullptr && theNumTriangles > 0 ? size_t(theNumTriangles) * 3 : 0;
    c.extra = Bytes(count > 0 ? &theVertices[0][0] : nullptr, count);
    c.clip = theClipRect;
    c.floats[0] = tx;
    c.floats[1] = ty;
    c.flag = blend;
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (size_t i = 0; i < count; i++) {
        const TriVertex& v = (&theVertices[0][0])[i];
        x0 = std::min(x0, double(v.x)), x1 = std::max(x1, double(v.x));
        y0 = std::min(y0, double(v.y)), y1 = std::max(y1, double(v.y));
    }
    // With no triangles the bounds are empty, so the call is never replayed and only its key
    // counts.
    const Rect bounds = count > 0 ? Around(x0 + tx, y0 + ty, x1 + tx, y1 + ty) : Rect();
    Finish(c, bounds.Intersection(theClipRect), true);
}

void DrawRecord::BltMirror(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                           int theDrawMode)
{
    Call& c = Add(Kind::BltMirror, theImage, theColor, theDrawMode);
    c.rect = Rect(theX, theY, theSrcRect.mWidth, theSrcRect.mHeight);
    c.src = theSrcRect;
    // A mirrored blit is not cut, so Replay draws it whole and Widen takes in all of it.
    Finish(c, c.rect, false);
}

void DrawRecord::StretchBltMirror(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect,
                                  const Rect& theClipRect, const Color& theColor, int theDrawMode, bool fastStretch)
{
    Call& c = Add(Kind::StretchBltMirror, theImage, theColor, theDrawMode);
    c.rect = theDestRect;
    c.src = theSrcRect;
    c.clip = theClipRect;
    c.flag = fastStretch;
    Finish(c, theDestRect.Intersection(theClipRect), true);
}

// ---- comparing and replaying

Rect DrawRecord::ChangedSince(const DrawRecord& theBefore) const
{
    const std::vector<Call>& a = theBefore.mCalls;
    const std::vector<Call>& b = mCalls;
    Rect area;
    // With equal counts, calls are compared by position, and each differing pair adds the bounds
    // of both its old and its new call.
    if (a.size() == b.size()) {
        for (size_t i = 0; i < a.size(); i++)
            if (a[i].key != b[i].key)
                area = area.Union(a[i].bounds).Union(b[i].bounds);
        return area;
    }
    // Calls added or gone: the same calls at the start and at the end, everything between them.
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head].key == b[head].key)
        head++;
    size_t tail = 0;
    // The tail is limited to what the head left, so the two never overlap and the loops below
    // never run backwards.
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail].key == b[b.size() - 1 - tail].key)
        tail++;
    for (size_t i = head; i < a.size() - tail; i++)
        area = area.Union(a[i].bounds);
    for (size_t i = head; i < b.size() - tail; i++)
        area = area.Union(b[i].bounds);
    return area;
}

Rect DrawRecord::Widen(const Rect& theArea) const
{
    Rect area = theArea;
    // Repeats until a full pass adds nothing, since a call taken in can make the area touch
    // another uncuttable call; cuttable calls never grow it.
    for (bool grown = true; grown && !area.IsEmpty();) {
        grown = false;
        for (const Call& c : mCalls) {
            if (c.cuttable || c.bounds.IsEmpty() || area.Intersection(c.bounds).IsEmpty())
                continue;
            const Rect both = area.Union(c.bounds);
            if (both != area) {
                area = both;
                grown = true;
            }
        }
    }
    return area;
}

void DrawRecord::Replay(Image* theDest, const Rect& theArea) const
{
    // Calls whose bounds are empty or miss the area are skipped.
    const Rect area = Widen(theArea);
    for (const Call& c : mCalls) {
        if (c.bounds.IsEmpty() || area.Intersection(c.bounds).IsEmpty())
            continue;
        // A clipped call's clip is narrowed to the area, which cuts it there.
        const Rect clip = c.clip.Intersection(area);
        switch (c.kind) {
        case Kind::PolyFill:
            // PolyFill keeps its own clip: it is uncuttable, and Widen has already taken in its
            // whole bounds.
            theDest->PolyFill(reinterpret_cast<const Point*>(c.extra.data()), int(c.extra.size() / sizeof(Point)),
                              c.flag ? &c.clip : nullptr, c.color, c.mode, c.ints[0], c.ints[1], c.ints[2]);
            break;
        case Kind::FillRect:
            theDest->FillRect(c.rect.Intersection(area), c.color, c.mode);
            break;
        case Kind::DrawRect:
            // DrawRect, the lines and mirrored blits are drawn whole; the widened area holds them
            // entirely.
            theDest->DrawRect(c.rect, c.color, c.mode);
            break;
        case Kind::ClearRect:
            theDest->ClearRect(c.rect.Intersection(area));
            break;
        case Kind::DrawLine:
            theDest->DrawLine(c.doubles[0], c.doubles[1], c.doubles[2], c.doubles[3], c.color, c.mode);
            break;
        case Kind::DrawLineAA:
            theDest->DrawLineAA(c.doubles[0], c.doubles[1], c.doubles[2], c.doubles[3], c.color, c.mode);
            break;
        case Kind::FillScanLines: {
            // The spans are copied out of the byte buffer into a typed vector, which is aligned
            // and writable for FillScanLines' non-const pointer.
            std::vector<Span> spans(c.extra.size() / sizeof(Span));
            std::memcpy(spans.data(), c.extra.data(), spans.size() * sizeof(Span));
            theDest->FillScanLines(spans.data(), int(spans.size()), c.color, c.mode);
            break;
        }
        case Kind::FillScanLinesWithCoverage: {
            std::vector<Span> spans(size_t(c.ints[0]));
            std::memcpy(spans.data(), c.extra.data(), spans.size() * sizeof(Span));
            const uint8_t* cover = c.flag ? c.extra.data() + spans.size() * sizeof(Span) : nullptr;
            theDest->FillScanLinesWithCoverage(spans.data(), int(spans.size()), c.color, c.mode, cover, c.ints[1],
                                               c.ints[2], c.ints[3], c.ints[4]);
            break;
        }
        case Kind::Blt: {
            const Rect cut = c.rect.Intersection(area);
            // Destination and source are cut by the same offset: rect (100,100,50,50) from src
            // (0,0,50,50) in area (120,90,100,100) gives (120,100,30,50) from src (20,0,30,50).
            const Rect src(c.src.mX + cut.mX - c.rect.mX, c.src.mY + cut.mY - c.rect.mY, cut.mWidth, cut.mHeight);
            theDest->Blt(c.image, cut.mX, cut.mY, src, c.color, c.mode);
            break;
        }
        case Kind::BltF:
            theDest->BltF(c.image, c.floats[0], c.floats[1], c.src, clip, c.color, c.mode);
            break;
        case Kind::BltRotated:
            theDest->BltRotated(c.image, c.floats[0], c.floats[1], c.src, clip, c.color, c.mode, c.doubles[0],
                                c.floats[2], c.floats[3]);
            break;
        case Kind::StretchBlt:
            theDest->StretchBlt(c.image, c.rect, c.src, clip, c.color, c.mode, c.flag);
            break;
        case Kind::BltMatrix:
            theDest->BltMatrix(c.image, c.floats[0], c.floats[1], c.matrix, clip, c.color, c.mode, c.src, c.flag);
            break;
        case Kind::BltTriangles: {
            // The vertices come back as a flat vector, read in groups of three.
            std::vector<TriVertex> v(c.extra.size() / sizeof(TriVertex));
            std::memcpy(v.data(), c.extra.data(), v.size() * sizeof(TriVertex));
            theDest->BltTriangles(c.image, reinterpret_cast<const TriVertex(*)[3]>(v.data()), int(v.size() / 3), clip, c.color,
                                  c.mode, c.floats[0], c.floats[1], c.flag);
            break;
        }
        case Kind::BltMirror:
            theDest->BltMirror(c.image, c.rect.mX, c.rect.mY, c.src, c.color, c.mode);
            break;
        case Kind::StretchBltMirror:
            theDest->StretchBltMirror(c.image, c.rect, c.src, clip, c.color, c.mode, c.flag);
            break;
        }
    }
}

} // namespace Quor
