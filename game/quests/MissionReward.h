// The reward screen of a quest step: walks the Reward entries of the quest whose selector
// (Prop[0]) is the talk target just handed in and shows each with its picture and caption until
// the player presses OK. The rewards were paid with the hand-in (PayQuestRewards): a card only
// shows what is the player's already, and its OK plays the reward's effect. An award hands over
// to the award screen, which brings the walk back here when it closes; a tutorial step hands the
// player over to the tutorial and ends the walk. It belongs to the character dialog, which frees
// it when the dialog closes.
#pragma once

#include "game/world/FadeCounter.h"
#include "game/world/RewardView.h"
#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quor {

class ButtonWidget;
class GamePhase;
struct GameTables;
class Image;
struct PlayerProfile;
struct QuestEntry;
struct QuestRecord;

// A reward as a list: the kind first, then its values from position 1 on, as a quest's Reward
// entry holds them after its selector.
std::vector<int32_t> RewardValues(const QuestEntry& entry);
// Whether the values the kind reads are there and name what the game data (or, for a factory,
// the player) has; with the reason for the log when not.
bool RewardIsKnown(const GameTables& tables, const PlayerProfile& profile, const std::vector<int32_t>& values,
                   std::string* why);

// Pays every reward entry of the selector (the talk target just handed in) into the player's
// profile at once, as the hand-in is made: the step and what it earns go into the profile
// together, so that a save at any moment after (the program closed while a card waits, say) holds
// both. A tutorial step is not paid here: the reward screen starts it when it comes to it. What
// found no room in the storehouse, by the entry's index, for the card to tell.
std::map<int, int32_t> PayQuestRewards(GamePhase* owner, const QuestRecord& quest, int selector);

class MissionReward : public Widget, public ButtonListener {
public:
    enum { ID_OK = 999 };
    static constexpr int kCaptionWidth = 340;

    // noRoom: what PayQuestRewards found no room for, told as its card is confirmed.
    MissionReward(GamePhase* owner, const QuestRecord* quest, int selector, std::map<int, int32_t> noRoom = {});
    // Frees the picture and "GameReward" and takes the OK button out of the game screen.
    ~MissionReward() override;

    // Moves to the next entry of the selector at or after the current index and shows it; false
    // when nothing is left (the dialog closes), or the award screen or the tutorial took over.
    bool ShowNextReward();
    // What confirming one entry's card plays (the money effect, the sparkle and its sound, the
    // word of goods that found no room); the profile is not touched. Nothing for an entry of
    // another selector.
    void ShowPaid(int index);
    // The caption and the picture of one entry.
    void RewardCaption(Graphics* g, int index);
    void LoadRewardPicture(int index);

    void Update() override;
    void Draw(Graphics* g) override;
    void FadeInDone() override;
    void FadeOutDone() override;
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void ButtonMouseLeave(int id) override;

    GamePhase* mOwner;  // not owned
    ButtonWidget* mOkButton;
    Image* mPicture = nullptr;  // owned
    bool mStarted = false;
    bool mGroupLoaded = false;
    bool mShown = false;
    const QuestRecord* mQuest;  // not owned
    int mSelector;
    int mIndex = 0;
    std::map<int, int32_t> mNoRoom;
    // The screen's own fade, stepped by its update alone: the place screen behind it forwards its
    // tick here, and the widget's fade must not be what shows the OK button.
    FadeCounter mFade;

private:
    const QuestEntry* EntryAt(int index) const;
    // The dimming, the panel growing with the fade, the OK button and the reward.
    void DrawCard(Graphics* g);
    // Effect 2 of the game data at x, y in the game screen's effect list.
    void RewardEffect(int x, int y);
};

} // namespace Quor
