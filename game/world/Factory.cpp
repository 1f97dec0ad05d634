/*
 * Runs the factory panel of one country, which shows whether the factory is owned, for sale or
 * idle. The constructor reads the player's factory state to pick the mode and builds the buttons
 * that fit it. Tick slides the panel in from below and back out, using mFadeAlpha as both opacity
 * and position; FadeOutDone then shows the country map again and closes the panel. In owned mode
 * the buttons open the blueprint chooser or start one of three mini-games, and hovering them lays
 * effects and a fire particle system over the factory. Buying deducts the price, marks the state
 * owned and slides the panel out.
 */
#include "game/world/Factory.h"

#include "app/Common.h"
#include "display/DDImage.h"
#include "game/shell/DCapResource.h"
#include "game/shell/EffectList.h"
#include "game/shell/FXObject.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ParticleSet.h"
#include "game/shell/ParticleSystem.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/BpSelect.h"
#include "game/world/CountryMap.h"
#include "game/world/EffectConstruction.h"
#include "game/world/GamePhase.h"
#include "game/world/MessagePopup.h"
#include "game/world/RecipeView.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Quor {

namespace {

// Buy creates this effect definition on the owner's effect list, not on this panel's, so it keeps
// playing after the panel closes.
constexpr int kBoughtEffect = 2;
constexpr int kBoughtEffectX = 663;
constexpr int kBoughtEffectY = 646;

// Every button on the panel is built through here, so each one has mDoFinger set.
ButtonWidget* FingerButton(int id, ButtonListener* listener, Image* normal, Image* over, Image* down, int x, int y)
{
    ButtonWidget* button = MakeImageButton(id, listener, normal, over, down, x, y);
    button->mDoFinger = true;
    return button;
}

// The still effect a hovered mini-game button lays over the factory.
FXObject* HoverEffect(Image* image, int x, int y)
{
    return new FXObject(x, y, ImageWidth(image), ImageHeight(image), image, 1, true, -1, 0, 999.0, FXObject::kNoHoldTime,
                        0.0, FXObject::kDeriveNotifyTime);
}

// Unlike HoverEffect, this is built empty and set up through InitAnimated. It is used for the
// machine image laid over the factory while the shaping or glazing button is hovered.
FXObject* MachineEffect(Image* image, int x, int y)
{
    auto* effect = new FXObject();
    InitAnimated(effect, x, y, image, 0, FXObject::kDeriveNotifyTime);
    return effect;
}

// The first star always shows. The second and third show only when the rating reaches 2 or 3 and
// are otherwise drawn as the empty GM_I_LV0. Rating 2 gives LV1, LV2, LV0; ratings 0 and 1 both
// give LV1, LV0, LV0.
void DrawStars(Graphics* g, int rating, int y)
{
    g->DrawImage(GM_I_LV1, 119, y);
    g->DrawImage(rating >= 2 ? GM_I_LV2 : GM_I_LV0, 139, y);
    g->DrawImage(rating >= 3 ? GM_I_LV3 : GM_I_LV0, 159, y);
    // The row of stars is read as a text is: nothing laid over the screen should hide it.
    g->NoteReadPlace(Rect(119, y, 40 + ImageWidth(GM_I_LV0), ImageHeight(GM_I_LV0)));
}

} // namespace

// Only countries 0, 2, 5 and 7 have a title image. For any other country this returns null and
// Draw skips the title.
Image* FactoryTitle(int country)
{
    switch (country) {
    case 0:
        return GM_NAME_FACTORY_EN;
    case 2:
        return GM_NAME_FACTORY_JP;
    case 5:
        return GM_NAME_FACTORY_CN;
    case 7:
        return GM_NAME_FACTORY_US;
    default:
        return nullptr;
    }
}

