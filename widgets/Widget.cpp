// Widget: state changes with their dirty marking, input hooks, fades and drawing helpers.
#include "widgets/Widget.h"

#include "app/QuorAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdlib>

namespace Quor {

Widget::Widget() = default;

// After this body the WidgetContainer destructor runs and clears each child's mParent; the
// children themselves are not deleted here.
Widget::~Widget()
{
    // A widget deleted while still in a tree is taken out first, so that neither its parent nor
    // the manager keeps a pointer to it.
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
    mColors.clear();
}

void Widget::OrderChanged() {}

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    // Hiding uses the full marking, which in a top-level container also repaints the visible
    // siblings below and above the vacated rectangle; showing only needs this widget and the
    // siblings drawn over it repainted.
    if (visible)
        SetDirty();
    else
        SetDirtyFull();
    // The set of visible widgets has changed, so the manager is asked to recheck the mouse against
    // the tree.
    if (mWidgetManager != nullptr)
        mWidgetManager->RehupMouse();
}

void Widget::SetColorsRGBA(const int colors[][4], int count)
{
    // The table is replaced, not merged: clearing first drops entries past count, and a count of 0
    // leaves an empty table in which GetColor returns its default colour.
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], colors[i][3]));
    SetDirty();
}

void Widget::SetColorsRGB(const int colors[][3], int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2]));
    SetDirty();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    // The table grows to fit a high index, with default colours filling the gap; index 4 on an
    // empty table gives five entries, 0 to 3 default. Negative indices are ignored above.
    if (static_cast<size_t>(index) >= mColors.size())
        mColors.resize(static_cast<size_t>(index) + 1);
    mColors[static_cast<size_t>(index)] = color;
    SetDirty();
}

Color Widget::GetColorOr(int index, const Color& fallback)
{
    if (index < 0 || static_cast<size_t>(index) >= mColors.size())
        return fallback;
    return mColors[static_cast<size_t>(index)];
}

const Color& Widget::GetColor(int index)
{
    // A reference is returned, so an out-of-range index needs a static default rather than a
    // temporary. A reference into mColors is invalidated when a later SetColor grows the vector.
    static const Color defaultColor;
    if (index < 0 || static_cast<size_t>(index) >= mColors.size())
        return defaultColor;
    return mColors[static_cast<size_t>(index)];
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    // Only disabling calls the manager's DisableWidget; enabling goes on below to replay the mouse
    // position.
    if (disabled && mWidgetManager != nullptr)
        mWidgetManager->DisableWidget(this);
    SetDirty();
    // When enabled with the pointer already inside, the last mouse position is sent to the manager
    // again, so the widget reacts without waiting for the mouse to move.
    if (disabled || mWidgetManager == nullptr)
        return;
    // The manager's mouse position is absolute; Contains takes the parent's coordinates.
    const int mouseX = mWidgetManager->mLastMouseX;
    const int mouseY = mWidgetManager->mLastMouseY;
    // For example, with the parent at absolute (100, 50) and the mouse at (130, 70), Contains gets
    // (30, 20). The 64-bit differences are clamped so extreme positions cannot overflow int.
    Point parentPos = mParent != nullptr ? mParent->GetAbsPos() : Point{0, 0};
    if (Contains(ClampToInt(int64_t(mouseX) - parentPos.mX), ClampToInt(int64_t(mouseY) - parentPos.mY)))
        mWidgetManager->MousePosition(mouseX, mouseY);
}

void Widget::ShowFinger(bool on)
{
    // Cursor 1 when on, 0 when off; without a manager or application nothing happens.
    if (mWidgetManager == nullptr || mWidgetManager->mApp == nullptr)
        return;
    mWidgetManager->mApp->SetCursor(on ? 1 : 0);
}

void Widget::ResizeToRect(const Rect& rect)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    // The order matters: the full marking runs while the old rectangle is still set, so the
    // uncovered area and its neighbours are repainted; the SetDirty after the change covers the
    // new rectangle.
    SetDirtyFull();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    SetDirty();
    if (mWidgetManager != nullptr)
        mWidgetManager->RehupMouse();
}

void Widget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus()
{
    return mWantsFocus;
}

void Widget::DrawIfVisible(Graphics* g)
{
    if (!mVisible)
        return;
    // A copy is translated, so the caller's Graphics keeps its origin.
    Graphics copy(*g);
    copy.Translate(mX, mY);
    DrawContent(&copy, false);
}

void Widget::DrawContent(Graphics* g, bool contentFlag)
{
    (void)g;
    (void)contentFlag;
}

