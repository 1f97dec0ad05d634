/*
 * Gives panels their control bookkeeping and fade stepping, plus default answers for hooks that
 * only some panels override: most do nothing or answer -1, 0 or false. AddControl puts a control
 * into the owner's tree and into mControls, which the destructor deletes. RemoveControls only
 * takes controls out of the tree, so a closed panel owns them until it is deleted. StepFade comes
 * in two forms: a fixed step on any widget, or dt times speed on the panel.
 */
#include "game/world/GamePanel.h"

#include "game/world/GamePhase.h"
#include "graphics/MemoryImage.h"

#include <algorithm>

namespace Quor {

void StepFade(Widget& widget, int step)
{
    int& alpha = widget.mFadeAlpha;
    if (widget.mFadingIn && alpha < 255) {
        // With step 40 from 230 the alpha reaches 270 and is clamped to 255 before FadeInDone is
        // called.
        alpha += step;
        if (alpha >= 255) {
            alpha = 255;
            widget.mFadingIn = false;
            widget.FadeInDone();
        }
    }
    if (widget.mFadingOut && alpha > 0) {
        alpha -= step;
        if (alpha <= 0) {
            alpha = 0;
            widget.mFadingOut = false;
            widget.FadeOutDone();
        }
    }
}

GamePanel::GamePanel(GamePhase* owner) : mOwner(owner) {}

GamePanel::~GamePanel()
{
    // A control still in the tree leaves its parent as it goes (Widget's destructor).
    for (Widget* control : mControls)
        delete control;
    mControls.clear();
}

void GamePanel::AddControl(Widget* control)
{
    // Without an owner there is no tree to join, so the control is neither added nor owned and
    // stays with the caller.
    if (control == nullptr || mOwner == nullptr)
        return;
    TakeControl(control);
    mOwner->AddWidget(control);
}

void GamePanel::TakeControl(Widget* control)
{
    // The search keeps each control listed once, so a control taken twice is still deleted once.
    if (control != nullptr && std::find(mControls.begin(), mControls.end(), control) == mControls.end())
        mControls.push_back(control);
}

void GamePanel::RemoveControl(Widget* control)
{
    if (mOwner != nullptr && control != nullptr)
        mOwner->RemoveWidget(control);
}

void GamePanel::RemoveControls()
{
    for (Widget* control : mControls)
        RemoveControl(control);
}

void GamePanel::StepFade(double dt, double speed)
{
    if (mFadingIn && mFadeAlpha < 255) {
        // The int cast truncates: dt 0.02 at speed 300 raises the alpha by 6, while a product
        // below 1 leaves a fade-in where it is.
        mFadeAlpha = int(mFadeAlpha + dt * speed);
        if (mFadeAlpha >= 255) {
            mFadeAlpha = 255;
            mFadingIn = false;
            FadeInDone();
        }
    }
    if (mFadingOut && mFadeAlpha > 0) {
        mFadeAlpha = int(mFadeAlpha - dt * speed);
        if (mFadeAlpha <= 0) {
            mFadeAlpha = 0;
            mFadingOut = false;
            FadeOutDone();
        }
    }
}

void GamePanel::DrawDimLayer(Graphics* g)
{
    (void)g;
}

bool GamePanel::ChangedAreas(std::vector<Rect>& areas)
{
    (void)areas;
    return false;
}

bool GamePanel::HidesPanelsBelow()
{
    return false;
}

bool GamePanel::OpaqueOver(Image* image, int width, int height)
{
    // Only a MemoryImage has pixels to scan; any other image, or one smaller than the area, counts
    // as not opaque.
    auto* pixels = dynamic_cast<MemoryImage*>(image);
    if (pixels == nullptr || pixels->mWidth < width || pixels->mHeight < height)
        return false;
    pixels->RescanAlphaFlags();
    return !pixels->mHasTrans && !pixels->mHasAlpha;
}

bool GamePanel::IsTravelRunning()
{
    return false;
}

int GamePanel::FactoryColumnState(int column)
{
    (void)column;
    return -1;
}

void GamePanel::SetText(const std::string& text, int x, int y)
{
    (void)text;
    (void)x;
    (void)y;
}

void GamePanel::SetShown(bool shown)
{
    (void)shown;
}

void GamePanel::ShowMoneyEffect() {}

void GamePanel::CheckSaleTargets(int productId, int quantity)
{
    (void)productId;
    (void)quantity;
}

bool GamePanel::TutorPassEvent(int event)
{
    (void)event;
    return false;
}

bool GamePanel::TutorTyped(char digit)
{
    (void)digit;
    return false;
}

int GamePanel::TravelKeptFor() const
{
    return 0;
}

char GamePanel::TutorDigit() const
{
    return 0;
}

void GamePanel::CloseMessage()
{
}

bool GamePanel::TutorOpens(const Rect& area) const
{
    (void)area;
    // True lets every area through wherever no tutorial frame limits the player.
    return true;
}

void GamePanel::RebuildQuestList() {}

void GamePanel::Rebuild(int questId, int targetIndex)
{
    (void)questId;
    (void)targetIndex;
}

void GamePanel::OpenNpcDialog(int country, int slot)
{
    (void)country;
    (void)slot;
}

int GamePanel::FindOfferedQuest(int npcId, bool offeredOnly)
{
    (void)npcId;
    (void)offeredOnly;
    return -1;
}

void GamePanel::ShowNextReward() {}

void GamePanel::AttachDialog(int country, int slot, GamePanel* dialog)
{
    (void)country;
    (void)slot;
    (void)dialog;
}

void GamePanel::CheckQuestUnlocks(int finishedQuestId)
{
    (void)finishedQuestId;
}

void GamePanel::UpdateQuestTargets() {}

void GamePanel::RefreshSlots() {}

void GamePanel::RefreshOffers() {}

void GamePanel::FocusLost() {}

void GamePanel::RefreshFactoryStatus() {}

void GamePanel::RefreshInventory() {}

void GamePanel::ShowProductionResult() {}
void GamePanel::OpenPendingPlace() {}

} // namespace Quor
