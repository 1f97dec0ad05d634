/*
 * Builds and runs the animated scenery of one country. The constructor retimes the bird animation,
 * ties the ambient sound cues to the music schedule and calls Build. Build turns the country's
 * script into sound cues, back- and front-layer objects, twinkling lights and a final set of rows.
 * Each row becomes an FXObject according to its cel mode, then gets scale, mirroring, colour and
 * keyframe tracks parsed from text by AddSceneTracks. Update advances the cues and both layers on
 * each tick. Destroy frees the layers and cues and returns at once when called again.
 */
#include "game/world/CountryScene.h"

#include "game/shell/AmbientSoundCues.h"
#include "game/shell/EffectList.h"
#include "game/shell/FXObject.h"
#include "game/shell/GameApp.h"
#include "game/shell/MusicTrackList.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/EffectConstruction.h"
#include "graphics/Image.h"
#include "sound/SoundManager.h"
#include "platform/Sys.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Quor {

namespace {

// The wing beat's first cel holds this long (10 ms ticks) in the bird's own animation.
constexpr int kBirdHoldTicks = 100;
// Frame time used where cels are not meant to advance by time: STILL and FLAP rows and the twinkle
// lights.
constexpr double kStillFrameTime = 999.0;
constexpr double kNoPlayTime = -1.0;

// rand() % n for a bound that may be below 1, which gives 0.
int RandBelow(int bound)
{
    // For example, RandBelow(0) gives 0 instead of taking a remainder by zero.
    return bound >= 1 ? std::rand() % bound : 0;
}

int Columns(const Image* image)
{
    // A null image, or one without columns, counts as one column, so width / columns in MakeObject
    // never divides by zero.
    return image != nullptr && image->mNumCols > 0 ? image->mNumCols : 1;
}

int FrameDelay(const Image* image)
{
    // The delay is 0 when the image has no animation info.
    return image != nullptr && image->mAnimInfo != nullptr ? image->mAnimInfo->mFrameDelay : 0;
}

void SkipSpaces(const char*& p)
{
    while (*p == ' ')
        ++p;
}

// Reads one number after any spaces. On failure p stays at the first non-space character; given
// "1.5:3", it reads 1.5 and leaves p at ':'.
bool ReadNumber(const char*& p, double* value)
{
    SkipSpaces(p);
    char* end = nullptr;
    *value = std::strtod(p, &end);
    if (end == p)
        return false;
    p = end;
    return true;
}

// Kind and subkind of a track name; false for an unknown one.
bool TrackKind(const char* name, size_t length, int* kind, int* subtype)
{
    struct Name {
        const char* text;
        int kind;
        int subtype;
    };
    static const Name kNames[] = {
        {"x", Keyframe::TRANSLATE, Keyframe::TRANS_X}, {"y", Keyframe::TRANSLATE, Keyframe::TRANS_Y},
        {"scale", Keyframe::SCALE, 0},                 {"alpha", Keyframe::ALPHA, 0},
        {"rot", Keyframe::ROTATE, Keyframe::ANTI_CLOCKWISE}, {"cel", Keyframe::CEL, 0},
    };
    for (const Name& n : kNames) {
        // The length test makes names match in full, so "x" does not match the start of a longer
        // word.
        if (std::strlen(n.text) == length && std::strncmp(n.text, name, length) == 0) {
            *kind = n.kind;
            *subtype = n.subtype;
            return true;
        }
    }
    return false;
}

} // namespace

