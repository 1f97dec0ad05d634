/*
 * Runs the country screen. SetCountry loads the country's resource group, logo and icon, builds an
 * image button for each place that has a position and a picture, and starts a fade-in; FadeInDone
 * then builds the animated CountryScene. Tick advances the sky clock, the scene and the fade. Draw
 * paints black, then the zoomed and tinted background, the sky, the scene layers, the buttons with
 * their hover overlays and the country name. ButtonDepress hides the screen and opens a place
 * panel, sometimes through the mission house's greeting with mPendingPlace remembered for
 * OpenPendingPlace, or starts the fade-out that FadeOutDone turns into the world map. ChangedAreas
 * compares each still-screen snapshot with the one before it, so that only changed rectangles need
 * redrawing.
 */
#include "game/world/CountryMap.h"

#include "app/Common.h"
#include "display/DDImage.h"
#include "game/shell/DCapResource.h"
#include "game/shell/EffectList.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/MusicTrackList.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/CountryScene.h"
#include "game/world/GamePhase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/Sys.h"
#include "widgets/ButtonWidget.h"

#include <cstdio>
#include <iterator>
#include <typeinfo>
#include <string>

namespace Quor {

namespace {

// Button and hover image names of the places, in place order.
constexpr const char* kPlaceImages[CountryMap::kPlaceCount][2] = {
    {"GC%d_BTN_CELLAR", "GC%d_BTN_CELLAR_O"},   {"GC%d_BTN_SUPPLIER", "GC%d_BTN_SUPPLIER_O"},
    {"GC%d_BTN_MISSION", "GC%d_BTN_MISSION_O"}, {"GC%d_BTN_TRAVEL", "GC%d_BTN_TRAVEL_O"},
    {"GC%d_BTN_FACTORY", "GC%d_BTN_FACTORY_O"},
};

// The panels the places open.
constexpr int kPlacePanels[CountryMap::kPlaceCount] = {PANEL_CELLAR, PANEL_SUPPLIER, PANEL_MISSION_HOUSE,
                                                      PANEL_WORLD_MAP, PANEL_FACTORY};

// Countries without a sky strip: Japan, India and Russia.
bool HasSky(int country)
{
    return country != 2 && country != 3 && country != 6;
}

// Name of a country's resource group; for example, country 4 gives "GameCountry4". LoadCountry and
// UnloadCountry both build it here, so they agree on the name.
std::string CountryGroup(int country)
{
    return "GameCountry" + std::to_string(country);
}

// Formats up to two integers into a 160-byte buffer, and snprintf truncates longer text. Callers
// with one value leave b as 0, and a format with a single %d never reads it.
void Log(const char* format, int a, int b = 0)
{
    char line[160];
    std::snprintf(line, sizeof(line), format, a, b);
    plat::DebugOutput(line);
}

} // namespace

// No fade runs at first. mCountry stays -1 until SetCountry, and the destructor, Tick and Draw
// test for that before touching country resources.
CountryMap::CountryMap(GamePhase* owner) : GamePanel(owner)
{
    mFadeAlpha = 0;
    mFadingIn = false;
    mFadingOut = false;
}

// The scene goes first, then the country group and images, then the buttons. UnloadCountry is
// skipped when no country was ever set, because no group was loaded.
CountryMap::~CountryMap()
{
    DeleteScene();
    if (mCountry >= 0)
        UnloadCountry(mCountry);
    DeletePlaceButtons();
}

// Fills the pattern's %d with the current country, so "GC%d_BG" for country 3 becomes "GC3_BG",
// then looks the image up by that name. The 48-byte buffer caps the name's length.
Image* CountryMap::CountryImage(const char* pattern) const
{
    char name[48];
    std::snprintf(name, sizeof(name), pattern, mCountry);
    return ResourceImageById(ResourceIdByName(name));
}

Image* CountryMap::Skyline() const
{
    // The skylines have no numbered id, so the lookup by name in CountryImage never finds them:
    // their variables are taken as they are bound.
    Image* const* const skylines[] = {&GC0_SKYLINE, &GC1_SKYLINE, nullptr, nullptr,
                                      &GC4_SKYLINE, &GC5_SKYLINE, nullptr, &GC7_SKYLINE};
    // The bounds test keeps a country outside the eight slots from indexing past the array. A null
    // slot means that country has no skyline.
    if (mCountry < 0 || mCountry >= int(std::size(skylines)) || skylines[mCountry] == nullptr)
        return nullptr;
    return *skylines[mCountry];
}

void CountryMap::SetCountry(int country)
{
    GameApp* app = mOwner->mApp;
    // The old group is unloaded before the new one loads, so this path never holds two country
    // groups at once. mCountry is updated only after LoadCountry, so UnloadCountry always receives
    // the country that is actually loaded.
    if (country != mCountry) {
        if (mCountry >= 0)
            UnloadCountry(mCountry);
        LoadCountry(country);
        mCountry = country;
        mOwner->mProfile->country = country;
    }
    // Drops any place remembered from an earlier visit, so OpenPendingPlace cannot reopen it.
    mPendingPlace = -1;
    app->PlayCountryMusic(country);
    MakePlaceButtons();
    if (GamePanel* info = mOwner->mPanels[PANEL_INFO])
        info->SetShown(true);
    // While mFadeAlpha is below 255, Draw clears to black and StillState refuses partial redraws.
    // This lasts until FadeInDone sets it to 255 and builds the scene.
    mFadingOut = false;
    mFadeAlpha = 254;
    mFadingIn = true;
}

void CountryMap::MakePlaceButtons()
{
    // Buttons of an earlier call go first, so none is made twice.
    DeletePlaceButtons();
    // Places come from the app's country map table. A country missing from the table keeps an
    // empty button list.
    const auto found = mOwner->mApp->countryMapTable.find(mCountry);
    if (found == mOwner->mApp->countryMapTable.end()) {
        Log("Country %d has no map record; it shows no places\n", mCountry);
        return;
    }
    const CountryMapRecord& record = found->second;
    // The factory is included only when the record lists all five places. Any other count stops
    // the loop before PLACE_FACTORY; a record with four positions, for example, covers places 0 to
    // 3.
    const int places = record.placePos.size() == kPlaceCount ? kPlaceCount : PLACE_FACTORY;
    for (int place = 0; place < places; ++place) {
        const auto pos = record.placePos.find(place);
        Image* image = CountryImage(kPlaceImages[place][0]);
        // A place needs both a listed position and a button picture. Without either it is skipped
        // with a log line and gets no button and no hover entry.
        if (pos == record.placePos.end() || image == nullptr) {
            Log(pos == record.placePos.end() ? "Country %d lists no place %d; it gets no button\n"
                                             : "Country %d has no picture for place %d; it gets no button\n",
                mCountry, place);
            continue;
        }
        // The hover entry is keyed by place, the same value as the button id below, so the mouse
        // handlers and Draw find it through button->mId. The hover picture may be null, and then
        // no overlay is drawn.
        mHovers[place] = PlaceHover{place, CountryImage(kPlaceImages[place][1]), false};
        // One picture serves all three button states; the hover look comes from the overlay that
        // Draw adds.
        ButtonWidget* button = MakeImageButton(place, this, image, image, image, pos->second.x, pos->second.y);
        mOwner->AddWidget(button);
        mPlaceButtons.push_back(button);
    }
}

void CountryMap::DeletePlaceButtons()
{
    // Each button leaves the owner's widget tree before it is deleted, so the tree keeps no
    // pointer to a freed button.
    for (ButtonWidget* button : mPlaceButtons) {
        mOwner->RemoveWidget(button);
        delete button;
    }
    mPlaceButtons.clear();
    // Hover entries go along with the buttons, because they are keyed by the buttons' ids.
    mHovers.clear();
}

void CountryMap::LoadCountry(int country)
{
    GameApp* app = mOwner->mApp;
    // The binder lambda captures the country by value and binds the loaded group's resources for
    // that country.
    app->LoadGroupInForeground(CountryGroup(country).c_str(), [country](ResourceManager* rm) {
        return BindGameCountryResources(rm, country);
    });
    LoadLogo();
    // The old icon is freed before the pointer is replaced. The file name uses the profile's logo
    // index; index 3 gives "images/logo/icon3.png".
    delete mIcon;
    mIcon = app->LoadImageFile("images/logo/icon" + std::to_string(mOwner->mProfile->logo.logoIndex) + ".png");
}

void CountryMap::LoadLogo()
{
    // ShowAgain also calls this, so a logo index changed while a place was open is picked up;
    // index 3 gives "images/logo/3.png".
    delete mLogo;
    mLogo = mOwner->mApp->LoadImageFile("images/logo/" + std::to_string(mOwner->mProfile->logo.logoIndex) + ".png");
}

void CountryMap::UnloadCountry(int country)
{
    // Frees the group under the same name LoadCountry used. The pointers are nulled after
    // deletion, so the next delete in LoadCountry or LoadLogo receives null.
    mOwner->mApp->resourceManager->DeleteResources(CountryGroup(country));
    delete mLogo;
    delete mIcon;
    mLogo = nullptr;
    mIcon = nullptr;
}

void CountryMap::Tick(double dt)
{
    // Nothing advances while a place is open or before a country is set, so the sky clock and the
    // fade pause too.
    if (mBusy || mCountry < 0)
        return;
    mClock += dt;
    // Wraps by subtraction to keep the remainder; for example, 99.98 + 0.04 becomes 0.02.
    if (mClock >= kClockCycle)
        mClock -= kClockCycle;
    if (mScene != nullptr)
        mScene->Update(dt);
    StepFade(dt, kFadeSpeed);
}

void CountryMap::Draw(Graphics* g)
{
    if (mBusy)
        return;
    // The background is looked up from the country group every frame, and is null before the first
    // country.
    Image* background = mCountry < 0 ? nullptr : CountryImage("GC%d_BG");
    // Unscaled and uncoloured, an opaque background hides the black beneath it.
    if (mFadeAlpha != 255 || !OpaqueOver(background, mWidth, mHeight)) {
        g->SetColor(Color::Black);
        g->FillRect(0, 0, mWidth, mHeight);
    }
    if (mCountry < 0)
        return;
    // Fade alpha doubles as the zoom: at alpha 128 the view is drawn at about half size around
    // (kZoomX, kZoomY) and about half transparent.
    const float zoom = float(mFadeAlpha / 255.0);
    g->SetScale(zoom, zoom, kZoomX, kZoomY);
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    g->SetColorizeImages(true);
    if (background != nullptr)
        g->DrawImage(background, 0, 0);
    // The clouds drift in the view's sky, behind what stands in it and behind all the scenery.
    if (HasSky(mCountry)) {
        DrawSky(g);
        if (Image* skyline = Skyline())
            g->DrawImage(skyline, 0, 0);
    }
    if (mScene != nullptr) {
        mScene->mBackLayer->DrawAll(g);
        // The effects leave colouring off.
        g->SetColor(Color(255, 255, 255, mFadeAlpha));
        g->SetColorizeImages(true);
    }
    for (ButtonWidget* button : mPlaceButtons)
        button->DrawIfVisible(g);
    // Overlays are drawn in a second pass, so every hover picture lies over every button.
    // operator[] finds the entry MakePlaceButtons made for each button, so it adds none.
    for (ButtonWidget* button : mPlaceButtons) {
        const PlaceHover& hover = mHovers[button->mId];
        if (hover.hover && hover.image != nullptr)
            g->DrawImage(hover.image, button->mX, button->mY);
    }
    if (mScene != nullptr) {
        mScene->mFrontLayer->DrawAll(g);
        // Colour and colouring are restored after the front layer, as they are after the back
        // layer.
        g->SetColor(Color(255, 255, 255, mFadeAlpha));
        g->SetColorizeImages(true);
    }
    // The country name is drawn last, centred horizontally at the top, so no scenery covers it.
    if (Image* name = CountryImage("GC%d_NAME"))
        g->DrawImage(name, GetCenteredX(name->GetWidth()), 0);
    g->SetColorizeImages(false);
    // The scale goes back to 1 so that later drawing is unscaled.
    g->SetScale(1.0f, 1.0f, kZoomX, kZoomY);
}

int CountryMap::SkyShift() const
{
    // The sky offset grows linearly across the owner's width over one clock cycle; width 1024 at
    // mClock 25 of 100 gives 256.
    return int(mOwner->mWidth * mClock / kClockCycle);
}

bool CountryMap::StillState(Shown& state) const
{
    // Any fade, an open place, or a missing scene or country means the whole frame may differ, so
    // no partial redraw is offered.
    if (mBusy || mCountry < 0 || mScene == nullptr || mFadeAlpha != 255 || mFadingIn || mFadingOut)
        return false;
    for (const EffectList* layer : {mScene->mBackLayer.get(), mScene->mFrontLayer.get()})
        for (const auto& object : layer->mEffects) {
            const FXObject& effect = *object;
            // Only plain FXObject instances are compared. Any subclass forces a full redraw, since
            // its Look may not capture how it draws.
            if (typeid(effect) != typeid(FXObject))
                return false;
            FXObject::Look look;
            if (!object->GetLook(look))
                return false;
            state.looks.push_back(look);
        }
    // -1 marks a country without a sky, so such a country never reports a sky change.
    state.skyShift = HasSky(mCountry) ? SkyShift() : -1;
    for (const ButtonWidget* button : mPlaceButtons) {
        const auto hover = mHovers.find(button->mId);
        const bool hovered = hover != mHovers.end() && hover->second.hover && hover->second.image != nullptr;
        // Each button adds ten ints in a fixed order, so comparing the vectors detects any change
        // in visibility, position, size, press, disabling or hover.
        state.places.insert(state.places.end(), {button->mId, button->mVisible, button->mX, button->mY, button->mWidth,
                                                 button->mHeight, button->mIsOver, button->mIsDown, button->mDisabled,
                                                 hovered});
    }
    state.valid = true;
    return true;
}

bool CountryMap::ChangedAreas(std::vector<Rect>& areas)
{
    Shown now;
    const bool still = StillState(now);
    // The snapshot is replaced on every call, even one that returns false, so the next call
    // compares against this frame.
    Shown before = std::move(mShown);
    mShown = std::move(now);
    // False asks for a full redraw. That happens when the screen is not still, when there is no
    // earlier still snapshot, when the object count changed, or when any button changed.
    if (!still || !before.valid || before.looks.size() != mShown.looks.size() || before.places != mShown.places)
        return false;
    for (size_t i = 0; i < mShown.looks.size(); ++i) {
        if (before.looks[i] == mShown.looks[i])
            continue;
        // Both the old and the new bounds of a changed object are added, so its former spot is
        // repainted as well as its new one.
        for (const FXObject::Look* look : {&before.looks[i], &mShown.looks[i]}) {
            const Rect bounds = FXObject::LookBounds(*look);
            if (!bounds.IsEmpty())
                areas.push_back(bounds);
        }
    }
    if (before.skyShift != mShown.skyShift)
        if (Image* sky = CountryImage("GC%d_SKY"))
            areas.push_back(Rect(0, 0, mOwner->mWidth, sky->GetHeight()));
    return true;
}

void CountryMap::TakeInWholeObjects(std::vector<Rect>& areas) const
{
    // A piece drawn as it is (neither turned, scaled nor mirrored) is copied pixel for pixel and
    // may be cut anywhere.
    std::vector<Rect> objects;
    if (mShown.valid)
        for (const FXObject::Look& look : mShown.looks)
            if (look.rotation != 0.0 || look.scale != 1.0 || look.mirrored)
                if (const Rect bounds = FXObject::LookBounds(look); !bounds.IsEmpty())
                    objects.push_back(bounds);
    // Sizes are computed in 64 bits so large rectangles cannot overflow an int.
    const auto size = [](const Rect& r) { return int64_t(r.mWidth) * r.mHeight; };
    for (bool changed = true; changed;) {
        changed = false;
        // Areas that overlap much become the one rectangle bounding them, so that few pixels
        // are drawn twice and few that did not change are drawn at all.
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size();) {
                const Rect& a = areas[i];
                const Rect& b = areas[j];
                // covered is the area the two rectangles take together, with their overlap counted
                // once.
                const int64_t covered = size(a) + size(b) - size(a.Intersection(b));
                // Two areas merge only when they intersect and their bounding box is at most 5/4
                // of covered. Two 100x100 squares offset 50 sideways cover 15000 with a box of
                // 15000, so they merge. Offset 50 diagonally, they cover 17500 with a box of
                // 22500, more than 21875, so they stay apart.
                if (a.Intersection(b).IsEmpty() || size(a.Union(b)) * 4 > covered * 5) {
                    ++j;
                    continue;
                }
                areas[i] = a.Union(b);
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                changed = true;
                // After a merge the inner scan restarts, so the grown rectangle is tested again
                // against every later area.
                j = i + 1;
            }
        // Each area grows to contain every transformed object it touches. Growing can create new
        // overlaps, so the outer loop repeats until neither pass changes anything.
        for (Rect& area : areas)
            for (const Rect& object : objects)
                if (!area.Intersection(object).IsEmpty() && area.Union(object) != area) {
                    area = area.Union(object);
                    changed = true;
                }
    }
}

