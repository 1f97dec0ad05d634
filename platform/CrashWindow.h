// A window of the crash report's own ("Fatal Error!", "Error Details", "Submitting Report"):
// texts, a text box the user types into and push buttons, drawn by the program. The text of the
// labels and boxes can be selected with the mouse (Shift extends it, Ctrl+A takes all of it) and
// copied with Ctrl+C or Ctrl+Insert: the selection is the X primary selection, the copy the
// clipboard, both offered while the window is open. It runs in the child process of a
// crashed program, whose SDL state and display connection belong to the crashed parent, so it
// opens a connection of its own to the X server. Without a display Open fails and the caller
// falls back to its log.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace plat {

class CrashWindow {
public:
    // The fonts of the crash windows: "Tahoma" for buttons and progress texts, a bold "Arial" of
    // 9 points for messages, "Courier New" of 8 points for the fixed-width texts.
    enum Font { kFontDialog, kFontMessage, kFontFixed };
    // What Wait reports besides the number of a button.
    enum : int { kNothing = -1, kClosed = -2 };

    CrashWindow();
    ~CrashWindow();
    CrashWindow(const CrashWindow&) = delete;
    CrashWindow& operator=(const CrashWindow&) = delete;

    // Makes the window, still hidden, with a client area of width x height at (x, y) of the
    // screen. False, with the reason in Error(), when there is no display or no window.
    bool Open(const std::string& title, int x, int y, int width, int height);
    const std::string& Error() const;

    // Controls, numbered from 0 in the order they are added. Places are in the client area.
    // A read-only text, wrapped at words.
    int AddLabel(int x, int y, int width, int height, const std::string& text, Font font);
    // A bordered multi-line text box in the fixed-width font that keeps at most maxLength
    // characters; it takes the keys: typing, Enter (a "\r\n" line break), Backspace and the
    // clipboard's paste (Ctrl+V or Shift+Insert). Its last lines are shown. Typing drops a
    // selection in it; what is typed goes on at the end.
    int AddTextBox(int x, int y, int width, int height, size_t maxLength);
    int AddButton(int x, int y, int width, int height, const std::string& text);
    // A bordered multi-line text that cannot be changed, shown from its first line, with a
    // vertical scroll bar (its arrows, its track and a thumb to drag) and the mouse wheel to move
    // through it when it has more lines than it shows.
    int AddReportBox(int x, int y, int width, int height, const std::string& text, Font font);
    // A disabled button is drawn greyed and takes no clicks.
    void SetEnabled(int control, bool enabled);
    // Enter (in a window without a text box) answers as a click on that button would; -1, as
    // made, leaves Enter to no button.
    void SetDefaultButton(int control);
    // Escape answers as the close box does; as made it does nothing.
    void SetEscapeCloses(bool closes);

    // What typing or a paste (Windows-1252) adds to a text box's text: line breaks of any kind
    // become "\r\n", control characters other than the tab are dropped, and nothing goes past
    // maxLength characters.
    static void AddTypedText(std::string& text, const std::string& typed, size_t maxLength);

    void SetText(int control, const std::string& text);
    std::string GetText(int control) const;

    void Show();
    void Hide();

    // Handles what arrives for at most timeoutMs milliseconds: the number of the button that was
    // clicked, kClosed when the window's close box was used, kNothing when the time passed.
    int Wait(int timeoutMs);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace plat