// Parses ';'-separated entries, each a name followed, for a keyed track, by time:value pairs. For
// example, "alpha 0:0 1:255; flap" adds an alpha track rising from 0 to 255 by time 1, then the
// flap track. Returns false at the first malformed entry, and tracks added before it stay on the
// object.
bool AddSceneTracks(FXObject* object, const char* tracks, int columns)
{
    const char* p = tracks;
    std::vector<Keyframe*> keys;
    for (;;) {
        SkipSpaces(p);
        if (*p == '\0')
            return true;
        const char* name = p;
        while (*p != '\0' && *p != ' ' && *p != ';')
            ++p;
        const size_t length = size_t(p - name);
        if (length == 4 && std::strncmp(name, "flap", 4) == 0) {
            CountryScene::AddFlapTrack(object);
        } else if (length == 5 && std::strncmp(name, "sweep", 5) == 0) {
            double step = 0.0;
            double end = 0.0;
            // A sweep needs both numbers. With 4 columns, "sweep 0.1 0.5" keys cels 0 to 3 at
            // times 0, 0.1, 0.2 and 0.3, and cel 0 at 0.5.
            if (!ReadNumber(p, &step) || !ReadNumber(p, &end))
                return false;
            for (int i = 0; i < columns; ++i)
                PushKeyframe(keys, Keyframe::CEL, 0, step * i, i);
            PushKeyframe(keys, Keyframe::CEL, 0, end, 0);
            // keys is cleared, not deleted, after SetTrack, so the next track starts empty.
            object->SetTrack(keys, true);
            keys.clear();
        } else {
            int kind = 0;
            int subtype = 0;
            if (!TrackKind(name, length, &kind, &subtype))
                return false;
            for (;;) {
                SkipSpaces(p);
                if (*p == ';' || *p == '\0')
                    break;
                double time = 0.0;
                double value = 0.0;
                // A time must be followed directly by ':' and a value. On failure, the keys
                // gathered for this track are deleted, because no track received them.
                if (!ReadNumber(p, &time) || *p != ':') {
                    for (Keyframe* key : keys)
                        delete key;
                    return false;
                }
                ++p;
                if (!ReadNumber(p, &value)) {
                    for (Keyframe* key : keys)
                        delete key;
                    return false;
                }
                PushKeyframe(keys, kind, subtype, time, value);
            }
            object->SetTrack(keys, true);
            keys.clear();
        }
        SkipSpaces(p);
        // After an entry only ';' or the end may follow; anything else fails.
        if (*p == ';')
            ++p;
        else if (*p != '\0')
            return false;
    }
}

CountryScene::CountryScene(GameApp* app, int country)
    : mApp(app), mBackLayer(std::make_unique<EffectList>()), mFrontLayer(std::make_unique<EffectList>()),
      mSoundCues(std::make_unique<AmbientSoundCues>(app)), mCountry(country)
{
    // The bird image is retimed before Build, which reads image animation data when it makes
    // objects.
    RetimeAnimation(FX_C_BIRD2, kBirdHoldTicks);
    // The country's sounds keep out of its music's silences (the pause before the theme, the
    // bed's pauses while the theme rests), by the schedule and not by what is heard, so that a
    // player with the music turned down hears the same plays. With no programme (the trade
    // screen stops it) they play as they come.
    mSoundCues->SetMusicCovers([app](double seconds) {
        const MusicTrackList* music = app->musicTracks;
        // True, meaning sounds may play, when there is no music list or it has no tracks;
        // otherwise it returns whether the music sounds at that time.
        return music == nullptr || music->Tracks().empty() || music->SoundsThrough(seconds);
    });
    Build();
}

CountryScene::~CountryScene()
{
    // Destroy returns at once if CountryMap has already called it.
    Destroy();
}

void CountryScene::Build()
{
    const Script* script = ScriptOf(mCountry);
    // When the country has no script, or the scene was already destroyed, the layers stay empty.
    if (script == nullptr || !mBackLayer)
        return;
    // Cues come first, then rows, then lights, then the last rows, so the last rows' front-layer
    // objects are added after the lights.
    for (int i = 0; i < script->cueCount; ++i)
        AddCue(script->cues[i]);
    AddRows(script->rows, script->rowCount);
    for (int i = 0; i < script->lightCount; ++i) {
        const Light& light = script->lights[i];
        // Kind 0 picks one of the three neon kinds at random.
        const int kind = light.kind != 0 ? light.kind : std::rand() % 3 + 1;
        SpawnTwinkleLight(kind, light.x, light.y);
    }
    AddRows(script->lastRows, script->lastRowCount);
}

