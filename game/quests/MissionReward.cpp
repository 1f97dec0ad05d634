/*
 * Pays a quest's rewards whose first value matches a selector, then shows them one card at a time.
 * PayQuestRewards changes the profile at once and returns, for each reward index, how much did not
 * fit. MissionReward takes that map. Its first Update shows the first card. Each OK plays the
 * effects of the paid reward, moves to the next index and fades out, and the end of the fade-out
 * shows the next card. Award and tutorial rewards hand control to other screens and end the run;
 * when no card is left, the mission's NPC dialog closes.
 */
#include "game/quests/MissionReward.h"

#include "display/DDImage.h"
#include "game/shell/Award.h"
#include "game/shell/EffectList.h"
#include "game/shell/FXObject.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ProfileFile.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/EffectConstruction.h"
#include "game/world/GamePanel.h"
#include "game/world/GamePhase.h"
#include "game/world/Mission.h"
#include "game/world/RewardView.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/Sys.h"
#include "widgets/ButtonWidget.h"

#include <cstdio>
#include <utility>

namespace Quor {

namespace {

constexpr int kRewardEffect = 2;  // effect entry of the reward sparkle
constexpr int kFadeStep = 10;
constexpr int kScaleCentreX = 512;
constexpr int kScaleCentreY = 280;

// The number of values (the kind included) a reward kind reads.
size_t ValuesRead(int type)
{
    // The count includes the kind at index 0: dinnerware reads indexes 1 to 4, material 1 and 2.
    switch (type) {
    case REWARD_DINNERWARE:
        return 5;
    case REWARD_MATERIAL:
        return 3;
    case REWARD_MONEY: case REWARD_RECIPE: case REWARD_COUNTRY: case REWARD_AWARD: case REWARD_FACTORY:
    case REWARD_TUTORIAL: case REWARD_MINI_GAME:
        return 2;
    default:
        return 1;
    }
}

// The quest reward screen's recipe caption, mini-game pictures and their rows.
const RewardLook kQuestRewardLook = {
    "New Recipe : \nYou get %s !",
    {"images/game_main/btn_mg1_o.png", "images/game_main/btn_mg2_o.png"},
    {253, 218},
};

} // namespace

// Prop[0] holds the selector, so the copy puts the kind in its place: Prop {1, 500} with the money
// kind gives {REWARD_MONEY, 500}. An empty Prop gives just {Type}.
std::vector<int32_t> RewardValues(const QuestEntry& entry)
{
    std::vector<int32_t> values = entry.Prop;
    if (values.empty())
        values.push_back(entry.Type);
    else
        values[0] = entry.Type;
    return values;
}

// why must not be null; the reason for a false result is written there, cut to 127 characters.
bool RewardIsKnown(const GameTables& tables, const PlayerProfile& profile, const std::vector<int32_t>& values,
                   std::string* why)
{
    char line[128];
    const int type = values.empty() ? 0 : values[0];
    if (values.size() < ValuesRead(type)) {
        std::snprintf(line, sizeof(line), "a reward of type %d lacks its values", type);
        *why = line;
        return false;
    }
    // With only the kind there is no id to look up, so the reward counts as known.
    if (values.size() < 2)
        return true;
    const int id = values[1];
    bool known = true;
    switch (type) {
    case REWARD_DINNERWARE: case REWARD_RECIPE:
        known = tables.blueprintTable.count(id) != 0;
        break;
    case REWARD_MATERIAL:
        known = tables.sourceTable.count(id) != 0;
        break;
    case REWARD_COUNTRY:
        known = tables.countryMapTable.count(id) != 0;
        break;
    case REWARD_AWARD:
        known = tables.awardTable.count(id) != 0;
        break;
    case REWARD_FACTORY:
        // A factory is checked against the profile's own factories, not a table. So
        // PayQuestRewards' operator[] on factories only reaches an entry that already exists.
        known = profile.factories.count(id) != 0;
        break;
    default:
        break;
    }
    if (!known) {
        std::snprintf(line, sizeof(line), "a reward of type %d names the unknown id %d", type, id);
        *why = line;
    }
    return known;
}

std::map<int, int32_t> PayQuestRewards(GamePhase* owner, const QuestRecord& quest, int selector)
{
    std::map<int, int32_t> noRoom;
    GameApp* app = owner->mApp;
    PlayerProfile& profile = *owner->mProfile;
    GamePanel* dialog = owner->mPanels[PANEL_MISSION];
    for (size_t index = 0; index < quest.Reward.size(); ++index) {
        const QuestEntry& entry = quest.Reward[index];
        std::string why;
        // Rewards of another selector, and ones naming unknown ids, are passed over without a
        // word.
        if (entry.Prop.empty() || entry.Prop[0] != selector || !RewardIsKnown(*app, profile, RewardValues(entry), &why))
            continue;
        const std::vector<int32_t>& p = entry.Prop;
        int32_t left = 0;
        switch (entry.Type) {
        case REWARD_MONEY:
            // Money is added with saturation, so a large reward cannot wrap the balance.
            profile.money = SaturatingAdd(profile.money, p[1]);
            break;
        case REWARD_DINNERWARE:
            // Stock and materials are added up to kMaxStoredCount; what does not fit comes back in
            // left.
            left = AddToStockUpTo(profile, p[1], p[2], p[3], p[4], kMaxStoredCount);
            break;
        case REWARD_MATERIAL:
            left = AddMaterialUpTo(profile, p[1], p[2], kMaxStoredCount);
            break;
        case REWARD_RECIPE:
            profile.recipes[p[1]] = true;
            // With the developer flag, a recipe also puts some of its product into stock, under
            // the same cap.
            if (profile.DeveloperFlag)
                left = AddToStockUpTo(profile, p[1], 3, 3, 500, kMaxStoredCount);
            if (dialog != nullptr)
                dialog->CheckQuestUnlocks(-1);
            break;
        case REWARD_COUNTRY:
            profile.countries[p[1]] = true;
            if (dialog != nullptr)
                dialog->CheckQuestUnlocks(-1);
            break;
        case REWARD_AWARD:
            profile.awards[p[1]] = true;
            break;
        case REWARD_FACTORY:
            profile.factories[p[1]].secondFlag = true;
            break;
        case REWARD_MINI_GAME:
            // Only mini-game ids 1 and 2 open anything; other ids change nothing.
            if (p[1] == 1)
                profile.miniGameOpen1 = true;
            else if (p[1] == 2)
                profile.miniGameOpen2 = true;
            break;
        default:
            break;
        }
        // Only rewards that partly did not fit are entered, so a missing index means everything
        // fitted.
        if (left > 0)
            noRoom[int(index)] = left;
    }
    return noRoom;
}

MissionReward::MissionReward(GamePhase* owner, const QuestRecord* quest, int selector, std::map<int, int32_t> noRoom)
    : mOwner(owner), mQuest(quest), mSelector(selector), mNoRoom(std::move(noRoom))
{
    // The OK button stays hidden, and out of the owner's widgets, until the first fade-in ends.
    mOkButton = MakeImageButton(ID_OK, this, BTN_OK2, BTN_OK2_O, BTN_OK2_C, (owner->mWidth - ImageWidth(BTN_OK2)) / 2,
                                485);
    mOkButton->mDoFinger = true;
    mOkButton->SetVisible(false);
}

MissionReward::~MissionReward()
{
    delete mPicture;
    mPicture = nullptr;
    // The "GameReward" group is released only when ShowNextReward loaded it.
    if (mGroupLoaded)
        ReleaseScreenGroup(mOwner->mApp, "GameReward");
    mOwner->RemoveWidget(mOkButton);
    mOwner->mApp->SafeDeleteWidget(mOkButton);
}

// Null for an index out of range, or for an entry of another selector.
const QuestEntry* MissionReward::EntryAt(int index) const
{
    if (mQuest == nullptr || index < 0 || size_t(index) >= mQuest->Reward.size())
        return nullptr;
    const QuestEntry& entry = mQuest->Reward[size_t(index)];
    return !entry.Prop.empty() && entry.Prop[0] == mSelector ? &entry : nullptr;
}

bool MissionReward::ShowNextReward()
{
    delete mPicture;
    mPicture = nullptr;
    GameApp* app = mOwner->mApp;
    PlayerProfile& profile = *mOwner->mProfile;
    const QuestEntry* entry = nullptr;
    // Moves mIndex forward past entries of other selectors and unknown rewards, each unknown one
    // logged, and stops at the first known one. mIndex is left on the reward being shown.
    for (; mQuest != nullptr && size_t(mIndex) < mQuest->Reward.size(); ++mIndex) {
        entry = EntryAt(mIndex);
        if (entry == nullptr)
            continue;
        std::string why;
        if (RewardIsKnown(*app, profile, RewardValues(*entry), &why))
            break;
        char line[224];
        std::snprintf(line, sizeof(line), "Quest %d: reward %d is skipped: %s\n", mQuest->Id, mIndex, why.c_str());
        plat::DebugOutput(line);
        entry = nullptr;
    }
    // With no reward left, the run ends by closing the mission's NPC dialog.
    if (entry == nullptr) {
        if (GamePanel* dialog = mOwner->mPanels[PANEL_MISSION])
            static_cast<Mission*>(dialog)->CloseNpcDialog();
        return false;
    }
    switch (entry->Type) {
    case REWARD_AWARD: {
        // Earned with the hand-in: the award screen shows it lit.
        LoadRewardPicture(mIndex);
        app->ShowScreen(SCREEN_AWARD, Award::MODE_NEXT_REWARD);
        if (auto* award = dynamic_cast<Award*>(app->screens[SCREEN_AWARD]))
            award->StartAwardGet(entry->Prop[1]);
        // Returns false without a card and without moving mIndex, so the run ends here. Rewards
        // after the award are already paid, but this object shows no card for them.
        return false;
    }
    case REWARD_TUTORIAL:
        if (!profile.DeveloperFlag) {
            // With the developer flag the tutorial step is not changed and no frame opens, but the
            // NPC dialog still closes.
            profile.tutorialStep = entry->Prop[1];
            // A frame still open would be left blocking the screen: it goes first.
            if (mOwner->mPanels[PANEL_TUTOR] != nullptr) {
                mOwner->ClosePanel(PANEL_TUTOR);
            }
            mOwner->ShowPanel(PANEL_TUTOR, entry->Prop[1]);
        }
        if (GamePanel* dialog = mOwner->mPanels[PANEL_MISSION])
            static_cast<Mission*>(dialog)->CloseNpcDialog();
        return false;
    default:
        break;
    }
    mShown = true;
    LoadRewardPicture(mIndex);
    // The group is loaded once, at the first card; Draw shows nothing until then.
    if (!mGroupLoaded) {
        mGroupLoaded = true;
        // A failure is reported there and asks the program to shut down.
        app->LoadGroupInForeground("GameReward", &BindGameRewardResources);
    }
    // The card grows in from alpha 0.
    mFade.FadeIn(0);
    app->PlaySample(SE_TRADE_FIN);
    return true;
}

void MissionReward::LoadRewardPicture(int index)
{
    delete mPicture;
    mPicture = nullptr;
    const QuestEntry* entry = EntryAt(index);
    if (entry == nullptr)
        return;
    // A reward with no picture path gets no picture, and RewardCaption then leaves it out.
    const std::string path = RewardPicturePath(RewardValues(*entry), kQuestRewardLook);
    if (!path.empty())
        mPicture = mOwner->mApp->LoadImageFile(path, true);
}

void MissionReward::RewardEffect(int x, int y)
{
    const GameApp& app = *mOwner->mApp;
    // When the app has no effect definitions, null goes to CreateFXObject, and no effect is added
    // when it returns none.
    if (FXObject* effect = CreateFXObject(app.fxDefs ? &*app.fxDefs : nullptr, kRewardEffect)) {
        effect->mX = x;
        effect->mY = y;
        mOwner->mEffects->Add(effect);
    }
}

// Runs at OK, before mIndex moves, so it acts on the reward whose card was showing. A reward that
// is no longer known shows nothing.
void MissionReward::ShowPaid(int index)
{
    const QuestEntry* entry = EntryAt(index);
    GameApp* app = mOwner->mApp;
    std::string why;
    if (entry == nullptr || !RewardIsKnown(*app, *mOwner->mProfile, RewardValues(*entry), &why))
        return;
    const auto found = mNoRoom.find(index);
    const int32_t left = found == mNoRoom.end() ? 0 : found->second;
    switch (entry->Type) {
    case REWARD_MONEY:
        if (GamePanel* hud = mOwner->mPanels[PANEL_INFO])
            hud->ShowMoneyEffect();
        break;
    case REWARD_DINNERWARE:
    case REWARD_MATERIAL:
        // left is 0 when everything fitted; TellNoRoom decides what that shows.
        mOwner->TellNoRoom(entry->Type == REWARD_DINNERWARE, left);
        RewardEffect(440, 645);
        app->PlaySample(SE_UI_GET);
        break;
    case REWARD_RECIPE:
        // A recipe only puts goods into stock with the developer flag; without it left is 0.
        mOwner->TellNoRoom(true, left);
        RewardEffect(-56, 516);
        app->PlaySample(SE_UI_GET);
        break;
    case REWARD_FACTORY:
    case REWARD_MINI_GAME:
        RewardEffect(663, 646);
        app->PlaySample(SE_UI_GET);
        break;
    default:
        break;
    }
}

void MissionReward::Update()
{
    Widget::Update();
    // The first Update shows the first card; when there is none the fade is never stepped.
    if (!mStarted) {
        mStarted = true;
        if (!ShowNextReward())
            return;
    }
    switch (mFade.Step(kFadeStep)) {
    case FadeCounter::IN_DONE:
        FadeInDone();
        break;
    case FadeCounter::OUT_DONE:
        FadeOutDone();
        break;
    default:
        break;
    }
    SetDirty();
}

void MissionReward::FadeInDone()
{
    // The button is shown and added only now, so it cannot be clicked while the card fades in.
    mOkButton->SetVisible(true);
    mOwner->AddWidget(mOkButton);
}

void MissionReward::FadeOutDone()
{
    ShowNextReward();
}

void MissionReward::ButtonDepress(int id)
{
    if (id != ID_OK)
        return;
    // The tutorial hears the OK before the next card can open a tutorial step of its own.
    if (mOwner->mPanels[PANEL_TUTOR] != nullptr)
        mOwner->TutorPassEvent(ID_OK);
    // The caption is hidden during the fade-out. ShowPaid must run before mIndex moves on.
    mShown = false;
    ShowPaid(mIndex);
    ++mIndex;
    mOkButton->SetVisible(false);
    mOwner->RemoveWidget(mOkButton);
    mFade.FadeOut(255);
    mOwner->mApp->PlaySample(SE_UI_CLICK);
}

void MissionReward::ButtonMouseEnter(int id)
{
    (void)id;
    ShowButtonHover(mOwner->mApp, mOwner);
}

void MissionReward::ButtonMouseLeave(int id)
{
    (void)id;
    mOwner->ShowFinger(false);
}

void MissionReward::Draw(Graphics* g)
{
    if (mGroupLoaded)
        DrawCard(g);
}

void MissionReward::DrawCard(Graphics* g)
{
    // The backdrop darkens at half the card's alpha.
    g->SetColor(Color(0, 0, 0, mFade.mAlpha * 128 / 255));
    g->FillRect(0, 0, mWidth, mHeight);
    // The card scales with its alpha about (512, 280): at alpha 128 it is about half size, so it
    // grows out of that point as it fades in and shrinks into it as it fades out.
    const float scale = float(mFade.mAlpha) / 255.0f;
    g->SetScale(scale, scale, kScaleCentreX, kScaleCentreY);
    g->SetColor(Color(255, 255, 255, mFade.mAlpha));
    g->SetColorizeImages(true);
    if (GR_BG != nullptr)
        g->DrawImage(GR_BG, (mOwner->mWidth - GR_BG->GetWidth()) / 2, 50);
    if (mOkButton->mVisible)
        mOkButton->DrawIfVisible(g);
    if (mShown)
        RewardCaption(g, mIndex);
    g->SetColorizeImages(false);
    // Setting the scale back to 1 keeps later drawing at full size.
    g->SetScale(1.0f, 1.0f, kScaleCentreX, kScaleCentreY);
}

void MissionReward::RewardCaption(Graphics* g, int index)
{
    const QuestEntry* entry = EntryAt(index);
    if (entry == nullptr)
        return;
    const std::vector<int32_t> values = RewardValues(*entry);
    const int width = mOwner->mWidth;
    const Color textColor(255, 255, 255, mFade.mAlpha);
    g->SetColor(textColor);
    // The picture is centred across the owner. A factory reward instead sits at x 510, beside the
    // factory frame drawn at (356, 240).
    int pictureX = mPicture != nullptr ? (width - mPicture->GetWidth()) / 2 : 0;
    int pictureY = RewardPictureRow(values, kQuestRewardLook);
    if (entry->Type == REWARD_FACTORY) {
        if (GM_N_FACTORY_O != nullptr)
            g->DrawImage(GM_N_FACTORY_O, 356, 240);
        pictureX = 510;
    }
    if (mPicture != nullptr)
        g->DrawImage(mPicture, pictureX, pictureY);
    // The recipe book's mark sits on the recipe's corner, over its picture.
    if (entry->Type == REWARD_RECIPE && GM_BTN_IP2_O != nullptr)
        g->DrawImage(GM_BTN_IP2_O, 589, 297);
    if (FONT_S14 != nullptr) {
        g->SetFont(FONT_S14);
        g->SetColor(textColor);
        const std::string caption = Quor::RewardCaption(*mOwner->mApp, values, kQuestRewardLook);
        // The caption is centred in a column kCaptionWidth wide, 444 pixels down.
        g->DrawWrappedTextAt(caption, (width - kCaptionWidth) / 2, 444, kCaptionWidth, 23, 0);
    }
}

} // namespace Quor
