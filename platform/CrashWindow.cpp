// The crash report's own windows on a connection of their own to the X server, drawn in memory
// with the system fonts and put on the screen whole.
#include "platform/CrashWindow.h"

#include "platform/Dialogs.h"
#include "platform/Text.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <vector>

namespace plat {

namespace {

// A display that turns the window's connection away is asked again, 20 times 100 ms apart.
constexpr int kOpenTries = 20;
// Together with the try count above, this bounds the wait for a busy display at about two seconds
// beyond the first try.
constexpr int kOpenPauseMs = 100;
// Colours are 0xRRGGBB values written straight into the pixel words, which matches the 24-bit
// visuals that Open accepts.
constexpr uint32_t kWindowColour = 0xF0F0F0;
constexpr uint32_t kBoxColour = 0xFFFFFF;
constexpr uint32_t kBoxBorder = 0x7A7A7A;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonBorder = 0xADADAD;
constexpr uint32_t kPressedFace = 0xCCE4F7;
constexpr uint32_t kPressedBorder = 0x005499;
constexpr uint32_t kTextColour = 0x000000;
constexpr uint32_t kDisabledText = 0xA0A0A0;
constexpr uint32_t kDisabledBorder = 0xBFBFBF;
constexpr uint32_t kScrollTrack = 0xF0F0F0;
constexpr uint32_t kScrollThumb = 0xC2C2C2;
constexpr uint32_t kScrollArrow = 0x606060;
constexpr uint32_t kSelectionFace = 0x0078D7;
constexpr uint32_t kSelectedText = 0xFFFFFF;
// The inset of a box's text from each edge; Layout takes it off both sides, so a box loses twice
// this much width and height.
constexpr int kBoxMargin = 4;
// Also the side of each arrow square at the ends of a report box's scroll bar.
constexpr int kScrollBarWidth = 17;
// The shortest thumb, unless the track itself is shorter.
constexpr int kMinThumb = 8;
// Lines a report box moves for each wheel step.
constexpr int kWheelLines = 3;

// Point sizes at 96 dots per inch.
int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

// Labels draw wrapped text with no box. Only the first text box takes typing. Buttons end Wait
// with their index. Report boxes scroll.
enum class Kind { Label, TextBox, Button, Report };

// One entry of mControls; its index is the id that the Add methods return and that Wait answers
// with. Controls are never removed, so ids stay valid.
struct Control {
    Kind kind;
    int x, y, width, height;
    std::string text;
    CrashWindow::Font font;
    // A text box's limit in bytes, kept by AddTypedText and SetText; the other kinds are made with
    // 0.
    size_t maxLength;
    bool enabled = true;
    int top = 0; // a report box: its first line shown
};

// A line of a wrapped text: where it starts in the text and how many characters it has.
struct Span {
    // Offsets in bytes into the control's text; a line's '\r\n' or '\n' is in no span.
    size_t start = 0, length = 0;
};

// Where a control's text stands: its wrapped lines, the first of them shown, the rectangle the
// lines are drawn in and their height.
struct TextLayout {
    std::vector<Span> lines;
    // The index of the first line drawn: a report box's top, or the last lines of a text box.
    size_t first = 0;
    // lineHeight is at least 1, so dividing a height by it is always defined.
    int x = 0, y = 0, width = 0, height = 0, lineHeight = 1;
};

// Where the parts of a report box's scroll bar lie (window coordinates) and how far it scrolls.
struct ScrollParts {
    // upY and downY are the tops of the up and down arrow squares; the track lies between them.
    int barX = 0, upY = 0, downY = 0, trackY = 0, trackH = 0;
    int thumbY = 0, thumbH = 0;
    // lines is the number of wrapped lines, shown is how many fit (at least 1), and maxTop is the
    // largest first line that can be shown.
    int lines = 0, shown = 1, maxTop = 0;
};

} // namespace

// Holds all of the window's state behind CrashWindow. Changes only set mDirty, and Wait draws and
// puts the whole image when it finds mDirty set.
struct CrashWindow::Impl {
    ~Impl();

    bool Open(const std::string& title, int x, int y, int width, int height);
    // Turns one X event into kNothing, kClosed or the index of the button chosen.
    int Handle(XEvent& event);
    void Draw();
    void Present();
    void Insert(const std::string& text);
    void Backspace();
    // Selecting text in a label, a report box or a text box, and copying it: the selection is
    // offered as the X primary selection, what is copied as the clipboard.
    int SelectableAt(int x, int y) const;
    TextLayout Layout(const Control& c) const;
    // The byte offset in c's text of the character boundary nearest a window point.
    size_t OffsetAt(const Control& c, int x, int y) const;
    void Select(int control, size_t anchor, size_t caret);
    void DropSelection();
    std::string SelectedText() const;
    void OwnPrimary(Time time);
    void Copy(Time time);
    void SelectAll(Time time);
    void AnswerRequest(const XSelectionRequestEvent& request);
    // Draws a control's lines from the first one shown, its selection over them.
    void DrawLines(const Control& c, const TextLayout& layout, int controlIndex);
    void RequestPaste(Atom target);
    void TakePaste(const XSelectionEvent& event);
    int ButtonAt(int x, int y) const;
    // The first text box in control order, which gets typing and pastes; -1 when there is none.
    int FocusBox() const;
    int ReportAt(int x, int y) const;
    // Computed afresh on each call from the current text and top, so it never goes stale.
    ScrollParts Scroll(const Control& c) const;
    // Moves a report box to the first line asked for, kept within its lines.
    void ScrollTo(Control& c, int top);
    // A press on a report box's scroll bar; true when it was one.
    bool PressScrollBar(Control& c, int x, int y);
    void DragThumb(int y);
    void DrawReport(const Control& c);
    void DrawArrow(int x, int y, bool up);

    void Fill(int x, int y, int width, int height, uint32_t colour);
    void Frame(int x, int y, int width, int height, uint32_t colour);
    // Draws one line of text with its top-left corner at (x, y), clipped to the clip rectangle.
    void DrawLine(TextFont* font, const std::string& line, int x, int y, int clipX, int clipY, int clipW,
                  int clipH, uint32_t colour = kTextColour);
    std::vector<Span> Wrap(TextFont* font, const std::string& text, int width) const;

