// The game of the country-screen benchmarks: started on the sample content without 3-D, with the
// scenery's pictures and effect data loaded, a finished tutorial, money enough that no rescue
// popup comes, and England the player's country.
#pragma once

#include "BenchGame.h"
#include "game/shell/ResourceBinding.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace quorbench {

struct Setup {
    ScratchDir mScratch;
    std::unique_ptr<BenchGame> mGame;
    std::string mError;

    explicit Setup(const char* scratchPrefix) : mScratch(scratchPrefix)
    {
        setenv("QUOR_NO_3D", "1", 1);
        mError = StartSampleGame(mScratch, mGame);
        // The scenery's pictures and effect data, which the loading screen brings in the game.
        if (mError.empty() && !mGame->LoadGroupInForeground("Fx", &Quor::BindFxResources))
            mError = "Fx did not load: " + mGame->mLastPopup;
        if (mError.empty() && !mGame->fxDefs && !mGame->LoadGameData())
            mError = "the game data did not load: " + mGame->mLastPopup;
        if (mError.empty()) {
            mGame->GetCurrentProfile().tutorialStep = Quor::TutorialFinished;
            mGame->GetCurrentProfile().money = 100000;  // no rescue popup
            mGame->GetCurrentProfile().country = 0;
            mGame->mHasFocus = true;
        }
    }
};

} // namespace quorbench
