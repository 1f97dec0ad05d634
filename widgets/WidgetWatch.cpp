// The widget tree's listing for outside drivers.
#include "widgets/WidgetWatch.h"

#include "widgets/ButtonListener.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/CheckboxListener.h"
#include "widgets/EditListener.h"
#include "widgets/EditWidget.h"
#include "widgets/ScrollListener.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/Slider.h"
#include "widgets/SliderListener.h"
#include "widgets/Widget.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quor {

namespace {

// Process-wide watch state: the target path, the last listing written (mLast), the buffer the next
// listing is built in (mNext), and the entries kept between listings; mChecked makes the
// environment be read only once.
struct Watch {
    bool mChecked = false;
    std::string mPath;
    std::string mLast;
    std::string mNext;
    std::vector<WidgetWatch::Seen> mEntries;
};

// Reads QUOR_WIDGET_WATCH only on the first call, so a later Start or Stop is never overridden by
// the environment; Start calls this first and then replaces the path.
Watch& TheWatch()
{
    static Watch aWatch;
    if (!aWatch.mChecked) {
        aWatch.mChecked = true;
        if (const char* aPath = std::getenv("QUOR_WIDGET_WATCH"); aPath != nullptr)
            aWatch.mPath = aPath;
    }
    return aWatch;
}

// Gives the class of the listener's dynamic type, or "-" when the widget has none; the reference
// stays valid because ClassName keeps its names in a static map, whose elements do not move on
// rehash.
template <typename T>
const std::string& OwnerName(T* theListener)
{
    static const std::string aNone = "-";
    return theListener != nullptr ? WidgetWatch::ClassName(typeid(*theListener)) : aNone;
}

// Appends the line of the entry, with its end.
void AppendLine(const WidgetWatch::Seen& theSeen, std::string& s)
{
    s += theSeen.mKind;
    s += ' ';
    s += std::to_string(theSeen.mId);
    s += ' ';
    s += theSeen.mOwner;
    s += ' ';
    // Each entry gives kind, id, owner, x, y, width and height, each followed by a space, then two
    // flag characters and the quoted text. For example, a focused enabled button with id 3 at
    // 10,20, sized 80x30 and labelled Go, gives: ButtonWidget 3 Listener 10 20 80 30 -f "Go".
    for (int aNumber : {theSeen.mRect.mX, theSeen.mRect.mY, theSeen.mRect.mWidth, theSeen.mRect.mHeight}) {
        s += std::to_string(aNumber);
        s += ' ';
    }
    s += theSeen.mDisabled ? 'd' : '-';
    s += theSeen.mFocus ? 'f' : '-';
    s += " \"";
    // Quotes and backslashes get a backslash and newlines become \n, so each entry stays on one
    // line and Parse finds its closing quote at the line's end.
    for (char c : theSeen.mText) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (c == '\n') {
            s += "\\n";
        } else {
            s += c;
        }
    }
    s += "\"\n";
}

// Lists the children into theOut from its entry theCount on, reusing the entries (and their
// strings' room) that a listing before left there.
void ListChildren(WidgetContainer& theParent, const std::string& theParentName, Point theOrigin,
                  std::vector<WidgetWatch::Seen>& theOut, size_t& theCount)
{
    // Depth first in mWidgets order, so each child's line follows its parent's; an invisible
    // widget is skipped together with all of its children.
    for (Widget* w : theParent.mWidgets) {
        if (w == nullptr || !w->mVisible)
            continue;
        // The vector grows only past its end; otherwise the earlier entry's strings are assigned
        // over and keep their capacity.
        if (theCount == theOut.size())
            theOut.emplace_back();
        WidgetWatch::Seen& s = theOut[theCount++];
        const std::string& aKind = WidgetWatch::ClassName(typeid(*w));
        // Widgets that are not one of the five control kinds report the class of the container
        // they sit in.
        const std::string* anOwner = &theParentName;
        s.mKind = aKind;
        // Reset because the reused slot may hold an id from an earlier listing; only the control
        // kinds set one.
        s.mId = -1;
        // Positions are relative to the parent, so each level adds its parent's screen origin: a
        // child at 5,5 in a container at 100,40 lists at 105,45.
        s.mRect = Rect(theOrigin.mX + w->mX, theOrigin.mY + w->mY, w->mWidth, w->mHeight);
        s.mDisabled = w->mDisabled;
        s.mFocus = w->mHasFocus;
        // The casts are tried in this order, so a widget deriving from several of these kinds
        // takes the first match.
        if (auto* b = dynamic_cast<ButtonWidget*>(w)) {
            s.mId = b->mId;
            anOwner = &OwnerName(b->mButtonListener);
            s.mText = b->mLabel;
        } else if (auto* e = dynamic_cast<EditWidget*>(w)) {
            s.mId = e->mId;
            anOwner = &OwnerName(e->mEditListener);
            s.mText = e->mString;
        } else if (auto* c = dynamic_cast<Checkbox*>(w)) {
            s.mId = c->mId;
            anOwner = &OwnerName(c->mListener);
            s.mText = c->mChecked ? "checked" : "";
        } else if (auto* sb = dynamic_cast<ScrollbarWidget*>(w)) {
            s.mId = sb->mId;
            anOwner = &OwnerName(sb->mScrollListener);
            // Value, maximum and page: where the thumb stands on the track and how far it goes.
            char value[96];
            std::snprintf(value, sizeof(value), "%.0f/%.0f/%.0f", sb->mValue, sb->mMaxValue, sb->mPageSize);
            s.mText = value;
        } else if (auto* sl = dynamic_cast<Slider*>(w)) {
            s.mId = sl->mId;
            anOwner = &OwnerName(sl->mListener);
            char value[32];
            std::snprintf(value, sizeof(value), "%.3f", sl->mVal);
            s.mText = value;
        } else {
            // Clears text that an earlier listing left in this slot.
            s.mText.clear();
        }
        s.mOwner = *anOwner;
        // The entry may move as the children are added: its place is taken first.
        const Point anOrigin{s.mRect.mX, s.mRect.mY};
        ListChildren(*w, aKind, anOrigin, theOut, theCount);
    }
}

} // namespace