    // Why Open failed; CrashWindow::Open keeps it when it replaces the half-made Impl.
    std::string mError;
    Display* mDisplay = nullptr;
    Window mWindow = 0;
    GC mGc = nullptr;
    // Points into mPixels without a copy, so mPixels must keep its size and storage from Open on.
    XImage* mImage = nullptr;
    // Interned once in Open and compared against event fields in Handle and AnswerRequest.
    Atom mDeleteWindow = 0, mClipboard = 0, mUtf8 = 0, mPasteProperty = 0, mTargets = 0;
    int mWidth = 0, mHeight = 0;
    // One 32-bit 0x00RRGGBB word per pixel, row after row of mWidth pixels.
    std::vector<uint32_t> mPixels;
    // Scratch coverage of one line of text (0 to 255 per pixel of the clip rectangle), reused by
    // DrawLine.
    std::vector<uint8_t> mCoverage;
    // Indexed by a control's Font value, as set in Open.
    TextFont* mFonts[3] = {};
    std::vector<Control> mControls;
    // The button where button 1 went down; -1 when none.
    int mPressed = -1;
    int mDefaultButton = -1; // the button Enter answers with
    bool mEscapeCloses = false;
    int mDragged = -1;     // the report box whose thumb is dragged
    int mDragOffset = 0;   // where in the thumb it was taken
    bool mDirty = true;
    int mSelControl = -1;  // the control whose text is selected
    size_t mSelAnchor = 0; // where the selection was begun
    size_t mSelCaret = 0;  // where it ends now
    bool mSelecting = false;
    std::string mCopied; // the clipboard's text while this window holds the clipboard
    bool mOwnsClipboard = false;
};

// Frees in an order where the display is closed last, because the GC and the window are freed
// through it.
CrashWindow::Impl::~Impl()
{
    for (TextFont*& font : mFonts)
        if (font != nullptr)
            DestroyTextFont(font);
    if (mImage != nullptr) {
        // XDestroyImage would free data itself; clearing it leaves the buffer to mPixels, which
        // owns it.
        mImage->data = nullptr; // the pixels are ours
        XDestroyImage(mImage);
    }
    if (mDisplay != nullptr) {
        if (mGc != nullptr)
            XFreeGC(mDisplay, mGc);
        if (mWindow != 0)
            XDestroyWindow(mDisplay, mWindow);
        XCloseDisplay(mDisplay);
    }
}

// Needs a positive size. On any failure it returns false with mError set, and the caller throws
// this Impl away, so the destructor frees whatever was made.
bool CrashWindow::Impl::Open(const std::string& title, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0) {
        mError = "the window has no size";
        return false;
    }
    // A server that is busy may turn a connection away for a moment (its queue of connections
    // full): the window is the last word of a crashed program, so it asks again for a while.
    mDisplay = XOpenDisplay(nullptr);
    const char* named = std::getenv("DISPLAY");
    for (int tries = 0; mDisplay == nullptr && named != nullptr && *named != '\0' && tries < kOpenTries; ++tries) {
        // A poll on no descriptors is a plain pause of kOpenPauseMs.
        poll(nullptr, 0, kOpenPauseMs);
        mDisplay = XOpenDisplay(nullptr);
    }
    if (mDisplay == nullptr) {
        mError = "no X display can be opened";
        return false;
    }
    const int screen = DefaultScreen(mDisplay);
    Visual* visual = DefaultVisual(mDisplay, screen);
    const int depth = DefaultDepth(mDisplay, screen);
    // Drawing writes 0xRRGGBB words, so any other visual is turned down rather than shown in wrong
    // colours.
    if ((depth != 24 && depth != 32) || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF) {
        mError = "the display's colours are not 24-bit RGB";
        return false;
    }
    mWidth = width;
    mHeight = height;
    // Filled with the window colour so the first Present shows an empty window and no garbage.
    mPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kWindowColour);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = kWindowColour;
    // Button1MotionMask reports motion only while button 1 is held, which is all that thumb drags
    // and selection drags need. StructureNotifyMask brings the MapNotify where focus is taken.
    attributes.event_mask =
        ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask | StructureNotifyMask;
    mWindow = XCreateWindow(mDisplay, RootWindow(mDisplay, screen), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, depth, InputOutput, visual, CWBackPixel | CWEventMask,
                            &attributes);
    // The image uses 32-bit padding and width * 4 bytes a row, exactly the layout of mPixels.
    mImage = XCreateImage(mDisplay, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                          reinterpret_cast<char*>(mPixels.data()), static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 32, width * 4);
    if (mWindow == 0 || mImage == nullptr) {
        mError = "the window cannot be made";
        return false;
    }
    mImage->byte_order = LSBFirst; // the pixels are native 32-bit words
    mGc = XCreateGC(mDisplay, mWindow, 0, nullptr);

    // A fixed size at the place asked for, a caption with a close box.
    XSizeHints* size = XAllocSizeHints();
    if (size != nullptr) {
        // Equal minimum and maximum sizes ask the window manager for a window that cannot be
        // resized.
        size->flags = USPosition | PPosition | PMinSize | PMaxSize;
        size->x = x;
        size->y = y;
        size->min_width = size->max_width = width;
        size->min_height = size->max_height = height;
        XSetWMNormalHints(mDisplay, mWindow, size);
        XFree(size);
    }
    XWMHints* hints = XAllocWMHints();
    if (hints != nullptr) {
        // Asks the window manager to give the window keyboard focus.
        hints->flags = InputHint;
        hints->input = True;
        XSetWMHints(mDisplay, mWindow, hints);
        XFree(hints);
    }
    XStoreName(mDisplay, mWindow, title.c_str()); // plain ASCII titles
    mUtf8 = XInternAtom(mDisplay, "UTF8_STRING", False);
    // _NET_WM_NAME holds UTF-8, and the title is held as Windows-1252, so it is converted first.
    const std::string utf8Title = Cp1252ToUtf8(title);
    XChangeProperty(mDisplay, mWindow, XInternAtom(mDisplay, "_NET_WM_NAME", False), mUtf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8Title.data()), static_cast<int>(utf8Title.size()));
    mDeleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
    // With this protocol the close box sends a ClientMessage, which Handle answers as kClosed,
    // instead of the connection being cut.
    XSetWMProtocols(mDisplay, mWindow, &mDeleteWindow, 1);
    mClipboard = XInternAtom(mDisplay, "CLIPBOARD", False);
    // The property on this window into which a clipboard owner puts the text asked for by a paste.
    mPasteProperty = XInternAtom(mDisplay, "QUOR_PASTE", False);
    mTargets = XInternAtom(mDisplay, "TARGETS", False);

    // At 96 dpi, 8 points gives (8 * 96 + 36) / 72 = 804 / 72 = 11 pixels, and 9 points gives 900
    // / 72, which rounds down to 12.
    mFonts[kFontDialog] = CreateTextFont("Tahoma", PointsToPixels(8), false, false, false);
    mFonts[kFontMessage] = CreateTextFont("Arial", PointsToPixels(9), true, false, false);
    mFonts[kFontFixed] = CreateTextFont("Courier New", PointsToPixels(8), false, false, false);
    return true;
}

