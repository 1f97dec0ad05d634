// Refine Shaping as the tutorial plays it: no ready sign, a long clock that stands until the
// lesson has been shown (the tutorial's continue), a first set that one swap solves, the tutorial
// told of the first selection and swap, and a click on a piece already in place answered.
#pragma once

#include "game/minigames/MgPuzzle.h"

namespace Quor {

class MgPuzzleTutor : public MgPuzzle {
public:
    enum {
        EVENT_SELECTED = 12605,
        EVENT_SWAPPED = 12606,
    };
    static constexpr double kCountdown = 500.0;

    explicit MgPuzzleTutor(MgUi* host);

    float GetClockAngle() override;
    void BuildSet(int set) override;
    void SelectPiece(int pieceId) override;
    void SwapWithSelected(int pieceId) override;
    void PlacedPieceClicked(int pieceId) override;
    // Holds the clock full until the tutorial lets it run.
    void Tick(double dt) override;

    bool mClockRunning = false;
};

} // namespace Quor