void CountryScene::AddCue(const Cue& cue)
{
    auto* made = new AmbientSoundCue();
    // The sound id is read through a pointer, so the cue takes the value bound when the scene is
    // built.
    made->mSoundId = *cue.sound;
    made->mPan = 0;
    made->mVolume = 1.0;
    made->mLife = -999.0;
    made->mInterval = cue.interval;
    made->mRandom = cue.random;
    made->mSpread = cue.spread;
    // The sound's length in seconds, or 0 when there is no sound manager.
    made->mSeconds = mApp->mSoundManager != nullptr ? mApp->mSoundManager->GetSoundSeconds(made->mSoundId) : 0.0;
    made->mCountdown = cue.interval;
    if (cue.random) {
        // A spread under a hundredth of a second has no random part.
        const double hundredths = std::trunc(cue.spread * 100.0);
        // The random extra is a whole number of hundredths below the spread; spread 0.75 adds 0 to
        // 0.74 to the first countdown. The range test keeps the int conversion valid.
        if (hundredths >= 1.0 && hundredths <= double(RAND_MAX))
            made->mCountdown += (std::rand() % int(hundredths)) / 100.0;
    }
    mSoundCues->Add(made);
}

void CountryScene::AddRows(const Row* rows, int count)
{
    for (int i = 0; i < count; ++i) {
        const Row& row = rows[i];
        FXObject* object = MakeObject(row);
        if (object == nullptr)
            continue;
        // Rows marked FRONT go to the front layer; every other row goes to the back.
        EffectList* layer = row.layer == FRONT ? mFrontLayer.get() : mBackLayer.get();
        layer->Add(object);
        // Set after Add, so objects start part-way through their tracks and cels, as the row
        // specifies.
        object->mElapsed = row.phase;
        object->mFrameClock = row.celClock;
    }
}

FXObject* CountryScene::MakeObject(const Row& row) const
{
    Image* image = row.image != nullptr ? *row.image : nullptr;
    const int columns = Columns(image);
    const int delay = FrameDelay(image);
    const int width = image != nullptr ? image->GetWidth() : 0;
    const int height = image != nullptr ? image->GetHeight() : 0;
    FXObject* object = nullptr;
    switch (row.cels) {
    case STILL:
    case CYCLE:
    case FRAME_DELAY:
    case FLAP: {
        int frames = columns;
        double frameTime = kStillFrameTime;
        // STILL shows a single cel. CYCLE spreads row.value over the columns; value 2 over 4
        // columns gives 0.5 per cel. FRAME_DELAY converts the image's delay from hundredths, so 10
        // gives 0.1. FLAP keeps every column at the long frame time, so its flap track moves the
        // cels.
        if (row.cels == STILL)
            frames = 1;
        else if (row.cels == CYCLE)
            frameTime = row.value / columns;
        else if (row.cels == FRAME_DELAY)
            frameTime = delay / 100.0;
        // The cel width is the image width divided by the column count.
        object = new FXObject(row.x, row.y, width / columns, height, image, frames, true, -1, 0, frameTime,
                              FXObject::kNoHoldTime, row.rotation, kNoPlayTime);
        break;
    }
    case OFFSET:
    case HALF_CYCLE:
    case RANDOM_OFFSET: {
        // One cycle of the image's own animation, in updates; 0 without cels or delay.
        const int cycle = image != nullptr && image->mNumCols > 0 && delay > 0 ? delay * image->mNumCols : 0;
        // OFFSET starts row.value updates in. HALF_CYCLE adds half a cycle; a delay of 10 with 6
        // columns gives a cycle of 60, so 30 is added. RANDOM_OFFSET ignores row.value and picks
        // from 0 to cycle minus 1.
        int offset = int(row.value);
        if (row.cels == HALF_CYCLE)
            offset += cycle / 2;
        else if (row.cels == RANDOM_OFFSET)
            offset = RandBelow(cycle);
        object = new FXObject();
        InitAnimated(object, row.x, row.y, image, offset, kNoPlayTime);
        object->mRotation = row.rotation;
        break;
    }
    case DATA_ENTRY:
        // Built from the app's effect definitions, using the index in row.value. A failed build
        // skips the row.
        object = CreateFXObject(mApp->fxDefs ? &*mApp->fxDefs : nullptr, int(row.value));
        if (object == nullptr)
            return nullptr;
        // Position (0,0) keeps the position from the definition.
        if (row.x != 0 || row.y != 0) {
            object->mX = row.x;
            object->mY = row.y;
        }
        break;
    }
    // Scale, mirroring, colour and tracks apply to every mode.
    object->mScale = row.scale;
    object->mMirrored = row.mirrored;
    // Colour 0 leaves the object untinted.
    if (row.colour != 0)
        object->mColor = std::make_unique<Color>(Color::FromARGB(row.colour));
    if (!AddSceneTracks(object, row.tracks, columns))
        plat::DebugOutput("A scenery object's tracks are malformed; it keeps the tracks before the fault\n");
    return object;
}