void Widget::DrawOverlayAt(Graphics* g, int priority)
{
    (void)priority;
    DrawOverlay(g);
}

void Widget::DrawOverlay(Graphics* g)
{
    (void)g;
}

void Widget::Tick(double step)
{
    (void)step;
    // Each tick moves the alpha by 10 whatever the step: from 0 it reaches 250 after 25 ticks and
    // is clamped to 255 on the 26th, when FadeInDone is called once. If both flags are set, the
    // two steps cancel.
    if (mFadingIn) {
        mFadeAlpha += 10;
        SetDirty();
        if (mFadeAlpha >= 255) {
            mFadeAlpha = 255;
            mFadingIn = false;
            FadeInDone();
        }
    }
    if (mFadingOut) {
        mFadeAlpha -= 10;
        SetDirty();
        // From 255 the alpha reaches 5 after 25 ticks; the 26th gives -5, which is clamped to 0
        // before FadeOutDone is called.
        if (mFadeAlpha < 1) {
            mFadeAlpha = 0;
            mFadingOut = false;
            FadeOutDone();
        }
    }
}

void Widget::GotFocus()
{
    mHasFocus = true;
}

void Widget::LostFocus()
{
    mHasFocus = false;
}

void Widget::KeyChar(char c)
{
    (void)c;
}

void Widget::KeyDown(int key)
{
    if (key != 9 || mWidgetManager == nullptr)
        return;
    // Key code 9 moves the focus to mTabNext, or to mTabPrev while the manager records key 16 as
    // down; a null target leaves the focus where it is.
    Widget* target = mWidgetManager->mKeyDown[16] ? mTabPrev : mTabNext;
    if (target != nullptr)
        mWidgetManager->SetFocus(target);
}

void Widget::KeyUp(int key)
{
    (void)key;
}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int x, int y)
{
    (void)x;
    (void)y;
}

void Widget::MouseDownButton(int x, int y, int button, int clickCount)
{
    (void)x;
    (void)y;
    (void)button;
    (void)clickCount;
}

namespace {

// The application's click counts: 1, 2 left; -1, -2 right; 3 middle.
void MapClickCount(int clickCount, int* button, int* count)
{
    // For example, -2 gives button 1 with count 2, 3 gives button 2 with count 1, and 2 gives
    // button 0 with count 2.
    if (clickCount == 3) {
        *button = 2;
        *count = 1;
    } else if (clickCount < 0) {
        *button = 1;
        *count = -clickCount;
    } else {
        *button = 0;
        *count = clickCount;
    }
}

} // namespace

void Widget::MouseDown(int x, int y, int clickCount)
{
    int button = 0;
    int count = 0;
    MapClickCount(clickCount, &button, &count);
    MouseDownButton(x, y, button, count);
}

void Widget::MouseUpButton(int x, int y, int button, int clickCount)
{
    (void)x;
    (void)y;
    (void)button;
    (void)clickCount;
}

void Widget::MouseUp(int x, int y, int clickCount)
{
    // Each release reaches both hooks: first MouseUpAt with the position alone, then MouseUpButton
    // with the mapped button and count.
    MouseUpAt(x, y);
    int button = 0;
    int count = 0;
    MapClickCount(clickCount, &button, &count);
    MouseUpButton(x, y, button, count);
}

void Widget::MouseUpAt(int x, int y)
{
    (void)x;
    (void)y;
}

void Widget::MouseDrag(int x, int y)
{
    (void)x;
    (void)y;
}

void Widget::MouseWheel(int delta)
{
    (void)delta;
}

bool Widget::IsPointVisible(int x, int y)
{
    (void)x;
    (void)y;
    // FindWidget calls this for hit testing in widget coordinates; returning false for a point
    // lets clicks pass to the widgets below.
    return true;
}

Rect Widget::WriteCenteredLine(Graphics* g, int y, const std::string& line, const Color& color,
                               const Color& shadowColor, const Point& shadowOffset)
{
    Font* font = g->GetFont();
    if (font == nullptr)
        return Rect(mWidth / 2, y, 0, 0);
    const int width = font->StringWidth(line);
    const int x = (mWidth - width) / 2;
    g->SetColor(shadowColor);
    g->DrawString(line, x + shadowOffset.mX, y + shadowOffset.mY);
    g->SetColor(color);
    g->DrawString(line, x, y);
    // The rectangle covers both the shadow and the text, with its top at the baseline minus the
    // ascent. A shadow offset of (2, 2) on the line above gives x 60, width 82 and the font height
    // plus 2; an offset of (-2, 0) moves x to 58.
    return Rect(x + std::min(shadowOffset.mX, 0),
                y + std::min(shadowOffset.mY, 0) - font->GetAscent(),
                width + std::abs(shadowOffset.mX), font->GetHeight() + std::abs(shadowOffset.mY));
}