void CountryMap::DrawSky(Graphics* g)
{
    Image* sky = CountryImage("GC%d_SKY");
    if (sky == nullptr)
        return;
    const int width = mOwner->mWidth;
    const int shift = SkyShift();
    // The sky scrolls left by shift pixels. With width 1024 and shift 256, source columns 256 to
    // 1023 are drawn at x=0 and source columns 0 to 255 fill x=768 onward.
    g->DrawImageRegion(sky, 0, 0, Rect(shift, 0, width - shift, sky->GetHeight()));
    if (shift > 0)
        g->DrawImageRegion(sky, width - shift, 0, Rect(0, 0, shift, sky->GetHeight()));
}

void CountryMap::FadeInDone()
{
    // Pinning the fade at full makes Draw and StillState treat the view as settled. The scene is
    // rebuilt from scratch, replacing any leftover one.
    mFadeAlpha = 255;
    DeleteScene();
    mScene = new CountryScene(mOwner->mApp, mCountry);
    mOwner->CheckGameOver();
}

void CountryMap::FadeOutDone()
{
    // Every fade-out deletes the buttons and hides the head-up display, but only leaving for the
    // world map goes on to switch panels.
    DeletePlaceButtons();
    if (GamePanel* info = mOwner->mPanels[PANEL_INFO])
        info->SetShown(false);
    if (mLeaveMode != kLeaveForWorldMap)
        return;
    mOwner->mApp->musicTracks->StopAll();
    // The fade stays at 1 with the fade-out flag set, which keeps the view almost invisible and
    // makes StillState refuse partial redraws while the world map is up.
    mFadeAlpha = 1;
    mFadingOut = true;
    DeleteScene();
    Hide();
    mOwner->ShowPanel(PANEL_WORLD_MAP, mCountry);
    if (mOwner->mPanels[PANEL_WORLD_MAP] == nullptr) {
        // No world map in the game yet: back to the same country, as a world map closed
        // without travelling would do.
        Log("The world map is not part of the game yet; country %d shows again\n", mCountry);
        // SetCountry with the same country keeps the loaded group, clears the fade-out flag,
        // rebuilds the buttons and fades in. ShowAgain then clears the mBusy flag that Hide set.
        SetCountry(mCountry);
        ShowAgain();
    }
}

