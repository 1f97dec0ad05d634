/*
 * Runs the glaze-selection mini game: the required glazes of the product's recipe are shown first,
 * then bowls are dealt on a board and the player picks glazes for the product. Control moves
 * through timed effects: each step queues an effect with an id, and OnEffectDone starts the next
 * step (building the board, dealing bowls, removing a picked bowl, judging the chances, moving to
 * the next product). mBoxes maps slots to bowl widgets and is emptied when the board is cleared;
 * mBowlSlots maps each required glaze to its slot and is refilled on each deal. A wrong pick costs
 * a chance and countdown time, and play ends when the chances run out, when the countdown reaches
 * zero, or at the third pass score.
 */
#include "game/minigames/MgGlaze.h"

#include "game/minigames/MgDraw.h"
#include "game/minigames/MgGlazeProd.h"
#include "game/minigames/MgGlazeSrc.h"
#include "game/minigames/MgUi.h"
#include "game/quests/TutorFrame.h"
#include "game/shell/EffectList.h"
#include "game/shell/FXMath.h"
#include "game/shell/FXObject.h"
#include "game/shell/GameApp.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/GamePhase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace Quor {

using namespace mgdraw;

namespace {

// Angle in radians that the clock and the wheels take as one full turn.
constexpr double kFullTurn = 6.28;
// The remaining chances stand on one line below the board's lowest row (dealt from y 490, 94
// high at levels 2 and 3), their label at the left, the boxes after it.
constexpr int kChanceLabelX = 420;
// The label's baseline lies 30 below the boxes' top, inside the 40-high line that ChancesArea
// spans.
constexpr int kChanceLabelBaseline = 622;
constexpr int kChanceBoxX = 590;
constexpr int kChanceBoxStep = 45;
constexpr int kChanceBoxY = 592;
constexpr int kChanceLineHeight = 40;
// Tint of the wrong-bowl marks that ShowWrongPick lays over the chance boxes.
const Color kGrey(128, 128, 128);

} // namespace

// Loaded in this order into mImages from UI_BG onward, so the order must follow the image indices
// used in drawing: UI_BG, UI_PRODUCT, RESULT_COLOR, STAR_0 to STAR_3 as consecutive grades, the
// bowls, BOWL_WRONG, TXT_MEM and WHEEL_0 to WHEEL_2.
const char* const MgGlaze::kScreenPictures[kScreenPictureCount] = {
    "images/mg_6/ui_bg.png",     "images/mg_2/ui_product.png", "images/mg_main/result_color.png",
    "images/mg_main/star0.png",  "images/mg_main/star1.png",   "images/mg_main/star2.png",
    "images/mg_main/star3.png",  "images/mg_6/bowl1.png",      "images/mg_6/bowl2.png",
    "images/mg_6/bowl3.png",     "images/mg_6/BowlWrong.png",  "images/mg_6/txt_mem.png",
    "images/mg_4/wheel_0.png",   "images/mg_4/wheel_1.png",    "images/mg_4/wheel_2.png",
};

MgGlaze::MgGlaze(MgUi* host) : MgSkeleton(host, MINI_GAME_GLAZE), mReward(this)
{
    GameApp* app = App();
    mChances = app->miniGameTuning.m6Chance;
    app->PlayMusicFile("music/mini_game.ogg");
    mStarted = false;
    mHost->mCountdown = kCountdown;
    mGrade = 0;
    // Covers the whole owner screen and is on screen only from a wrong pick until ID_WRONG_SHOWN
    // ends.
    mBlocker = new Widget();
    mBlocker->Resize(0, 0, mOwnerScreen->mWidth, mOwnerScreen->mHeight);
    LoadImages();
}

MgGlaze::~MgGlaze()
{
    LeaveScreen();
    // Not inside a bowl's click here: the bowls go at once.
    for (auto& [slot, box] : mBoxes)
        delete box;
    mBoxes.clear();
    // The game owns the product and the blocker, and deleting null does nothing, so a game that
    // never built a board has nothing to free.
    delete mProduct;
    delete mBlocker;
}