// Clearing mLast makes the next Note write to the new path even if the tree matches the listing
// last written elsewhere.
bool WidgetWatch::Start(const std::string& thePath)
{
    Watch& w = TheWatch();
    w.mPath = thePath;
    w.mLast.clear();
    return !thePath.empty();
}

void WidgetWatch::Stop()
{
    TheWatch().mPath.clear();
}

bool WidgetWatch::Active()
{
    return !TheWatch().mPath.empty();
}

const std::string& WidgetWatch::ClassName(const std::type_info& theType)
{
    // Demangled once a type: the listing is made after every update while it is watched.
    static std::mutex aLock;
    static std::unordered_map<std::type_index, std::string> aNames;
    // The lock guards the shared map, since this may be called from more than one thread.
    std::lock_guard<std::mutex> aGuard(aLock);
    auto anAt = aNames.find(std::type_index(theType));
    if (anAt == aNames.end()) {
        int aStatus = 0;
        std::unique_ptr<char, void (*)(void*)> aName(abi::__cxa_demangle(theType.name(), nullptr, nullptr, &aStatus),
                                                    std::free);
        std::string aText = aStatus == 0 && aName ? aName.get() : theType.name();
        // Only the part after the last "::" is kept, so "Quor::ButtonWidget" gives "ButtonWidget";
        // if demangling fails, the raw type name is used.
        if (const size_t aColon = aText.rfind("::"); aColon != std::string::npos)
            aText.erase(0, aColon + 2);
        anAt = aNames.emplace(std::type_index(theType), std::move(aText)).first;
    }
    return anAt->second;
}

std::vector<WidgetWatch::Seen> WidgetWatch::Entries(WidgetContainer& theRoot)
{
    std::vector<Seen> anOut;
    Entries(theRoot, anOut);
    return anOut;
}

void WidgetWatch::Entries(WidgetContainer& theRoot, std::vector<Seen>& theOut)
{
    static const std::string aNone = "-";
    size_t aCount = 0;
    ListChildren(theRoot, aNone, Point{theRoot.mX, theRoot.mY}, theOut, aCount);
    // aCount is the number of entries filled; the resize drops entries left from a longer earlier
    // listing.
    theOut.resize(aCount);
}

std::string WidgetWatch::List(WidgetContainer& theRoot)
{
    std::string anOut;
    for (const Seen& aSeen : Entries(theRoot))
        AppendLine(aSeen, anOut);
    return anOut;
}

void WidgetWatch::Note(WidgetContainer& theRoot)
{
    Watch& w = TheWatch();
    if (w.mPath.empty())
        return;
    // Made after every update: into the entries and the room of the last listing.
    Entries(theRoot, w.mEntries);
    std::string& aList = w.mNext;
    aList.clear();
    for (const Seen& aSeen : w.mEntries)
        AppendLine(aSeen, aList);
    // An unchanged listing is not written again.
    if (aList == w.mLast)
        return;
    const std::string aTemp = w.mPath + ".new";
    std::FILE* f = std::fopen(aTemp.c_str(), "wb");
    if (f == nullptr)
        return;
    const bool aWritten = std::fwrite(aList.data(), 1, aList.size(), f) == aList.size();
    // mLast changes only after a complete write and rename, so a failed write is tried again on
    // the next Note; the swap keeps both buffers' room.
    if (std::fclose(f) == 0 && aWritten && std::rename(aTemp.c_str(), w.mPath.c_str()) == 0)
        std::swap(w.mLast, w.mNext);
}

std::string WidgetWatch::Format(const Seen& theSeen)
{
    std::string s;
    AppendLine(theSeen, s);
    // Drops the newline AppendLine ends with.
    s.pop_back();
    return s;
}

bool WidgetWatch::Parse(const std::string& theLine, Seen& theSeen)
{
    std::istringstream s(theLine);
    std::string aFlags;
    Seen aSeen;
    // Fields are split at whitespace, and the flags must be exactly two characters; any character
    // other than 'd' or 'f' reads as false.
    if (!(s >> aSeen.mKind >> aSeen.mId >> aSeen.mOwner >> aSeen.mRect.mX >> aSeen.mRect.mY >> aSeen.mRect.mWidth >>
          aSeen.mRect.mHeight >> aFlags) ||
        aFlags.size() != 2)
        return false;
    aSeen.mDisabled = aFlags[0] == 'd';
    aSeen.mFocus = aFlags[1] == 'f';
    // Kind and owner are class names without quotes, so the first quote opens the text, and the
    // line must end with the closing one.
    const size_t anOpen = theLine.find('"');
    if (anOpen == std::string::npos || theLine.size() < anOpen + 2 || theLine.back() != '"')
        return false;
    for (size_t i = anOpen + 1; i + 1 < theLine.size(); ++i) {
        char c = theLine[i];
        // A backslash followed by n gives a newline and before any other character gives that
        // character, so "a\"b" yields a"b; a backslash just before the closing quote is kept as
        // is.
        if (c == '\\' && i + 2 < theLine.size()) {
            c = theLine[++i];
            if (c == 'n')
                c = '\n';
        }
        aSeen.mText += c;
    }
    theSeen = std::move(aSeen);
    return true;
}

} // namespace Quor
