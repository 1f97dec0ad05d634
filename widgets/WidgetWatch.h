// A listing of the widget tree for programs that drive the game from outside (the desktop runs):
// every control on the screen with its kind, its id, the object that listens to it, its place
// and its text. Off unless QUOR_WIDGET_WATCH names a file (or Start is called); then the widget
// manager hands over its tree after each update, and the listing is written there whenever it
// changed, whole, by a temporary file and a rename, so that a reader never meets half of it.
#pragma once

#include "graphics/Rect.h"

#include <string>
#include <typeinfo>
#include <vector>

namespace Quor {

class WidgetContainer;

class WidgetWatch {
public:
    // One widget of the listing.
    struct Seen {
        std::string mKind;   // the widget's class, e.g. "ButtonWidget"
        int mId = -1;        // its id; -1 for a widget without one
        std::string mOwner;  // the class of the object it reports to (its parent's for others)
        Rect mRect;          // on the screen
        bool mDisabled = false;
        bool mFocus = false;
        std::string mText;   // a button's label, a field's contents, a check box's "checked", a slider's value,
                             // a scroll bar's "value/maximum/page"
    };

    // Writes to thePath from now on; false when thePath is empty.
    static bool Start(const std::string& thePath);
    static void Stop();
    static bool Active();

    // Lists the visible widgets below theRoot, front to back in tree order, and writes the
    // listing when it differs from the last one written.
    static void Note(WidgetContainer& theRoot);

    // The listing of the tree (one line per widget), as it is written.
    static std::string List(WidgetContainer& theRoot);
    // The same listing, one entry per line, as Parse reads the lines back.
    static std::vector<Seen> Entries(WidgetContainer& theRoot);
    // The same into theOut, whose entries are reused: a driver that reads the listing after every
    // update makes it without allocating anew.
    static void Entries(WidgetContainer& theRoot, std::vector<Seen>& theOut);
    // One line of the listing back into its parts; false on a line that is not one.
    static bool Parse(const std::string& theLine, Seen& theSeen);
    static std::string Format(const Seen& theSeen);

    // The class name of a type as the listing gives it, without its namespace.
    static const std::string& ClassName(const std::type_info& theType);
};

} // namespace Quor
