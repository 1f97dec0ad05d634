/*
 * Runs the world map panel: one button per country, disabled unless the profile marks that country
 * released, with a hover box that shows the ticket and the travel days. Clicking the current
 * country or Back returns home. Clicking another country pays its ticket, rolls the travel days
 * and starts a WorldTravel animation. Tick frees the animation once its Update reports it is done,
 * then starts the fade-out. When the fade-out ends, FadeOutDone points the country map at
 * mDestination and closes this panel. A ticket the player cannot afford opens a hint box, with a
 * blocker over the map, until OK is pressed. The travel mode is chosen from the distance between
 * countries, and that mode value also serves as the number of travel days.
 */
#include "game/world/WorldMap.h"

#include "game/shell/DCapResource.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/PlayerProfile.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/CountryMap.h"
#include "game/world/GamePhase.h"
#include "game/world/TravelTicket.h"
#include "game/world/WorldTravel.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"

#include <cmath>
#include <string>

namespace Quor {

namespace {

constexpr double kFadeSpeed = 300.0;  // alpha per second
constexpr int kHoverBoxDx = -55;      // the travel box's corner from the button's
constexpr int kHoverBoxDy = -100;

Image* NamedImage(const std::string& name)
{
    // The name goes to a resource id and then to that id's image, so only images of loaded groups
    // can be found.
    return ResourceImageById(ResourceIdByName(name.c_str()));
}

// The column of the head-up display's factory status that shows a country's factory.
int FactoryColumn(int country)
{
    // Countries 2, 5 and 7 map to columns 1, 2 and 3; every other country maps to column 0.
    switch (country) {
    case 2:
        return 1;
    case 5:
        return 2;
    case 7:
        return 3;
    default:
        return 0;
    }
}

} // namespace

WorldMap::WorldMap(GamePhase* owner, int currentCountry) : GamePanel(owner), mCurrentCountry(currentCountry)
{
    GameApp* app = owner->mApp;
    app->PlayMusicFile("music/worldmap.ogg");

    // The OK button and the blocker are created here, centred on a 1024-pixel width, but they only
    // enter the tree when TravelToCountry refuses a ticket.
    mOkButton = MakeImageButton(ID_OK, this, BTN_OK2, BTN_OK2_O, BTN_OK2_C, (1024 - ImageWidth(BTN_OK2)) / 2, 380);
    TakeControl(mOkButton);
    mBlocker = new Widget();
    mBlocker->Resize(0, 0, owner->mWidth, owner->mHeight);
    TakeControl(mBlocker);

    // This group must be loaded before the loop below looks its country images up by name; the
    // destructor releases it.
    app->LoadGroupInForeground("GameWorldMap", &BindGameWorldMapResources);

    const PlayerProfile& profile = *owner->mProfile;
    for (int i = 0; i < kCountryCount; ++i) {
        const std::string name = "GM_BTN_C_" + std::to_string(i);
        Image* image = NamedImage(name);
        Image* over = NamedImage(name + "_O");
        // For country 3 the images are "GM_BTN_C_3" and "GM_BTN_C_3_O"; the pressed image is the
        // normal one, and the button takes the size of the hover image.
        ButtonWidget* button = MakeImageButton(i, this, image, over, image, 0, 0);
        button->mDisabledImage = GM_BTN_C_D;
        // A country without an entry counts as not released; the lookup adds none.
        const auto released = profile.countries.find(i);
        button->SetDisabled(released == profile.countries.end() || !released->second);
        button->Resize(0, 0, ImageWidth(over), ImageHeight(over));
        AddControl(button);
        mCountryButtons.push_back(button);
    }
    for (int i = 0; i < kCountryCount; ++i)
        mCountryButtons[size_t(i)]->Move(kCountryPositions[i].x, kCountryPositions[i].y);
    // This needs mCurrentCountry, which the initializer list has already set.
    ComputeTravelDays();

    mMenuButton = MakeImageButton(ID_MENU, this, BTN_MENU, BTN_MENU_O, BTN_MENU, 10, 15, true);
    AddControl(mMenuButton);
    mBackButton = MakeImageButton(ID_BACK, this, BTN_BACK3, BTN_BACK3_O, BTN_BACK3,
                                  owner->mWidth - ImageWidth(BTN_BACK3) - 10, 10, true);
    AddControl(mBackButton);

    // The panel starts nearly opaque and fading in, advanced by StepFade in Tick.
    mFadeAlpha = 254;
    mFadingIn = true;
    mFadingOut = false;
}

WorldMap::~WorldMap()
{
    // A journey still animating when the panel goes is freed here.
    delete mTravel;
    mTravel = nullptr;
    ReleaseScreenGroup(mOwner->mApp, "GameWorldMap");
}

int WorldMap::TravelModeBetween(int from, int to)
{
    const double dx = kCountryPositions[to].x - kCountryPositions[from].x;
    const double dy = kCountryPositions[to].y - kCountryPositions[from].y;
    // The distance is truncated to an int before the thresholds. For example, dx 240 and dy 180
    // give exactly 300, which is not below 300, so the mode is ship, not train.
    const int distance = int(std::sqrt(dx * dx + dy * dy));
    if (distance < 300)
        return WorldTravel::MODE_TRAIN;
    if (distance < 500)
        return WorldTravel::MODE_SHIP;
    return WorldTravel::MODE_PLANE;
}

int WorldMap::TicketPrice(int travelMode)
{
    return TravelTicket(travelMode);
}

void WorldMap::ComputeTravelDays()
{
    // The current country gets 0, which the travel box shows as 0 days; a click on it never
    // travels.
    for (int i = 0; i < kCountryCount; ++i)
        mTravelMode[i] = i == mCurrentCountry ? 0 : TravelModeBetween(mCurrentCountry, i);
}

void WorldMap::Tick(double dt)
{
    // Update returning true means the animation has finished.
    if (mTravel != nullptr && mTravel->Update(dt)) {
        // The animation is over and has returned: only now is it freed.
        delete mTravel;
        mTravel = nullptr;
        StartFadeOut();
    }
    StepFade(dt, kFadeSpeed);
}

void WorldMap::StartFadeOut()
{
    // A fade-in still running would fight the fade-out and the map would never close.
    mFadingIn = false;
    mFadeAlpha = 1;
    mFadingOut = true;
}

void WorldMap::FadeOutDone()
{
    // With no valid destination the country map is left as it was, and the panel just closes.
    if (mDestination >= 0 && mDestination < kCountryCount) {
        // If the country-map slot holds another panel type, or nothing, the cast yields null and
        // nothing is shown again.
        if (auto* countryMap = dynamic_cast<CountryMap*>(mOwner->mPanels[PANEL_COUNTRY_MAP])) {
            countryMap->SetCountry(mDestination);
            countryMap->ShowAgain();
        }
    }
    // Freed at the next update of the game screen, after this tick has returned.
    mOwner->ClosePanel(PANEL_WORLD_MAP);
}

void WorldMap::Draw(Graphics* g)
{
    g->SetColor(Color::Black);
    g->DrawRect(0, 0, mWidth, mHeight);
    // The fade alpha tints every image drawn while colorizing is on. The travel animation is drawn
    // after colorizing is switched off, so the fade does not touch it.
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    g->SetColorizeImages(true);
    if (GW_BG != nullptr)
        g->DrawImage(GW_BG, 0, 0);
    for (ButtonWidget* button : mCountryButtons)
        button->DrawIfVisible(g);
    DrawFactoryIcons(g);
    if (mHoveredCountry >= 0 && mHoveredCountry < kCountryCount)
        DrawTravelBox(g);
    if (mHintShown)
        DrawMessageBox(g);
    g->SetColorizeImages(false);
    if (mTravel != nullptr)
        mTravel->Draw(g);
}

void WorldMap::DrawFactoryIcons(Graphics* g)
{
    const PlayerProfile& profile = *mOwner->mProfile;
    GamePanel* info = mOwner->mPanels[PANEL_INFO];
    for (int i = 0; i < kCountryCount; ++i) {
        const auto factory = profile.factories.find(i);
        // No icon is drawn for a country that has no factory entry or whose firstFlag is false.
        if (factory == profile.factories.end() || !factory->second.firstFlag)
            continue;
        // Only a column state of 1 counts as ready; without an info panel every icon shows the
        // error image.
        const bool ready = info != nullptr && info->FactoryColumnState(FactoryColumn(i)) == 1;
        if (Image* icon = ready ? GM_FS_FAC_NORMAL : GM_FS_FAC_ERROR)
            g->DrawImage(icon, kCountryPositions[i].x + 40, kCountryPositions[i].y - 25);
    }
}

void WorldMap::DrawTravelBox(Graphics* g)
{
    const int bx = kCountryPositions[mHoveredCountry].x;
    const int by = kCountryPositions[mHoveredCountry].y;
    // The box image is drawn at half scale about its own corner, and the scale is then restored
    // for the text.
    g->SetScale(0.5f, 0.5f, float(bx + kHoverBoxDx), float(by + kHoverBoxDy));
    if (GM_HINT_BG != nullptr)
        g->DrawImage(GM_HINT_BG, bx + kHoverBoxDx, by + kHoverBoxDy);
    g->SetScale(1.0f, 1.0f, float(bx + kHoverBoxDx), float(by + kHoverBoxDy));
    g->SetFont(FONT_S16);
    g->SetColor(Color::White);
    const auto& records = mOwner->mApp->countryMapTable;
    if (const auto record = records.find(mHoveredCountry); record != records.end())
        g->DrawString(record->second.Name, bx - 30, by - 68);
    const int mode = mTravelMode[mHoveredCountry];
    // The very wide wrap width keeps the ticket text on one line.
    g->DrawWrappedTextAt("Ticket $" + std::to_string(TicketPrice(mode)), bx - 30, by - 38, 10000000, -1, -1);
    // The mode value is printed as the number of days.
    g->DrawWrappedTextAt("Travelling\n  days : " + std::to_string(mode), bx - 30, by - 15, 200, 18, -1);
}

void WorldMap::DrawMessageBox(Graphics* g)
{
    g->SetColor(Color(0, 0, 0, 128));
    g->FillRect(0, 0, mOwner->mWidth, mOwner->mHeight);
    const int boxWidth = ImageWidth(GM_HINT_BG);
    // The box is centred on a 1024-pixel width.
    const int cx = (1024 - boxWidth) / 2;
    g->SetFont(FONT_S16);
    g->SetColor(Color::White);
    if (GM_HINT_BG != nullptr)
        g->DrawImage(GM_HINT_BG, cx, 200);
    g->DrawWrappedTextAt(mHintText, cx + 40, 250, boxWidth - 80, 20, -1);
    mOkButton->DrawIfVisible(g);
}

void WorldMap::RemoveMapButtons()
{
    for (ButtonWidget* button : mCountryButtons)
        RemoveControl(button);
    RemoveControl(mMenuButton);
    RemoveControl(mBackButton);
}

void WorldMap::ButtonDepress(int id)
{
    // A journey tells the tutorial of its click only once the ticket is paid: a refused ticket
    // leaves the step that asks for the journey where it is, so the tutorial never waits abroad
    // for a player still at home.
    const bool tutor = mOwner->mPanels[PANEL_TUTOR] != nullptr;
    // A journey is a click on any country other than the current one; Menu, Back, OK and the
    // current country reach the tutorial at once.
    const bool journey = id >= 0 && id < kCountryCount && id != mCurrentCountry;
    if (tutor && !journey)
        mOwner->TutorPassEvent(id);
    GameApp* app = mOwner->mApp;
    app->PlaySample(SE_UI_CLICK);
    // Going home still fades out, with the destination set to the current country so the country
    // map is shown again.
    if (id == mCurrentCountry || id == ID_BACK) {
        RemoveMapButtons();
        mDestination = mCurrentCountry;
        StartFadeOut();
    } else if (id >= 0 && id < kCountryCount) {
        if (TravelToCountry(id) && tutor)
            mOwner->TutorPassEvent(id);
    } else if (id == ID_MENU) {
        app->ShowScreen(SCREEN_QUIT, 2);
    } else if (id == ID_OK) {
        // Closing the hint takes the blocker and OK out of the tree, so the country buttons take
        // clicks again.
        RemoveControl(mBlocker);
        RemoveControl(mOkButton);
        mHintShown = false;
        mHintText.clear();
    }
}

bool WorldMap::TravelToCountry(int country)
{
    if (country < 0 || country >= kCountryCount)
        return false;
    PlayerProfile& profile = *mOwner->mProfile;
    const int mode = mTravelMode[country];
    const int ticket = TicketPrice(mode);
    // On refusal the money stays untouched, and the false return keeps the tutorial from hearing
    // of the click.
    if (profile.money < ticket) {
        mHintShown = true;
        mHintText = kNoMoneyText;
        // Above the country buttons, so that they get no clicks.
        AddControl(mBlocker);
        AddControl(mOkButton);
        return false;
    }
    profile.money -= ticket;
    // The map buttons go at once, so no second journey can start during the animation.
    RemoveMapButtons();
    mDestination = country;
    // The travel days pass at once, before the animation.
    for (int day = 0; day < mode; ++day) {
        mOwner->RollDay();
        if (GamePanel* mission = mOwner->mPanels[PANEL_MISSION])
            mission->CheckQuestUnlocks(-1);
        if (GamePanel* info = mOwner->mPanels[PANEL_INFO])
            info->RefreshFactoryStatus();
    }
    // Tick frees this animation and then starts the fade-out.
    mTravel = new WorldTravel(mode, mOwner);
    return true;
}

void WorldMap::ButtonMouseEnter(int id)
{
    // Only country ids set the hover; the other buttons still show the hover finger.
    if (id >= 0 && id < kCountryCount)
        mHoveredCountry = id;
    ShowButtonHover(mOwner->mApp, mOwner);
}

void WorldMap::ButtonMouseLeave(int id)
{
    if (id >= 0 && id < kCountryCount)
        mHoveredCountry = -1;
    mOwner->ShowFinger(false);
}

} // namespace Quor
