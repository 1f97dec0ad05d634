// The pointer, the keyboard and the screen of a test's X server, driven from this process: the
// pointer and the keys through the X Test extension (as a real device would move and press them),
// the screen read back through a memory segment shared with the server (MIT-SHM) where it has one,
// else with XGetImage. A test acts many thousand times in a run; a program started for each act
// would cost more than the game it drives.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

namespace xdesk {

class XInput {
public:
    // The connection of this process to the display, opened on first use. A child made by fork
    // opens its own: two processes never share one.
    static XInput& On(const std::string& display);
    // Closes this process's connection to the display (before its server stops).
    static void Forget(const std::string& display);

    explicit XInput(const std::string& display);
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool Connected() const { return mConnection != nullptr; }

    void Move(int x, int y);
    // Button 1 is the left one, 3 the right one, 4 and 5 the wheel.
    void Button(int button, bool down);
    void Click(int button, int times = 1, std::chrono::milliseconds between = std::chrono::milliseconds(0));
    // Key combinations as a keyboard shortcut is written, one after another, each held for half
    // the time given between them: "Return", "alt+Return", "End BackSpace", "ctrl+alt+d". False, and the rest
    // not pressed, at a name the keyboard has no key for.
    bool Keys(const std::string& combinations, std::chrono::milliseconds between = std::chrono::milliseconds(12));
    // Types the text key by key (with Shift where the character asks for it), the time given
    // between one key and the next. False when a character has no key.
    bool Type(const std::string& text, std::chrono::milliseconds perKey);
    // The whole screen, a row after another, as 0xFFRRGGBB; empty when it cannot be read.
    std::vector<uint32_t> Screen(int* width = nullptr, int* height = nullptr);
    // The same into `px`, whose storage serves again: a test waiting for a screen reads it many
    // times a second. False, and `px` empty, when it cannot be read. Only the bits of `channels`
    // are kept of each colour (0xF8FCF8: the 5, 6 and 5 top bits of a 16-bit screen).
    bool Screen(std::vector<uint32_t>& px, int* width = nullptr, int* height = nullptr,
                uint32_t channels = 0xFFFFFFu);
    // The same for the rectangle of the screen at (x, y), `width` by `height` pixels: a test that
    // looks at a few pixels reads only those from the server.
    std::vector<uint32_t> Area(int x, int y, int width, int height, uint32_t channels = 0xFFFFFFu);
    // Whether a window of exactly that title (its UTF-8 name, or its plain one) is viewable on
    // the display: mapped, as every window above it is.
    bool ShowsWindow(const std::string& title);

private:
    struct SharedImage;

    void Sync();
    bool Press(const std::string& combination, std::chrono::milliseconds hold);
    // The shared segment of a whole screen of this size, made on first use; null when the server
    // cannot share one (the screen is then read with XGetImage).
    SharedImage* Shared(int width, int height);

    _XDisplay* mConnection = nullptr;
    pid_t mOwner = 0;
    std::unique_ptr<SharedImage> mShared;
    bool mNoSharing = false;
};

} // namespace xdesk
