// The rewards of a quest step and the screen that shows them: which entries a selector pays and
// walks, that they are paid with the hand-in (kept by a close at any card) and never again by a
// card, the hand-overs to the award screen and the tutorial, what each kind changes and plays,
// and the entries it skips.
#include "tests/game/quests/MissionFixture.h"

#include "game/quests/TutorFrame.h"
#include "game/shell/Award.h"
#include "game/shell/ProfileFile.h"
#include "game/shell/EffectList.h"
#include "game/shell/FXObject.h"
#include "game/world/MessagePopup.h"
#include "game/world/RewardView.h"

#include <regex>

using namespace Quor;

namespace {

using missiontest::Entry;
using missiontest::MissionTest;

class QuestRewardTest : public MissionTest {
protected:
    // The quest's entries for a selector paid as a hand-in pays them, and their reward screen
    // opened as the dialog opens it.
    MissionReward* OpenRewards(std::vector<QuestEntry> rewards, int selector)
    {
        QuestRecord& quest = app->questTable[kQuest];
        quest.Reward = std::move(rewards);
        Unlock({0});
        dialog->mQuestId = kQuest;
        dialog->mTargetIndex = selector;
        auto* screen = new MissionReward(phase, &quest, selector, PayQuestRewards(phase, quest, selector));
        screen->Resize(0, 0, 1024, 768);
        dialog->mRewardScreen = screen;
        phase->AddWidget(screen);
        return screen;
    }
    // Frames until the OK button shows (or the screen is gone); false when it never does.
    bool WaitForOk()
    {
        for (int n = 0; n < 100; ++n) {
            if (dialog->mRewardScreen == nullptr)
                return false;
            if (InTree(dialog->mRewardScreen->mOkButton))
                return true;
            Frame();
        }
        return false;
    }
    // Presses OK on every reward shown; the number of rewards confirmed.
    int ConfirmAll()
    {
        int confirmed = 0;
        while (confirmed < 20 && WaitForOk()) {
            Click(dialog->mRewardScreen->mOkButton);
            ++confirmed;
        }
        return confirmed;
    }
};

TEST_F(QuestRewardTest, OnlyTheSelectorsEntriesArePaidAndTheirCardsPayNothingMore)
{
    StartGame();
    MissionReward* screen = OpenRewards({Entry(1, {0, 500}), Entry(1, {1, 100})}, 1);
    EXPECT_EQ(Profile().money, 1100);  // paid before any card shows
    Frame();
    EXPECT_EQ(screen->mIndex, 1);
    EXPECT_TRUE(screen->mShown);
    EXPECT_EQ(Played(SE_TRADE_FIN), 1);
    ASSERT_TRUE(WaitForOk());
    EXPECT_EQ(screen->mFade.mAlpha, 255);
    EXPECT_FALSE(Traced("money effect"));
    Click(screen->mOkButton);
    EXPECT_EQ(Profile().money, 1100);
    EXPECT_TRUE(Traced("money effect"));
    EXPECT_EQ(ConfirmAll(), 0);
    EXPECT_EQ(dialog->mRewardScreen, nullptr);
    EXPECT_EQ(Profile().money, 1100);
}

// A hand-in and its rewards are one: from the moment the delivery is handed in to the last card's
// OK, the program closed (its close box, Alt+F4 and an end signal each end in the close's save)
// leaves a file that holds the quest step done, the plates gone and every reward of the step paid:
// money, goods, a recipe and a country. The cards then pay nothing more as they are confirmed.
TEST_F(QuestRewardTest, AGameClosedAtAnyCardKeepsTheHandInWithEveryReward)
{
    StartGame();
    app->screens[SCREEN_GAME] = phase;
    app->countryMapTable[1].Id = 1;
    app->countryMapTable[1].Name = "Germany";
    app->blueprintTable[2] = app->blueprintTable[1];
    app->blueprintTable[2].Id = 2;
    app->questTable[kQuest].Reward = {Entry(1, {2, 500}), Entry(2, {2, 1, 1, 1, 7}), Entry(3, {2, 1, 6}),
                                      Entry(4, {2, 2}), Entry(5, {2, 1}), Entry(1, {3, 9000})};
    Unlock({0, 1});
    Profile().stock = {{1, 0, 0, 12}};
    Profile().materials[1] = 4;
    Profile().recipes[2] = false;
    Profile().countries[1] = false;
    PlayerProfile expected = Profile();
    expected.quests[kQuest].targets[2] = true;
    expected.money += 500;
    expected.stock = {{1, 0, 0, 2}, {1, 1, 1, 7}};
    expected.materials[1] += 6;
    expected.recipes[2] = true;
    expected.countries[1] = true;
    const std::string path = PlayerProfilePath(app->currentProfile);
    // What the close's save leaves in the file, read back as the next start reads it.
    auto savedOnClose = [&] {
        app->SaveGameOnClose();
        const std::vector<uint8_t> bytes = quortest::ReadFile(path);
        PlayerProfile saved;
        EXPECT_TRUE(DecodePlayerProfile(bytes.data(), bytes.size(), saved));
        return saved;
    };
    auto holdsTheHandInAndItsRewards = [&](const PlayerProfile& p, const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(p.quests.at(kQuest).targets.at(2));
        EXPECT_FALSE(p.quests.at(kQuest).targets.at(3));
        EXPECT_EQ(p.money, expected.money);
        EXPECT_EQ(p.stock, expected.stock);
        EXPECT_EQ(p.materials.at(1), expected.materials.at(1));
        EXPECT_TRUE(p.recipes.at(2));
        EXPECT_TRUE(p.countries.at(1));
    };

    OpenHouse(0, 0);
    ASSERT_EQ(dialog->mTargetIndex, 2);
    Ticks(1);
    Click(dialog->mOkButton);
    ASSERT_NE(TicksUntil([&] { return Profile().quests[kQuest].targets[2]; }, 100), -1);
    ASSERT_EQ(dialog->mRewardScreen, nullptr);  // the speech after the hand-in
    holdsTheHandInAndItsRewards(savedOnClose(), "the speech after the hand-in");
    Click(dialog->mOkButton);
    ASSERT_NE(dialog->mRewardScreen, nullptr);
    for (int card = 0; card < 5; ++card) {
        ASSERT_TRUE(WaitForOk()) << "card " << card;
        ASSERT_EQ(dialog->mRewardScreen->mIndex, card);
        holdsTheHandInAndItsRewards(savedOnClose(), "card " + std::to_string(card) + " waits");
        holdsTheHandInAndItsRewards(Profile(), "card " + std::to_string(card) + " in play");
        Click(dialog->mRewardScreen->mOkButton);
    }
    EXPECT_FALSE(WaitForOk());
    EXPECT_EQ(dialog->mRewardScreen, nullptr);
    holdsTheHandInAndItsRewards(Profile(), "after the last card");
    holdsTheHandInAndItsRewards(savedOnClose(), "after the last card, saved");
}

TEST_F(QuestRewardTest, KindsChangeTheProfileWithTheirEffectsAndSounds)
{
    struct Case {
        std::vector<int32_t> prop;
        int type;
        bool developer;
        std::function<void(PlayerProfile&)> expect;
        int effectX;  // 0: no effect
        bool getSound;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 7}, 2, false, [](PlayerProfile& p) { p.stock = {{1, 2, 3, 7}}; }, 440, true},
        {{0, 1, 6}, 3, false, [](PlayerProfile& p) { p.materials[1] += 6; }, 440, true},
        {{0, 1}, 4, false, [](PlayerProfile& p) { p.recipes[1] = true; }, -56, true},
        {{0, 1}, 4, true, [](PlayerProfile& p) { p.recipes[1] = true; p.stock = {{1, 3, 3, 500}}; }, -56, true},
        {{0, 0}, 5, false, [](PlayerProfile& p) { p.countries[0] = true; }, 0, false},
        {{0, 0}, 7, false, [](PlayerProfile& p) { p.factories[0].secondFlag = true; }, 663, true},
        {{0, 1}, 9, false, [](PlayerProfile& p) { p.miniGameOpen1 = true; }, 663, true},
        {{0, 2}, 9, false, [](PlayerProfile& p) { p.miniGameOpen2 = true; }, 663, true},
        {{0, 3}, 9, false, [](PlayerProfile&) {}, 663, true},
    };
    StartGame();
    AddStepEffects();
    Profile().stock.clear();
    Profile().factories[0] = FactoryState{0, -1, true, false};
    Profile().countries[0] = false;
    const PlayerProfile start = Profile();
    for (const Case& c : cases) {
        Profile() = start;
        Profile().DeveloperFlag = c.developer;
        app->samples.clear();
        phase->mEffects->DeleteAll();
        Unlock({0});  // as the screen opens it
        PlayerProfile expected = Profile();
        c.expect(expected);
        // The payment plays nothing; the card's OK plays the effect and pays nothing more.
        MissionReward* screen = OpenRewards({Entry(c.type, c.prop)}, 0);
        EXPECT_EQ(Profile(), expected) << c.type << " " << c.prop[1];
        EXPECT_EQ(Played(SE_UI_GET), 0) << c.type;
        EXPECT_TRUE(phase->mEffects->mEffects.empty()) << c.type;
        screen->ShowPaid(0);
        EXPECT_EQ(Profile(), expected) << c.type << " " << c.prop[1];
        EXPECT_EQ(Played(SE_UI_GET), c.getSound ? 1 : 0) << c.type;
        if (c.effectX == 0) {
            EXPECT_TRUE(phase->mEffects->mEffects.empty()) << c.type;
        } else {
            ASSERT_EQ(phase->mEffects->mEffects.size(), 1u) << c.type;
            EXPECT_EQ(phase->mEffects->mEffects[0]->mX, c.effectX) << c.type;
        }
        dialog->CloseNpcDialog();
        Frame();
    }
}

