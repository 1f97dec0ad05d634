/*
 * Runs the game screen as a table of panel slots: panels are made by id, ticked in a fixed order
 * and drawn in layers around the particles and effects, with the popups over the dim layer. A
 * closed panel leaves its slot and the widget tree at once but is deleted only at the next Update
 * or in the destructor, so a panel can close itself from its own tick or button handler. Panels
 * tick on every other update. Each tick gathers the changed areas and marks only those dirty when
 * every panel can tell, else the whole screen.
 */
#include "game/world/GamePhase.h"

#include "game/minigames/MgUi.h"
#include "game/quests/MissionReward.h"
#include "game/quests/TutorFrame.h"
#include "game/shell/DCapResource.h"
#include "game/shell/EffectList.h"
#include "game/shell/GameApp.h"
#include "game/shell/MusicTrackList.h"
#include "game/shell/ParticleSet.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/Cellar.h"
#include "game/world/CountryMap.h"
#include "game/world/Factory.h"
#include "game/world/GameOver.h"
#include "game/world/GamePanel.h"
#include "game/world/GetReward.h"
#include "game/world/InfoPanel.h"
#include "game/world/MessagePopup.h"
#include "game/world/Mission.h"
#include "game/world/MissionHouse.h"
#include "game/world/Note.h"
#include "game/world/Pottery.h"
#include "game/world/Supplier.h"
#include "game/world/WorldMap.h"
#include "graphics/Graphics.h"
#include "platform/Sys.h"
#include "widgets/ButtonListener.h"

#include <cstdio>
#include <iterator>
#include <utility>

