// The drawing context's text operations: plain strings through the font, text with inline
// colour codes and justification, and word-wrapped text inside a rectangle.
#include "graphics/Graphics.h"

#include "graphics/Rect.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "graphics/Font.h"
#include "graphics/DrawWatch.h"
#include "graphics/TextWatch.h"

namespace Quor {

namespace {

// Any character that is not a hex digit reads as 0.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// The colour value of the six characters after a caret.
int CodeColor(const std::string& theString, size_t theAt, int theStartColor)
{
    // "oldclr" restores the colour the text started with. The compare reads fewer than six
    // characters when the string ends early.
    if (theString.compare(theAt, 6, "oldclr") == 0)
        return theStartColor;
    // Any other code starting with 'o' gives 0.
    if (theString[theAt] == 'o')
        return 0;
    // Packs six hex digits, four bits at a time: "FF8000" gives 0xFF8000.
    int aValue = 0;
    for (size_t i = 0; i < 6; i++)
        aValue = (aValue << 4) | HexDigit(theString[theAt + i]);
    return aValue;
}

} // namespace

void Graphics::DrawString(const std::string& theString, int theX, int theY)
{
    if (mFont == nullptr)
        return;
    // The text watch receives the untranslated position.
    TextWatch::Note(*this, theString, theX, theY);
    if (DrawWatch::Active())
        DrawWatch::Text(*this, theString, theX, theY);
    // Only texts with a character other than a space are recorded. The box runs from the ascent,
    // less its padding, above the baseline, and the translation is truncated to int.
    if (mTextPlaces != nullptr && theString.find_first_not_of(' ') != std::string::npos)
        mTextPlaces->push_back(Rect(static_cast<int>(mTransX) + theX,
                                    static_cast<int>(mTransY) + theY - mFont->GetAscent() + mFont->GetAscentPadding(),
                                    mFont->StringWidth(theString), mFont->GetHeight() - mFont->GetAscentPadding()));
    // The font applies the translation and clips to mClipRect.
    mFont->DrawString(this, theX, theY, theString, mColor, mClipRect);
}

void Graphics::NoteTextInPicture(const std::string& theString, const Rect& theRect)
{
    // The draw watch receives the box already translated.
    if (DrawWatch::Active())
        DrawWatch::TextIn(*this, theString,
                          Rect(static_cast<int>(mTransX) + theRect.mX, static_cast<int>(mTransY) + theRect.mY,
                               theRect.mWidth, theRect.mHeight));
    // A blank text is not recorded as a place.
    if (theString.find_first_not_of(' ') != std::string::npos)
        NoteReadPlace(theRect);
}

void Graphics::NoteReadPlace(const Rect& theRect)
{
    if (mTextPlaces != nullptr)
        mTextPlaces->push_back(Rect(static_cast<int>(mTransX) + theRect.mX, static_cast<int>(mTransY) + theRect.mY,
                                    theRect.mWidth, theRect.mHeight));
}

int Graphics::DrawColorCodedText(const std::string& theString, int theX, int theY, int theWidth,
                                 int theJustification, bool drawString, int theStart,
                                 int theLength, int theStartColor)
{
    if (mFont == nullptr)
        return 0;
    // The current colour stands in for -1. Opaque white packs to 0xFFFFFFFF, which is -1, so
    // DrawWrappedText clears the alpha byte first.
    if (theStartColor == -1)
        theStartColor = static_cast<int>(mColor.ToInt());

    // Centring or right-aligning first measures the text without drawing. Because that pass has
    // justification -1, it does not recurse further.
    if (drawString && (theJustification == 0 || theJustification == 1)) {
        int aMeasured = DrawColorCodedText(theString, theX, theY, theWidth, -1, false, theStart,
                                           theLength, theStartColor);
        // For a width of 100 and a measured 40, centring starts at theX + 30 and right alignment
        // at theX + 60. The sums use 64 bits and are clamped.
        if (theJustification == 0)
            theX = ClampToInt(theX + (int64_t(theWidth) - aMeasured) / 2);
        else
            theX = ClampToInt(theX + (int64_t(theWidth) - aMeasured));
    }

    const size_t aSize = theString.size();
    // The start is held within the string, and a length running past the end means the rest of the
    // string.
    if (theStart < 0)
        theStart = 0;
    size_t aPos = static_cast<size_t>(theStart);
    if (aPos > aSize)
        aPos = aSize;
    size_t anEnd = aSize;
    if (theLength >= 0 && aPos + static_cast<size_t>(theLength) <= aSize)
        anEnd = aPos + static_cast<size_t>(theLength);

    std::string aPiece;
    int64_t anAdvance = 0;
    while (aPos < anEnd) {
        char c = theString[aPos];
        if (c != '^' || !mWriteColoredString) {
            aPiece += c;
            aPos++;
            continue;
        }
        // A doubled caret writes one caret.
        if (aPos + 1 < anEnd && theString[aPos + 1] == '^') {
            aPiece += '^';
            aPos += 2;
            continue;
        }
        // A code needs eight characters, the caret, six digits and one more. With fewer left,
        // reading stops and the rest is dropped.
        if (anEnd - aPos < 8)
            break;
        int aColor = CodeColor(theString, aPos + 1, theStartColor);
        // The text so far is drawn in the old colour, and then the code's colour takes over with
        // the current alpha kept. The colour stays changed after this call returns.
        if (drawString) {
            DrawString(aPiece, ClampToInt(theX + anAdvance), theY);
            SetColor(Color((aColor >> 16) & 0xFF, (aColor >> 8) & 0xFF, aColor & 0xFF,
                           mColor.mAlpha));
        }
        // The advance grows even when nothing is drawn, so the measuring pass and the drawing pass
        // agree.
        anAdvance += mFont->StringWidth(aPiece);
        aPiece.clear();
        aPos += 8;
    }
    if (drawString)
        DrawString(aPiece, ClampToInt(theX + anAdvance), theY);
    return ClampToInt(anAdvance + mFont->StringWidth(aPiece));
}

int Graphics::DrawTextPiece(const std::string& theString, int theStart, int theLength,
                            int theLimit, int theX, int theY, int theWidth, int theJustification,
                            int theStartColor)
{
    // A negative or overlong length is cut back to end at theLimit.
    if (theLength < 0 || theLength > theLimit - theStart)
        theLength = theLimit - theStart;
    if (theLength <= 0)
        return -1;
    return DrawColorCodedText(theString, theX, theY, theWidth, theJustification, true, theStart,
                              theLength, theStartColor);
}

int Graphics::DrawWrappedText(const std::string& theString, const Rect& theRect,
                              int theLineSpacing, int theJustification)
{
    if (mFont == nullptr)
        return 0;
    // Colour codes change mColor, so the colour is restored after the whole text.
    const Color anOrigColor = mColor;
    uint32_t aPacked = mColor.ToInt();
    if ((aPacked & 0xFF000000u) == 0xFF000000u)
        aPacked &= 0x00FFFFFFu; // an opaque white must not read as -1
    // Dropping the alpha loses nothing, because only the red, green and blue bits of the start
    // colour are read.
    const int aStartColor = static_cast<int>(aPacked);
    if (theLineSpacing == -1)
        theLineSpacing = mFont->GetLineSpacing();
    // The baseline lies this far below the rectangle's top.
    int anOffset = mFont->GetAscent() - mFont->GetAscentPadding();

    const int aSize = static_cast<int>(theString.size());
    int aLineStart = 0;
    int64_t aCurWidth = 0;
    int aBreak = -1;
    char aPrev = 0;
    int i = 0;
    while (i < aSize) {
        const int aCharPos = i;
        char c = theString[i];
        bool measure = true;
        // A doubled caret is measured as one caret. A caret at the very end is measured as an
        // ordinary character.
        if (c == '^' && mWriteColoredString) {
            if (i + 1 < aSize && theString[i + 1] == '^') {
                i++; // the pair counts as one caret
            } else if (i + 1 < aSize) {
                // A colour code: skipped unmeasured, never past the end of the text.
                i = std::min(i + 8, aSize);
                continue;
            }
        } else if (c == ' ') {
            aBreak = i;
        } else if (c == '\n') {
            // A newline forces a break by making the line too wide, and the newline itself is not
            // measured.
            aCurWidth = int64_t(theRect.mWidth) + 1;
            aBreak = i;
            measure = false;
        }
        if (measure) {
            aCurWidth += mFont->CharWidthKern(c, aPrev);
            aPrev = c;
        }

        if (aCurWidth <= theRect.mWidth) {
            i++;
            continue;
        }

        int aResume;
        // Lines broken at a space or newline are drawn only when the baseline is inside the clip
        // or within one line spacing below it.
        if (aBreak != -1) {
            int aBaseline = static_cast<int>(mTransY + static_cast<float>(theRect.mY + anOffset));
            if (aBaseline >= mClipRect.mY &&
                aBaseline < mClipRect.mY + mClipRect.mHeight + theLineSpacing)
                DrawTextPiece(theString, aLineStart, aBreak - aLineStart, aSize, theRect.mX,
                              theRect.mY + anOffset, theRect.mWidth, theJustification,
                              aStartColor);
            aResume = aBreak + 1;
            // Spaces after a space break are skipped, but spaces after a newline are kept.
            if (theString[aBreak] != '\n')
                while (aResume < aSize && theString[aResume] == ' ')
                    aResume++;
        } else {
            // Without a break point, the line ends before the character that overflowed, and it
            // always takes at least one character. So a single character wider than the rectangle
            // still fills a line by itself.
            int aLineEnd = std::max(aCharPos, aLineStart + 1);
            aLineEnd = std::min(aLineEnd, aSize);
            if (DrawTextPiece(theString, aLineStart, aLineEnd - aLineStart, aSize, theRect.mX,
                              theRect.mY + anOffset, theRect.mWidth, theJustification,
                              aStartColor) == -1) {
                aLineStart = aSize;
                break;
            }
            aResume = aLineEnd;
        }
        anOffset += theLineSpacing;
        aLineStart = aResume;
        i = aResume;
        aCurWidth = 0;
        aBreak = -1;
        aPrev = 0;
    }

    // Any remaining text is drawn, and the line counts only when something was drawn.
    if (aLineStart < aSize) {
        if (DrawTextPiece(theString, aLineStart, aSize - aLineStart, aSize, theRect.mX,
                          theRect.mY + anOffset, theRect.mWidth, theJustification,
                          aStartColor) != -1)
            anOffset += theLineSpacing;
    } else if (aSize > 0 && theString[aSize - 1] == '\n') {
        // A trailing newline adds one empty line.
        anOffset += theLineSpacing;
    }

    SetColor(anOrigColor);
    // The result is the last baseline plus the descent. With an ascent of 10, no padding, spacing
    // 12 and two lines, the offset ends at 34, giving 22 plus the descent.
    return anOffset - theLineSpacing + mFont->GetDescent();
}

int Graphics::DrawWrappedTextAt(const std::string& theString, int theX, int theY, int theWidth,
                                int theLineSpacing, int theJustification)
{
    if (mFont == nullptr)
        return 0;
    // The rectangle's top is derived from the baseline y, so the first baseline lands back on
    // theY.
    Rect aRect(theX, theY - mFont->GetAscent() + mFont->GetAscentPadding(), theWidth, 0);
    return DrawWrappedText(theString, aRect, theLineSpacing, theJustification);
}

int Graphics::GetWrappedTextHeight(const std::string& theString, int theWidth,
                                   int theLineSpacing)
{
    // Measures by laying the text out on a fresh context over the empty image, which has no text
    // places set.
    Graphics aGraphics;
    aGraphics.SetFont(mFont);
    return aGraphics.DrawWrappedText(theString, Rect(0, 0, theWidth, 0), theLineSpacing, -1);
}

} // namespace Quor
