// The text recorder: the ground under each text read from the destination just before the text
// is drawn, its median brightness against the text's colour, one line per text and worse ground.
#include "graphics/TextWatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Quor {

namespace {

struct Key {
    std::string mText;
    uint32_t mColor;
    int mX, mY;
    bool operator<(const Key& o) const
    {
        return std::tie(mText, mColor, mX, mY) < std::tie(o.mText, o.mColor, o.mX, o.mY);
    }
};

// How long a text has stood on grounds of each ratio (tenths): a drawing's ground counts from
// that drawing to the text's next one (at most two seconds, the text may have left the screen
// in between); and the ground written last.
struct Grounds {
    std::map<int, double> mSeconds;
    int mLast = -1;
    double mLastTime = 0.0;
    int mWritten = -1;
};

struct Record {
    std::mutex mLock;
    FILE* mFile = nullptr;
    std::map<Key, Grounds> mSeen;
};

// Whether a file is open: read on every text without the lock.
std::atomic<bool> gOn{false};
std::atomic<bool> gHeld{false};

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double (*gClock)() = SteadySeconds;

Record& TheRecord()
{
    static Record aRecord;
    return aRecord;
}

double Channel(uint32_t v)
{
    const double c = static_cast<double>(v & 0xFF) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint32_t Mix(uint32_t theTop, int theAlpha, uint32_t theUnder)
{
    uint32_t anOut = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t t = (theTop >> shift) & 0xFF, u = (theUnder >> shift) & 0xFF;
        anOut |= ((t * theAlpha + u * (255 - theAlpha) + 127) / 255) << shift;
    }
    return anOut;
}

// Opens the file QUOR_TEXT_WATCH names, once, the first time any text is drawn.
bool CheckEnvironment()
{
    const char* aPath = std::getenv("QUOR_TEXT_WATCH");
    if (aPath != nullptr && *aPath != '\0' && !gOn)
        TextWatch::Start(aPath);
    return true;
}

} // namespace

double TextWatch::Luminance(uint32_t theRGB)
{
    return 0.2126 * Channel(theRGB >> 16) + 0.7152 * Channel(theRGB >> 8) +
           0.0722 * Channel(theRGB);
}

