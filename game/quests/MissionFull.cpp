/*
 * Shows one quest in full: its description, each target with a tick and, while the quest runs, the
 * parts still missing, then its rewards laid out in rows. ShowQuest must pick the quest first,
 * since Draw shows no quest text while none is set. The arrow buttons step through the neighbours
 * the MissionTarget list gives. Tick redraws every frame and steps the fade; OK drops the controls
 * and fades out, and the end of the fade closes the PANEL_MISSION_FULL slot.
 */
#include "game/quests/MissionFull.h"


#include "display/DDImage.h"
#include "game/quests/MissionReward.h"
#include "game/quests/MissionTarget.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/GamePhase.h"
#include "game/world/Mission.h"
#include "game/world/RewardView.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"


namespace Quor {

namespace {

constexpr int kFadeStep = 10;
const char* const kArrowFiles[6] = {
    "images/menu_help/btn_l4.png", "images/menu_help/btn_l4_o.png", "images/menu_help/btn_l4_c.png",
    "images/menu_help/btn_r4.png", "images/menu_help/btn_r4_o.png", "images/menu_help/btn_r4_c.png",
};

// Does nothing for a missing picture. The scale is set back to 1 afterwards, so later draws come
// out at full size.
void DrawScaled(Graphics* g, Image* image, int x, int y, float scale)
{
    if (image == nullptr)
        return;
    // Scaled about the item's top-left corner.
    g->SetScale(scale, scale, float(x), float(y));
    g->DrawImage(image, x, y);
    g->SetScale(1.0f, 1.0f, float(x), float(y));
}

} // namespace

MissionFull::MissionFull(GamePhase* owner, MissionTarget* list) : GamePanel(owner), mList(list)
{
    GameApp* app = owner->mApp;
    mMoneyIcon = app->LoadImageFile("images/game_reward/icon_money_sm.png", true);
    for (int i = 0; i < 6; ++i)
        mArrowImages[i] = app->LoadImageFile(kArrowFiles[i], true);
    // Covers the owner's whole area and is added before the buttons.
    mBlocker = new Widget();
    mBlocker->Resize(0, 0, owner->mWidth, owner->mHeight);
    AddControl(mBlocker);
    mOkButton = MakeImageButton(ID_OK, this, BTN_OK2, BTN_OK2_O, BTN_OK2_C, 0, 550);
    mOkButton->Move((owner->mWidth - mOkButton->mWidth) / 2, 550);
    mPreviousButton =
        MakeImageButton(ID_PREVIOUS, this, mArrowImages[0], mArrowImages[1], mArrowImages[2], 87, 310);
    mNextButton = MakeImageButton(ID_NEXT, this, mArrowImages[3], mArrowImages[4], mArrowImages[5], 798, 310);
    for (ButtonWidget* button : {mOkButton, mPreviousButton, mNextButton})
        AddControl(button);
    // Starts the fade-in one step short of opaque; FadeInDone pins it to 255.
    mFadeAlpha = 254;
    mFadingIn = true;
}

MissionFull::~MissionFull()
{
    // The controls go with the panel, which has them deleted before the pictures they show.
    for (Widget* control : mControls)
        delete control;
    mControls.clear();
    ReleaseImages();
}

// Each pointer is nulled after it is deleted, so a second call deletes nothing twice.
void MissionFull::ReleaseImages()
{
    delete mMoneyIcon;
    mMoneyIcon = nullptr;
    for (Image*& image : mArrowImages) {
        delete image;
        image = nullptr;
    }
}

// An id missing from the quest table returns early and keeps the quest shown before. The arrows
// are taken out when there is no list, or when the list's next quest is this same one, so there is
// nothing to step to.
void MissionFull::ShowQuest(int questId)
{
    const auto& quests = mOwner->mApp->questTable;
    auto found = quests.find(questId);
    if (found == quests.end())
        return;
    mQuest = &found->second;
    if (mList == nullptr || mList->NeighbourQuest(questId, false) == mQuest) {
        for (ButtonWidget* arrow : {mPreviousButton, mNextButton}) {
            RemoveControl(arrow);
            arrow->SetVisible(false);
        }
    }
}

void MissionFull::Tick(double dt)
{
    (void)dt;
    // Marks the owner dirty on every tick, so each fade step is drawn.
    mOwner->SetDirty();
    Quor::StepFade(*this, kFadeStep);
}

void MissionFull::FadeInDone()
{
    mFadeAlpha = 255;
}

void MissionFull::FadeOutDone()
{
    mOwner->ClosePanel(PANEL_MISSION_FULL);
}

// OK takes out the controls so nothing more can be clicked, and starts the fade-out from 1. The
// click sound plays for every id, including ones the switch ignores.
void MissionFull::ButtonDepress(int id)
{
    switch (id) {
    case ID_OK:
        RemoveControls();
        mFadeAlpha = 1;
        mFadingOut = true;
        mFadingIn = false;
        break;
    case ID_PREVIOUS:
    case ID_NEXT:
        // When the list has no neighbour in that direction, the quest stays as it is.
        if (mQuest != nullptr && mList != nullptr)
            if (const QuestRecord* neighbour = mList->NeighbourQuest(mQuest->Id, id == ID_PREVIOUS))
                mQuest = neighbour;
        break;
    default:
        break;
    }
    mOwner->mApp->PlaySample(SE_UI_CLICK);
}

void MissionFull::ButtonMouseEnter(int id)
{
    if (id == ID_OK)
        ShowButtonHover(mOwner->mApp, mOwner);
}

void MissionFull::ButtonMouseLeave(int id)
{
    (void)id;
    mOwner->ShowFinger(false);
}

// Returns false when it draws nothing: too few values, an id missing from its table, or a kind it
// cannot show. Draw then keeps the slot for the next entry. The blueprint is looked up for every
// kind, but only the dinnerware and recipe kinds use it.
bool MissionFull::DrawRewardItem(Graphics* g, const QuestEntry& entry, int x, int y)
{
    const GameApp& app = *mOwner->mApp;
    const std::vector<int32_t>& p = entry.Prop;
    if (p.size() < 2)
        return false;
    const int fade = mFadeAlpha;
    Image* picture = nullptr;
    // The line the hand-in's card and payment agree with: the count paid, never a rating.
    const std::string caption = RewardDetailsLine(app, RewardValues(entry));
    auto blueprint = app.blueprintTable.find(p[1]);
    const BlueprintRecord* product = blueprint == app.blueprintTable.end() ? nullptr : &blueprint->second;
    switch (entry.Type) {
    case REWARD_MONEY:
        picture = mMoneyIcon;
        g->SetColor(Color(255, 255, 255, fade));
        if (picture != nullptr)
            g->DrawImage(picture, x, y);
        break;
    case REWARD_DINNERWARE:
        // Dinnerware needs five values, the same count ValuesRead asks of this kind.
        if (product == nullptr || p.size() < 5)
            return false;
        g->SetColor(Color(255, 255, 255, fade));
        DrawScaled(g, ResourceImageById(ResourceIdByName(product->Img.c_str())), x, y, 0.6f);
        break;
    case REWARD_MATERIAL: {
        auto material = app.sourceTable.find(p[1]);
        if (material == app.sourceTable.end() || p.size() < 3)
            return false;
        g->SetColor(Color(255, 255, 255, fade));
        if (Image* image = ResourceImageById(ResourceIdByName(material->second.Img.c_str())))
            g->DrawImage(image, x, y);
        break;
    }
    case REWARD_RECIPE:
        if (product == nullptr)
            return false;
        // The recipe-book mark is drawn at about 60% of the fade (255 gives 155), 10 pixels up and
        // to the left of the recipe.
        g->SetColor(Color(255, 255, 255, fade * 155 / 255));
        if (GM_BTN_IP2_O != nullptr)
            g->DrawImage(GM_BTN_IP2_O, x - 10, y - 10);
        g->SetColor(Color(255, 255, 255, fade));
        DrawScaled(g, ResourceImageById(ResourceIdByName(product->Img.c_str())), x, y, 0.6f);
        break;
    case REWARD_COUNTRY: {
        auto country = app.countryMapTable.find(p[1]);
        if (country == app.countryMapTable.end())
            return false;
        g->SetColor(Color(255, 255, 255, fade));
        // The country's button picture is named from its id: id 3 gives "GM_BTN_C_3".
        const std::string name = "GM_BTN_C_" + std::to_string(p[1]);
        DrawScaled(g, ResourceImageById(ResourceIdByName(name.c_str())), x, y, 0.9f);
        break;
    }
    case REWARD_FACTORY:
        g->SetColor(Color(255, 255, 255, fade));
        if (GM_FS_FAC_DISABLE != nullptr)
            g->DrawImage(GM_FS_FAC_DISABLE, x, y);
        break;
    default:
        return false;
    }
    if (!caption.empty() && FONT_S14 != nullptr) {
        g->SetFont(FONT_S14);
        g->SetColor(Color(148, 40, 33, fade));
        // The caption goes 100 pixels below the item and wraps at 105 pixels wide.
        g->DrawWrappedTextAt(caption, x, y + 100, 105, 23, -1);
    }
    return true;
}

void MissionFull::Draw(Graphics* g)
{
    const int fade = mFadeAlpha;
    // The backdrop darkens at half the fade: alpha 255 gives 128.
    g->SetColor(Color(0, 0, 0, fade * 128 / 255));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Color(255, 255, 255, fade));
    g->SetColorizeImages(true);
    if (GM_MIS_BG2 != nullptr)
        g->DrawImage(GM_MIS_BG2, (mOwner->mWidth - GM_MIS_BG2->GetWidth()) / 2, 40);
    if (mQuest != nullptr) {
        const Color text = Color(148, 40, 33, fade);
        int y = 100;
        g->SetFont(FONT_T14);
        g->SetColor(text);
        y += g->DrawWrappedTextAt(mQuest->Des, 240, y, 535, 25, -1);
        g->SetFont(FONT_T13);
        const auto state = mOwner->mProfile->quests.find(mQuest->Id);
        // A target's done flag comes from the profile's record for this quest, keyed by the
        // target's index. A quest with no record shows every target as not done.
        for (size_t i = 0; i < mQuest->Target.size(); ++i) {
            bool done = false;
            if (state != mOwner->mProfile->quests.end())
                if (auto flag = state->second.targets.find(int(i)); flag != state->second.targets.end())
                    done = flag->second;
            g->SetColor(Color(255, 255, 255, fade));
            if (Image* tick = done ? MP_TICK_BG : MP_TICK)
                g->DrawImage(tick, 240, y - 20);
            g->SetColor(text);
            const int spacing = FONT_T13 != nullptr ? FONT_T13->GetHeight() : 0;
            y += g->DrawWrappedTextAt(mQuest->Target[i].SubDes, 270, y, 500, spacing, -1);
            // A production step of a running quest, not yet met: which of its parts is.
            const bool running = state != mOwner->mProfile->quests.end() && !state->second.finished;
            if (const std::string parts = running && !done ? Mission::ProductionParts(mQuest->Target[i], *mOwner->mProfile)
                                                           : std::string();
                !parts.empty())
                y += g->DrawWrappedTextAt(parts, 270, y, 500, spacing, -1);
        }
        // Leaves a gap before the reward heading.
        y += 25;
        g->SetFont(FONT_T14);
        g->SetColor(text);
        y += g->DrawWrappedTextAt("Reward : ", 240, y, 535, 25, -1);
        int shown = 0;
        int brokenAt = 0;
        int x = kItemsX;
        for (const QuestEntry& entry : mQuest->Reward) {
            // An entry whose SubDes is "0" is not shown.
            if (entry.SubDes == "0")
                continue;
            // A new row starts after every kItemsPerLine drawn items. brokenAt stops a second
            // break at the same count: when an entry fails to draw, shown does not change, and
            // without it the next entry would start yet another row.
            if (shown > 0 && shown % kItemsPerLine == 0 && brokenAt != shown) {
                brokenAt = shown;
                y += kLineStep;
                x = kItemsX;
            }
            if (DrawRewardItem(g, entry, x, y)) {
                ++shown;
                x += kItemStep;
            }
        }
    }
    g->SetColor(Color(255, 255, 255, fade));
    // The arrows are drawn only while ShowQuest has left them visible.
    if (mPreviousButton->mVisible)
        mPreviousButton->DrawIfVisible(g);
    if (mNextButton->mVisible)
        mNextButton->DrawIfVisible(g);
    mOkButton->DrawIfVisible(g);
    g->SetColorizeImages(false);
}

} // namespace Quor
