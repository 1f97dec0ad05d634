// The hands of a walker that may do only what a player can: it finds a control in the game's
// widget listing (what the screen shows: kind, id, the class it reports to, place, text), makes
// sure the pointer would land on it there (shown, enabled, on top, not under a blocker such as the
// tutorial's or a dialog's) and sends the window the input a player's mouse and keyboard send:
// the pointer moved, pressed and released at a point of the screen, keys and typed characters.
#pragma once

#include "tests/desktop/ScreenMoves.h"
#include "widgets/WidgetWatch.h"

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Quor {
class QuorAppBase;
class Widget;
} // namespace Quor

namespace xdesk {

class PlayerHands {
public:
    using Seen = Quor::WidgetWatch::Seen;
    struct At {
        int x = 0;
        int y = 0;
    };

    PlayerHands(Quor::QuorAppBase& app, Send send);

    // The class name the listing gives an object of this type (without its namespace).
    template <typename T>
    static std::string NameOf()
    {
        return Quor::WidgetWatch::ClassName(typeid(T));
    }

    // What the screen shows now, one entry per visible widget, as the listing writes it (read
    // once an update: the input sent is handled with the next one).
    const std::vector<Seen>& Listing() const;
    // The control of this kind of owner and id in the listing, enabled; none when not shown.
    std::optional<Seen> Find(const std::string& owner, int id) const;
    // A point of the control where the pointer lands on the control itself; none when it is
    // covered everywhere the walker tries.
    std::optional<At> Reach(const Seen& control) const;
    // The listing's entry of a widget the screen shows (a piece of a mini-game, say): found by
    // its kind and place; none when it is not listed or disabled.
    std::optional<Seen> Listed(const Quor::Widget* widget) const;

    // Whether the control can be clicked now.
    bool CanClick(const std::string& owner, int id) const;
    template <typename T>
    bool CanClick(int id) const
    {
        return CanClick(NameOf<T>(), id);
    }
    // A click on the control (pointer moved there, pressed, released); false, with nothing sent,
    // when it is not shown, disabled or covered.
    bool Click(const std::string& owner, int id);
    template <typename T>
    bool Click(int id)
    {
        return Click(NameOf<T>(), id);
    }
    // A click on a listed widget; false as above.
    bool Click(const Seen& control);
    bool ClickWidget(const Quor::Widget* widget);
    // A click at a point of the control given as fractions of its width and height (the far end
    // of a scrollbar's track, say); false when the pointer would land on something else there.
    bool ClickPart(const Seen& control, double fx, double fy);

    // The pointer moved onto the control and left to rest there (what it points at may show a
    // box of its own); false, with nothing sent, when it is not shown or covered.
    bool Rest(const Seen& control);

    // A key pressed and let go (a Windows key number), and characters typed.
    void Key(uint32_t key);
    void Type(const std::string& text);

    int mClicks = 0;   // clicks sent
    int mKeys = 0;     // keys pressed and characters typed
    // What the last refused click wanted, for the walker's message.
    std::string mRefused;

private:
    bool Hits(const Seen& control, int x, int y) const;
    // Where the pointer would land on the control; none, with the reason kept, when covered.
    std::optional<At> Aim(const Seen& control);

    Quor::QuorAppBase& mApp;
    Send mSend;
    mutable std::vector<Seen> mListed;
    mutable int mListedAt = -1;  // the update it was read in
};

} // namespace xdesk
