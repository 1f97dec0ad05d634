// Asks the windows of an X display whose name is the one given to close, as a window manager
// does when its close button is clicked: the WM_DELETE_WINDOW message of the window's
// WM_PROTOCOLS. The desktop tests' X server has no window manager, so they send it with this.
// Usage: close_window NAME (the display from $DISPLAY). Exit status 0 when a window got it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

int Request(Display* display, Window window, const char* name)
{
    int sent = 0;
    char* windowName = nullptr;
    if (XFetchName(display, window, &windowName) && windowName != nullptr) {
        if (std::strcmp(windowName, name) == 0) {
            XEvent event;
            std::memset(&event, 0, sizeof(event));
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            if (XSendEvent(display, window, False, NoEventMask, &event))
                ++sent;
        }
        XFree(windowName);
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            sent += Request(display, children[i], name);
        if (children != nullptr)
            XFree(children);
    }
    return sent;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: close_window NAME\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "close_window: cannot open the display\n");
        return 2;
    }
    const int sent = Request(display, DefaultRootWindow(display), argv[1]);
    XSync(display, False);
    XCloseDisplay(display);
    if (sent == 0) {
        std::fprintf(stderr, "close_window: no window named \"%s\"\n", argv[1]);
        return 1;
    }
    return 0;
}