void CountryScene::AddFlapTrack(FXObject* object)
{
    // Cel 0 holds until time 1.5; then cels 3, 0, 1, 0 repeat every 0.1 until 2.6, ending on cel
    // 0.
    static const double kKeys[][2] = {{0.0, 0}, {1.5, 3}, {1.6, 0}, {1.7, 1}, {1.8, 0}, {1.9, 3}, {2.0, 0},
                                      {2.1, 1}, {2.2, 0}, {2.3, 3}, {2.4, 0}, {2.5, 1}, {2.6, 0}};
    std::vector<Keyframe*> keys;
    for (const auto& key : kKeys)
        PushKeyframe(keys, Keyframe::CEL, 0, key[0], key[1]);
    object->SetTrack(keys, true);
}

void CountryScene::AddTwinkleTrack(FXObject* object)
{
    // Alpha blinks on four times within the first 0.54, stays full until 12.0, fades to 0 by 12.2
    // and stays off until 20.0, the end of the track.
    static const double kKeys[][2] = {{0.0, 0},    {0.08, 255}, {0.16, 0},   {0.22, 255}, {0.3, 0},  {0.38, 255},
                                      {0.46, 0},   {0.54, 255}, {12.0, 255}, {12.2, 0},   {20.0, 0}};
    std::vector<Keyframe*> keys;
    for (const auto& key : kKeys)
        PushKeyframe(keys, Keyframe::ALPHA, 0, key[0], key[1]);
    object->SetTrack(keys, true);
}

FXObject* CountryScene::SpawnTwinkleLight(int kind, int x, int y)
{
    // Kinds 2 and 3 pick their own neon images; any other kind uses the first.
    Image* image = kind == 2 ? FX_C_NEON2 : kind == 3 ? FX_C_NEON3 : FX_C_NEON1;
    const int width = image != nullptr ? image->GetWidth() : 0;
    const int height = image != nullptr ? image->GetHeight() : 0;
    auto* light = new FXObject(x, y, width, height, image, 1, true, -1, 0, kStillFrameTime, FXObject::kNoHoldTime, 0.0,
                               kNoPlayTime);
    AddTwinkleTrack(light);
    // A random scale from 0.5 to 1.49.
    light->mScale = (std::rand() % 100 + 50) / 100.0;
    light->Start();
    mFrontLayer->Add(light);
    // Taken from a random point in the cycle, so lights made together do not start in step.
    light->mElapsed = RandomPhase(light);
    return light;
}

double CountryScene::RandomPhase(const FXObject* object)
{
    // The cycle is the time of the last key in the first track, such as 20.0 for the twinkle
    // track, or 0 when there are no tracks.
    const double cycle = object->mTrackCount > 0 ? object->mTracks[0].back()->mTime : 0.0;
    const double hundredths = std::trunc(cycle * 100.0);
    // With the twinkle track the bound is 2000, so RandBelow gives 0 to 1999 and the result is a
    // whole second from 0 to 19.
    const int bound = hundredths >= 1.0 && hundredths <= double(RAND_MAX) ? int(hundredths) : 0;
    // Whole seconds: the hundredths are divided as integers.
    return RandBelow(bound) / 100;
}

void CountryScene::Update(double dt)
{
    // A destroyed scene does nothing.
    if (!mBackLayer)
        return;
    mSoundCues->Update(dt);
    // Both layers receive the app's update count as well as dt.
    mBackLayer->UpdateAll(mApp->mUpdateCount, dt);
    mFrontLayer->UpdateAll(mApp->mUpdateCount, dt);
}

void CountryScene::Destroy()
{
    if (!mBackLayer)
        return;
    mBackLayer->DeleteAll();
    mFrontLayer->DeleteAll();
    mBackLayer.reset();
    mFrontLayer.reset();
    // The cues are cleared before their owner is reset. With the layers reset, later calls to
    // Update and Destroy return early.
    mSoundCues->Clear();
    mSoundCues.reset();
}

} // namespace Quor
