// A drawing target that keeps the drawing calls made on it instead of drawing: a widget's frame
// is drawn into one, compared with the frame before it (the area where the two may differ) and
// then made on the real image within that area only.
#pragma once

#include "graphics/Image.h"
#include "graphics/Matrix.h"

#include <memory>
#include <string>
#include <vector>

namespace Quor {

class DrawRecord : public Image {
public:
    // A record standing for the target (its size; polyFills is what its PolyFill answers, true
    // where it draws polygons itself), so that the calls made here are those made there.
    DrawRecord(Image* theTarget, bool polyFills);

    // The image the calls are for: code that draws differently by the kind of image asks it.
    Image* Target() const { return mTarget; }

    size_t CallCount() const { return mCalls.size(); }
    // The smallest rectangle holding every pixel that the calls of this record and those of the
    // other may leave differently, given the same pixels before them: empty when they are the
    // same calls with the same arguments on the same, unchanged pictures.
    Rect ChangedSince(const DrawRecord& theBefore) const;
    // The area grown until every call that cannot be cut at its edges lies wholly in it or
    // wholly outside it.
    Rect Widen(const Rect& theArea) const;
    // Makes the calls on the target, each cut to the area (widened first); the target's pixels
    // in the area then are those that all the calls make, outside it untouched.
    void Replay(Image* theDest, const Rect& theArea) const;

    bool PolyFill(const Point* theVertexList, int theNumVertices, const Rect* theClipRect, const Color& theColor,
                  int theDrawMode, int tx, int ty, int theExtra) override;
    void FillRect(const Rect& theRect, const Color& theColor, int theDrawMode) override;
    void DrawRect(const Rect& theRect, const Color& theColor, int theDrawMode) override;
    void ClearRect(const Rect& theRect) override;
    void DrawLine(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor,
                  int theDrawMode) override;
    void DrawLineAA(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor,
                    int theDrawMode) override;
    void FillScanLines(Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode) override;
    void FillScanLinesWithCoverage(Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode,
                                   const uint8_t* theCoverage, int theCoverX, int theCoverY, int theCoverWidth,
                                   int theCoverHeight) override;
    void Blt(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
             int theDrawMode) override;
    void BltF(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
              const Color& theColor, int theDrawMode) override;
    void BltRotated(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                    const Color& theColor, int theDrawMode, double theRot, float theRotCenterX,
                    float theRotCenterY) override;
    void StretchBlt(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect, const Rect& theClipRect,
                    const Color& theColor, int theDrawMode, bool fastStretch) override;
    void BltMatrix(Image* theImage, float x, float y, const Matrix3& theMatrix, const Rect& theClipRect,
                   const Color& theColor, int theDrawMode, const Rect& theSrcRect, bool blend) override;
    void BltTriangles(Image* theImage, const TriVertex theVertices[][3], int theNumTriangles, const Rect& theClipRect,
                      const Color& theColor, int theDrawMode, float tx, float ty, bool blend) override;
    void BltMirror(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                   int theDrawMode) override;
    void StretchBltMirror(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect, const Rect& theClipRect,
                          const Color& theColor, int theDrawMode, bool fastStretch) override;

private:
    enum class Kind : uint8_t {
        PolyFill, FillRect, DrawRect, ClearRect, DrawLine, DrawLineAA, FillScanLines, FillScanLinesWithCoverage,
        Blt, BltF, BltRotated, StretchBlt, BltMatrix, BltTriangles, BltMirror, StretchBltMirror
    };
    // One call with its arguments (those a kind does not take stay at their defaults).
    struct Call {
        Kind kind = Kind::FillRect;
        Image* image = nullptr;
        std::shared_ptr<Image> copy; // a plain memory picture, kept as it was (it may not outlive the frame)
        Rect rect, src, clip;
        Color color;
        int mode = 0;
        int ints[5] = {};
        float floats[4] = {};
        double doubles[4] = {};
        bool flag = false;
        Matrix3 matrix;
        std::vector<uint8_t> extra; // vertices, spans or coverage
        Rect bounds;                // every pixel the call may touch
        bool cuttable = false;      // cut exactly at an area's edges by its rectangle or clip
        std::string key;            // kind, arguments and the picture's identity, as bytes
    };

    Call& Add(Kind kind, Image* image, const Color& color, int mode);
    void Finish(Call& c, const Rect& bounds, bool cuttable);
    static Rect Around(double x0, double y0, double x1, double y1);

    Image* mTarget;
    bool mPolyFills;
    std::vector<Call> mCalls;
};

} // namespace Quor