void MgGlaze::AddEffect(FXObject* effect)
{
    mHost->mEffects->Add(effect);
}

void MgGlaze::LoadImages()
{
    GameApp* app = App();
    const int product = mHost->mProductId;
    auto recipe = app->blueprintTable.find(product);
    mRecipe = recipe != app->blueprintTable.end() ? &recipe->second : nullptr;
    mRecord = mOwnerScreen->mProfile->FindProductRecord(product);
    // Five products share a picture set: products 1-5 give set 0 and products 6-10 give set 1.
    // Integer division truncates, so product 0 also gives set 0. A set out of range leaves
    // mPictureSet and the PD images unset.
    const int set = (product - 1) / 5;
    if (set >= 0 && set < kPictureSets) {
        mPictureSet = set;
        const std::string stem = "images/mg_6/pd" + std::to_string(set);
        mImages[PD_BG] = LoadPicture(stem + "_bg.png");
        for (int stage = 1; stage <= 3; ++stage)
            mImages[PD_BG + stage] = LoadPicture(stem + "_" + std::to_string(stage) + ".png");
    }
    // Required glazes are ordered by stage 1, 2, 3, and by the recipe's order within a stage. A
    // material whose colour stage is outside 1-3 is never required.
    if (mRecipe != nullptr)
        for (int stage = 1; stage <= 3; ++stage)
            for (const auto& [material, isColor] : mRecipe->colorSources)
                if (isColor == stage) {
                    mRequired.push_back(material);
                    mStageOf[material] = stage;
                }
    // A glaze without a picture is left out of the map, so GlazePicture returns null for it.
    for (int glaze = kFirstGlaze; glaze <= kLastGlaze; ++glaze)
        if (Image* picture = LoadPicture("images/mg_1/s_" + std::to_string(glaze) + ".png"))
            mGlazePictures[glaze] = picture;
    for (int i = 0; i < kScreenPictureCount; ++i)
        mImages[UI_BG + i] = LoadPicture(kScreenPictures[i]);
}

Image* MgGlaze::GlazePicture(int glaze) const
{
    auto it = mGlazePictures.find(glaze);
    return it != mGlazePictures.end() ? it->second : nullptr;
}

float MgGlaze::GetClockAngle()
{
    const double time = App()->miniGameTuning.m1Time;
    // Guards the division; for example, a countdown of 30 with m1Time 60 gives 3.14, half a turn.
    if (time == 0.0)
        return 0.0f;
    return static_cast<float>(mHost->mCountdown / time * kFullTurn);
}

double MgGlaze::DropTime() const
{
    const MiniGameTuning& tuning = App()->miniGameTuning;
    // Falls by the multiplier at each level with no floor; for example, 2.0 - 2 * 0.3 gives 1.4 at
    // level 2.
    return tuning.m5TimeDropBowl - mHost->mLevel * tuning.m5TimeDropBowlLvMulti;
}

void MgGlaze::StartGame()
{
    ShowRequiredGlazes();
}

void MgGlaze::ShowRequiredGlazes()
{
    mShowingRequired = 1;
    // The index counts glazes skipped for lack of a picture, so such a glaze leaves a gap. Icon 2
    // holds at x 650 for 2.2 s, then slides to list x 321, y 470.
    for (size_t i = 0; i < mRequired.size(); ++i) {
        Image* picture = GlazePicture(mRequired[i]);
        if (picture == nullptr)
            continue;
        const double x = 450.0 + 100.0 * static_cast<double>(i);
        const double listX = 187.0 + 67.0 * static_cast<double>(i);
        FXObject* icon = MakeEffect(picture, static_cast<int>(x), 300, 3.0, 3.0, 0);
        icon->SetTrack(Track(Keyframe::TRANSLATE, Keyframe::TRANS_X, {{0.0, x}, {2.2, x}, {2.5, listX}}), false);
        icon->SetTrack(Track(Keyframe::TRANSLATE, Keyframe::TRANS_Y, {{0.0, 300.0}, {2.2, 300.0}, {2.5, 470.0}}), false);
        icon->SetTrack(Track(Keyframe::SCALE, 0, {{0.0, 0.0}, {0.3, 1.0}, {2.5, 1.0}}), false);
        AddEffect(icon);
    }
    // At 2.2 s the "Here are" line goes; at 3.0 s the first board is built, after the icons settle
    // at 2.5 s.
    AddEffect(Timer(2.2, ID_REQUIRED_SHOWN));
    AddEffect(Timer(3.0, ID_FIRST_BOARD));
}