Rect Widget::WriteCenteredText(Graphics* g, int y, const std::string& line)
{
    Font* font = g->GetFont();
    if (font == nullptr)
        return Rect(mWidth / 2, y, 0, 0);
    const int width = font->StringWidth(line);
    const int x = (mWidth - width) / 2;
    g->DrawString(line, x, y);
    return Rect(x, y - font->GetAscent(), width, font->GetHeight());
}

int Widget::WriteColoredString(Graphics* g, const std::string& text, int x, int y, int width,
                               int justification, bool drawString, int start, int length)
{
    const bool old = g->mWriteColoredString;
    // The flag is saved and restored, so a nested call leaves the caller's setting as it was.
    g->mWriteColoredString = true;
    const int result =
        g->DrawColorCodedText(text, x, y, width, justification, drawString, start, length, -1);
    g->mWriteColoredString = old;
    return result;
}

int Widget::WriteWordWrapped(Graphics* g, const Rect& rect, const std::string& text,
                             int lineSpacing, int justification)
{
    const bool old = g->mWriteColoredString;
    g->mWriteColoredString = true;
    const int height = g->DrawWrappedText(text, rect, lineSpacing, justification);
    g->mWriteColoredString = old;
    return height;
}

int Widget::GetWordWrappedHeight(Graphics* g, int width, const std::string& text, int lineSpacing)
{
    return g->GetWrappedTextHeight(text, width, lineSpacing);
}

int Widget::GetNumDigits(int number)
{
    // Zero gives 1, 9 gives 1, 10 gives 2 and 12345 gives 5; any negative number gives 1.
    int digits = 1;
    while (number >= 10) {
        number /= 10;
        ++digits;
    }
    return digits;
}

void Widget::WriteNumberFromStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing)
{
    if (g == nullptr || strip == nullptr)
        return;
    // The strip has no minus sign: a negative number shows as 0.
    if (number < 0)
        number = 0;
    // The strip is read as ten equal cells. Digit d sits at d times the cell width: the whole
    // strip is drawn shifted left by that amount, through a clip one cell wide. For 307 on a strip
    // 100 wide, the cells are 10 wide and the digit 3 is drawn with the strip at x - 30, clipped
    // to x .. x + 9.
    const int cellWidth = strip->GetWidth() / 10;
    const int digits = GetNumDigits(number);
    int divisor = 1;
    for (int i = 1; i < digits; ++i)
        divisor *= 10;
    int offset = 0;
    for (; divisor > 0; divisor /= 10) {
        const int digit = (number / divisor) % 10;
        // A fresh Graphics for each digit makes every clip start from the caller's state, rather
        // than narrowing the clip of the previous digit.
        Graphics* cell = Graphics::Create(*g);
        if (cell != nullptr) {
            cell->ClipRect(x + offset, y, cellWidth, strip->GetHeight());
            cell->DrawImage(strip, x + offset - digit * cellWidth, y);
            delete cell;
        }
        offset += cellWidth + spacing;
    }
}

bool Widget::Contains(int x, int y)
{
    // The point is in the parent's coordinates, as GetRect uses mX and mY.
    return GetRect().Contains(x, y);
}

Rect Widget::GetInsetRect()
{
    // The rectangle used for mouse hits in FindWidget is in parent coordinates, shrunk by the
    // mouse insets; with 64-bit sums clamped to int.
    return Rect(ClampToInt(int64_t(mX) + mMouseInsets.mLeft), ClampToInt(int64_t(mY) + mMouseInsets.mTop),
                ClampToInt(int64_t(mWidth) - mMouseInsets.mLeft - mMouseInsets.mRight),
                ClampToInt(int64_t(mHeight) - mMouseInsets.mTop - mMouseInsets.mBottom));
}

void Widget::FadeInDone() {}

void Widget::FadeOutDone() {}

void Widget::OnNotify(int code)
{
    (void)code;
}

void Widget::Update()
{
    WidgetContainer::Update();
}

void Widget::Draw(Graphics* g)
{
    // mContentFlag is passed through to DrawContent; DrawIfVisible passes false instead.
    DrawContent(g, mContentFlag);
}

} // namespace Quor