// A quest's details, its reward card and its hand-in agree on each count: ten pieces given are
// "x10" in the details (never their rating) and "10" on the card.
TEST_F(QuestRewardTest, TheDetailsAndTheCardSayTheCountTheHandInPays)
{
    struct Case {
        int type;
        std::vector<int32_t> prop;
        const char* named;  // how the details line starts
    };
    const Case cases[] = {
        {2, {0, 1, 1, 1, 10}, "AB x"},  // ten pieces of rating 1
        {2, {0, 1, 2, 3, 7}, "AB x"},
        {3, {0, 1, 20}, "BA x"},
        {1, {0, 1500}, "$"},
    };
    StartGame();
    const PlayerProfile start = Profile();
    // The first number of a text, -1 for none.
    const auto number = [](const std::string& text) {
        std::smatch m;
        return std::regex_search(text, m, std::regex(R"(\d+)")) ? std::stoi(m.str()) : -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Profile() = start;
        Profile().stock.clear();
        const int before = Profile().money + Profile().materials[1];
        OpenRewards({Entry(c.type, c.prop)}, 0);
        int paid = Profile().money + Profile().materials[1] - before;
        for (const StockItem& item : Profile().stock)
            paid += item.quantity;
        ASSERT_GT(paid, 0);
        std::vector<int> values = RewardValues(Entry(c.type, c.prop));
        const std::string details = RewardDetailsLine(*app, values);
        const std::string card = RewardCaption(*app, values, kRewardPopupLook);
        EXPECT_EQ(number(details), paid) << details;
        EXPECT_EQ(number(card), paid) << card;
        EXPECT_EQ(details.rfind(c.named, 0), 0u) << details;
        dialog->CloseNpcDialog();
        Frame();
    }
}