int CrashWindow::Impl::FocusBox() const
{
    for (size_t i = 0; i < mControls.size(); ++i)
        if (mControls[i].kind == Kind::TextBox)
            return static_cast<int>(i);
    return -1;
}

// Disabled buttons cannot be hit. Where buttons overlap, the first one added wins.
int CrashWindow::Impl::ButtonAt(int x, int y) const
{
    for (size_t i = 0; i < mControls.size(); ++i) {
        const Control& c = mControls[i];
        if (c.kind == Kind::Button && c.enabled && x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height)
            return static_cast<int>(i);
    }
    return -1;
}

int CrashWindow::Impl::ReportAt(int x, int y) const
{
    for (size_t i = 0; i < mControls.size(); ++i) {
        const Control& c = mControls[i];
        if (c.kind == Kind::Report && x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height)
            return static_cast<int>(i);
    }
    return -1;
}

ScrollParts CrashWindow::Impl::Scroll(const Control& c) const
{
    ScrollParts p;
    TextFont* font = mFonts[c.font];
    const int lineHeight = std::max(GetTextFontMetrics(font).mHeight, 1);
    const int textW = c.width - 2 * kBoxMargin - kScrollBarWidth;
    p.lines = static_cast<int>(Wrap(font, c.text, textW - 2).size());
    p.shown = std::max((c.height - 2 * kBoxMargin) / lineHeight, 1);
    p.maxTop = std::max(p.lines - p.shown, 0);
    // The bar lies just inside the box's right border, and the up arrow just inside its top
    // border.
    p.barX = c.x + c.width - 1 - kScrollBarWidth;
    p.upY = c.y + 1;
    p.downY = c.y + c.height - 1 - kScrollBarWidth;
    p.trackY = p.upY + kScrollBarWidth;
    // Clamped for a box too short to hold both arrow squares.
    p.trackH = std::max(p.downY - p.trackY, 0);
    if (p.maxTop == 0) {
        p.thumbH = 0; // nothing to scroll: no thumb
        p.thumbY = p.trackY;
        return p;
    }
    p.thumbH = std::min(std::max(p.trackH * p.shown / p.lines, kMinThumb), p.trackH);
    p.thumbY = p.trackY + (p.trackH - p.thumbH) * c.top / p.maxTop;
    return p;
}

// Uses maxTop for the current text, and sets mDirty only when top really moves, so repeated wheel
// steps at an end draw nothing.
void CrashWindow::Impl::ScrollTo(Control& c, int top)
{
    const int clamped = std::clamp(top, 0, Scroll(c).maxTop);
    if (clamped != c.top) {
        c.top = clamped;
        mDirty = true;
    }
}

// From top to bottom: the up arrow moves one line up, the track above the thumb moves a page up,
// the thumb starts a drag, the track below moves a page down, and the down arrow moves one line
// down. Without a thumb, presses on the track do nothing but still count as taken.
bool CrashWindow::Impl::PressScrollBar(Control& c, int x, int y)
{
    const ScrollParts p = Scroll(c);
    if (x < p.barX || x >= p.barX + kScrollBarWidth || y < p.upY || y >= p.downY + kScrollBarWidth)
        return false;
    if (y < p.trackY)
        ScrollTo(c, c.top - 1);
    else if (y >= p.downY)
        ScrollTo(c, c.top + 1);
    else if (p.thumbH > 0 && y < p.thumbY)
        ScrollTo(c, c.top - p.shown);
    else if (p.thumbH > 0 && y >= p.thumbY + p.thumbH)
        ScrollTo(c, c.top + p.shown);
    else if (p.thumbH > 0) {
        // The index is the pointer's distance from the start of mControls, so c must be an element
        // of it. The drag lasts until button 1 is released.
        mDragged = static_cast<int>(&c - mControls.data());
        // Keeping the grip point stops the thumb from jumping its top to the pointer.
        mDragOffset = y - p.thumbY;
    }
    return true;
}

// Maps the thumb's place to the nearest top line. Example: with room 75, maxTop 30 and the thumb
// at 37, (37 * 30 + 37) / 75 = 1147 / 75 gives top 15.
void CrashWindow::Impl::DragThumb(int y)
{
    if (mDragged < 0)
        return;
    Control& c = mControls[static_cast<size_t>(mDragged)];
    const ScrollParts p = Scroll(c);
    const int room = p.trackH - p.thumbH;
    // There is no room when the thumb fills the track.
    if (room <= 0)
        return;
    const int at = std::clamp(y - mDragOffset - p.trackY, 0, room);
    ScrollTo(c, (at * p.maxTop + room / 2) / room);
}

// Appends at the end of the text only, since there is no caret to insert at. A selection in the
// box is dropped first because the text it marks is changing.
void CrashWindow::Impl::Insert(const std::string& text)
{
    const int box = FocusBox();
    if (box < 0)
        return;
    if (mSelControl == box)
        DropSelection();
    Control& c = mControls[static_cast<size_t>(box)];
    AddTypedText(c.text, text, c.maxLength);
    mDirty = true;
}

// Takes a '\r\n' away as one, so a line break never leaves a lone '\r' behind.
void CrashWindow::Impl::Backspace()
{
    const int box = FocusBox();
    if (box < 0)
        return;
    if (mSelControl == box)
        DropSelection();
    std::string& text = mControls[static_cast<size_t>(box)].text;
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    else if (!text.empty())
        text.pop_back();
    mDirty = true;
}