// The mode is chosen in this order: firstFlag means owned. Otherwise secondFlag with a price of 0
// or more means for sale. Everything else, including a country with no factory state, is idle.
// Country 0 has no price, so it can never be for sale.
Factory::Factory(GamePhase* owner, int country)
    : GamePanel(owner), mEffects(new EffectList()), mParticles(new ParticleSet(owner->mApp)), mCountry(country)
{
    GameApp* app = owner->mApp;
    PlayerProfile& profile = *owner->mProfile;
    const FactoryState* state = State();
    mPrice = PriceOf(owner, country);
    if (state != nullptr && state->firstFlag)
        mMode = MODE_OWNED;
    else if (state != nullptr && state->secondFlag && mPrice >= 0)
        mMode = MODE_FOR_SALE;
    else
        mMode = MODE_IDLE;
    // The panel owns these two images and the destructor deletes them.
    mPicture1 = app->LoadImageFile("images/mg_main/factory_1.png");
    mPicture2 = app->LoadImageFile("images/mg_main/factory_2.png");

    // The exit button is made in every mode; only the order in which it is added differs.
    mExitButton = FingerButton(ID_EXIT, this, GM_BTN_EXIT, GM_BTN_EXIT_O, GM_BTN_EXIT_C, 24, 506);
    if (mMode == MODE_OWNED) {
        AddControl(mExitButton);
        mChooseButton =
            FingerButton(ID_CHOOSE, this, GM_BTN_SELECT_BP, GM_BTN_SELECT_BP_O, GM_BTN_SELECT_BP_C, 71, 354);
        AddControl(mChooseButton);
        mGameButtons[ID_MACHINE] = FingerButton(ID_MACHINE, this, GM_BTN_MG0, GM_BTN_MG0_O, IMG_NONE, 893, 233);
        mGameButtons[ID_SHAPING] = FingerButton(ID_SHAPING, this, GM_BTN_MG1, GM_BTN_MG1_O, IMG_NONE, 430, 285);
        mGameButtons[ID_GLAZING] = FingerButton(ID_GLAZING, this, GM_BTN_MG2, GM_BTN_MG2_O, IMG_NONE, 288, 256);
        mGameButtons[ID_SHAPING]->mDisabledImage = IMG_NONE;
        mGameButtons[ID_GLAZING]->mDisabledImage = IMG_NONE;
        // Shaping and glazing follow the profile's unlock flags, while the machine button is
        // always enabled.
        mGameButtons[ID_SHAPING]->SetDisabled(!profile.miniGameOpen1);
        mGameButtons[ID_GLAZING]->SetDisabled(!profile.miniGameOpen2);
        for (ButtonWidget* button : mGameButtons)
            AddControl(button);
    } else if (mMode == MODE_FOR_SALE) {
        // Centred on the owner's width.
        mChooseButton = FingerButton(ID_CHOOSE, this, BTN_OK2, BTN_OK2_O, BTN_OK2_C,
                                     (owner->mWidth - ImageWidth(BTN_OK2)) / 2, 345);
        AddControl(mChooseButton);
        AddControl(mExitButton);
        mCanBuy = true;
        // When the player is short of money, the button is taken out and mCanBuy is cleared. Draw
        // and ButtonDepress both check mCanBuy, so the buy path stays shut.
        if (profile.money < mPrice) {
            RemoveControl(mChooseButton);
            mCanBuy = false;
        }
    } else {
        AddControl(mExitButton);
    }
    // Starting one below 255 with fading in set lets Tick run the fade-in branch, which ends in
    // FadeInDone once the counter reaches 255.
    mFadeAlpha = 254;
    mFadingIn = true;
    mFadingOut = false;
}

Factory::~Factory()
{
    // The chooser is taken out of the owner's widgets before it is deleted, so the owner keeps no
    // pointer to freed memory.
    if (mBpSelect != nullptr) {
        mOwner->RemoveWidget(mBpSelect);
        delete mBpSelect;
    }
    mEffects->DeleteAll();
    delete mEffects;
    mParticles->Clear();
    delete mParticles;
    delete mPicture1;
    delete mPicture2;
}

