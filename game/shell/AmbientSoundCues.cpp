// AmbientSoundCues: keys, the countdowns with their random part, lives and clearing.
#include "game/shell/AmbientSoundCues.h"

#include "app/QuorAppBase.h"
#include "sound/SoundManager.h"

#include <cmath>
#include <cstdlib>

namespace Quor {

AmbientSoundCues::AmbientSoundCues(QuorAppBase* app) : mApp(app) {}

AmbientSoundCues::~AmbientSoundCues()
{
    // The collection owns every cue given to Add and deletes them here, in Clear, and when their
    // life runs out.
    for (auto& [key, cue] : mCues)
        delete cue;
}

void AmbientSoundCues::Play(const AmbientSoundCue& cue)
{
    if (mMusicCovers && !mMusicCovers(cue.mSeconds))
        return;
    if (mApp != nullptr)
        mApp->PlaySampleVolumePan(cue.mSoundId, cue.mPan, cue.mVolume);
}

int AmbientSoundCues::Add(AmbientSoundCue* cue)
{
    // Keys in the map are ascending, so the walk stops at the first gap: with keys 0, 1 and 3 it
    // returns 2, and with only 0 and 1 it also returns 2, after the loop ends.
    int key = 0;
    for (const auto& entry : mCues) {
        if (entry.first != key)
            break;
        ++key;
    }
    mCues[key] = cue;
    Play(*cue);
    return key;
}

void AmbientSoundCues::Update(double seconds)
{
    for (auto& [key, cue] : mCues) {
        cue->mLife -= seconds;
        cue->mCountdown -= seconds;
        if (cue->mCountdown <= 0.0) {
            Play(*cue);
            // The countdown restarts from the full interval, so any time that overshot zero in
            // this update is dropped.
            cue->mCountdown = cue->mInterval;
            if (cue->mRandom) {
                // A spread under a hundredth of a second has no random part.
                double hundredths = std::trunc(cue->mSpread * 100.0);
                // A spread of 0.5 gives 50 hundredths and a random part of 0.00 to 0.49 seconds;
                // the cap at RAND_MAX keeps the int conversion in range.
                if (hundredths >= 1.0 && hundredths <= double(RAND_MAX))
                    cue->mCountdown += (std::rand() % int(hundredths)) / 100.0;
            }
        }
        // Removal waits until the loop ends, since erasing during the range-for would break its
        // iterator; a cue whose life ends still plays if it is due in this update.
        if (cue->mLife <= 0.0 && cue->mLife > -999.0)
            mRemoveList.push_back(key);
    }
    for (int key : mRemoveList) {
        auto it = mCues.find(key);
        if (it != mCues.end()) {
            delete it->second;
            mCues.erase(it);
        }
    }
    mRemoveList.clear();
}

void AmbientSoundCues::Clear()
{
    if (mApp != nullptr && mApp->mSoundManager != nullptr)
        mApp->mSoundManager->StopAllSounds();
    for (auto& [key, cue] : mCues)
        delete cue;
    mCues.clear();
    mRemoveList.clear();
}

} // namespace Quor