// Asks the clipboard's owner to put its text, converted to target, into mPasteProperty. The answer
// comes as a SelectionNotify that Handle passes to TakePaste.
void CrashWindow::Impl::RequestPaste(Atom target)
{
    XConvertSelection(mDisplay, mClipboard, target, mPasteProperty, mWindow, CurrentTime);
}

// Tries UTF-8 first and then Latin-1 once; a second refusal ends the paste with nothing added.
void CrashWindow::Impl::TakePaste(const XSelectionEvent& event)
{
    if (event.property == None) {
        // No UTF-8 text on offer: ask again for Latin-1 text.
        if (event.target == mUtf8)
            RequestPaste(XA_STRING);
        return;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Deleting the property after reading tells the owner the transfer is done. A length of
    // LONG_MAX / 4 in 32-bit units asks for all of it.
    if (XGetWindowProperty(mDisplay, mWindow, mPasteProperty, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success)
        return;
    std::string text;
    // Only 8-bit data is taken; with any other format the text stays empty and nothing is added.
    if (data != nullptr && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    // Replies of any other type are ignored.
    if (type == mUtf8)
        Insert(Utf8ToCp1252(text));
    else if (type == XA_STRING)
        Insert(text); // Latin-1 is Windows-1252 where it matters
}

// Only records changes in mDirty; Wait draws them.
int CrashWindow::Impl::Handle(XEvent& event)
{
    switch (event.type) {
    case Expose:
        // A count of 0 marks the last Expose of a series, so a series costs one redraw.
        if (event.xexpose.count == 0)
            mDirty = true;
        break;
    case MapNotify:
        // Takes keyboard focus once the window is mapped, so keys go to it at once.
        XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
        break;
    case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == mDeleteWindow)
            return kClosed;
        break;
    case ButtonPress: {
        const int report = ReportAt(event.xbutton.x, event.xbutton.y);
        // Buttons 4 and 5 are the wheel, and move a report box under the pointer by kWheelLines.
        if (report >= 0 && (event.xbutton.button == Button4 || event.xbutton.button == Button5)) {
            Control& c = mControls[static_cast<size_t>(report)];
            ScrollTo(c, c.top + (event.xbutton.button == Button4 ? -kWheelLines : kWheelLines));
        } else if (event.xbutton.button == Button1) {
            // A press taken by a scroll bar starts neither a button press nor a selection.
            if (report >= 0 && PressScrollBar(mControls[static_cast<size_t>(report)], event.xbutton.x, event.xbutton.y))
                break;
            mPressed = ButtonAt(event.xbutton.x, event.xbutton.y);
            mDirty = true;
            // A press on a button starts no selection. A press on a label, a text box or a report
            // box starts one, and a press on empty space leaves the selection as it is.
            const int text = mPressed < 0 ? SelectableAt(event.xbutton.x, event.xbutton.y) : -1;
            if (text >= 0) {
                const size_t at = OffsetAt(mControls[static_cast<size_t>(text)], event.xbutton.x, event.xbutton.y);
                // Shift extends the selection from its old anchor, but only within the same
                // control.
                const bool extend = (event.xbutton.state & ShiftMask) != 0 && text == mSelControl;
                Select(text, extend ? mSelAnchor : at, at);
                mSelecting = true;
            }
        }
        break;
    }
    case MotionNotify:
        if (mDragged >= 0) {
            // A thumb drag takes all motion until release, so a selection cannot grow during it.
            DragThumb(event.xmotion.y);
        } else if (mSelecting && mSelControl >= 0) {
            // Dragged past a report box's top or bottom, the selection scrolls it on.
            Control& c = mControls[static_cast<size_t>(mSelControl)];
            if (c.kind == Kind::Report) {
                const TextLayout layout = Layout(c);
                // Each motion event past the edge moves one line, so the selection scrolls on only
                // while the pointer keeps moving.
                if (event.xmotion.y < layout.y)
                    ScrollTo(c, c.top - 1);
                else if (event.xmotion.y >= layout.y + layout.height)
                    ScrollTo(c, c.top + 1);
            }
            // OffsetAt clamps the point to the rows shown, so a point past an edge maps to the
            // first or last row shown.
            Select(mSelControl, mSelAnchor, OffsetAt(c, event.xmotion.x, event.xmotion.y));
        }
        break;
    case ButtonRelease:
        // Releasing button 1 ends any drag. A selection just finished is offered as PRIMARY.
        if (event.xbutton.button == Button1) {
            mDragged = -1;
            if (mSelecting) {
                mSelecting = false;
                OwnPrimary(event.xbutton.time);
            }
        }
        // A button answers only when released over the same button it went down on; releasing
        // elsewhere cancels the press.
        if (event.xbutton.button == Button1 && mPressed >= 0) {
            const int pressed = mPressed;
            mPressed = -1;
            mDirty = true;
            if (ButtonAt(event.xbutton.x, event.xbutton.y) == pressed)
                return pressed;
        }
        break;
    case KeyPress: {
        char chars[32];
        KeySym sym = NoSymbol;
        // n is the number of bytes the key types, and sym is the key's symbol used for the
        // shortcuts below.
        const int n = XLookupString(&event.xkey, chars, sizeof chars, &sym, nullptr);
        const bool control = (event.xkey.state & ControlMask) != 0;
        // The branches are in priority order. Control shortcuts come first so that Ctrl+C is not
        // typed. Enter picks the enabled default button only when there is no text box; otherwise
        // it types a line break.
        if ((control && (sym == XK_c || sym == XK_C)) || (control && sym == XK_Insert))
            Copy(event.xkey.time);
        else if (control && (sym == XK_a || sym == XK_A))
            SelectAll(event.xkey.time);
        else if ((control && (sym == XK_v || sym == XK_V)) || ((event.xkey.state & ShiftMask) && sym == XK_Insert))
            RequestPaste(mUtf8);
        else if ((sym == XK_Return || sym == XK_KP_Enter) && FocusBox() < 0 && mDefaultButton >= 0 &&
                 mControls[static_cast<size_t>(mDefaultButton)].enabled)
            return mDefaultButton;
        else if (sym == XK_Escape && mEscapeCloses)
            return kClosed;
        else if (sym == XK_Return || sym == XK_KP_Enter)
            Insert("\r\n");
        else if (sym == XK_BackSpace)
            Backspace();
        else if (!control && n > 0)
            Insert(std::string(chars, static_cast<size_t>(n)));
        break;
    }
    case SelectionNotify:
        // Takes the answer to this window's paste, or a refusal (None), which may lead to the
        // Latin-1 retry.
        if (event.xselection.property == mPasteProperty || event.xselection.property == None)
            TakePaste(event.xselection);
        break;
    case SelectionRequest:
        AnswerRequest(event.xselectionrequest);
        break;
    case SelectionClear:
        // Another program took the selection or the clipboard.
        if (event.xselectionclear.selection == XA_PRIMARY) {
            // The highlight goes when another program owns PRIMARY, so only one program shows a
            // selection.
            DropSelection();
        } else if (event.xselectionclear.selection == mClipboard) {
            // The clipboard is no longer this window's, so its copy of the text is no longer
            // needed.
            mOwnsClipboard = false;
            mCopied.clear();
        }
        break;
    case MappingNotify:
        // Keeps XLookupString's keyboard mapping current after a change.
        XRefreshKeyboardMapping(&event.xmapping);
        break;
    default:
        break;
    }
    return kNothing;
}

// Clips to the window; a rectangle with no width or height, or one wholly outside the window,
// fills nothing.
void CrashWindow::Impl::Fill(int x, int y, int width, int height, uint32_t colour)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, mWidth), y1 = std::min(y + height, mHeight);
    for (int py = y0; py < y1; ++py)
        std::fill_n(&mPixels[static_cast<size_t>(py) * static_cast<size_t>(mWidth) + static_cast<size_t>(x0)],
                    std::max(x1 - x0, 0), colour);
}