void CountryMap::ButtonDepress(int id)
{
    // Only place ids reach the switch; any other id returns before the click sound.
    if (id < 0 || id >= kPlaceCount)
        return;
    // The tutorial is told about the click before any place opens.
    if (mOwner->mPanels[PANEL_TUTOR] != nullptr)
        mOwner->TutorPassEvent(id);
    GameApp* app = mOwner->mApp;
    app->PlaySample(SE_UI_CLICK);
    switch (id) {
    case PLACE_CELLAR:
    case PLACE_SUPPLIER:
        Hide();
        // During the tutorial, the cellar and the supplier open directly. Afterwards the click is
        // stored in mPendingPlace and the mission house opens first with that place's character;
        // OpenPendingPlace opens the place after the greeting.
        if (mOwner->mProfile->tutorialStep != TutorialFinished) {
            OpenPlace(kPlacePanels[id]);
        } else {
            mPendingPlace = id;
            OpenMissionHouse(id);
        }
        break;
    case PLACE_MISSION:
        Hide();
        OpenMissionHouse(PLACE_MISSION);
        break;
    case PLACE_TRAVEL:
        // Travel removes the buttons from the tree without Hide, so mBusy stays false and Tick
        // keeps running the fade-out. FadeOutDone deletes the buttons afterwards.
        for (ButtonWidget* button : mPlaceButtons)
            mOwner->RemoveWidget(button);
        mLeaveMode = kLeaveForWorldMap;
        // A fade-in still running would fight the fade-out: travel ends it.
        mFadingIn = false;
        mFadeAlpha = 1;
        mFadingOut = true;
        // The scene is removed at once, so the fade-out shows no scenery.
        DeleteScene();
        break;
    case PLACE_FACTORY:
        Hide();
        OpenPlace(PANEL_FACTORY);
        break;
    default:
        break;
    }
}

