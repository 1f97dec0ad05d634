// The Production Machine as the tutorial plays it: fixed rows of the tutorial's two materials,
// play from the start without a ready sign, and the chute halted at the tutorial's checkpoints
// until the tutorial lets it run on.
#pragma once

#include "game/minigames/MgWine.h"
#include "game/quests/TutorialSteps.h"

namespace Quor {

class MgWineTutor : public MgWine {
public:
    enum {
        EVENT_FIRST_STOP = 11504,
        EVENT_CLICKED = 11505,
        EVENT_SWAPPED = 11506,
        EVENT_NINTH_ROW = 11507,
    };
    static constexpr int kWaitStep = TutorialSteps::kMachineWait;  // the step during which the tenth row halts
    // The lesson's least result: the cups of the one production day that follows must make the
    // tutorial's next sale of four Sunrise Cups, however badly the lesson was played.
    static constexpr int kLeastRate = 4;

    explicit MgWineTutor(MgUi* host);

    float GetClockAngle() override;
    void BuildRows() override;
    void RowArrived() override;
    void ClickPiece(int pieceId) override;
    void SwapPieces(int a, int b) override;
    void Tick(double dt) override;
    int LeastResult() const override { return kLeastRate; }

    bool mRowsRunning = false;  // the chute moves; the tutorial's actions 503 and 506 set it
};

} // namespace Quor