// A one-pixel outline made of four fills, with each corner covered twice.
void CrashWindow::Impl::Frame(int x, int y, int width, int height, uint32_t colour)
{
    Fill(x, y, width, 1, colour);
    Fill(x, y + height - 1, width, 1, colour);
    Fill(x, y, 1, height, colour);
    Fill(x + width - 1, y, 1, height, colour);
}

// Renders the line's coverage into a buffer the size of the clip rectangle and blends colour over
// the pixels already there, one channel at a time.
void CrashWindow::Impl::DrawLine(TextFont* font, const std::string& line, int x, int y, int clipX, int clipY,
                                 int clipW, int clipH, uint32_t colour)
{
    clipW = std::min(clipW, mWidth - clipX);
    clipH = std::min(clipH, mHeight - clipY);
    if (line.empty() || clipW <= 0 || clipH <= 0 || clipX < 0 || clipY < 0)
        return;
    mCoverage.assign(static_cast<size_t>(clipW) * static_cast<size_t>(clipH), 0);
    // The text origin is given relative to the clip rectangle, so RenderText writes only inside
    // mCoverage.
    RenderText(font, line.data(), line.size(), mCoverage.data(), clipW, clipH, x - clipX, y - clipY);
    for (int py = 0; py < clipH; ++py) {
        for (int px = 0; px < clipW; ++px) {
            const uint32_t a = mCoverage[static_cast<size_t>(py) * static_cast<size_t>(clipW) + static_cast<size_t>(px)];
            if (a == 0)
                continue;
            uint32_t& pixel =
                mPixels[static_cast<size_t>(clipY + py) * static_cast<size_t>(mWidth) + static_cast<size_t>(clipX + px)];
            uint32_t out = 0;
            // Shifts 0, 8 and 16 blend blue, green and red; the top byte stays 0. Example: back
            // 240, fore 0 and a = 128 give (240 * 127 + 127) / 255 = 120.
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t back = (pixel >> shift) & 0xFF, fore = (colour >> shift) & 0xFF;
                out |= ((back * (255 - a) + fore * a + 127) / 255) << shift;
            }
            pixel = out;
        }
    }
}