// Only countries 2, 5 and 7 have a price, read from the mini-game tuning. -1 means not for sale,
// which the constructor treats as idle.
int Factory::PriceOf(const GamePhase* owner, int country)
{
    const MiniGameTuning& tuning = owner->mApp->miniGameTuning;
    switch (country) {
    case 2:
        return tuning.gp_fac_jap;
    case 5:
        return tuning.gp_fac_chi;
    case 7:
        return tuning.gp_fac_usa;
    default:
        return -1;
    }
}

// Looks up the country in the profile's factories map and returns a pointer to the map entry, or
// null when the country has none.
FactoryState* Factory::State() const
{
    auto& factories = mOwner->mProfile->factories;
    const auto found = factories.find(mCountry);
    return found == factories.end() ? nullptr : &found->second;
}

// -1 when there is no state. PressOwned treats any id below 1 as no product chosen.
int Factory::ProductId() const
{
    const FactoryState* state = State();
    return state != nullptr ? state->productId : -1;
}

// One counter drives both alpha and the vertical offset: 255 puts the panel at y 0 and 0 puts it
// at y 768. For example, 128 gives 768 - 128*768/255 = 768 - 385 = 383.
void Factory::SlideTo(int counter)
{
    mFadeAlpha = counter;
    Move(0, 768 - mFadeAlpha * 768 / 255);
}

void Factory::Tick(double dt)
{
    mEffects->UpdateAll(mOwner->mApp->mUpdateCount, dt);
    mParticles->Update(dt);
    if (mBpSelect != nullptr)
        mBpSelect->Tick(dt);
    // Each direction clamps to its end value before its callback, so FadeInDone and FadeOutDone
    // each run once per slide and see exactly 255 or 0.
    if (mFadingIn && mFadeAlpha < 255) {
        SlideTo(int(mFadeAlpha + dt * kSlideSpeed));
        if (mFadeAlpha >= 255) {
            SlideTo(255);
            mFadingIn = false;
            FadeInDone();
        }
    }
    if (mFadingOut && mFadeAlpha > 0) {
        SlideTo(int(mFadeAlpha - dt * kSlideSpeed));
        if (mFadeAlpha <= 0) {
            SlideTo(0);
            mFadingOut = false;
            FadeOutDone();
        }
    }
}

void Factory::FadeOutDone()
{
    // The map is shown again before the panel closes.
    if (auto* countryMap = dynamic_cast<CountryMap*>(mOwner->mPanels[PANEL_COUNTRY_MAP]))
        countryMap->ShowAgain();
    // The panel is freed after this update; nothing of it is touched below.
    mOwner->ClosePanel(PANEL_FACTORY);
}

void Factory::Draw(Graphics* g)
{
    // Everything is drawn relative to the panel's position as it slides. The colour carries
    // mFadeAlpha, and colourised images make the whole panel fade with it.
    g->Translate(mX, mY);
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    g->SetColorizeImages(true);
    if (mMode == MODE_OWNED) {
        DrawOwned(g);
    } else {
        if (GM_BG_FACTORY != nullptr)
            g->DrawImage(GM_BG_FACTORY, 0, 0);
        char text[150];
        // The buy prompt appears only while mCanBuy holds. A for-sale factory the player cannot
        // afford asks for the full price instead.
        if (mMode == MODE_FOR_SALE && mCanBuy)
            std::snprintf(text, sizeof(text), "Spending $%d to buy this factory?", mPrice);
        else if (mMode == MODE_FOR_SALE)
            std::snprintf(text, sizeof(text), "You have no enough money to purchase this factory, please collect $%d",
                          mPrice);
        else
            std::snprintf(text, sizeof(text), "This factory is not working now.");
        DrawMessage(g, text);
        mExitButton->DrawIfVisible(g);
        if (mMode == MODE_FOR_SALE && mCanBuy)
            mChooseButton->DrawIfVisible(g);
    }
    // The title is drawn last in every mode, over the message or the factory view.
    if (Image* title = FactoryTitle(mCountry))
        g->DrawImage(title, (mWidth - title->GetWidth()) / 2, 0);
    g->SetColorizeImages(false);
    g->Translate(-mX, -mY);
}