void MgGlaze::BuildBoard()
{
    ClearBoxes();
    delete mProduct;
    mProduct = new MgGlazeProd(this);
    // Tick does nothing until this is set.
    mStarted = true;
}

// Bowls go through SafeDeleteWidget because this can run inside one of their own clicks. The
// sign's ID_DEAL end calls DealBoxes, so the bowls come back 1.5 s later.
void MgGlaze::ClearBoxes()
{
    for (auto& [slot, box] : mBoxes) {
        RemoveFromScreen(box);
        App()->SafeDeleteWidget(box);
    }
    mBoxes.clear();
    FXObject* sign = MakeEffect(mImages[TXT_MEM], 0, 0, 1.5, 1.5, ID_DEAL);
    // Without the text picture the sign stays at 0, 0.
    if (Image* text = mImages[TXT_MEM]) {
        sign->mX = (mOwnerScreen->mWidth - text->GetWidth()) / 2;
        sign->mY = (mOwnerScreen->mHeight - text->GetHeight()) / 2;
    }
    sign->SetTrack(Track(Keyframe::SCALE, 0, {{0.0, 0.0}, {0.2, 1.0}, {1.3, 1.0}, {1.5, 0.0}}), false);
    AddEffect(sign);
}

void MgGlaze::DealBoxes()
{
    mNextSlot = 0;
    const int level = mHost->mLevel;
    // Levels 1, 2 and 3 give 6, 9 and 12 bowls; any other level keeps the previous count.
    if (level >= 1 && level <= 3)
        mBoxCount = 3 + 3 * level;
    mBowlSlots.clear();
    std::vector<bool> taken(static_cast<size_t>(mBoxCount), false);
    std::map<int, int> glazeAt;  // slot -> required glaze
    // A product with more required glazes than bowls gets those that fit; it cannot be
    // finished, and the game ends by its chances.
    for (int glaze : mRequired) {
        // This check keeps a free slot for the retry loop below, so that loop always ends.
        if (static_cast<int>(glazeAt.size()) >= mBoxCount)
            break;
        int slot = 0;
        do
            slot = std::rand() % mBoxCount;
        while (taken[static_cast<size_t>(slot)]);
        taken[static_cast<size_t>(slot)] = true;
        mBowlSlots[glaze] = slot;
        glazeAt[slot] = glaze;
    }
    // Twelve bowls use four columns 87 apart from x 453; fewer use three columns 112 apart from x
    // 472; rows are 115 apart from y 260. For example, slot 7 of 9 lands in column 1, row 2, at
    // 584, 490.
    const bool fourColumns = mBoxCount == 12;
    const int x0 = fourColumns ? 453 : 472;
    const int dx = fourColumns ? 87 : 112;
    const int columns = fourColumns ? 4 : 3;
    const double prepare = App()->miniGameTuning.m6Prepare;
    for (int s = 0; s < mBoxCount; ++s) {
        int glaze = 0;
        if (auto it = glazeAt.find(s); it != glazeAt.end()) {
            glaze = it->second;
        } else {
            // Fewer required glazes than bowls leaves at least one decoy id free.
            do
                glaze = std::rand() % kDecoyCount + kFirstDecoy;
            while (mStageOf.count(glaze) != 0);
        }
        auto* box = new MgGlazeSrc(this, s, glaze, prepare);
        box->Resize(x0 + (s % columns) * dx, 260 + (s / columns) * 115, MgGlazeSrc::kWidth, MgGlazeSrc::kHeight);
        mBoxes[s] = box;
        AddToScreen(box);
        mNextSlot = s + 1;
    }
}