void CountryMap::OpenPlace(int panel)
{
    if (mOwner->mPanels[panel] != nullptr) {
        // Refused with a log line by ShowPanel; the open panel shows this screen again.
        mOwner->ShowPanel(panel, mCountry);
        return;
    }
    mOwner->ShowPanel(panel, mCountry);
    // ShowPanel leaves the slot null when the panel is not in the game. In that case the pending
    // place is dropped and the screen is shown again, so it does not stay hidden.
    if (mOwner->mPanels[panel] == nullptr) {
        Log("Panel %d is not part of the game yet; the country shows again\n", panel);
        mPendingPlace = -1;
        ShowAgain();
    }
}

void CountryMap::OpenMissionHouse(int slot)
{
    // Whether the house was already open must be read before OpenPlace, because OpenPlace fills
    // the slot.
    const bool wasOpen = mOwner->mPanels[PANEL_MISSION_HOUSE] != nullptr;
    OpenPlace(PANEL_MISSION_HOUSE);
    GamePanel* house = mOwner->mPanels[PANEL_MISSION_HOUSE];
    GamePanel* dialog = mOwner->mPanels[PANEL_MISSION];
    // An already open house keeps its dialog. Only a newly opened house is given the dialog,
    // possibly null, and only a non-null dialog starts the greeting for this slot.
    if (wasOpen || house == nullptr)
        return;
    house->AttachDialog(mCountry, slot, dialog);
    if (dialog != nullptr)
        dialog->OpenNpcDialog(mCountry, slot);
}

