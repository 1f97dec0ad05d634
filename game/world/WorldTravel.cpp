/*
 * Plays the animation of one journey over the map. The constructor loads the pictures of its mode
 * (train, ship or plane), builds their keyframed movers and a sound cue into an effect list, and
 * adds a timer that posts ID_TRIP_OVER after the mode's travel time. The owner calls Update each
 * tick and Draw each frame. Update advances the sounds and effects, reacts to the id the effects
 * post and returns true once the journey is finished. mAlpha, the fade level, is shared by the
 * two: Draw uses it for the corner pictures and the map's dimming, and a picture that fails to
 * load only drops the movers that need it.
 */
#include "game/world/WorldTravel.h"

#include "game/shell/AmbientSoundCues.h"
#include "display/DDImage.h"
#include "game/shell/DCapResource.h"
#include "game/shell/EffectList.h"
#include "game/shell/FXObject.h"
#include "game/shell/GameApp.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/EffectConstruction.h"
#include "game/world/GamePhase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/Sys.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

namespace Quor {

namespace {

// Alpha change per Update while fading; a fade up from 0 reaches 255 on the 13th step (13 × 20 =
// 260, clamped).
constexpr int kFadeStep = 20;

// Picture slots of each mode.
enum { TRAIN = 0, TRAIN_ARRIVED = 1, TRAIN_SWEEP = 2, TRAIN_CORNER = 3 };
// The slot numbers overlap with the train's, since a journey loads only its own mode's pictures
// into mImages.
enum { SHIP = 0, SHIP_CORNER = 1 };
enum { PLANE = 0, PLANE_SWEEP_A = 1, PLANE_SWEEP_B = 2 };

using Keys = std::initializer_list<std::pair<double, double>>;

// Gives the effect one more track of the keys.
void AddTrack(FXObject* fx, int kind, int subtype, bool loop, Keys keys)
{
    // Keys are pushed in the order listed, and every caller lists them by rising time.
    std::vector<Keyframe*> track;
    for (const auto& [time, value] : keys)
        PushKeyframe(track, kind, subtype, time, value);
    fx->SetTrack(std::move(track), loop);
}

// A mover showing the whole picture, lasting its hold time; null without the picture.
FXObject* WholePictureMover(Image* image, int x, int y, double timePerFrame, double hold)
{
    // Callers test the result, so a missing picture just leaves that mover out.
    if (image == nullptr)
        return nullptr;
    // The cel is the picture's full size with one frame; notify id 0 posts nothing that Update's
    // switch acts on.
    return new FXObject(x, y, image->GetWidth(), image->GetHeight(), image, 1, false, 1, 0, timePerFrame, hold,
                        0.0, FXObject::kDeriveNotifyTime);
}

// A picture-less timer that posts its id when it runs out.
FXObject* Timer(int notifyId, double timePerFrame, double hold)
{
    // No position, size or picture: it only counts down to its id.
    return new FXObject(0, 0, 0, 0, nullptr, 1, false, 1, notifyId, timePerFrame, hold, 0.0,
                        FXObject::kDeriveNotifyTime);
}

} // namespace

// owner must be non-null: its app and size are read here, and Update and Draw keep using the
// pointer.
WorldTravel::WorldTravel(int mode, GamePhase* owner)
    : mMode(mode), mEffects(new EffectList()), mSounds(new AmbientSoundCues(owner->mApp)), mOwner(owner)
{
    GameApp* app = owner->mApp;
    switch (mode) {
    case MODE_TRAIN:
        LoadPicture(TRAIN, "fx_train", 1, 0);
        LoadPicture(TRAIN_ARRIVED, "fx_train2", 9, 3);
        LoadPicture(TRAIN_SWEEP, "fx_train3", 1, 0);
        LoadPicture(TRAIN_CORNER, "fx_train4", 4, 3);
        // The train's end x depends on the game screen's width passed here.
        MakeTrain(owner->mWidth);
        app->PlaySample(SE_MAP_TRAIN1);
        app->PlaySample(SE_MAP_TRAIN2);
        break;
    case MODE_SHIP:
        LoadPicture(SHIP, "fx_ship", 25, 5);
        LoadPicture(SHIP_CORNER, "fx_ship2", 24, 5);
        MakeShip();
        app->PlaySample(SE_MAP_SHIP1);
        app->PlaySample(SE_MAP_SHIP2);
        break;
    case MODE_PLANE:
        LoadPicture(PLANE, "fx_plane_1", 1, 0);
        LoadPicture(PLANE_SWEEP_A, "fx_plane_2", 1, 0);
        LoadPicture(PLANE_SWEEP_B, "fx_plane_3", 1, 0);
        MakePlane();
        app->PlaySample(SE_MAP_PLANE);
        break;
    // An unknown mode loads nothing and shows no mover, but still gets the 6-unit trip timer
    // below.
    default:
        break;
    }
    // Its hold is the mode's travel time; when it runs out, Update receives ID_TRIP_OVER and ends
    // the journey.
    mEffects->Add(Timer(ID_TRIP_OVER, 10.0, TravelTime(mode)));
}

WorldTravel::~WorldTravel()
{
    // The pictures are owned here: each slot is deleted and cleared.
    for (Image*& image : mImages) {
        delete image;
        image = nullptr;
    }
    // The lists' contents are emptied first, then the lists themselves are deleted.
    mEffects->DeleteAll();
    mSounds->Clear();
    delete mEffects;
    delete mSounds;
}

// Length of the trip timer, in the keyframes' time units: 7 for the ship, 8 for the plane, 6 for
// the train and any other mode.
double WorldTravel::TravelTime(int mode)
{
    switch (mode) {
    case MODE_SHIP:
        return 7.0;
    case MODE_PLANE:
        return 8.0;
    default:
        return 6.0;
    }
}

Image* WorldTravel::LoadPicture(int slot, const char* file, int columns, int frameDelay)
{
    // For file "fx_ship" the path is images/travel/fx_ship.png.
    const std::string path = std::string("images/travel/") + file + ".png";
    Image* image = mOwner->mApp->LoadImageFile(path);
    // A failed load is only logged and leaves the slot as it was; the makers skip movers whose
    // picture is null.
    if (image == nullptr) {
        plat::DebugOutput(("The travel picture " + path + " did not load; the trip goes on without it\n").c_str());
        return nullptr;
    }
    // A strip of several cels gets its own animation info: fx_train2 with 9 columns and delay 3
    // has a total time of 27.
    if (columns > 1) {
        image->mNumCols = columns;
        auto* animation = new ImageAnimation();
        animation->mAnimType = ImageAnimation::AnimType_None;
        animation->mFrameDelay = frameDelay;
        animation->mNumCels = columns;
        animation->mTotalAnimTime = columns * frameDelay;
        // Any animation info the image already had is freed before it is replaced.
        delete image->mAnimInfo;
        image->mAnimInfo = animation;
    }
    mImages[slot] = image;
    return image;
}

void WorldTravel::MakeTrain(int screenWidth)
{
    // Cleared here so the arrived picture stays hidden until the 0.5 timer posts ID_TRAIN_ARRIVED.
    mTrainArrived = false;
    if (FXObject* train = WholePictureMover(mImages[TRAIN], 1000, 500, 6.0, 6.0)) {
        // The train ends flush with the screen's right edge: on a 1024-wide screen a 300-wide cel
        // stops at x 724.
        const double endX = screenWidth - train->mCelWidth;
        AddTrack(train, Keyframe::SCALE, 0, false, {{0.0, 0.0}, {0.5, 1.0}, {6.0, 1.0}});
        AddTrack(train, Keyframe::TRANSLATE, Keyframe::TRANS_X, false, {{0.0, 900.0}, {0.5, endX}, {6.0, endX}});
        std::vector<Keyframe*> y;
        // y drops from 510 to 500 while the train grows in. Each rattle below is five keys 0.04
        // apart (500, 502, 500, 502, 500): two bumps within 0.16.
        PushKeyframe(y, Keyframe::TRANSLATE, Keyframe::TRANS_Y, 0.0, 510.0);
        PushKeyframe(y, Keyframe::TRANSLATE, Keyframe::TRANS_Y, 0.5, 500.0);
        // The rails rattle now and then.
        for (double t : {0.8, 1.5, 2.2, 3.4, 4.1, 4.9})
            for (int k = 0; k < 5; ++k)
                PushKeyframe(y, Keyframe::TRANSLATE, Keyframe::TRANS_Y, t + 0.04 * k, k % 2 ? 502.0 : 500.0);
        PushKeyframe(y, Keyframe::TRANSLATE, Keyframe::TRANS_Y, 6.0, 500.0);
        train->SetTrack(std::move(y), false);
        mEffects->Add(train);
    }
    // Fires at 0.5, when the scale and x tracks reach their resting keys, so the arrived picture
    // appears as the train stops.
    mEffects->Add(Timer(ID_TRAIN_ARRIVED, 0.5, FXObject::kNoHoldTime));
    struct Sweep {
        int y;
        Keys keys;
    };
    // Three looping streaks of one picture at different heights. Each crosses to x 1024 in 0.2,
    // 0.25 or 0.1 and stays there until its last key at 1.0, 1.2 or 1.0.
    for (const Sweep& sweep : {Sweep{600, {{0.0, 500.0}, {0.2, 1024.0}, {1.0, 1024.0}}},
                               Sweep{450, {{0.0, 400.0}, {0.25, 1024.0}, {1.2, 1024.0}}},
                               Sweep{690, {{0.0, 700.0}, {0.1, 1024.0}, {1.0, 1024.0}}}}) {
        if (FXObject* fx = WholePictureMover(mImages[TRAIN_SWEEP], 0, sweep.y, 8.0, 8.0)) {
            AddTrack(fx, Keyframe::TRANSLATE, Keyframe::TRANS_X, true, sweep.keys);
            mEffects->Add(fx);
        }
    }
    auto* cue = new AmbientSoundCue();
    cue->mSoundId = SE_MAP_TRAIN2;
    cue->mPan = 0;
    cue->mVolume = 1.0;
    cue->mLife = 6.0;
    cue->mInterval = 0.5;
    cue->mRandom = true;
    cue->mSpread = 6.0;
    // The first sound comes after 0.5 to 6.49: rand() % 600 gives 0 to 599 hundredths.
    cue->mCountdown = 0.5 + (std::rand() % 600) / 100.0;
    mSounds->Add(cue);
}

void WorldTravel::MakeShip()
{
    // Without the ship picture there is no mover at all, though the constructor's trip timer still
    // runs.
    Image* image = mImages[SHIP];
    if (image == nullptr)
        return;
    // The picture is a strip of 25 cels, so each cel is a twenty-fifth of its width.
    auto* ship = new FXObject(0, 0, image->GetWidth() / 25, image->GetHeight(), image, 25, true, -1, 0, 0.1, 7.0, 0.0,
                              FXObject::kDeriveNotifyTime);
    AddTrack(ship, Keyframe::TRANSLATE, Keyframe::TRANS_X, false, {{0.0, 830.0}, {3.0, 700.0}, {6.0, 700.0}});
    std::vector<Keyframe*> y;
    PushKeyframe(y, Keyframe::TRANSLATE, Keyframe::TRANS_Y, 0.0, 570.0);
    PushKeyframe(y, Keyframe::TRANSLATE, Keyframe::TRANS_Y, 3.0, 470.0);
    // Then the swell: 480 and 470 by turns every 0.4 s.
    for (int k = 1; k <= 10; ++k)
        PushKeyframe(y, Keyframe::TRANSLATE, Keyframe::TRANS_Y, 3.0 + 0.4 * k, k % 2 ? 480.0 : 470.0);
    ship->SetTrack(std::move(y), false);
    // Scale and tilt settle by 3.0, together with the x and y approach: size goes from 0.3 to 1
    // and rotation from 0.3 to 0.
    AddTrack(ship, Keyframe::SCALE, 0, false, {{0.0, 0.3}, {3.0, 1.0}, {7.0, 1.0}});
    AddTrack(ship, Keyframe::ROTATE, Keyframe::ANTI_CLOCKWISE, false, {{0.0, 0.3}, {3.0, 0.0}, {7.0, 0.0}});
    mEffects->Add(ship);
}

void WorldTravel::MakePlane()
{
    // The plane crosses from x 1024 to 300 over its full 8; its looping y track shakes it by one
    // pixel during the first 0.16 of every 0.3.
    if (FXObject* plane = WholePictureMover(mImages[PLANE], 800, 600, 8.0, 8.0)) {
        AddTrack(plane, Keyframe::TRANSLATE, Keyframe::TRANS_X, false, {{0.0, 1024.0}, {8.0, 300.0}});
        AddTrack(plane, Keyframe::TRANSLATE, Keyframe::TRANS_Y, true,
                 {{0.0, 600.0}, {0.04, 599.0}, {0.08, 600.0}, {0.12, 599.0}, {0.16, 600.0}, {0.3, 600.0}});
        mEffects->Add(plane);
    }
    if (FXObject* sweep = WholePictureMover(mImages[PLANE_SWEEP_A], 500, 600, 8.0, 8.0)) {
        AddTrack(sweep, Keyframe::TRANSLATE, Keyframe::TRANS_X, true, {{0.0, 500.0}, {0.3, 1024.0}, {1.0, 1024.0}});
        mEffects->Add(sweep);
    }
    if (FXObject* sweep = WholePictureMover(mImages[PLANE_SWEEP_B], 100, 450, 8.0, 8.0)) {
        AddTrack(sweep, Keyframe::TRANSLATE, Keyframe::TRANS_X, true, {{0.0, 100.0}, {0.4, 1024.0}, {1.2, 1024.0}});
        mEffects->Add(sweep);
    }
}

bool WorldTravel::Update(double dt)
{
    // Sounds advance before the effects; UpdateAll returns the id posted this tick, if any.
    mSounds->Update(dt);
    switch (mEffects->UpdateAll(mOwner->mApp->mUpdateCount, dt)) {
    // Setting alpha to 1 makes the fade-out below end in this same call: 1 − 20 falls to 0, so
    // Finish runs and Update returns true at once.
    case ID_TRIP_OVER:
        mAlpha = 1;
        mFadingOut = true;
        mFadingIn = false;
        break;
    // Draw adds the arrived train picture from now on.
    case ID_TRAIN_ARRIVED:
        mTrainArrived = true;
        break;
    default:
        break;
    }
    if (mFadingIn && mAlpha < 255) {
        mAlpha += kFadeStep;
        if (mAlpha >= 255) {
            mAlpha = 255;
            mFadingIn = false;
        }
    }
    if (mFadingOut && mAlpha > 0) {
        mAlpha -= kFadeStep;
        if (mAlpha <= 0) {
            mAlpha = 0;
            mFadingOut = false;
            Finish();
        }
    }
    // The owner can drop the journey once this is true.
    return mFinished;
}

void WorldTravel::Finish()
{
    mFinished = true;
}

void WorldTravel::Draw(Graphics* g)
{
    const int width = mOwner->mWidth;
    const int height = mOwner->mHeight;
    const int count = mOwner->mApp->mUpdateCount;
    // The journey's picture in the map's bottom-right corner, faded in with the journey.
    const auto drawCorner = [&](int slot) {
        g->SetColor(Color(255, 255, 255, mAlpha));
        g->SetColorizeImages(true);
        if (Image* corner = mImages[slot])
            g->DrawImageAnim(corner, width - corner->GetCelWidth(), height - corner->GetHeight(), count);
    };
    // The sea rolls in the corner under the journey's dimming, which covers all the map.
    if (mMode == MODE_SHIP)
        drawCorner(SHIP_CORNER);
    // The dimming is half black at full alpha: 255 × 128 / 255 = 128.
    g->SetColorizeImages(false);
    g->SetColor(Color(0, 0, 0, mAlpha * 128 / 255));
    g->FillRect(0, 0, width, height);
    g->SetColor(Color(255, 255, 255, mAlpha));
    g->SetColorizeImages(true);
    // The train's corner picture goes over the dimming, unlike the ship's.
    if (mMode == MODE_TRAIN)
        drawCorner(TRAIN_CORNER);
    mEffects->DrawAll(g);
    // The arrived picture is drawn at a fixed spot over the movers.
    if (mMode == MODE_TRAIN && mTrainArrived)
        g->DrawImageAnim(mImages[TRAIN_ARRIVED], 630, 490, count);
    g->SetColorizeImages(false);
}

} // namespace Quor