void MgGlaze::Tick(double dt)
{
    if (!mStarted)
        return;
    // A product finished while the tutorial page waited is started here once that page no longer
    // waits.
    if (mBoardWaits && !TutorialPageWaits()) {
        mBoardWaits = false;
        NextProduct();
    }
    // A bowl's tick never takes a bowl away, so the map holds still.
    for (auto& [slot, box] : mBoxes)
        box->Tick(dt);
    if (mProduct != nullptr)
        mProduct->Tick(dt);
}

// True only for a glaze the product lists and has not yet applied; an unlisted glaze gives false.
bool MgGlaze::Lacks(int glaze) const
{
    if (mProduct == nullptr)
        return false;
    auto it = mProduct->mApplied.find(glaze);
    return it != mProduct->mApplied.end() && !it->second;
}

bool MgGlaze::TutorialPageWaits() const
{
    const auto* frame = dynamic_cast<const TutorFrame*>(mOwnerScreen->mPanels[PANEL_TUTOR]);
    if (frame == nullptr || frame->IsClosed())
        return false;
    auto step = frame->mSteps.find(frame->mStepId);
    // The page waits when its current step passes only on the player's next.
    return step != frame->mSteps.end() && step->second.Pass == TutorFrame::EVENT_NEXT;
}

void MgGlaze::NextProduct()
{
    if (mProduct != nullptr)
        mProduct->ClearGlazes();
    mPieceDone = false;
    ClearBoxes();
}

bool MgGlaze::TryGlaze(int slot, int glaze)
{
    (void)slot;
    if (mProduct != nullptr && mProduct->ApplyGlaze(glaze)) {
        // mPicked is first in, first out: each ID_PICKED end removes the bowl of the oldest pick.
        mPicked.push_back(glaze);
        Image* produce = FX_C_MG4_PRODUCE_1;
        const int cels = produce != nullptr ? std::max(1, produce->mNumCols) : 1;
        AddEffect(MakeEffect(produce, 247, 316, 1.0 / cels, 1.0, ID_PICKED));
        return true;
    }
    // A wrong pick costs one chance (saturating) and m5TimeDeduct of countdown. The negated test
    // also catches a countdown that is not a number. The wrong pick is shown even after TimeUp.
    mChances = AddSaturated(mChances, -1);
    App()->PlaySample(SE_MG5_WRONG);
    mHost->mCountdown -= App()->miniGameTuning.m5TimeDeduct;
    if (!(mHost->mCountdown > 0.0)) {
        mHost->mCountdown = 0.0;
        if (mStarted)
            TimeUp();
    }
    ShowWrongPick();
    return false;
}

Rect MgGlaze::ChancesArea(int boxes)
{
    // Spans from the label to the end of the last box; for example, 3 boxes give a width of 590 +
    // 135 - 420 = 305.
    return Rect(kChanceLabelX, kChanceBoxY, kChanceBoxX + kChanceBoxStep * boxes - kChanceLabelX, kChanceLineHeight);
}

int MgGlaze::ChanceBoxesShown(int chances) const
{
    // Boxes past the screen's right edge are not drawn (nor made).
    const int fit = (mOwnerScreen->mWidth - kChanceBoxX + kChanceBoxStep - 1) / kChanceBoxStep;
    return std::clamp(chances, 0, std::max(0, fit));
}

