/*
 * Keeps one X connection per display name and per process, and drives the display through it.
 * Pointer, button and key events are faked through the XTest extension, each followed by a round
 * trip, so the server has them before the call returns. The root window's pixels are read into a
 * shared-memory image that is reused while the screen keeps its size; when the server lacks or
 * refuses sharing, they are copied through the connection instead. Both paths go through Convert
 * to 0xFFRRGGBB words. ShowsWindow walks the window tree looking for a mapped window with a given
 * title.
 */
#include "tests/desktop/XInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <unistd.h>

namespace xdesk {

namespace {

// Allocated once and never freed, so no XInput is destroyed at program exit; the map has one entry
// per display name.
std::map<std::string, std::unique_ptr<XInput>>& Connections()
{
    static auto* connections = new std::map<std::string, std::unique_ptr<XInput>>;
    return *connections;
}

// The modifier names of a key combination, as the keys that hold them.
KeySym ModifierKey(const std::string& name)
{
    // Names other than these go to XStringToKeysym, such as "Return", "F11" or "a"; an unknown
    // name gives NoSymbol, which Press rejects.
    if (name == "ctrl" || name == "control")
        return XK_Control_L;
    if (name == "alt")
        return XK_Alt_L;
    if (name == "shift")
        return XK_Shift_L;
    if (name == "super")
        return XK_Super_L;
    return XStringToKeysym(name.c_str());
}

// The position of the mask's lowest set bit: 0xFF00 gives 8, 0xF800 gives 11, and an empty mask
// gives 0.
int Shift(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The image's pixels into `px`, a row after another, as 0xFFRRGGBB with only the bits of
// `channels` kept. The screen is read back many times a second while a test waits: the pixels
// are written in place, into storage kept from the read before, and the loop, which reads only
// within the image and writes only within `px` sized to it, is left out of the sanitizers'
// checks (which made it several times as slow).
__attribute__((no_sanitize("address", "undefined"))) void Convert(XImage* image, std::vector<uint32_t>& px,
                                                                 uint32_t channels)
{
    const int red = Shift(image->red_mask);
    const int green = Shift(image->green_mask);
    const int blue = Shift(image->blue_mask);
    auto channel = [](unsigned long pixel, unsigned long mask, int shift) {
        const unsigned long top = mask >> shift;
        // Scales a channel of any width to 0..255. For a red mask 0xF800 the shift is 11 and top
        // is 31, so a value of 16 gives 16 * 255 / 31 = 131 and 31 gives 255. The check on top
        // keeps an empty mask from dividing by zero.
        return uint32_t(((pixel & mask) >> shift) * 255 / (top == 0 ? 1 : top));
    };
    // Resizing to the same size keeps the storage from the last read.
    px.resize(size_t(image->width) * size_t(image->height));
    uint32_t* out = px.data();
    if (image->bits_per_pixel == 32 && image->red_mask == 0xFF0000u && image->green_mask == 0xFF00u &&
        image->blue_mask == 0xFFu && image->byte_order == LSBFirst) {
        // The usual 24-bit screen: the words are the colours already, but for the byte on top.
        for (int row = 0; row < image->height; ++row) {
            // Each row starts bytes_per_line from the last one, since rows may be padded beyond
            // width * 4 bytes.
            const auto* in = reinterpret_cast<const uint32_t*>(image->data + size_t(row) * size_t(image->bytes_per_line));
            for (int column = 0; column < image->width; ++column)
                *out++ = 0xFF000000u | (in[column] & channels);
        }
    } else {
        for (int row = 0; row < image->height; ++row)
            for (int column = 0; column < image->width; ++column) {
                // XGetPixel handles any depth and byte order, one call per pixel.
                const unsigned long pixel = XGetPixel(image, column, row);
                *out++ = 0xFF000000u | ((channel(pixel, image->red_mask, red) << 16 | channel(pixel, image->green_mask, green) << 8 |
                                         channel(pixel, image->blue_mask, blue)) &
                                        channels);
            }
    }
}

// Whether the server refused the shared segment (an X error while it was attached).
bool gSharingRefused = false;

// Installed only around XShmAttach. Returning 0 lets Xlib carry on instead of ending the process.
int NoteSharingRefused(Display*, XErrorEvent*)
{
    gSharingRefused = true;
    return 0;
}

// A window that goes while it is looked at is no error of the look.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

// A whole screen's image in a memory segment the server writes into: no copy of it through the
// connection's socket, and no new storage for each read.
struct XInput::SharedImage {
    // Set to null for a connection inherited across fork, so the destructor skips XShmDetach.
    _XDisplay* connection = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;

    // The marker is -1 because shmat returns that on failure; the destructor calls shmdt only on
    // an address that was really attached.
    SharedImage() { segment.shmaddr = reinterpret_cast<char*>(-1); }
    ~SharedImage()
    {
        // A child made by fork has no connection of its own here: the server's side of the
        // segment is its parent's to let go of.
        if (attached && connection != nullptr)
            XShmDetach(connection, &segment);
        if (image != nullptr)
            XDestroyImage(image);
        if (segment.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(segment.shmaddr);
    }
};

XInput& XInput::On(const std::string& display)
{
    // operator[] adds an empty entry the first time a display is named.
    std::unique_ptr<XInput>& input = Connections()[display];
    // mOwner differs from getpid() only in a child made by fork after this object was created.
    if (input && input->mOwner != getpid()) {
        // The parent's connection: its socket is the parent's to use and to close.
        input->mConnection = nullptr;
        input.reset();
    }
    if (!input)
        input = std::make_unique<XInput>(display);
    return *input;
}

void XInput::Forget(const std::string& display)
{
    auto found = Connections().find(display);
    if (found == Connections().end())
        return;
    if (found->second && found->second->mOwner != getpid())
        found->second->mConnection = nullptr;
    Connections().erase(found);
}

// A failed open leaves mConnection null, and the public calls then return early: nothing is sent,
// and the reads come back empty or false.
XInput::XInput(const std::string& display) : mConnection(XOpenDisplay(display.c_str())), mOwner(getpid())
{
    if (mConnection == nullptr)
        std::fprintf(stderr, "cannot open the display %s\n", display.c_str());
}

XInput::~XInput()
{
    // Passes the connection, null after a fork, to the image before it is destroyed. The image
    // must go before XCloseDisplay, because detaching needs the open connection.
    if (mShared)
        mShared->connection = mConnection;
    mShared.reset();
    if (mConnection != nullptr)
        XCloseDisplay(mConnection);
}

XInput::SharedImage* XInput::Shared(int width, int height)
{
    // The shared image is reused only at the same size; any other size rebuilds it. mNoSharing is
    // sticky, so after one refusal every later read takes the copying path.
    if (mShared && mShared->image->width == width && mShared->image->height == height)
        return mShared.get();
    mShared.reset();
    if (mNoSharing || !XShmQueryExtension(mConnection)) {
        mNoSharing = true;
        return nullptr;
    }
    auto shared = std::make_unique<SharedImage>();
    shared->connection = mConnection;
    const int screen = DefaultScreen(mConnection);
    shared->image = XShmCreateImage(mConnection, DefaultVisual(mConnection, screen), unsigned(DefaultDepth(mConnection, screen)),
                                    ZPixmap, nullptr, &shared->segment, unsigned(width), unsigned(height));
    if (shared->image != nullptr) {
        // The segment holds exactly one image: bytes_per_line times the number of rows.
        shared->segment.shmid = shmget(IPC_PRIVATE, size_t(shared->image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (shared->segment.shmid >= 0) {
            shared->segment.shmaddr = static_cast<char*>(shmat(shared->segment.shmid, nullptr, 0));
            shared->image->data = shared->segment.shmaddr;
            shared->segment.readOnly = False;
            if (shared->segment.shmaddr != reinterpret_cast<char*>(-1)) {
                // The flag is cleared first, and XSync makes the server report any error from the
                // attach while NoteSharingRefused is still installed. Without the sync, a refusal
                // could come in later under another handler.
                gSharingRefused = false;
                XErrorHandler before = XSetErrorHandler(NoteSharingRefused);
                shared->attached = XShmAttach(mConnection, &shared->segment) != 0;
                XSync(mConnection, False);
                XSetErrorHandler(before);
                shared->attached = shared->attached && !gSharingRefused;
            }
            // The segment goes with the last process that lets go of it, however this one ends.
            shmctl(shared->segment.shmid, IPC_RMID, nullptr);
        }
    }
    // A failure at any earlier step leaves attached false. The unique_ptr's destructor then frees
    // whatever image or segment was already made.
    if (!shared->attached) {
        mNoSharing = true;
        return nullptr;
    }
    mShared = std::move(shared);
    return mShared.get();
}

void XInput::Sync()
{
    XSync(mConnection, False);
}

void XInput::Move(int x, int y)
{
    if (mConnection == nullptr)
        return;
    // Screen -1 means the pointer's current screen; CurrentTime sends the event at once.
    XTestFakeMotionEvent(mConnection, -1, x, y, CurrentTime);
    Sync();
}

void XInput::Button(int button, bool down)
{
    if (mConnection == nullptr)
        return;
    XTestFakeButtonEvent(mConnection, unsigned(button), down ? True : False, CurrentTime);
    Sync();
}

void XInput::Click(int button, int times, std::chrono::milliseconds between)
{
    // Click(1, 2, 60ms) sends two press-release pairs 60 ms apart, which the check application
    // reads as a double click.
    for (int i = 0; i < times; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(between);
        Button(button, true);
        Button(button, false);
    }
}

// The combination is split on '+', so "ctrl+alt+d" presses Control, Alt and d in that order, holds
// them, and releases them in reverse. An unknown name fails before any event is sent.
bool XInput::Press(const std::string& combination, std::chrono::milliseconds hold)
{
    std::vector<KeyCode> codes;
    std::istringstream parts(combination);
    for (std::string name; std::getline(parts, name, '+');) {
        const KeySym sym = ModifierKey(name);
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(mConnection, sym);
        if (code == 0) {
            std::fprintf(stderr, "no key for \"%s\" in \"%s\"\n", name.c_str(), combination.c_str());
            return false;
        }
        codes.push_back(code);
    }
    for (KeyCode code : codes)
        XTestFakeKeyEvent(mConnection, code, True, CurrentTime);
    Sync();
    std::this_thread::sleep_for(hold);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(mConnection, *code, False, CurrentTime);
    Sync();
    return true;
}

// Combinations are separated by whitespace, so "alt+Return" is one and "a b" is two. Each is held
// for half of `between`, and the first bad one stops the rest.
bool XInput::Keys(const std::string& combinations, std::chrono::milliseconds between)
{
    if (mConnection == nullptr)
        return false;
    std::istringstream words(combinations);
    bool first = true;
    for (std::string combination; words >> combination;) {
        if (!first)
            std::this_thread::sleep_for(between);
        first = false;
        if (!Press(combination, between / 2))
            return false;
    }
    return true;
}

bool XInput::Type(const std::string& text, std::chrono::milliseconds perKey)
{
    if (mConnection == nullptr)
        return false;
    const KeyCode shift = XKeysymToKeycode(mConnection, XK_Shift_L);
    for (const char c : text) {
        // A character's keysym is its Latin-1 code, and a newline becomes Return.
        const KeySym sym = c == '\n' ? XK_Return : KeySym(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(mConnection, sym);
        if (code == 0) {
            std::fprintf(stderr, "no key types '%c'\n", c);
            return false;
        }
        // If the key's unshifted symbol is not the wanted one, Shift is held around it; 'A' shares
        // its key with 'a', so it is typed with Shift.
        const bool shifted = XkbKeycodeToKeysym(mConnection, code, 0, 0) != sym;
        if (shifted)
            XTestFakeKeyEvent(mConnection, shift, True, CurrentTime);
        XTestFakeKeyEvent(mConnection, code, True, CurrentTime);
        Sync();
        std::this_thread::sleep_for(perKey / 2);
        XTestFakeKeyEvent(mConnection, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(mConnection, shift, False, CurrentTime);
        Sync();
        std::this_thread::sleep_for(perKey / 2);
    }
    return true;
}

std::vector<uint32_t> XInput::Screen(int* width, int* height)
{
    std::vector<uint32_t> px;
    Screen(px, width, height);
    return px;
}

// The root window's attributes give the screen size. The shared segment is tried first, and Area
// is the fallback. `width` and `height` are written only when a read succeeds.
bool XInput::Screen(std::vector<uint32_t>& px, int* width, int* height, uint32_t channels)
{
    XWindowAttributes attributes;
    if (mConnection == nullptr || !XGetWindowAttributes(mConnection, DefaultRootWindow(mConnection), &attributes)) {
        px.clear();
        return false;
    }
    bool read = false;
    if (SharedImage* shared = Shared(attributes.width, attributes.height)) {
        // The server writes straight into the segment, so only Convert copies the pixels.
        read = XShmGetImage(mConnection, DefaultRootWindow(mConnection), shared->image, 0, 0, AllPlanes) != 0;
        if (read)
            Convert(shared->image, px, channels);
    }
    if (!read) {
        px = Area(0, 0, attributes.width, attributes.height, channels);
        read = !px.empty();
    }
    if (read) {
        if (width != nullptr)
            *width = attributes.width;
        if (height != nullptr)
            *height = attributes.height;
    }
    return read;
}

std::vector<uint32_t> XInput::Area(int x, int y, int width, int height, uint32_t channels)
{
    std::vector<uint32_t> px;
    if (mConnection == nullptr || width <= 0 || height <= 0)
        return px;
    // Each call makes a new image whose pixels come through the connection, and destroys it after
    // conversion.
    XImage* image = XGetImage(mConnection, DefaultRootWindow(mConnection), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return px;
    Convert(image, px, channels);
    XDestroyImage(image);
    return px;
}

bool XInput::ShowsWindow(const std::string& title)
{
    if (mConnection == nullptr)
        return false;
    // Syncing before installing IgnoreError keeps errors from earlier requests out of its reach.
    // The sync at the end makes sure this walk's errors arrive before the old handler is put back.
    XSync(mConnection, False);
    XErrorHandler before = XSetErrorHandler(IgnoreError);
    const Atom utf8Name = XInternAtom(mConnection, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(mConnection, "UTF8_STRING", False);
    auto name = [&](Window window) {
        std::string text;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        // Reads up to 1024 32-bit units (4096 bytes) of the UTF-8 title. If there is none,
        // XFetchName's WM_NAME is used.
        if (XGetWindowProperty(mConnection, window, utf8Name, 0, 1024, False, utf8, &type, &format, &items, &left, &data) ==
                Success &&
            data != nullptr && type == utf8 && format == 8)
            text.assign(reinterpret_cast<const char*>(data), items);
        if (data != nullptr)
            XFree(data);
        if (text.empty()) {
            char* plain = nullptr;
            if (XFetchName(mConnection, window, &plain) != 0 && plain != nullptr) {
                text = plain;
                XFree(plain);
            }
        }
        return text;
    };
    const Window top = DefaultRootWindow(mConnection);
    std::vector<Window> open{top};
    bool found = false;
    // Depth first from the root, which itself is never matched. The walk stops at the first
    // viewable window whose title equals `title` exactly.
    while (!open.empty() && !found) {
        const Window window = open.back();
        open.pop_back();
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(mConnection, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
            open.insert(open.end(), children, children + count);
            XFree(children);
        }
        XWindowAttributes attributes;
        found = window != top && XGetWindowAttributes(mConnection, window, &attributes) != 0 &&
                attributes.map_state == IsViewable && name(window) == title;
    }
    XSync(mConnection, False);
    XSetErrorHandler(before);
    return found;
}

} // namespace xdesk
