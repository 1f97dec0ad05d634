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
#include <sstream>
#include <typeinfo>

namespace Quor {

namespace {

struct Watch {
    bool mChecked = false;
    std::string mPath;
    std::string mLast;
};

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

// The class name of a type without its namespace.
std::string ClassName(const std::type_info& theType)
{
    int aStatus = 0;
    std::unique_ptr<char, void (*)(void*)> aName(abi::__cxa_demangle(theType.name(), nullptr, nullptr, &aStatus),
                                                std::free);
    std::string aText = aStatus == 0 && aName ? aName.get() : theType.name();
    if (const size_t aColon = aText.rfind("::"); aColon != std::string::npos)
        aText.erase(0, aColon + 2);
    return aText;
}

template <typename T>
std::string OwnerName(T* theListener)
{
    return theListener != nullptr ? ClassName(typeid(*theListener)) : std::string("-");
}

void ListChildren(WidgetContainer& theParent, const std::string& theParentName, Point theOrigin, std::string& theOut)
{
    for (Widget* w : theParent.mWidgets) {
        if (w == nullptr || !w->mVisible)
            continue;
        WidgetWatch::Seen s;
        s.mKind = ClassName(typeid(*w));
        s.mOwner = theParentName;
        s.mRect = Rect(theOrigin.mX + w->mX, theOrigin.mY + w->mY, w->mWidth, w->mHeight);
        s.mDisabled = w->mDisabled;
        s.mFocus = w->mHasFocus;
        if (auto* b = dynamic_cast<ButtonWidget*>(w)) {
            s.mId = b->mId;
            s.mOwner = OwnerName(b->mButtonListener);
            s.mText = b->mLabel;
        } else if (auto* e = dynamic_cast<EditWidget*>(w)) {
            s.mId = e->mId;
            s.mOwner = OwnerName(e->mEditListener);
            s.mText = e->mString;
        } else if (auto* c = dynamic_cast<Checkbox*>(w)) {
            s.mId = c->mId;
            s.mOwner = OwnerName(c->mListener);
            s.mText = c->mChecked ? "checked" : "";
        } else if (auto* sb = dynamic_cast<ScrollbarWidget*>(w)) {
            s.mId = sb->mId;
            s.mOwner = OwnerName(sb->mScrollListener);
            // Value, maximum and page: where the thumb stands on the track and how far it goes.
            char value[96];
            std::snprintf(value, sizeof(value), "%.0f/%.0f/%.0f", sb->mValue, sb->mMaxValue, sb->mPageSize);
            s.mText = value;
        } else if (auto* sl = dynamic_cast<Slider*>(w)) {
            s.mId = sl->mId;
            s.mOwner = OwnerName(sl->mListener);
            char value[32];
            std::snprintf(value, sizeof(value), "%.3f", sl->mVal);
            s.mText = value;
        }
        theOut += WidgetWatch::Format(s);
        theOut += '\n';
        ListChildren(*w, s.mKind, Point{s.mRect.mX, s.mRect.mY}, theOut);
    }
}

} // namespace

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

std::string WidgetWatch::List(WidgetContainer& theRoot)
{
    std::string anOut;
    ListChildren(theRoot, "-", Point{theRoot.mX, theRoot.mY}, anOut);
    return anOut;
}

void WidgetWatch::Note(WidgetContainer& theRoot)
{
    Watch& w = TheWatch();
    if (w.mPath.empty())
        return;
    std::string aList = List(theRoot);
    if (aList == w.mLast)
        return;
    const std::string aTemp = w.mPath + ".new";
    std::FILE* f = std::fopen(aTemp.c_str(), "wb");
    if (f == nullptr)
        return;
    const bool aWritten = std::fwrite(aList.data(), 1, aList.size(), f) == aList.size();
    if (std::fclose(f) == 0 && aWritten && std::rename(aTemp.c_str(), w.mPath.c_str()) == 0)
        w.mLast = std::move(aList);
}

std::string WidgetWatch::Format(const Seen& theSeen)
{
    std::ostringstream s;
    s << theSeen.mKind << ' ' << theSeen.mId << ' ' << theSeen.mOwner << ' ' << theSeen.mRect.mX << ' '
      << theSeen.mRect.mY << ' ' << theSeen.mRect.mWidth << ' ' << theSeen.mRect.mHeight << ' '
      << (theSeen.mDisabled ? 'd' : '-') << (theSeen.mFocus ? 'f' : '-') << " \"";
    for (char c : theSeen.mText) {
        if (c == '"' || c == '\\')
            s << '\\' << c;
        else if (c == '\n')
            s << "\\n";
        else
            s << c;
    }
    s << '"';
    return s.str();
}

bool WidgetWatch::Parse(const std::string& theLine, Seen& theSeen)
{
    std::istringstream s(theLine);
    std::string aFlags;
    Seen aSeen;
    if (!(s >> aSeen.mKind >> aSeen.mId >> aSeen.mOwner >> aSeen.mRect.mX >> aSeen.mRect.mY >> aSeen.mRect.mWidth >>
          aSeen.mRect.mHeight >> aFlags) ||
        aFlags.size() != 2)
        return false;
    aSeen.mDisabled = aFlags[0] == 'd';
    aSeen.mFocus = aFlags[1] == 'f';
    const size_t anOpen = theLine.find('"');
    if (anOpen == std::string::npos || theLine.size() < anOpen + 2 || theLine.back() != '"')
        return false;
    for (size_t i = anOpen + 1; i + 1 < theLine.size(); ++i) {
        char c = theLine[i];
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