void MgGlaze::ShowWrongPick()
{
    AddToScreen(mBlocker);
    Image* wrong = mImages[BOWL_WRONG];
    // c is the count after the loss, so it indexes the box just lost. Going from 3 to 2 chances
    // marks box 2 and blinks boxes 0-2.
    const int c = mChances;
    if (c >= 0 && c < ChanceBoxesShown(c + 1)) {
        FXObject* lost = MakeEffect(wrong, kChanceBoxX + kChanceBoxStep * c, kChanceBoxY, 999.0, 999.0, 0);
        lost->mColor = std::make_unique<Color>(kGrey);
        // The grey mark appears between 1.0 s and 1.2 s and stays for the rest of the game.
        lost->SetTrack(Track(Keyframe::ALPHA, 0, {{0.0, 0.0}, {1.0, 0.0}, {1.2, 255.0}, {999.0, 255.0}}), false);
        AddEffect(lost);
    }
    const int blinking = ChanceBoxesShown(c + 1);  // boxes 0 to c
    for (int i = 0; i < blinking; ++i) {
        FXObject* blink = MakeEffect(wrong, kChanceBoxX + kChanceBoxStep * i, kChanceBoxY, 0.4, 0.4, 0);
        blink->mColor = std::make_unique<Color>(kGrey);
        blink->SetTrack(Track(Keyframe::ALPHA, 0, {{0.0, 0.0}, {0.1, 255.0}, {0.2, 0.0}, {0.3, 255.0}, {0.4, 0.0}}),
                        false);
        AddEffect(blink);
    }
    // Its end removes the blocker and judges the chances.
    AddEffect(Timer(kWrongTime, ID_WRONG_SHOWN));
}

void MgGlaze::CheckChances()
{
    if (mChances >= 1)
        return;
    EndPlay();
    const MiniGameTuning& tuning = App()->miniGameTuning;
    const double score = mHost->mScore;
    int level = 0;
    // Below m5Lv1Pass the grade stays 0. The record's rating2 only ever rises.
    if (score >= tuning.m5Lv2Pass)
        level = 2;
    else if (score >= tuning.m5Lv1Pass)
        level = 1;
    if (level > 0) {
        mGrade = level;
        if (mRecord != nullptr && mRecord->rating2 < level)
            mRecord->rating2 = level;
    }
    AddClosingEffect(App(), mHost->mEffects, 415, 470);
}

void MgGlaze::ProductComplete()
{
    App()->PlaySample(SE_CYCLE_GET);
    mHost->mScore = AddSaturated(mHost->mScore, 1);
    const MiniGameTuning& tuning = App()->miniGameTuning;
    const double score = mHost->mScore;
    // The score moves in steps of one, so equality catches each threshold once as it is passed.
    if (score == tuning.m5Lv1Pass || score == tuning.m5Lv2Pass)
        RaiseLevel();
    if (score == tuning.m5Lv3Pass) {
        StopGame();
        return;
    }
    mPieceDone = true;
    AddEffect(PlayOnce(FX_C_MG4_PRODUCE_1, 247, 316, 1.0));
    // Its end moves to the next product, or defers that while a tutorial page waits.
    AddEffect(Timer(1.3, ID_NEXT_PRODUCT));
}

void MgGlaze::RaiseLevel()
{
    mHost->mLevel = AddSaturated(mHost->mLevel, 1);
}

void MgGlaze::StopGame()
{
    EndPlay();
    if (mRecord != nullptr)
        mRecord->rating2 = 3;
    mGrade = 3;
    // One hundred per remaining chance, worked in long long and clamped to int; for example, 4
    // chances pay 400.
    const long long winnings = static_cast<long long>(mChances) * 100;
    mHost->PayWinnings(static_cast<int>(std::clamp<long long>(winnings, INT32_MIN, INT32_MAX)));
    AddClosingEffect(App(), mHost->mEffects, 415, 470);
    AddPerfectSign(mHost->mEffects, MG_3_PERFECT, mOwnerScreen->mWidth);
    App()->PlaySample(SE_MIS_FIN);
}