// Money stops at the int maximum, never wrapping. Dinnerware and materials stop at what the save
// file counts, 65535 of each, and the player is told how much found no room as the card is
// confirmed; a count already above it (a file made by hand) is left as it is.
TEST_F(QuestRewardTest, PaymentsStopAtTheIntMaximumAndGoodsAtWhatTheFileCounts)
{
    StartGame();
    Profile().money = INT32_MAX - 100;
    OpenRewards({Entry(1, {0, 500})}, 0);
    EXPECT_EQ(Profile().money, INT32_MAX);
    dialog->CloseNpcDialog();
    Frame();

    struct Case {
        int type;
        int32_t held;
        int32_t after;
        const char* told;  // nullptr: no warning
    };
    const Case cases[] = {
        {2, 65500, 65535, "65535 pieces of each dinnerware, so 465 of the pieces"},
        {3, 65500, 65535, "65535 of each material, so 465 of the units"},
        {2, 65000, 65500, nullptr},
        {3, INT32_MAX - 1, INT32_MAX - 1, "so 500 of the units"},
        // a recipe for the developer's account comes with 500 pieces of it
        {4, 65500, 65535, "65535 pieces of each dinnerware, so 465 of the pieces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.held));
        Profile().DeveloperFlag = c.type == 4;
        Profile().stock = {{1, c.type == 4 ? 3 : 2, 3, c.held}};
        Profile().materials[1] = c.held;
        const QuestEntry entry = c.type == 2 ? Entry(2, {0, 1, 2, 3, 500}) : c.type == 3 ? Entry(3, {0, 1, 500}) : Entry(4, {0, 1});
        MissionReward* screen = OpenRewards({entry}, 0);
        EXPECT_EQ(c.type == 3 ? Profile().materials[1] : Profile().stock.at(0).quantity, c.after);
        ASSERT_EQ(phase->mPanels[PANEL_WARNING], nullptr);
        screen->ShowPaid(0);
        auto* warning = dynamic_cast<MessagePopup*>(phase->mPanels[PANEL_WARNING]);
        ASSERT_EQ(warning != nullptr, c.told != nullptr);
        if (warning != nullptr) {
            EXPECT_NE(warning->mMessage.find(c.told), std::string::npos) << warning->mMessage;
            phase->ClosePanel(PANEL_WARNING);
        }
        dialog->CloseNpcDialog();
        Frame();
    }
}

// A tutorial step ends the walk: the money after it was paid with the rest, though its card never
// shows.
TEST_F(QuestRewardTest, TutorialStepEndsTheWalkBeforeLaterMoney)
{
    StartGame();
    phase->ShowPanel(PANEL_TUTOR, 12);
    GamePanel* oldFrame = phase->mPanels[PANEL_TUTOR];
    OpenRewards({Entry(8, {0, 30}), Entry(1, {0, 500})}, 0);
    Frame();
    EXPECT_EQ(Profile().tutorialStep, 30);
    ASSERT_NE(phase->mPanels[PANEL_TUTOR], nullptr);
    EXPECT_NE(phase->mPanels[PANEL_TUTOR], oldFrame);  // the old frame was closed first
    Frame();
    EXPECT_TRUE(record.freed.count(PANEL_TUTOR));
    EXPECT_EQ(dialog->mRewardScreen, nullptr);
    EXPECT_EQ(Profile().money, 1500);
}

TEST_F(QuestRewardTest, DeveloperSkipsTheTutorialStep)
{
    StartGame();
    Profile().DeveloperFlag = true;
    OpenRewards({Entry(8, {0, 30}), Entry(1, {0, 500})}, 0);
    Frame();
    EXPECT_EQ(Profile().tutorialStep, TutorialFinished);
    EXPECT_EQ(phase->mPanels[PANEL_TUTOR], nullptr);
    EXPECT_EQ(dialog->mRewardScreen, nullptr);
    EXPECT_EQ(Profile().money, 1500);
}

TEST_F(QuestRewardTest, AwardIsEarnedBeforeItsScreenAndTheWalkGoesOnAfter)
{
    StartGame();
    app->awardTable[3] = AwardRecord{};
    app->awardTable[3].Id = 3;
    app->awardTable[3].Name = "AB";
    app->screens[SCREEN_GAME] = phase;
    MissionReward* screen = OpenRewards({Entry(6, {0, 3}), Entry(1, {0, 70})}, 0);
    EXPECT_TRUE(Profile().awards[3]);
    EXPECT_EQ(Profile().money, 1070);
    Frame();
    auto* award = dynamic_cast<Award*>(app->screens[SCREEN_AWARD]);
    ASSERT_NE(award, nullptr);
    EXPECT_EQ(award->mMode, Award::MODE_NEXT_REWARD);
    EXPECT_EQ(award->mSelected, 3);
    EXPECT_FALSE(screen->mShown);
    // The award screen closing moves the walk on.
    app->RemoveScreen(SCREEN_AWARD);
    app->ProcessSafeDeletes();
    phase->ShowNextQuestReward();
    EXPECT_EQ(screen->mIndex, 1);
    EXPECT_EQ(ConfirmAll(), 1);
    EXPECT_EQ(Profile().money, 1070);
}

TEST_F(QuestRewardTest, UnknownIdsAndShortEntriesAreSkipped)
{
    StartGame();
    Profile().stock.clear();
    worldtest::gLog.clear();
    plat::SetDebugOutputSink(worldtest::CaptureLog);
    OpenRewards({Entry(3, {0, 99, 4}), Entry(2, {0, 1}), Entry(7, {0, 6}), Entry(1, {0, 40})}, 0);
    EXPECT_EQ(ConfirmAll(), 1);
    EXPECT_EQ(Profile().money, 1040);
    EXPECT_EQ(Profile().materials.count(99), 0u);
    EXPECT_EQ(Profile().factories.count(6), 0u);
    EXPECT_EQ(Profile().stock.size(), 0u);
    const auto skipped = std::count_if(worldtest::gLog.begin(), worldtest::gLog.end(), [](const std::string& line) {
        return line.find("is skipped") != std::string::npos;
    });
    EXPECT_EQ(skipped, 3);
}

} // namespace