// Wraps text into spans no wider than width. Each '\n' starts a paragraph and a '\r' before it is
// left out. Every paragraph gives at least one span, even an empty one, so no text gives a single
// empty line. Example: "aa bb" with room for 4 characters gives {0,3} ("aa ") and {3,2} ("bb").
std::vector<Span> CrashWindow::Impl::Wrap(TextFont* font, const std::string& text, int width) const
{
    const auto widthOf = [&](size_t start, size_t count) { return MeasureText(font, text.data() + start, count); };
    std::vector<Span> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        size_t paragraphEnd = end == std::string::npos ? text.size() : end;
        if (paragraphEnd > start && text[paragraphEnd - 1] == '\r')
            --paragraphEnd;
        // Greedy at spaces; a word wider than the line is cut where it reaches the edge. The
        // line runs from lineStart to i.
        size_t lineStart = start, i = start;
        while (i < paragraphEnd) {
            size_t wordEnd = text.find(' ', i);
            wordEnd = wordEnd == std::string::npos || wordEnd >= paragraphEnd ? paragraphEnd : wordEnd + 1;
            // The word's trailing space counts in the width. A one-character word at the start of
            // a line is taken even when too wide, so every pass moves i forward.
            if (widthOf(lineStart, wordEnd - lineStart) <= width || (i == lineStart && wordEnd - i == 1)) {
                i = wordEnd;
            } else if (i > lineStart) {
                lines.push_back({lineStart, i - lineStart});
                lineStart = i;
            } else {
                // A word too wide for a line of its own is cut after as many characters as fit,
                // and at least one.
                size_t n = 1;
                while (n < wordEnd - i && widthOf(i, n + 1) <= width)
                    ++n;
                lines.push_back({i, n});
                i += n;
                lineStart = i;
            }
        }
        // The paragraph's last line, which can be empty.
        lines.push_back({lineStart, i - lineStart});
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

// Labels use their whole rectangle. Boxes are inset by kBoxMargin, and a report box also loses its
// scroll bar's width. The wrap width is 2 less than the text area.
TextLayout CrashWindow::Impl::Layout(const Control& c) const
{
    TextFont* font = mFonts[c.font];
    TextLayout layout;
    layout.lineHeight = std::max(GetTextFontMetrics(font).mHeight, 1);
    if (c.kind == Kind::Label) {
        layout.x = c.x;
        layout.y = c.y;
        layout.width = c.width;
        layout.height = c.height;
        layout.lines = Wrap(font, c.text, c.width);
        return layout;
    }
    layout.x = c.x + kBoxMargin;
    layout.y = c.y + kBoxMargin;
    layout.width = c.width - 2 * kBoxMargin - (c.kind == Kind::Report ? kScrollBarWidth : 0);
    layout.height = c.height - 2 * kBoxMargin;
    layout.lines = Wrap(font, c.text, layout.width - 2);
    if (c.kind == Kind::Report) {
        layout.first = static_cast<size_t>(std::max(c.top, 0));
    } else {
        // A text box shows its last lines.
        const size_t shown = static_cast<size_t>(std::max(layout.height / layout.lineHeight, 1));
        // Showing a text box's last lines keeps the newest typing in sight.
        layout.first = layout.lines.size() > shown ? layout.lines.size() - shown : 0;
    }
    return layout;
}

// Labels can be selected too, as can any control that is not a button; the first one in order
// wins.
int CrashWindow::Impl::SelectableAt(int x, int y) const
{
    for (size_t i = 0; i < mControls.size(); ++i) {
        const Control& c = mControls[i];
        if (c.kind != Kind::Button && x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height)
            return static_cast<int>(i);
    }
    return -1;
}

// Rows above or below the text map to the first or last row shown. A boundary is chosen when the
// point lies before the midpoint of the next character. Example: with a first character 7 pixels
// wide, the midpoint is (0 + 7 + 1) / 2 = 4, so along 3 gives offset 0 and along 4 gives 1.
size_t CrashWindow::Impl::OffsetAt(const Control& c, int x, int y) const
{
    const TextLayout layout = Layout(c);
    if (layout.lines.empty())
        return 0;
    // The row under the point, kept to the rows shown.
    const int rows = std::max(layout.height / layout.lineHeight, 1);
    const int row = std::clamp(y < layout.y ? -1 : (y - layout.y) / layout.lineHeight, 0, rows - 1);
    const size_t index = std::min(layout.first + static_cast<size_t>(row), layout.lines.size() - 1);
    const Span line = layout.lines[index];
    // The character boundary nearest to the point.
    TextFont* font = mFonts[c.font];
    const int along = x - layout.x;
    size_t n = 0;
    int before = 0;
    while (n < line.length) {
        const int after = MeasureText(font, c.text.data() + line.start, n + 1);
        if (along < (before + after + 1) / 2)
            break;
        before = after;
        ++n;
    }
    return line.start + n;
}

// Sets mDirty only on a real change, so motion that does not move the caret draws nothing.
void CrashWindow::Impl::Select(int control, size_t anchor, size_t caret)
{
    if (control != mSelControl || anchor != mSelAnchor || caret != mSelCaret)
        mDirty = true;
    mSelControl = control;
    mSelAnchor = anchor;
    mSelCaret = caret;
}

// Also ends a drag selection. PRIMARY stays owned, but AnswerRequest then finds no text and
// refuses requests.
void CrashWindow::Impl::DropSelection()
{
    if (mSelControl >= 0)
        mDirty = true;
    mSelControl = -1;
    mSelAnchor = mSelCaret = 0;
    mSelecting = false;
}

// Anchor and caret may be in either order and are clamped to the text's size. A '\r' is dropped
// when the full text has '\n' after it, even when that '\n' lies past the selection's end.
std::string CrashWindow::Impl::SelectedText() const
{
    if (mSelControl < 0)
        return std::string();
    const std::string& text = mControls[static_cast<size_t>(mSelControl)].text;
    const size_t from = std::min({mSelAnchor, mSelCaret, text.size()});
    const size_t to = std::min(std::max(mSelAnchor, mSelCaret), text.size());
    // Lines end in "\n" on this desktop.
    std::string out;
    for (size_t i = from; i < to; ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

// Claims PRIMARY only for a selection that is not empty.
void CrashWindow::Impl::OwnPrimary(Time time)
{
    if (!SelectedText().empty())
        XSetSelectionOwner(mDisplay, XA_PRIMARY, mWindow, time);
}

// Keeps a snapshot, so later selection changes do not alter what was copied. Ownership is read
// back because the server can refuse the claim; then the copy is dropped.
void CrashWindow::Impl::Copy(Time time)
{
    const std::string text = SelectedText();
    if (text.empty())
        return;
    mCopied = text;
    XSetSelectionOwner(mDisplay, mClipboard, mWindow, time);
    mOwnsClipboard = XGetSelectionOwner(mDisplay, mClipboard) == mWindow;
    if (!mOwnsClipboard)
        mCopied.clear();
}

void CrashWindow::Impl::SelectAll(Time time)
{
    // The text already selected in, else the text box, else the first report box.
    int control = mSelControl >= 0 ? mSelControl : FocusBox();
    // The condition stops the loop at the first report box.
    for (size_t i = 0; control < 0 && i < mControls.size(); ++i)
        if (mControls[i].kind == Kind::Report)
            control = static_cast<int>(i);
    if (control < 0)
        return;
    Select(control, 0, mControls[static_cast<size_t>(control)].text.size());
    OwnPrimary(time);
}

// Always answers with a SelectionNotify. A property of None in the reply tells the requester it
// was refused, as happens with no text or an unknown target.
void CrashWindow::Impl::AnswerRequest(const XSelectionRequestEvent& request)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request.display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // A requester from before the property was named gives none: the target names it then.
    const Atom property = request.property != None ? request.property : request.target;
    const bool clipboard = request.selection == mClipboard;
    // The clipboard is answered from the copy made by Copy, and PRIMARY from the live selection.
    const std::string text = clipboard ? (mOwnsClipboard ? mCopied : std::string())
                                       : (request.selection == XA_PRIMARY ? SelectedText() : std::string());
    if (!text.empty() && request.target == mTargets) {
        const Atom targets[] = {mTargets, mUtf8, XA_STRING};
        XChangeProperty(mDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 3);
        reply.xselection.property = property;
    } else if (!text.empty() && (request.target == mUtf8 || request.target == XA_STRING)) {
        std::string out = request.target == mUtf8 ? Cp1252ToUtf8(text) : text;
        if (request.target == XA_STRING) // Latin-1: the characters it lacks become '?'
            for (char& ch : out)
                if (static_cast<unsigned char>(ch) >= 0x80 && static_cast<unsigned char>(ch) < 0xA0)
                    ch = '?';
        // More than one request can carry is refused rather than cut.
        const long most = std::max(XExtendedMaxRequestSize(mDisplay), XMaxRequestSize(mDisplay)) * 4 - 256;
        if (static_cast<long>(out.size()) <= most) {
            XChangeProperty(mDisplay, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(out.data()), static_cast<int>(out.size()));
            reply.xselection.property = property;
        }
    }
    // An event mask of 0 sends the reply to the client that made the requestor window. The flush
    // lets it leave at once, even while Wait sleeps in poll.
    XSendEvent(mDisplay, request.requestor, False, 0, &reply);
    XFlush(mDisplay);
}

// Draws each line clipped to the layout's rectangle and stops below it. The selected part of each
// line is painted blue and then drawn again in white at the width of the characters before it.
void CrashWindow::Impl::DrawLines(const Control& c, const TextLayout& layout, int controlIndex)
{
    TextFont* font = mFonts[c.font];
    const bool selected = controlIndex == mSelControl && mSelAnchor != mSelCaret;
    const size_t from = std::min(mSelAnchor, mSelCaret), to = std::max(mSelAnchor, mSelCaret);
    const int clipRight = layout.x + layout.width, clipBottom = layout.y + layout.height;
    int y = layout.y;
    for (size_t l = layout.first; l < layout.lines.size() && y < clipBottom; ++l) {
        const Span line = layout.lines[l];
        DrawLine(font, c.text.substr(line.start, line.length), layout.x, y, layout.x, layout.y, layout.width,
                 layout.height);
        // from and to are offsets into the whole text; a and b are their overlap with this line.
        const size_t a = std::max(from, line.start), b = std::min(to, line.start + line.length);
        if (selected && a < b) {
            // The selected characters white on the selection's blue.
            const int left = layout.x + MeasureText(font, c.text.data() + line.start, a - line.start);
            const int right = layout.x + MeasureText(font, c.text.data() + line.start, b - line.start);
            const int x0 = std::max(left, layout.x), x1 = std::min(right, clipRight);
            const int y0 = std::max(y, layout.y), y1 = std::min(y + layout.lineHeight, clipBottom);
            if (x1 > x0 && y1 > y0)
                Fill(x0, y0, x1 - x0, y1 - y0, kSelectionFace);
            DrawLine(font, c.text.substr(a, b - a), left, y, layout.x, layout.y, layout.width, layout.height,
                     kSelectedText);
        }
        y += layout.lineHeight;
    }
}

// Repaints everything from scratch. Controls are painted in the order they were added, so a later
// one covers an earlier one.
void CrashWindow::Impl::Draw()
{
    std::fill(mPixels.begin(), mPixels.end(), kWindowColour);
    const int focus = FocusBox();
    for (size_t i = 0; i < mControls.size(); ++i) {
        const Control& c = mControls[i];
        TextFont* font = mFonts[c.font];
        const int lineHeight = std::max(GetTextFontMetrics(font).mHeight, 1);
        switch (c.kind) {
        case Kind::Label:
            DrawLines(c, Layout(c), static_cast<int>(i));
            break;
        case Kind::TextBox: {
            Fill(c.x, c.y, c.width, c.height, kBoxColour);
            Frame(c.x, c.y, c.width, c.height, kBoxBorder);
            const TextLayout layout = Layout(c);
            DrawLines(c, layout, static_cast<int>(i));
            if (static_cast<int>(i) == focus) { // the caret after the last character
                // Wrap always gives at least one line, so back() has an element.
                const Span last = layout.lines.back();
                const int caretX = layout.x + MeasureText(font, c.text.data() + last.start, last.length);
                // The caret's row is counted from the first line shown.
                const int caretY = layout.y + static_cast<int>(layout.lines.size() - 1 - layout.first) * lineHeight;
                // Keeps the caret inside the text area when the last line fills its width.
                Fill(std::min(caretX, layout.x + layout.width - 1), caretY, 1, lineHeight, kTextColour);
            }
            break;
        }
        case Kind::Button: {
            const bool pressed = static_cast<int>(i) == mPressed;
            Fill(c.x, c.y, c.width, c.height, pressed ? kPressedFace : kButtonFace);
            Frame(c.x, c.y, c.width, c.height,
                  !c.enabled ? kDisabledBorder : pressed ? kPressedBorder : kButtonBorder);
            const int textWidth = MeasureText(font, c.text.data(), c.text.size());
            // Centres the caption and clips it inside the button's border.
            DrawLine(font, c.text, c.x + (c.width - textWidth) / 2, c.y + (c.height - lineHeight) / 2, c.x + 1,
                     c.y + 1, c.width - 2, c.height - 2, c.enabled ? kTextColour : kDisabledText);
            break;
        }
        case Kind::Report:
            DrawReport(c);
            break;
        }
    }
}

// For an up arrow the rows are 1, 3, 5 and 7 pixels wide, centred at kScrollBarWidth / 2 = 8; a
// down arrow has the same rows in reverse.
void CrashWindow::Impl::DrawArrow(int x, int y, bool up)
{
    // A small solid triangle in the middle of the arrow's square.
    for (int row = 0; row < 4; ++row) {
        const int half = up ? row : 3 - row;
        Fill(x + kScrollBarWidth / 2 - half, y + 6 + row, 2 * half + 1, 1, kScrollArrow);
    }
}

void CrashWindow::Impl::DrawReport(const Control& c)
{
    Fill(c.x, c.y, c.width, c.height, kBoxColour);
    Frame(c.x, c.y, c.width, c.height, kBoxBorder);
    DrawLines(c, Layout(c), static_cast<int>(&c - mControls.data()));
    const ScrollParts p = Scroll(c);
    // The track colour also covers both arrow squares, so the arrows are drawn on top of it.
    Fill(p.barX, p.upY, kScrollBarWidth, p.downY + kScrollBarWidth - p.upY, kScrollTrack);
    DrawArrow(p.barX, p.upY, true);
    DrawArrow(p.barX, p.downY, false);
    if (p.thumbH > 0)
        Fill(p.barX + 1, p.thumbY, kScrollBarWidth - 2, p.thumbH, kScrollThumb);
}

// Sends the whole image each time, not only the changed part.
void CrashWindow::Impl::Present()
{
    Draw();
    XPutImage(mDisplay, mWindow, mGc, mImage, 0, 0, 0, 0, static_cast<unsigned>(mWidth),
              static_cast<unsigned>(mHeight));
    XFlush(mDisplay);
    mDirty = false;
}

// Until Open succeeds there is no display, and Show, Hide and Wait return at once.
CrashWindow::CrashWindow() : mImpl(std::make_unique<Impl>()) {}

// Turns '\r', '\n' and '\r\n' into '\r\n', keeps tabs and drops other control characters. It stops
// at the first piece that would exceed maxLength, and what follows is lost. Example: with
// maxLength 5, text "abcd" and typed "\nx", the '\r\n' would make 6 bytes, so nothing is added.
void CrashWindow::AddTypedText(std::string& text, const std::string& typed, size_t maxLength)
{
    for (size_t i = 0; i < typed.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(typed[i]);
        std::string piece;
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n')
                ++i;
            piece = "\r\n";
        } else if (ch >= 0x20 || ch == '\t') {
            piece.assign(1, static_cast<char>(ch));
        }
        if (text.size() + piece.size() > maxLength)
            return;
        text += piece;
    }
}

CrashWindow::~CrashWindow() = default;

bool CrashWindow::Open(const std::string& title, int x, int y, int width, int height)
{
    // Opening again starts from a new Impl, which drops the old window and all controls. Controls
    // added before a first successful Open are kept.
    if (mImpl->mDisplay != nullptr)
        mImpl = std::make_unique<Impl>();
    if (mImpl->Open(title, x, y, width, height))
        return true;
    std::string error = mImpl->mError;
    mImpl = std::make_unique<Impl>(); // nothing half-made stays open
    // The error is kept across the reset so that Error can still report it.
    mImpl->mError = error;
    return false;
}

const std::string& CrashWindow::Error() const { return mImpl->mError; }

int CrashWindow::AddLabel(int x, int y, int width, int height, const std::string& text, Font font)
{
    mImpl->mControls.push_back({Kind::Label, x, y, width, height, text, font, 0});
    mImpl->mDirty = true;
    return static_cast<int>(mImpl->mControls.size()) - 1;
}

int CrashWindow::AddTextBox(int x, int y, int width, int height, size_t maxLength)
{
    // Text boxes start empty and use the fixed font.
    mImpl->mControls.push_back({Kind::TextBox, x, y, width, height, std::string(), kFontFixed, maxLength});
    mImpl->mDirty = true;
    return static_cast<int>(mImpl->mControls.size()) - 1;
}

int CrashWindow::AddButton(int x, int y, int width, int height, const std::string& text)
{
    mImpl->mControls.push_back({Kind::Button, x, y, width, height, text, kFontDialog, 0});
    mImpl->mDirty = true;
    return static_cast<int>(mImpl->mControls.size()) - 1;
}

int CrashWindow::AddReportBox(int x, int y, int width, int height, const std::string& text, Font font)
{
    mImpl->mControls.push_back({Kind::Report, x, y, width, height, text, font, 0});
    mImpl->mDirty = true;
    return static_cast<int>(mImpl->mControls.size()) - 1;
}

// Ids out of range are ignored. A disabled button cannot be pressed, and Enter does not choose it
// as the default.
void CrashWindow::SetEnabled(int control, bool enabled)
{
    if (control < 0 || static_cast<size_t>(control) >= mImpl->mControls.size())
        return;
    mImpl->mControls[static_cast<size_t>(control)].enabled = enabled;
    mImpl->mDirty = true;
}

// An id that is not a button, or is out of range, leaves no default button.
void CrashWindow::SetDefaultButton(int control)
{
    const bool button = control >= 0 && static_cast<size_t>(control) < mImpl->mControls.size() &&
                        mImpl->mControls[static_cast<size_t>(control)].kind == Kind::Button;
    mImpl->mDefaultButton = button ? control : -1;
}

void CrashWindow::SetEscapeCloses(bool closes) { mImpl->mEscapeCloses = closes; }

void CrashWindow::SetText(int control, const std::string& text)
{
    if (control < 0 || static_cast<size_t>(control) >= mImpl->mControls.size())
        return;
    Control& c = mImpl->mControls[static_cast<size_t>(control)];
    // Only a text box's text is cut to maxLength; its line breaks are kept as given.
    c.text = c.kind == Kind::TextBox ? text.substr(0, c.maxLength) : text;
    mImpl->mDirty = true;
}

std::string CrashWindow::GetText(int control) const
{
    if (control < 0 || static_cast<size_t>(control) >= mImpl->mControls.size())
        return std::string();
    return mImpl->mControls[static_cast<size_t>(control)].text;
}

void CrashWindow::Show()
{
    if (mImpl->mDisplay == nullptr)
        return;
    // Maps the window raised and draws at once, without waiting for the first Expose.
    XMapRaised(mImpl->mDisplay, mImpl->mWindow);
    mImpl->Present();
}

void CrashWindow::Hide()
{
    if (mImpl->mDisplay == nullptr)
        return;
    XUnmapWindow(mImpl->mDisplay, mImpl->mWindow);
    XFlush(mImpl->mDisplay);
}

// Handles events until one gives an answer or the time runs out. A negative timeout counts as 0,
// which handles the queued events once. Changes are drawn before it returns and before it sleeps.
int CrashWindow::Wait(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    Impl& w = *mImpl;
    if (w.mDisplay == nullptr)
        return kNothing;
    for (;;) {
        // XPending also flushes requests not yet sent and reads what has arrived.
        while (XPending(w.mDisplay) > 0) {
            XEvent event;
            XNextEvent(w.mDisplay, &event);
            const int result = w.Handle(event);
            if (result != kNothing) {
                // Draws before returning, so a button no longer looks pressed while the caller
                // acts on it.
                if (w.mDirty)
                    w.Present();
                return result;
            }
        }
        if (w.mDirty)
            w.Present();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return kNothing;
        pollfd p{ConnectionNumber(w.mDisplay), POLLIN, 0};
        // Sleeps until the connection has input or the time is up; the next pass measures again
        // what is left.
        poll(&p, 1, static_cast<int>(left));
    }
}

} // namespace plat