void MgGlaze::RemoveBox(int glaze)
{
    auto slot = mBowlSlots.find(glaze);
    if (slot == mBowlSlots.end())
        return;
    auto box = mBoxes.find(slot->second);
    // The glaze's slot entry goes even when its bowl is already gone.
    mBowlSlots.erase(slot);
    if (box == mBoxes.end())
        return;
    RemoveFromScreen(box->second);
    App()->SafeDeleteWidget(box->second);
    mBoxes.erase(box);
}

void MgGlaze::OnEffectDone(int id)
{
    switch (id) {
    case ID_PICKED:
        if (!mPicked.empty()) {
            const int glaze = mPicked.front();
            mPicked.erase(mPicked.begin());
            RemoveBox(glaze);
        }
        break;
    case ID_NEXT_PRODUCT:
        if (TutorialPageWaits())
            mBoardWaits = true;
        else
            NextProduct();
        break;
    case ID_WRONG_SHOWN:
        RemoveFromScreen(mBlocker);
        CheckChances();
        break;
    case ID_DEAL:
        DealBoxes();
        break;
    case ID_REQUIRED_SHOWN:
        mShowingRequired = 0;
        break;
    case ID_FIRST_BOARD:
        BuildBoard();
        break;
    default:
        break;
    }
}

bool MgGlaze::ShowReward()
{
    return mReward.Show();
}

bool MgGlaze::UpdateReward(double dt)
{
    return mReward.Update(dt);
}

void MgGlaze::DrawPanel(Graphics* g)
{
    g->DrawImage(GM_BG_FACTORY, 0, 0);
    const long long hundredths = TruncToInt(mHost->mCountdown * 100.0);
    // The countdown in hundredths, modulo 850, gives the fraction of a turn; for example, 12.34
    // gives 1234 % 850 = 384, about 2.84 radians. The middle wheel turns the other way.
    const double turn = static_cast<double>(hundredths % 850) / 850.0 * kFullTurn;
    DrawTurned(g, mImages[WHEEL_0], 567, 600, turn);
    DrawTurned(g, mImages[WHEEL_1], 734, 630, -turn);
    DrawTurned(g, mImages[WHEEL_2], 864, 518, turn);
    g->DrawImage(mImages[UI_BG], 98, 68);
    g->DrawImage(mImages[UI_PRODUCT], 178, 249);
    g->SetFont(FONT_B18);
    // Bowls are drawn by the panel at their own positions, so each is translated first.
    for (auto& [slot, box] : mBoxes) {
        g->PushState();
        g->Translate(box->mX, box->mY);
        box->Draw(g);
        g->PopState();
    }
    if (mProduct != nullptr)
        mProduct->Draw(g);
    g->DrawImage(RecipePicture(mRecipe), 90, 210);
    const Color ink(60, 40, 20);
    WriteText(g, FONT_T14, ink, mRecipe != nullptr ? mRecipe->Name : std::string(), 220, 230, 180, 22);
    WriteText(g, FONT_T14, ink, "The required glazes :", 186, 493, 210);
    WriteText(g, FONT_T14, ink, "Remaining chances :", kChanceLabelX, kChanceLabelBaseline, kChanceBoxX - kChanceLabelX);
    if (mShowingRequired != 0)
        WriteText(g, FONT_T14, ink, "Here are the required glazes :", 450, 300, 360);
    // Draws boxes for the starting number of chances; the lost ones are greyed by the effects laid
    // over them.
    const int shown = ChanceBoxesShown(App()->miniGameTuning.m6Chance);
    for (int i = 0; i < shown; ++i)
        g->DrawImage(mImages[BOWL_WRONG], kChanceBoxX + kChanceBoxStep * i, kChanceBoxY);
}

void MgGlaze::Draw(Graphics* g)
{
    // Shows the result panel only once play has finished.
    if (!mFinished)
        return;
    DrawResultPanel(g, mRecipe, "Glaze Selection", Format("Chance Boxes Bonus : $%lld", mHost->mWinnings),
                    mImages[RESULT_COLOR], &mImages[STAR_0], mGrade);
}

} // namespace Quor
