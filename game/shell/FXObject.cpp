/*
 * Plays one sprite effect: an image whose cels lie side by side, advanced by its own clock, by a
 * counter passed in from outside, or by a keyframe track. Other tracks move its position,
 * rotation, scale and alpha over time. Start resets the clocks and turns the derive-notify mark
 * into a time, so it belongs before the first Update. Update advances the clocks and tracks, posts
 * the notify id once to the owning list, and returns true when the passes and the hold time are
 * spent. GetLook turns the state into drawing values, which LookBounds measures and Draw renders.
 */
#include "game/shell/FXObject.h"

#include "game/shell/EffectList.h"
#include "game/shell/FXMath.h"
#include "game/shell/GameTables.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <cmath>

namespace Quor {

namespace {

// A full turn as the effects count it.
constexpr double kFullTurn = 6.28;

// Rotation of a turn magnitude in its direction.
double RotationOf(int subtype, double magnitude)
{
    // A clockwise magnitude is kept as it is; any other is counted back from the full turn, so 1.0
    // becomes 5.28.
    return subtype == Keyframe::CLOCKWISE ? magnitude : kFullTurn - magnitude;
}

} // namespace

FXObject::FXObject(int x, int y, int celWidth, int celHeight, Image* image, int frameCount,
                   bool loop, int passes, int notifyId, double timePerFrame, double holdTime,
                   double rotation, double notifyTime)
    : mX(x), mY(y), mCelWidth(celWidth), mCelHeight(celHeight), mFrameCount(frameCount),
      mTimePerFrame(timePerFrame), mLoop(loop), mPassesLeft(passes), mImage(image),
      mRotation(rotation), mNotifyFlag(notifyId != 0), mNotifyId(notifyId), mHoldTime(holdTime),
      mNotifyTime(notifyTime)
{
}

FXObject::FXObject(const FXDef& def, Image* image)
    : mFrameCount(def.frame), mLoop(def.isLoop), mPassesLeft(def.playTime), mImage(image),
      mHoldTime(def.holdTime)
{
    // A definition without cels (frame 0 or below) shows its whole image as cel 0.
    const int width = image != nullptr ? image->GetWidth() : 0;
    // A 400-pixel image with 4 frames gives cels of 100 pixels, and a timePerLoop of 1.0 gives
    // 0.25 seconds per frame.
    mCelWidth = def.frame > 0 ? width / def.frame : width;
    mCelHeight = image != nullptr ? image->GetHeight() : 0;
    mTimePerFrame = def.frame > 0 ? def.timePerLoop / def.frame : 0.0;
    // Each track's keys are copied into new keyframes, which SetTrack then keeps or deletes.
    for (const auto& [index, track] : def.keyframes) {
        std::vector<Keyframe*> keys;
        for (const auto& [time, val] : track.keys)
            keys.push_back(new Keyframe{track.type, track.subtype, time, val});
        SetTrack(std::move(keys), track.loop);
    }
}

FXObject::FXObject()
    : FXObject(0, 0, 0, 0, nullptr, 0, false, 0, 0, 0.0, kNoHoldTime, 0.0, kDeriveNotifyTime)
{
}

FXObject::~FXObject()
{
    for (auto& track : mTracks)
        for (Keyframe* key : track)
            delete key;
}

bool FXObject::CelTimingRuns() const
{
    // Without at least one frame, a positive time per frame and a finite pass length, no pass ever
    // completes by the clock.
    return mFrameCount >= 1 && mTimePerFrame > 0.0 && std::isfinite(mFrameCount * mTimePerFrame);
}

void FXObject::Start()
{
    mTransform = std::make_unique<Transform2D>();
    mFrameClock = 0.0;
    mElapsed = 0.0;
    mUpdateCount = 0;
    mOutsideCount = 0;
    mCelIndex = 0;
    if (mNotifyId != 0 && mNotifyTime == kDeriveNotifyTime) {
        // With no hold time, the notify comes after all passes: 4 frames of 0.25 seconds over 2
        // passes give 2.0 seconds. Otherwise it comes when the hold time would end.
        if (mHoldTime == kNoHoldTime)
            mNotifyTime = mFrameCount * mTimePerFrame * mPassesLeft;
        else
            mNotifyTime = mHoldTime;
    }
}

void FXObject::SetNotify(int notifyId, double seconds)
{
    mNotifyId = notifyId;
    mNotifyFlag = notifyId != 0;
    mNotifyTime = seconds;
}

bool FXObject::SetTrack(std::vector<Keyframe*> keys, bool loop)
{
    bool hasNull = false;
    for (const Keyframe* key : keys)
        hasNull = hasNull || key == nullptr;
    // A full table, an empty key list or any null key rejects the whole track, and the rejected
    // keys are deleted here, so SetTrack always takes over the keys it is given.
    if (mTrackCount >= kMaxTracks || keys.empty() || hasNull) {
        for (Keyframe* key : keys)
            delete key;
        return false;
    }
    // The first key's value applies at once, so the effect shows it before any Update.
    const Keyframe& first = *keys.front();
    switch (first.mKind) {
    case Keyframe::TRANSLATE:
        if (first.mSubtype == Keyframe::TRANS_X)
            mX = TruncToInt(first.mVal);
        else if (first.mSubtype == Keyframe::TRANS_Y)
            mY = TruncToInt(first.mVal);
        break;
    case Keyframe::ROTATE:
        mRotation = RotationOf(first.mSubtype, first.mVal);
        break;
    case Keyframe::SCALE:
        mScale = first.mVal;
        break;
    case Keyframe::ALPHA:
        mAlpha = TruncToInt(first.mVal);
        break;
    case Keyframe::CEL:
        mFrameMode = FRAMES_BY_TRACK;
        mCelIndex = TruncToInt(first.mVal);
        break;
    default:
        break;
    }
    mTracks[mTrackCount] = std::move(keys);
    mTrackLoop[mTrackCount] = loop;
    ++mTrackCount;
    return true;
}

bool FXObject::Update(int updateCount, double seconds)
{
    // Clocks, tracks, notify and passes advance only while looping or while passes remain; after
    // that only a positive hold time counts down.
    if (mLoop || mPassesLeft > 0) {
        mFrameClock += seconds;
        ++mUpdateCount;
        mElapsed += seconds;
        if (mFrameMode == FRAMES_BY_ANIMATION)
            mOutsideCount = updateCount;

        for (int i = 0; i < kMaxTracks; ++i)
            if (!mTracks[i].empty())
                StepTrack(i);

        // With a notify time of 0.05 and 0.02-second updates, it falls to 0.03, then 0.01, then
        // -0.01, and the id is posted on the fourth update; clearing the flag stops a repeat.
        if (mNotifyTime > 0.0) {
            mNotifyTime -= seconds;
        } else if (mNotifyFlag) {
            // Posted once; an effect updated outside any list has nobody to tell.
            if (mOwnerList != nullptr)
                mOwnerList->Post(mNotifyId);
            mNotifyTime = 0.0;
            mNotifyFlag = false;
            mNotifyId = 0;
        }

        if (mFrameMode != FRAMES_BY_ANIMATION && CelTimingRuns() &&
            mFrameClock >= mFrameCount * mTimePerFrame) {
            if (mPassesLeft > 0)
                --mPassesLeft;
            if (mPassesLeft != 0) {
                mFrameClock = 0.0;
            } else {
                // On the last pass the clock parks at the start of the last cel, just below the
                // pass length, so GetLook keeps showing that cel through the hold.
                mFrameClock = (mFrameCount - 1) * mTimePerFrame;
                if (mHoldTime <= 0.0)
                    return true;
            }
        }

        // A hold time of 0 or less ends the effect now, unless it is the "no hold time" mark.
        if (mHoldTime <= 0.0 && mHoldTime > -998.0)
            return true;
    }

    // A positive hold counts down on every update, during passes too: 0.05 with 0.02-second
    // updates ends the effect on the third update.
    if (mHoldTime > 0.0) {
        mHoldTime -= seconds;
        if (mHoldTime <= 0.0) {
            mHoldTime = 0.0;
            return true;
        }
    }
    return false;
}

void FXObject::StepTrack(int track)
{
    const std::vector<Keyframe*>& keys = mTracks[track];
    // The search below assumes the keys are in ascending time order.
    const double lastTime = keys.back()->mTime;
    double t = mElapsed;
    // A looping track whose last key lies at 0 or before has no cycle to repeat; it holds its
    // last key like a plain track.
    const bool loops = mTrackLoop[track] && lastTime > 0.0;
    if (!loops) {
        if (t > lastTime)
            t = lastTime;
    } else if (t > lastTime) {
        // Whole cycles off, into (0, lastTime].
        t = std::fmod(t, lastTime);
        if (t == 0.0)
            t = lastTime;
    }

    size_t a = 0;
    bool found = false;
    // Finds the last key at or before t; when t is before the first key, a stays 0 with found
    // false, and the first key's value applies without blending.
    for (size_t i = keys.size(); i-- > 0;) {
        if (keys[i]->mTime <= t) {
            a = i;
            found = true;
            break;
        }
    }
    const Keyframe& ka = *keys[a];
    // Key b exists only when t lies strictly past a and a is not the last key.
    const Keyframe* kb = (found && ka.mTime < t && a + 1 < keys.size()) ? keys[a + 1] : nullptr;
    // Share of the way from key a to key b.
    const double f = kb != nullptr ? (t - ka.mTime) / (kb->mTime - ka.mTime) : 0.0;
    // Example: a at 1.0 with value 10, b at 3.0 with value 30, and t at 2.0 give f = 0.5 and a
    // linear value of 20.
    auto linear = [&]() { return kb != nullptr ? ka.mVal + (kb->mVal - ka.mVal) * f : ka.mVal; };

    switch (ka.mKind) {
    case Keyframe::TRANSLATE: {
        // Translation blends the truncated key values and truncates again: keys of 10.7 and 20.9
        // at f 0.5 give 15.
        int value = TruncToInt(ka.mVal);
        if (kb != nullptr) {
            const double va = value;
            const double vb = TruncToInt(kb->mVal);
            value = TruncToInt(va + (vb - va) * f);
        }
        if (ka.mSubtype == Keyframe::TRANS_X)
            mX = value;
        else if (ka.mSubtype == Keyframe::TRANS_Y)
            mY = value;
        break;
    }
    case Keyframe::ROTATE:
        if (kb == nullptr || kb->mSubtype == ka.mSubtype) {
            mRotation = RotationOf(ka.mSubtype, linear());
        } else {
            // The turn passes through zero: down to it in a's direction, then up in b's.
            const double d = (ka.mVal + kb->mVal) * f;
            if (d <= ka.mVal)
                mRotation = RotationOf(ka.mSubtype, ka.mVal - d);
            else
                mRotation = RotationOf(kb->mSubtype, d - ka.mVal);
        }
        break;
    case Keyframe::SCALE:
        mScale = linear();
        break;
    case Keyframe::ALPHA:
        mAlpha = TruncToInt(linear());
        if (mColor)
            mColor->mAlpha = mAlpha;
        break;
    case Keyframe::CEL:
        // Cel tracks step rather than blend: key a's value holds until the next key's time.
        mCelIndex = TruncToInt(ka.mVal);
        break;
    default:
        break;
    }
}

bool FXObject::CelOutsideImage() const
{
    // Callers reach this only with an image; the cel's left edge counts as outside when it is at
    // or past the image width, or below 0.
    const double left = static_cast<double>(mCelIndex) * mCelWidth;
    return left >= mImage->GetWidth() || left < 0.0;
}

bool FXObject::GetLook(Look& look) const
{
    look = Look();
    // With no image or no passes left, the look is not shown, but the call still returns true.
    if (mImage == nullptr || (!mLoop && mPassesLeft <= 0))
        return true;
    const bool timed = CelTimingRuns();
    if (mFrameMode != FRAMES_BY_ANIMATION && timed && mFrameClock >= mFrameCount * mTimePerFrame)
        return true;

    Rect src(0, 0, mCelWidth, mCelHeight);
    if (mFrameMode == FRAMES_BY_CLOCK) {
        if (mFrameCount > 1 && timed) {
            // A clock of 0.6 at 0.25 seconds per frame gives 2.4, truncated to column 2 and
            // clamped to the last column.
            const int column = TruncClamped(mFrameClock / mTimePerFrame, 0.0, mFrameCount - 1.0);
            src.mX = TruncToInt(static_cast<double>(column) * mCelWidth);
        }
    } else if (mFrameMode == FRAMES_BY_ANIMATION) {
        src = mImage->GetAnimCelRect(TruncToInt(mTimePerFrame + static_cast<double>(mOutsideCount)));
    } else {
        // A cel index outside the row of cels starts the row again.
        src.mX = CelOutsideImage() ? 0 : mCelIndex * mCelWidth;
    }
    look.shown = true;
    look.image = mImage;
    look.src = src;
    // The centre adds half a cel using integer division: a 101-pixel cel adds 50.
    look.cx = static_cast<float>(static_cast<double>(mX) + mCelWidth / 2);
    look.cy = static_cast<float>(static_cast<double>(mY) + mCelHeight / 2);
    look.scale = mScale;
    look.rotation = mRotation;
    look.mirrored = mMirrored;
    look.colorize = mColor != nullptr || mAlpha < 255;
    if (mColor)
        look.color = *mColor;
    else if (mAlpha < 255)
        look.color = Color(255, 255, 255, mAlpha);
    return true;
}

Rect FXObject::LookBounds(const Look& look)
{
    if (!look.shown)
        return Rect();
    const double w = look.src.mWidth * std::abs(look.scale);
    const double h = look.src.mHeight * std::abs(look.scale);
    double left, top, right, bottom;
    if (look.mirrored) {
        // Placed by its top-left corner at the centre and scaled about it.
        left = look.cx - w;
        top = look.cy - h;
        // The far side takes the larger of the scaled and unscaled size, so scales below 1 stay
        // covered.
        right = look.cx + std::max(w, double(look.src.mWidth));
        bottom = look.cy + std::max(h, double(look.src.mHeight));
    } else {
        // A rotated box takes the projections of both sides: 100 by 50 at about 1.57 gives half
        // sizes near 25 and 50.
        const double c = std::abs(std::cos(look.rotation));
        const double s = std::abs(std::sin(look.rotation));
        const double halfW = (w * c + h * s) / 2;
        const double halfH = (w * s + h * c) / 2;
        left = look.cx - halfW;
        top = look.cy - halfH;
        right = look.cx + halfW;
        bottom = look.cy + halfH;
    }
    // Edges round outward and gain 2 pixels on each side.
    constexpr int kMargin = 2;
    const int x = static_cast<int>(std::floor(left)) - kMargin;
    const int y = static_cast<int>(std::floor(top)) - kMargin;
    return Rect(x, y, static_cast<int>(std::ceil(right)) + kMargin - x, static_cast<int>(std::ceil(bottom)) + kMargin - y);
}

void FXObject::Draw(Graphics* g)
{
    Look look;
    // The qualified call uses this class's GetLook, even from a derived class.
    if (!FXObject::GetLook(look) || !look.shown)
        return;
    // In track mode, an out-of-row cel index is reset to 0, since GetLook has already drawn cel 0
    // in its place.
    if (mFrameMode != FRAMES_BY_CLOCK && mFrameMode != FRAMES_BY_ANIMATION && CelOutsideImage())
        mCelIndex = 0;

    if (!mTransform)
        mTransform = std::make_unique<Transform2D>();
    // Only scale and rotation go into the transform; the position goes to the draw call as the
    // centre.
    mTransform->Reset();
    if (look.colorize) {
        g->SetColor(look.color);
        g->SetColorizeImages(true);
    }
    const float scale = static_cast<float>(mScale);
    if (mScale != 1.0)
        mTransform->Scale(scale, scale);
    if (mRotation != 0.0)
        mTransform->Rotate(static_cast<float>(mRotation));

    const float cx = look.cx;
    const float cy = look.cy;
    if (!mMirrored) {
        g->DrawImageTransformRegion(mImage, *mTransform, look.src, cx, cy);
    } else {
        // The mirrored draw scales through the graphics about the centre and restores a scale of 1
        // afterwards.
        if (mScale != 1.0)
            g->SetScale(scale, scale, cx, cy);
        g->DrawImageMirror(mImage, TruncToInt(cx), TruncToInt(cy), look.src);
        if (mScale != 1.0)
            g->SetScale(1.0f, 1.0f, cx, cy);
    }

    if (look.colorize)
        g->SetColorizeImages(false);
}

} // namespace Quor