void Factory::DrawMessage(Graphics* g, const std::string& text)
{
    // The background is centred on the owner's width. The text is skipped when the font is
    // missing, but the background still draws.
    if (GM_HINT_BG != nullptr)
        g->DrawImage(GM_HINT_BG, (mOwner->mWidth - GM_HINT_BG->GetWidth()) / 2, 130);
    if (FONT_S16 == nullptr)
        return;
    g->SetFont(FONT_S16);
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    g->DrawWrappedTextAt(text, 362, 220, 300, 25, 0);
}

// Draw order matters: background, then buttons, effects, particles, pictures and product details,
// with the blueprint chooser last so it covers all of them.
void Factory::DrawOwned(Graphics* g)
{
    if (GM_BG_FACTORY != nullptr)
        g->DrawImage(GM_BG_FACTORY, 0, 0);
    if (GM_FACTORY_MG3 != nullptr)
        g->DrawImageCel(GM_FACTORY_MG3, 299, 261, 0);
    if (GM_SELECT_BP_FRM != nullptr)
        g->DrawImage(GM_SELECT_BP_FRM, 36, 39);
    if (GM_BG_FACTORY_QTY != nullptr)
        g->DrawImage(GM_BG_FACTORY_QTY, 812, 82);
    mExitButton->DrawIfVisible(g);
    mChooseButton->DrawIfVisible(g);
    for (ButtonWidget* button : mGameButtons)
        button->DrawIfVisible(g);
    mEffects->DrawAll(g);
    mParticles->Draw(g);
    if (mPicture1 != nullptr)
        g->DrawImage(mPicture1, 380, 280);
    if (mPicture2 != nullptr)
        g->DrawImage(mPicture2, 348, 297);

    const int product = ProductId();
    const ProductionRecord* record = mOwner->mProfile->FindProductRecord(product);
    const BlueprintRecord* blueprint = FindBlueprint(*mOwner->mApp, product);
    if (record != nullptr && blueprint != nullptr) {
        // The blueprint picture is drawn at half brightness when the materials for it are short.
        const int shade = mOwner->HasRecipeMaterials(product) ? 255 : 128;
        if (Image* picture = NamedImage(blueprint->Img)) {
            g->SetColor(Color(shade, shade, shade, mFadeAlpha));
            g->DrawImage(picture, 67, 128);
        }
        g->SetColor(Color(80, 50, 0, mFadeAlpha));
        if (FONT_C_BIG_NUM != nullptr) {
            g->SetFont(FONT_C_BIG_NUM);
            g->DrawColorCodedText(std::to_string(record->rate), 810, 185, 70, 1);
        }
        if (FONT_T14 != nullptr) {
            g->SetFont(FONT_T14);
            g->DrawWrappedTextAt(blueprint->Name, 61, 292, 147, 20, 0);
        }
        g->SetColor(Color(255, 255, 255, mFadeAlpha));
        if (GM_I_SLV != nullptr)
            g->DrawImage(GM_I_SLV, 91, 315);
        if (GM_I_CLV != nullptr)
            g->DrawImage(GM_I_CLV, 93, 337);
        DrawStars(g, record->rating1, 315);
        DrawStars(g, record->rating2, 337);
    }
    if (mBpSelect != nullptr)
        mBpSelect->Draw(g);
    // Resets the colour, since the product details leave it brown or shaded.
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
}

void Factory::ButtonDepress(int id)
{
    GamePhase* owner = mOwner;
    // The tutorial sees every press first, including exit.
    if (owner->mPanels[PANEL_TUTOR] != nullptr)
        owner->TutorPassEvent(id);
    owner->mApp->PlaySample(SE_UI_CLICK);
    // Exit starts the slide out in every mode, from 1 so that Tick's fade-out branch runs.
    if (id == ID_EXIT) {
        mFadingIn = false;
        mFadeAlpha = 1;
        mFadingOut = true;
        return;
    }
    if (mMode == MODE_OWNED)
        PressOwned(id);
    else if (mMode == MODE_FOR_SALE && id == ID_CHOOSE && mCanBuy)
        Buy();
}