void CountryMap::OpenPendingPlace()
{
    // The pending place is cleared before dispatch, so a second call cannot open it again.
    const int place = mPendingPlace;
    mPendingPlace = -1;
    switch (place) {
    case PLACE_CELLAR:
    case PLACE_SUPPLIER:
    case PLACE_FACTORY:
        OpenPlace(kPlacePanels[place]);
        break;
    default:
        // Nothing pending, the travel office, or the mission house itself (no click leaves it
        // pending; a second house without a dialog could never close).
        ShowAgain();
        break;
    }
}

void CountryMap::DeleteScene()
{
    if (mScene == nullptr)
        return;
    // Destroy empties the layers and sound cues before deletion. The scene's destructor calls
    // Destroy again, which returns at once because the layers are gone.
    mScene->Destroy();
    delete mScene;
    mScene = nullptr;
}

void CountryMap::Hide()
{
    // The buttons leave the widget tree but stay in mPlaceButtons, so ShowAgain can add the same
    // objects back.
    mBusy = true;
    for (ButtonWidget* button : mPlaceButtons)
        mOwner->RemoveWidget(button);
}

void CountryMap::ShowAgain()
{
    LoadLogo();
    mBusy = false;
    for (ButtonWidget* button : mPlaceButtons)
        mOwner->AddWidget(button);
    UpdateVisitState();
    mOwner->CheckGameOver();
}