namespace Quor {

namespace {

// The tick order of the panels; the character dialog (8) is never ticked here.
constexpr int kTickOrder[] = {PANEL_COUNTRY_MAP, PANEL_WORLD_MAP,    PANEL_CELLAR,  PANEL_SUPPLIER, PANEL_MISSION_HOUSE,
                              PANEL_FACTORY,     PANEL_MINI_GAME,    PANEL_POTTERY, PANEL_INFO,     PANEL_MISSION_FULL,
                              PANEL_TUTOR,       PANEL_WARNING,      PANEL_GAME_OVER, PANEL_YES_NO, PANEL_NOTE};

// The layers below the effects, between the effects and the tutorial frame, and above the dim
// layer; the character dialog (8) is drawn by the mission house, never here.
constexpr int kDrawBelowEffects[] = {PANEL_COUNTRY_MAP, PANEL_CELLAR,    PANEL_SUPPLIER, PANEL_MISSION_HOUSE,
                                     PANEL_FACTORY,     PANEL_MINI_GAME, PANEL_INFO,     PANEL_MISSION_FULL};
constexpr int kDrawAboveEffects[] = {PANEL_WORLD_MAP, PANEL_POTTERY};
constexpr int kDrawPopups[] = {PANEL_WARNING, PANEL_GAME_OVER, PANEL_YES_NO, PANEL_NOTE};

} // namespace

GamePhase::GamePhase(GameApp* app)
    : mApp(app), mProfile(&app->GetCurrentProfile()), mParticles(new ParticleSet(app)), mEffects(new EffectList())
{
    // When this returns false mUsable stays false, and ShowPanel, AddedToManager, Tick and Draw
    // then do nothing.
    mUsable = app->LoadGroupInForeground("GameMain", &BindGameMainResources);
}

GamePhase::~GamePhase()
{
    // Closed panels go first; each slot is cleared after its panel is deleted, and the GameMain
    // resources are freed only after everything that draws with them.
    FreeClosedPanels();
    for (GamePanel*& panel : mPanels) {
        delete panel;
        panel = nullptr;
    }
    mParticles->Clear();
    delete mParticles;
    mEffects->DeleteAll();
    delete mEffects;
    mApp->resourceManager->DeleteResources("GameMain");
}

GamePanel* GamePhase::MakePanel(int id, int extra)
{
    // Factory and world map take the profile's current country; country map, world map, info,
    // note, mission, factory and pottery ignore extra.
    switch (id) {
    case PANEL_COUNTRY_MAP:
        return new CountryMap(this);
    case PANEL_WORLD_MAP:
        return new WorldMap(this, mProfile->country);
    case PANEL_INFO:
        return new InfoPanel(this);
    case PANEL_CELLAR:
        return new Cellar(this, extra);
    case PANEL_SUPPLIER:
        return new Supplier(this, extra);
    case PANEL_GAME_OVER:
        return new GameOver(this, extra);
    case PANEL_WARNING:
        return new Warning(this, extra);
    case PANEL_NOTE:
        return new Note(this);
    case PANEL_YES_NO:
        return new UIPopupYesNo(this, extra);
    case PANEL_MISSION:
        return new Mission(this);
    case PANEL_FACTORY:
        return new Factory(this, mProfile->country);
    case PANEL_MISSION_HOUSE:
        return new MissionHouse(this, extra);
    case PANEL_MINI_GAME:
        return new MgUi(this, extra);
    case PANEL_POTTERY:
        return new Pottery(this);
    case PANEL_TUTOR:
        return new TutorFrame(this, extra);
    default:
        // The other panels join the game with their own screens.
        return nullptr;
    }
}

void GamePhase::StorePanel(int id, GamePanel* panel)
{
    // A null panel leaves the slot as it was; a stored one is sized to the whole game screen.
    if (panel == nullptr)
        return;
    mPanels[id] = panel;
    panel->Resize(0, 0, mWidth, mHeight);
}

void GamePhase::ShowPanel(int id, int extra)
{
    // Slot 0, ids from PANEL_SLOTS up and any request while the resources are unusable are
    // ignored.
    if (id < 1 || id >= PANEL_SLOTS || !mUsable)
        return;
    // Showing an open panel again only writes a debug line; the open one keeps its own extra.
    if (mPanels[id] != nullptr) {
        char line[96];
        std::snprintf(line, sizeof(line), "Panel %d is open already; it stays and no second one is made\n", id);
        plat::DebugOutput(line);
        return;
    }
    StorePanel(id, MakePanel(id, extra));
}

void GamePhase::ClosePanel(int id)
{
    if (id < 1 || id >= PANEL_SLOTS || mPanels[id] == nullptr)
        return;
    GamePanel* panel = mPanels[id];
    // The slot empties at once so the id can be shown again in the same tick, and its controls
    // leave the tree so they take no more input while the panel waits to be deleted.
    mPanels[id] = nullptr;
    panel->RemoveControls();
    mClosedPanels.push_back(panel);
}

void GamePhase::FreeClosedPanels()
{
    // A panel's destructor may close another panel: take the list first.
    while (!mClosedPanels.empty()) {
        // Panels closed by these destructors land in the now empty mClosedPanels, and the next
        // round of the loop deletes them.
        std::vector<GamePanel*> closed;
        closed.swap(mClosedPanels);
        for (GamePanel* panel : closed)
            delete panel;
    }
}

void GamePhase::ShowNote(const std::string& text, int x, int y)
{
    if (GamePanel* note = mPanels[PANEL_NOTE])
        note->SetText(text, x, y);
}

void GamePhase::HideNote()
{
    // Hiding needs the Note type, while ShowNote uses the virtual SetText; either does nothing
    // when no note is open.
    if (auto* note = dynamic_cast<Note*>(mPanels[PANEL_NOTE]))
        note->Hide();
}

bool GamePhase::TutorPassEvent(int event)
{
    GamePanel* tutor = mPanels[PANEL_TUTOR];
    // With no tutorial frame open, the event counts as not handled.
    return tutor && tutor->TutorPassEvent(event);
}

bool GamePhase::TutorTyped(char digit)
{
    GamePanel* tutor = mPanels[PANEL_TUTOR];
    return tutor && tutor->TutorTyped(digit);
}

ButtonListener* GamePhase::GetMiniGameListener()
{
    // Null when no mini-game screen is open or it is not a button listener.
    return dynamic_cast<ButtonListener*>(mPanels[PANEL_MINI_GAME]);
}

std::optional<int32_t> GamePhase::TutorialStepToKeep() const
{
    if (const auto* tutor = dynamic_cast<const TutorFrame*>(mPanels[PANEL_TUTOR]))
        return tutor->StepToKeep();
    return std::nullopt;
}

void GamePhase::ShowNextQuestReward()
{
    if (GamePanel* dialog = mPanels[PANEL_MISSION])
        dialog->ShowNextReward();
}

void GamePhase::AddedToManager(WidgetManager* manager)
{
    (void)manager;
    if (!mUsable)
        return;
    // The permanent panels are made here only, never through ShowPanel.
    StorePanel(PANEL_COUNTRY_MAP, MakePanel(PANEL_COUNTRY_MAP, 0));
    StorePanel(PANEL_INFO, MakePanel(PANEL_INFO, 0));
    StorePanel(PANEL_MISSION, MakePanel(PANEL_MISSION, 0));
    StorePanel(PANEL_NOTE, MakePanel(PANEL_NOTE, 0));
    // The country map learns the profile's country and visit state only after it is stored in its
    // slot.
    if (auto* countryMap = dynamic_cast<CountryMap*>(mPanels[PANEL_COUNTRY_MAP])) {
        countryMap->SetCountry(mProfile->country);
        countryMap->UpdateVisitState();
    }
    if (mProfile->tutorialStep == 0)
        mApp->PlayMusicFile("music/story_page.ogg");
}

void GamePhase::RemovedFromManager(WidgetManager* manager)
{
    (void)manager;
}

void GamePhase::Update()
{
    FreeClosedPanels();
    // Closed panels are freed on every update, but the game ticks only on even update counts,
    // always by the fixed kTickStep.
    if (mApp->mUpdateCount % 2 == 0)
        Tick(kTickStep);
}

void GamePhase::Tick(double dt)
{
    if (!mApp->mHasFocus || !mUsable)
        return;
    mApp->musicTracks->UpdateAll(dt);
    for (int id : kTickOrder)
        if (GamePanel* panel = mPanels[id])
            panel->Tick(dt);
    mParticles->Update(dt);
    // A nonzero id from the effects goes to OnNotify, which passes on only ids from 50000 to
    // 59999.
    if (int notifyId = mEffects->UpdateAll(mApp->mUpdateCount, dt))
        OnNotify(notifyId);
    std::vector<Rect> areas;
    // One panel that cannot tell, or any live particle system, effect or visible reward screen,
    // makes the whole screen dirty.
    if (!ChangedAreas(areas)) {
        SetDirty();
        return;
    }
    if (WholeDirty())
        return;
    // The parts of every tick since the last drawing, each widened over the scenery pieces as
    // they stand now: a part of an earlier tick must not cut a piece that has grown into it.
    mUndrawnAreas.insert(mUndrawnAreas.end(), areas.begin(), areas.end());
    // The copy is widened rather than mUndrawnAreas, so each tick widens the raw parts afresh
    // against the pieces' current extents.
    std::vector<Rect> widened = mUndrawnAreas;
    if (auto* map = dynamic_cast<CountryMap*>(mPanels[PANEL_COUNTRY_MAP]))
        map->TakeInWholeObjects(widened);
    // The old dirty state is dropped first, so the dirty set becomes exactly the widened list.
    mDirty = false;
    mDirtyAreas.clear();
    SetDirtyAreas(widened);
}

bool GamePhase::ChangedAreas(std::vector<Rect>& areas)
{
    // Every panel drawn is asked, so that each keeps track of what it showed.
    bool told = true;
    // The call comes before && told, so a panel is still asked after an earlier one answered
    // false.
    const auto ask = [&](int id) {
        if (GamePanel* panel = mPanels[id])
            told = panel->ChangedAreas(areas) && told;
    };
    for (int id : kDrawBelowEffects)
        ask(id);
    for (int id : kDrawAboveEffects)
        ask(id);
    for (int id : kDrawPopups)
        ask(id);
    // The tutorial frame is not drawn once the tutorial is over.
    if (mProfile->tutorialStep != TutorialFinished)
        ask(PANEL_TUTOR);
    return told && mParticles->mSystems.empty() && mEffects->mEffects.empty() && !RewardScreenOver();
}

void GamePhase::Draw(Graphics* g)
{
    mUndrawnAreas.clear();
    if (!mApp->mHasFocus || !mUsable)
        return;
    // The panels under one that hides them are not drawn, nor is the black under them all.
    const int* first = std::begin(kDrawBelowEffects);
    // When the country map and the factory both hide what lies below, first ends at the factory,
    // and only it and the panels after it are drawn.
    for (const int* at = first; at != std::end(kDrawBelowEffects); ++at)
        if (GamePanel* panel = mPanels[*at]; panel != nullptr && panel->HidesPanelsBelow())
            first = at;
    // When no panel hides the others, first stays at the country map's slot, which may be empty,
    // and black is filled under everything.
    if (mPanels[*first] == nullptr || !mPanels[*first]->HidesPanelsBelow()) {
        g->SetColor(Color::Black);
        g->FillRect(0, 0, mWidth, mHeight);
    }
    mTextsUnderTutor.clear();
    // Text drawn by the panels below and above the effects is recorded in mTextsUnderTutor; the
    // previous target is restored before the tutorial frame and the popups draw.
    std::vector<Rect>* const places = std::exchange(g->mTextPlaces, &mTextsUnderTutor);
    for (const int* at = first; at != std::end(kDrawBelowEffects); ++at)
        if (GamePanel* panel = mPanels[*at])
            panel->Draw(g);
    mParticles->Draw(g);
    mEffects->DrawAll(g);
    for (int id : kDrawAboveEffects)
        if (GamePanel* panel = mPanels[id])
            panel->Draw(g);
    g->mTextPlaces = places;
    DrawTutorFrame(g);
    if (GamePanel* info = mPanels[PANEL_INFO])
        info->DrawDimLayer(g);
    for (int id : kDrawPopups)
        if (GamePanel* panel = mPanels[id])
            panel->Draw(g);
}

void GamePhase::DrawTutorFrame(Graphics* g)
{
    GamePanel* worldMap = mPanels[PANEL_WORLD_MAP];
    // The frame is left out once the tutorial has finished and while the world map runs a travel
    // animation.
    if (GamePanel* tutor = mPanels[PANEL_TUTOR];
        tutor && mProfile->tutorialStep != TutorialFinished && (!worldMap || !worldMap->IsTravelRunning()))
        tutor->Draw(g);
}

bool GamePhase::RewardScreenOver() const
{
    // Only the game screen's own visible children count; a hidden reward screen leaves area
    // tracking on.
    for (Widget* child : mWidgets)
        if (child->mVisible && (dynamic_cast<MissionReward*>(child) || dynamic_cast<GetReward*>(child)))
            return true;
    return false;
}

void GamePhase::OnNotify(int id)
{
    // Any id outside 50000 to 59999 is dropped, and so is every id while the mission house is
    // closed.
    if (id / 10000 != 5)
        return;
    if (GamePanel* missionHouse = mPanels[PANEL_MISSION_HOUSE])
        missionHouse->OnNotify(id);
}

} // namespace Quor