// Choose always opens the chooser. The three mini-game buttons first need a chosen product and its
// materials, then a production record. Each then warns at the maximum, asks to replay when partly
// done, and otherwise starts the game. Machine counts any rate above 0 as partly done; shaping and
// glazing ask only at exactly 2, so a rating of 1 starts the game straight away.
void Factory::PressOwned(int id)
{
    GamePhase* owner = mOwner;
    const int product = ProductId();
    if (id == ID_CHOOSE) {
        OpenBpSelect(product);
        return;
    }
    if (id != ID_MACHINE && id != ID_SHAPING && id != ID_GLAZING)
        return;
    if (product < 1 || !owner->HasRecipeMaterials(product)) {
        owner->mApp->PlaySample(SE_MG5_WRONG);
        // With no product the generic short text is shown; otherwise the message names the missing
        // materials.
        Warn(0, product < 1 ? std::string(kShortText) : ShortMessage(owner->ShortMaterials(product)));
        return;
    }
    const ProductionRecord* record = owner->mProfile->FindProductRecord(product);
    if (record == nullptr)
        return;
    switch (id) {
    case ID_MACHINE:
        if (record->rate >= kMaxRate)
            Warn(4, "The Production Machine is already set to maximum capacity for this piece.");
        else if (record->rate > 0)
            Ask(1, "The Production Machine is already set for this piece, but the production rate can be improved. "
                   "Would you like to play again?");
        else
            StartMiniGame(owner, UIPopupYesNo::MiniGameOfKind(1));
        break;
    case ID_SHAPING:
        if (record->rating1 >= kMaxRating)
            Warn(4, "You've already shaped this piece to perfection.");
        else if (record->rating1 == 2)
            Ask(2, "You've already shaped this piece, but you may want to improve its star rating. Would you like to "
                   "play again?");
        else
            StartMiniGame(owner, UIPopupYesNo::MiniGameOfKind(2));
        break;
    default:
        if (record->rating2 >= kMaxRating)
            Warn(4, "You've already glazed this piece to perfection.");
        else if (record->rating2 == 2)
            Ask(3, "You've already glazed this piece, but you may want to improve its star rating. Would you like to "
                   "play again?");
        else
            StartMiniGame(owner, UIPopupYesNo::MiniGameOfKind(3));
        break;
    }
}

// State can be null as well, and that also blocks the purchase.
void Factory::Buy()
{
    GamePhase* owner = mOwner;
    PlayerProfile& profile = *owner->mProfile;
    FactoryState* state = State();
    // The money was tested when the panel was built; it is tested again so it never goes
    // below 0.
    if (state == nullptr || profile.money < mPrice) {
        RemoveControl(mChooseButton);
        mCanBuy = false;
        return;
    }
    profile.money -= mPrice;
    // Setting firstFlag makes the next Factory built for this country open in owned mode.
    state->firstFlag = true;
    mCanBuy = false;
    RemoveControl(mChooseButton);
    if (GamePanel* info = owner->mPanels[PANEL_INFO])
        info->RefreshFactoryStatus();
    const auto& defs = owner->mApp->fxDefs;
    // When the app has no effect definitions, null is passed to CreateFXObject.
    if (FXObject* effect = CreateFXObject(defs ? &*defs : nullptr, kBoughtEffect)) {
        effect->mX = kBoughtEffectX;
        effect->mY = kBoughtEffectY;
        owner->mEffects->Add(effect);
    }
    owner->mApp->PlaySample(SE_UI_GET);
    mFadingIn = false;
    mFadeAlpha = 1;
    mFadingOut = true;
}

std::string Factory::ShortMessage(const std::vector<std::string>& missing)
{
    // An empty list falls back to the generic text.
    if (missing.empty())
        return kShortText;
    return "There are not enough materials for this dinnerware: it needs more " + ListedWithAnd(missing) +
           ". Please check the stock.";
}

void Factory::Warn(int style, const std::string& text)
{
    OpenPopup(PANEL_WARNING, style, text);
}

void Factory::Ask(int kind, const char* text)
{
    OpenPopup(PANEL_YES_NO, kind, text);
}