double TextWatch::Contrast(uint32_t theRGB1, uint32_t theRGB2)
{
    const double a = Luminance(theRGB1), b = Luminance(theRGB2);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double TextWatch::GroundRatio(const Color& theText, const std::vector<uint32_t>& theGround)
{
    std::vector<std::pair<double, uint32_t>> aGround;
    aGround.reserve(theGround.size());
    for (uint32_t p : theGround)
        if ((p >> 24) >= 128)
            aGround.emplace_back(Luminance(p & 0xFFFFFF), p & 0xFFFFFF);
    if (aGround.empty())
        return 0.0;
    auto aMid = aGround.begin() + static_cast<std::ptrdiff_t>(aGround.size() / 2);
    std::nth_element(aGround.begin(), aMid, aGround.end());
    const uint32_t aText = static_cast<uint32_t>(theText.GetRed() << 16 |
                                                 theText.GetGreen() << 8 | theText.GetBlue());
    return Contrast(Mix(aText, std::clamp(theText.GetAlpha(), 0, 255), aMid->second), aMid->second);
}

bool TextWatch::Start(const std::string& thePath)
{
    Record& r = TheRecord();
    std::lock_guard<std::mutex> aLock(r.mLock);
    if (r.mFile != nullptr)
        std::fclose(r.mFile);
    r.mSeen.clear();
    r.mFile = std::fopen(thePath.c_str(), "a");
    gOn = r.mFile != nullptr;
    return gOn;
}

void TextWatch::SetClock(double (*theClock)())
{
    Record& r = TheRecord();
    std::lock_guard<std::mutex> aLock(r.mLock);
    gClock = theClock != nullptr ? theClock : SteadySeconds;
}

void TextWatch::Stop()
{
    Record& r = TheRecord();
    std::lock_guard<std::mutex> aLock(r.mLock);
    if (r.mFile != nullptr)
        std::fclose(r.mFile);
    r.mFile = nullptr;
    gOn = false;
    r.mSeen.clear();
}

bool TextWatch::Active()
{
    static const bool kChecked = CheckEnvironment();
    (void)kChecked;
    return gOn;
}

void TextWatch::Hold(bool theHeld)
{
    gHeld = theHeld;
}

void TextWatch::Note(Graphics& g, const std::string& theString, int theX, int theY)
{
    if (!Active() || gHeld)
        return;
    // A text fading or growing in or out is judged once it stands.
    Font* aFont = g.GetFont();
    if (aFont == nullptr || theString.find_first_not_of(' ') == std::string::npos ||
        g.GetColor().GetAlpha() < 255 || g.mScaleX != 1.0f || g.mScaleY != 1.0f)
        return;
    Record& r = TheRecord();
    std::lock_guard<std::mutex> aLock(r.mLock);
    if (r.mFile == nullptr || g.mDestImage == nullptr)
        return;

    Seen aSeen;
    aSeen.mText = theString;
    aSeen.mColor = g.GetColor();
    // An em of 18 px is a line of 21 px in the fonts the game draws with.
    aSeen.mLarge = aFont->GetHeight() >= 21;
    const Rect aBox(static_cast<int>(g.mTransX) + theX,
                    static_cast<int>(g.mTransY) + theY - aFont->GetAscent() +
                        aFont->GetAscentPadding(),
                    aFont->StringWidth(theString),
                    aFont->GetHeight() - aFont->GetAscentPadding());
    aSeen.mRect = aBox.Intersection(g.mClipRect)
                      .Intersection(Rect(0, 0, g.mDestImage->GetWidth(), g.mDestImage->GetHeight()));
    if (aSeen.mRect.mWidth <= 0 || aSeen.mRect.mHeight <= 0)
        return;
    std::vector<uint32_t> aGround;
    if (!g.mDestImage->ReadPixels(aSeen.mRect, aGround))
        return;
    aSeen.mRatio = GroundRatio(aSeen.mColor, aGround);
    if (aSeen.mRatio <= 0.0)
        return; // drawn into a picture still clear there: its ground comes later

    // The ground a text stands on longest is the one it is read on: the frames of a slide, a
    // growing popup or a piece of scenery passing behind it do not decide. Written whenever that
    // one changes.
    const Key aKey{theString, aSeen.mColor.ToInt(), aSeen.mRect.mX, aSeen.mRect.mY};
    Grounds& aGrounds = r.mSeen[aKey];
    const double aNow = gClock();
    if (aGrounds.mLast >= 0)
        aGrounds.mSeconds[aGrounds.mLast] += std::clamp(aNow - aGrounds.mLastTime, 0.0, 2.0);
    aGrounds.mLast = static_cast<int>(aSeen.mRatio * 10.0);
    aGrounds.mLastTime = aNow;
    // On a tie the ground written before stays; the first drawing decides until time has passed.
    int aLongest = aGrounds.mWritten >= 0 ? aGrounds.mWritten : aGrounds.mLast;
    double aLongestTime = 0.0;
    if (auto aWritten = aGrounds.mSeconds.find(aLongest); aWritten != aGrounds.mSeconds.end())
        aLongestTime = aWritten->second;
    for (const auto& [tenths, seconds] : aGrounds.mSeconds)
        if (seconds > aLongestTime) {
            aLongest = tenths;
            aLongestTime = seconds;
        }
    if (aLongest == aGrounds.mWritten)
        return;
    aGrounds.mWritten = aLongest;
    aSeen.mRatio = aLongest / 10.0;
    const std::string aLine = Format(aSeen);
    std::fputs(aLine.c_str(), r.mFile);
    std::fputc('\n', r.mFile);
    std::fflush(r.mFile);
}

std::string TextWatch::Format(const Seen& s)
{
    char aHead[96];
    std::snprintf(aHead, sizeof(aHead), "%.2f\t%d\t%02X%02X%02X%02X\t%d\t%d\t%d\t%d\t",
                  s.mRatio, s.mLarge ? 1 : 0, s.mColor.GetRed(), s.mColor.GetGreen(),
                  s.mColor.GetBlue(), s.mColor.GetAlpha(), s.mRect.mX, s.mRect.mY,
                  s.mRect.mWidth, s.mRect.mHeight);
    std::string aText;
    for (char c : s.mText)
        aText += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    return aHead + aText;
}

bool TextWatch::Parse(const std::string& theLine, Seen& s)
{
    std::istringstream aStream(theLine);
    std::string aColor;
    int aLarge = 0;
    if (!(aStream >> s.mRatio >> aLarge >> aColor >> s.mRect.mX >> s.mRect.mY >> s.mRect.mWidth >>
          s.mRect.mHeight) ||
        aColor.size() != 8 || aColor.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        return false;
    const unsigned long aValue = std::strtoul(aColor.c_str(), nullptr, 16);
    s.mColor = Color(static_cast<int>(aValue >> 24), static_cast<int>((aValue >> 16) & 0xFF),
                     static_cast<int>((aValue >> 8) & 0xFF), static_cast<int>(aValue & 0xFF));
    s.mLarge = aLarge != 0;
    aStream.get(); // the tab before the text
    std::getline(aStream, s.mText);
    return true;
}

} // namespace Quor
