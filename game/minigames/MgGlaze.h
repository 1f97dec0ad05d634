// Glaze Selection: the glazes the product's recipe requires are shown, then hidden among decoys
// in a board of bowls that stand open for a moment before their covers drop. The player lifts
// covers to pick the required glazes; a finished product scores and brings a new board, a wrong
// pick costs a chance. The passes reached give the product's glaze level; a perfect game pays
// 100 for each chance left.
#pragma once

#include "game/minigames/MgReward.h"
#include "game/minigames/MgSkeleton.h"

#include <map>
#include <vector>

namespace Quor {

class FXObject;
class Image;
class MgGlazeProd;
class MgGlazeSrc;
struct BlueprintRecord;
struct ProductionRecord;

class MgGlaze : public MgSkeleton {
public:
    enum {
        ID_PICKED = 60001,         // a right pick's effect ended: its bowl goes
        ID_NEXT_PRODUCT = 60002,   // a finished product's pause ended: a new board
        ID_WRONG_SHOWN = 60003,    // a wrong pick's display ended
        ID_DEAL = 60004,           // the memory sign ended: the bowls are dealt
        ID_REQUIRED_SHOWN = 60005, // the required glazes reached their list
        ID_FIRST_BOARD = 61000,    // the required glazes' show ended: the first board
    };
    enum { TUTOR_STEP_OPEN_BOWL = TutorialSteps::kOpenBowl, TUTOR_STEP_OPEN_BOWL_AGAIN = TutorialSteps::kOpenBowlAgain };
    static constexpr double kCountdown = 99999.0;
    static constexpr int kFirstGlaze = 1;
    static constexpr int kLastGlaze = 36;
    static constexpr int kFirstDecoy = 22;  // decoys are the glazes 22-36
    static constexpr int kDecoyCount = 15;
    static constexpr int kPictureSets = 16;
    static constexpr double kWrongTime = 1.5;
    static constexpr int kScreenPictureCount = 15;
    // The screen's own pictures by path, UI_BG onwards.
    static const char* const kScreenPictures[kScreenPictureCount];

    explicit MgGlaze(MgUi* host);
    ~MgGlaze() override;

    void Draw(Graphics* g) override;
    void Tick(double dt) override;
    void OnEffectDone(int id) override;
    void LoadImages() override;
    void BuildBoard() override;
    void StartGame() override;
    void StopGame() override;
    const char* WorkName() const override { return "glazing"; }
    void RaiseLevel() override;
    bool ShowReward() override;
    bool UpdateReward(double dt) override;
    void DrawPanel(Graphics* g) override;
    bool DrawsFactoryBackdrop() const override { return true; }
    bool BonusShown() const override { return mReward.mPopup != nullptr; }

    // Unused by this game's drawing: the time left as a share of the tuning's play time.
    virtual float GetClockAngle();
    // Deals the bowls of the level: the required glazes on slots of their own, decoys on the rest.
    virtual void DealBoxes();
    // A bowl's glaze offered to the product: true when it was a required one not yet applied.
    virtual bool TryGlaze(int slot, int glaze);
    // Whether the glaze is one the product still lacks: a bowl that hides it is a right pick.
    bool Lacks(int glaze) const;

    // The required glazes fly in, then the first board follows.
    void ShowRequiredGlazes();
    // Every bowl off the board, then the memory sign whose end deals new ones.
    void ClearBoxes();
    // The bowl holding the glaze off the board; nothing when none holds it.
    void RemoveBox(int glaze);
    // All required glazes applied: a point, maybe a level, the end or a new board.
    void ProductComplete();
    // The cover's drop time at the current level.
    double DropTime() const;
    // The picture of a glaze, null for ids without one.
    Image* GlazePicture(int glaze) const;
    // How many chance boxes fit on the screen beside "Remaining chances :".
    int ChanceBoxesShown(int chances) const;
    // Where the remaining chances stand with that many boxes: their label and the boxes, on one
    // line below the board.
    static Rect ChancesArea(int boxes);

    MgReward mReward;
    std::map<int, MgGlazeSrc*> mBoxes;  // owned; by slot
    MgGlazeProd* mProduct = nullptr;    // owned
    std::vector<int> mRequired;         // by stage 1, 2, 3
    std::vector<int> mPicked;           // right picks whose bowls still stand
    const BlueprintRecord* mRecipe = nullptr;  // the game data's, not owned
    ProductionRecord* mRecord = nullptr;       // the player's, not owned
    std::map<int, Image*> mGlazePictures;      // 1-36, those that loaded
    std::map<int, int> mStageOf;               // required glaze -> its stage
    int mPictureSet = -1;                      // -1: the product has no pictures
    int mBoxCount = 6;
    std::map<int, int> mBowlSlots;  // required glaze -> slot
    int mNextSlot = 0;
    int mChances = 0;
    Widget* mBlocker = nullptr;     // owned; on the screen while a wrong pick shows
    int mShowingRequired = 0;
    int mGrade = 0;
    // A finished product's next board waits while the tutorial's page waits for its Next: the
    // page's words come before the bowls that follow them, and the bowls' short show is not
    // played under a page the player is still reading.
    bool mBoardWaits = false;
    // A finished piece's board until the next is dealt: its bowls left covered hide nothing the
    // piece lacks, and a click on one costs nothing (nor passes a lesson's step).
    bool mPieceDone = false;

    enum Picture {
        PD_BG, PD_1, PD_2, PD_3, UI_BG, UI_PRODUCT, RESULT_COLOR, STAR_0, STAR_1, STAR_2, STAR_3,
        BOWL_1, BOWL_2, BOWL_3, BOWL_WRONG, TXT_MEM, WHEEL_0, WHEEL_1, WHEEL_2, PICTURE_COUNT,
    };
    Image* mImages[PICTURE_COUNT] = {};  // in mPictures; null when a file did not load

private:
    // Whether the tutorial shows a page that goes on by its Next.
    bool TutorialPageWaits() const;
    // The finished product's glazes off, the board cleared for the next.
    void NextProduct();
    void ShowWrongPick();
    void CheckChances();
    void AddEffect(FXObject* effect);
};

} // namespace Quor