void Factory::OpenPopup(int panel, int extra, const std::string& text)
{
    // The popup's text is set only when this call opens it, so a popup already open keeps its own
    // message.
    if (mOwner->mPanels[panel] != nullptr)
        return;  // one at a time; the open one stays
    mOwner->ShowPanel(panel, extra);
    if (auto* popup = dynamic_cast<MessagePopup*>(mOwner->mPanels[panel]))
        popup->SetMessage(text);
}

// Nothing of this panel is touched after ClosePanel; the owner is passed in rather than read from
// a member.
void Factory::StartMiniGame(GamePhase* owner, int miniGameId)
{
    owner->ClosePanel(PANEL_FACTORY);
    if (GamePanel* info = owner->mPanels[PANEL_INFO])
        info->SetShown(false);
    owner->ShowPanel(PANEL_MINI_GAME, miniGameId);
}

void Factory::OpenBpSelect(int productId)
{
    // Only one chooser at a time; it covers the whole panel.
    if (mBpSelect != nullptr)
        return;
    mBpSelect = new BpSelect(mOwner, this, productId);
    mBpSelect->Resize(0, 0, mWidth, mHeight);
}

void Factory::CloseBpSelect()
{
    if (mBpSelect == nullptr)
        return;
    // The member is cleared first so Draw and Tick stop using the chooser before it is removed and
    // handed to SafeDeleteWidget. The info panel is then refreshed, since the chosen product may
    // have changed.
    BpSelect* chooser = mBpSelect;
    mBpSelect = nullptr;
    mOwner->RemoveWidget(chooser);
    chooser->RemoveControls();
    mOwner->mApp->SafeDeleteWidget(chooser);
    if (GamePanel* info = mOwner->mPanels[PANEL_INFO])
        info->RefreshFactoryStatus();
}

// Both pointers are cleared so a later hover or leave does not remove the same effects again.
void Factory::RemoveHoverEffects()
{
    mEffects->Remove(mHoverEffect);
    mEffects->Remove(mMachineEffect);
    mHoverEffect = nullptr;
    mMachineEffect = nullptr;
}

void Factory::ButtonMouseEnter(int id)
{
    if (mMode == MODE_OWNED && (id == ID_MACHINE || id == ID_SHAPING || id == ID_GLAZING)) {
        // Any earlier hover effects are removed first, so at most one hover effect and one machine
        // effect are on the list.
        RemoveHoverEffects();
        switch (id) {
        case ID_MACHINE: {
            mParticles->StopSystem10001();
            auto* fire = new ParticleSystem("particle/FX_fire.psi", 0);
            // If the particle set refuses the system, it is deleted here; otherwise the set holds
            // it and it starts at the machine.
            if (mParticles->Add(kFireSystemId, fire) < 0)
                delete fire;
            else
                fire->StartAt(990, 300);
            mHoverEffect = HoverEffect(GM_BTN_MG0_C, 800, 440);
            break;
        }
        case ID_SHAPING:
            mHoverEffect = HoverEffect(GM_BTN_MG1_C, 540, 360);
            mMachineEffect = MachineEffect(GM_FACTORY_MG2, 437, 295);
            break;
        default:
            mHoverEffect = HoverEffect(GM_BTN_MG2_C, 280, 445);
            mMachineEffect = MachineEffect(GM_FACTORY_MG3, 298, 262);
            break;
        }
        mEffects->Add(mHoverEffect);
        if (mMachineEffect != nullptr)
            mEffects->Add(mMachineEffect);
    }
    // Runs for every button, including exit and choose, and in every mode.
    ShowButtonHover(mOwner->mApp, mOwner);
}

void Factory::ButtonMouseLeave(int id)
{
    // Only the machine button starts the fire system, so only leaving it stops the system.
    if (id == ID_MACHINE)
        mParticles->StopSystem10001();
    if (id == ID_MACHINE || id == ID_SHAPING || id == ID_GLAZING)
        RemoveHoverEffects();
    mOwner->ShowFinger(false);
}

} // namespace Quor