void CountryMap::ButtonMouseEnter(int id)
{
    // An id without a hover entry, meaning no button was made for it, changes nothing, but the
    // hover cue still shows.
    if (auto hover = mHovers.find(id); hover != mHovers.end())
        hover->second.hover = true;
    ShowButtonHover(mOwner->mApp, mOwner);
}

void CountryMap::ButtonMouseLeave(int id)
{
    if (auto hover = mHovers.find(id); hover != mHovers.end())
        hover->second.hover = false;
    // Leaving clears the hover overlay and hides the pointing finger.
    mOwner->ShowFinger(false);
}

void CountryMap::UpdateVisitState()
{
    // Reset first, so each early return leaves either 0 or the value set just before it.
    mVisitState = 0;
    GamePanel* dialog = mOwner->mPanels[PANEL_MISSION];
    if (dialog == nullptr || mCountry < 0)
        return;
    // The search key comes from the country; country 4 gives (4 + 1) * 10 + 1 = 51.
    const int questId = dialog->FindOfferedQuest((mCountry + 1) * 10 + 1, true);
    if (questId < 0)
        return;
    // A quest is on offer. The value 1 stands unless an unfinished target of this country later in
    // the list changes it.
    mVisitState = 1;
    const auto quest = mOwner->mApp->questTable.find(questId);
    if (quest == mOwner->mApp->questTable.end())
        return;
    const auto state = mOwner->mProfile->quests.find(questId);
    const std::vector<QuestEntry>& targets = quest->second.Target;
    for (size_t i = 0; i < targets.size(); ++i) {
        const QuestEntry& target = targets[i];
        // Only targets of type 5 whose first property is this country count.
        if (target.Type != 5 || target.Prop.empty() || target.Prop[0] != mCountry)
            continue;
        bool done = false;
        // A target missing from the profile's quest state counts as not done.
        if (state != mOwner->mProfile->quests.end())
            if (auto flag = state->second.targets.find(int(i)); flag != state->second.targets.end())
                done = flag->second;
        if (done)
            continue;
        // The first unfinished matching target decides: index 0 gives 1 and any later index gives
        // 2. If every matching target is done, the value stays 1.
        mVisitState = i == 0 ? 1 : 2;
        return;
    }
}

} // namespace Quor
