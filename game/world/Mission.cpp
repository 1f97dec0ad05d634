/*
 * Keeps the quest bookkeeping of the current profile against the app's quest table. It unlocks
 * quests whose preconditions hold, rechecks the targets of open quests, marks sale targets, and
 * chooses which quest and which speech a character offers. It also hands in a talk step, paying
 * what the earlier steps ask. Quest state lives in profile.quests as a map from target index to a
 * done flag, and SetTargetDone rebuilds the info panel's quest list whenever it sets or clears a
 * flag. HandInQuest chains the others: it may finish the quest, unlock followers, pay rewards and
 * rerun UpdateQuestTargets. A missing Prop is logged and counts as not met.
 */
#include "game/world/Mission.h"

#include "game/quests/MissionReward.h"
#include "game/shell/EffectList.h"
#include "game/shell/FXObject.h"
#include "game/shell/GameApp.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/GamePhase.h"
#include "graphics/Image.h"
#include "platform/Sys.h"

#include <cstdio>
#include <map>
#include <string>
#include <tuple>

namespace Quor {

namespace {

// The number of Props each type reads in CheckQuestUnlocks: one for most; two for material (id,
// count); four for stock (product, rating1, rating2, pieces).
enum PreQuestType {
    PRE_QUEST_FINISHED = 1,
    PRE_DAY = 2,
    PRE_MONEY = 3,
    PRE_RECIPE = 4,
    PRE_STOCK = 5,
    PRE_MATERIAL = 6,
    PRE_COUNTRY = 7,
};

// Talk and sell targets are set by the dialog and by sales; UpdateQuestTargets checks only the
// other four.
enum QuestTargetType {
    TARGET_DELIVER = 1,
    TARGET_MATERIAL = 2,
    TARGET_MONEY = 3,
    TARGET_PRODUCTION = 4,
    TARGET_TALK = 5,
    TARGET_SELL = 7,
};

// An index missing from the map counts as not done.
bool IsDone(const QuestState& state, int index)
{
    auto it = state.targets.find(index);
    return it != state.targets.end() && it->second;
}

// The ratings are minimums: an item rated 3 and 2 qualifies for a call asking 2 and 2.
bool Qualifies(const StockItem& item, int product, int rating1, int rating2)
{
    return item.productId == product && item.rating1 >= rating1 && item.rating2 >= rating2;
}

// Takes `need` pieces of the product from the stock in list order, emptying the items it
// passes; true when the need was covered (the item that covers it keeps its rest).
bool TakePieces(std::vector<StockItem>& stock, int product, int rating1, int rating2, int need)
{
    // With a need of 5 and qualifying items of 3 and 4, the first is emptied, the need drops to 2,
    // and the second keeps 2, giving true. A short stock empties every qualifying item and returns
    // false, which is why callers pass a copy.
    for (StockItem& item : stock) {
        if (!Qualifies(item, product, rating1, rating2))
            continue;
        if (item.quantity >= need) {
            item.quantity -= need;
            return true;
        }
        need -= item.quantity;
        item.quantity = 0;
    }
    return false;
}

} // namespace

// When the entry is missing, the value is left untouched and the missing entry is logged.
bool Mission::Prop(const QuestRecord& quest, const QuestEntry& entry, std::size_t n, int& value) const
{
    if (n < entry.Prop.size()) {
        value = entry.Prop[n];
        return true;
    }
    char line[160];
    std::snprintf(line, sizeof(line), "Quest %d: an entry of type %d has no Prop[%zu]; it counts as not met\n",
                  quest.Id, entry.Type, n);
    plat::DebugOutput(line);
    return false;
}

void Mission::RebuildQuestList()
{
    // The info panel may be absent, in which case nothing is rebuilt.
    if (GamePanel* info = mOwner->mPanels[PANEL_INFO])
        info->RebuildQuestList();
}

// Quests already in the profile are skipped, so each unlocks only once. With -1, a finished-quest
// precondition checks the profile's finished flag. With a quest id, it holds only for exactly that
// quest.
void Mission::CheckQuestUnlocks(int finishedQuestId)
{
    PlayerProfile& profile = *mOwner->mProfile;
    for (const auto& [id, quest] : mOwner->mApp->questTable) {
        if (profile.quests.count(id))
            continue;
        bool holds = true;
        for (const QuestEntry& entry : quest.PreQuest) {
            int p[4] = {};
            int needed = 0;
            switch (entry.Type) {
            case PRE_QUEST_FINISHED: case PRE_DAY: case PRE_MONEY: case PRE_RECIPE: case PRE_COUNTRY:
                needed = 1;
                break;
            case PRE_MATERIAL:
                needed = 2;
                break;
            case PRE_STOCK:
                needed = 4;
                break;
            // An unknown type reads no Props and holds.
            default:
                break;
            }
            for (int n = 0; n < needed && holds; ++n)
                holds = Prop(quest, entry, std::size_t(n), p[n]);
            if (!holds)
                break;
            switch (entry.Type) {
            case PRE_QUEST_FINISHED:
                if (finishedQuestId == -1) {
                    auto named = profile.quests.find(p[0]);
                    holds = named != profile.quests.end() && named->second.finished;
                } else {
                    holds = p[0] == finishedQuestId;
                }
                break;
            case PRE_DAY:
                holds = profile.day >= p[0];
                break;
            case PRE_MONEY:
                holds = profile.money >= p[0];
                break;
            case PRE_RECIPE: {
                auto recipe = profile.recipes.find(p[0]);
                holds = recipe != profile.recipes.end() && recipe->second;
                break;
            }
            case PRE_STOCK: {
                // The pieces are summed in a long long so that many large items cannot overflow
                // the total.
                long long pieces = 0;
                for (const StockItem& item : profile.stock)
                    if (Qualifies(item, p[0], p[1], p[2]))
                        pieces += item.quantity;
                holds = pieces >= p[3];
                break;
            }
            case PRE_MATERIAL: {
                auto material = profile.materials.find(p[0]);
                holds = material != profile.materials.end() && material->second >= p[1];
                break;
            }
            case PRE_COUNTRY: {
                auto country = profile.countries.find(p[0]);
                holds = country != profile.countries.end() && country->second;
                break;
            }
            default:
                break;
            }
            if (!holds)
                break;
        }
        if (!holds)
            continue;
        // A newly unlocked quest starts with every target index present and not done.
        std::map<int32_t, bool> targets;
        for (std::size_t i = 0; i < quest.Target.size(); ++i)
            targets[int32_t(i)] = false;
        profile.quests[id] = QuestState(id, id, false, targets);
    }
}

// Example: Props {2, 5, 3, 1, 2} with a record of rate 1 and glaze 2 at a factory making product 5
// give "So far: 3 a day, not yet (now 1); 2 stars glaze, met.". The shape part is left out because
// it asks only 1.
std::string Mission::ProductionParts(const QuestEntry& target, PlayerProfile& profile)
{
    if (target.Type != TARGET_PRODUCTION || target.Prop.size() < 5)
        return "";
    const auto& p = target.Prop;
    const ProductionRecord* record = profile.FindProductRecord(p[1]);
    auto factory = profile.factories.find(p[0]);
    std::string text;
    auto part = [&](const std::string& asked, bool met, const std::string& now) {
        text += std::string(text.empty() ? "So far: " : "; ") + asked + (met ? ", met" : ", not yet" + now);
    };
    // The factory as it stands: with no recipe chosen it makes nothing at all.
    if (factory == profile.factories.end() || factory->second.productId == -1)
        text = "So far: no recipe is chosen at the factory";
    else if (factory->second.productId != p[1])
        text = "So far: the factory makes another recipe";
    // A product with no record counts as rate 0 and zero stars.
    const int rate = record != nullptr ? record->rate : 0;
    part(std::to_string(p[2]) + " a day", rate >= p[2], " (now " + std::to_string(rate) + ")");
    for (auto [asked, stars, kind] : {std::tuple{p[3], record ? record->rating1 : 0, " stars shape"},
                                      std::tuple{p[4], record ? record->rating2 : 0, " stars glaze"}})
        if (asked > 1)
            part(std::to_string(asked) + kind, stars >= asked, " (now " + std::to_string(stars) + ")");
    return text + ".";
}

void Mission::UpdateQuestTargets()
{
    PlayerProfile& profile = *mOwner->mProfile;
    const auto& questTable = mOwner->mApp->questTable;
    for (auto& [id, state] : profile.quests) {
        // Only quests that were taken up, with target 0 done, and are not yet finished are
        // checked.
        if (state.finished || !IsDone(state, 0))
            continue;
        auto found = questTable.find(id);
        if (found == questTable.end())
            continue;
        const QuestRecord& quest = found->second;
        // One stock copy per quest: its delivery targets take from it in turn, so two targets
        // cannot both count the same pieces, while each quest starts again from the full stock.
        std::vector<StockItem> stock = profile.stock;
        for (auto& [index, done] : state.targets) {
            if (index < 0 || std::size_t(index) >= quest.Target.size())
                continue;
            const QuestEntry& target = quest.Target[std::size_t(index)];
            int p[5] = {};
            int needed = 0;
            switch (target.Type) {
            case TARGET_DELIVER:
                needed = 4;
                break;
            case TARGET_MATERIAL:
                needed = 2;
                break;
            case TARGET_MONEY:
                needed = 1;
                break;
            case TARGET_PRODUCTION:
                needed = 5;
                break;
            default:
                // This continue moves on to the next target, not to the next quest.
                continue;  // set by the dialog or by sales, never here
            }
            bool readable = true;
            for (int n = 0; n < needed && readable; ++n)
                readable = Prop(quest, target, std::size_t(n), p[n]);
            bool met = false;
            if (readable) {
                switch (target.Type) {
                case TARGET_DELIVER:
                    met = TakePieces(stock, p[0], p[1], p[2], p[3]);
                    break;
                case TARGET_MATERIAL: {
                    auto material = profile.materials.find(p[0]);
                    met = (material == profile.materials.end() ? 0 : material->second) >= p[1];
                    break;
                }
                case TARGET_MONEY:
                    met = profile.money >= p[0];
                    break;
                case TARGET_PRODUCTION: {
                    const ProductionRecord* record = profile.FindProductRecord(p[1]);
                    auto factory = profile.factories.find(p[0]);
                    met = record != nullptr && factory != profile.factories.end() && record->rate >= p[2] &&
                          record->rating1 >= p[3] && record->rating2 >= p[4] && factory->second.productId == p[1];
                    break;
                }
                default:
                    break;
                }
            }
            // These flags follow the profile until hand-in: a target that stops being met is
            // cleared again.
            if (!done && met) {
                SetTargetDone(&done, true);
            } else if (done && !met) {
                if (target.Type == TARGET_DELIVER || target.Type == TARGET_MATERIAL) {
                    done = false;
                    RebuildQuestList();
                } else {
                    SetTargetDone(&done, false);
                }
            }
        }
    }
}

void Mission::CheckSaleTargets(int productId, int quantity)
{
    PlayerProfile& profile = *mOwner->mProfile;
    const auto& questTable = mOwner->mApp->questTable;
    for (auto& [id, state] : profile.quests) {
        if (state.finished)
            continue;
        auto found = questTable.find(id);
        if (found == questTable.end())
            continue;
        const QuestRecord& quest = found->second;
        for (std::size_t i = 0; i < quest.Target.size(); ++i) {
            const QuestEntry& target = quest.Target[i];
            if (target.Type != TARGET_SELL)
                continue;
            auto flag = state.targets.find(int32_t(i));
            // A sale target already done, or one whose index is missing from the state, is left
            // alone.
            if (flag == state.targets.end() || flag->second)
                continue;
            int p[4] = {};
            bool readable = true;
            for (int n = 0; n < 4 && readable; ++n)
                readable = Prop(quest, target, std::size_t(n), p[n]);
            if (readable && p[0] == productId && p[1] < 3 && p[2] < 3 && p[3] <= quantity)
                SetTargetDone(&flag->second, true);
        }
    }
}

void Mission::SetTargetDone(bool* flag, bool value)
{
    *flag = value;
    RebuildQuestList();
    // Clearing a flag only rebuilds the list; setting it also plays the effect and the sound.
    if (!value)
        return;
    Image* image = FX_C_MISSION_STEP_FIN;
    // One pass of its single cel: the effect ends with its alpha track at one second.
    auto* effect = new FXObject(228, 723, image ? image->GetWidth() : 0, image ? image->GetHeight() : 0, image, 1,
                                false, 1, 0, 1.0, FXObject::kNoHoldTime, 0.0, FXObject::kDeriveNotifyTime);
    std::vector<Keyframe*> keys;
    // The effect blinks in, out and in again within 0.3 s, then fades to nothing by 1.0 s.
    for (auto [time, alpha] : {std::pair{0.0, 0.0}, {0.1, 255.0}, {0.2, 0.0}, {0.3, 255.0}, {1.0, 0.0}})
        keys.push_back(new Keyframe{Keyframe::ALPHA, 0, time, alpha});
    effect->SetTrack(std::move(keys), false);
    mOwner->mEffects->Add(effect);
    mOwner->mApp->PlaySample(SE_MIS_STEP_FIN);
}

int Mission::FindOfferedQuest(int npcId, bool offeredOnly)
{
    PlayerProfile& profile = *mOwner->mProfile;
    const auto& questTable = mOwner->mApp->questTable;
    // An npc id carries its country and slot: 23 is country 1, slot 3. Talk places are read the
    // same way.
    const int country = npcId / 10 - 1;
    const int slot = npcId % 10;
    std::vector<const QuestRecord*> open;
    for (const auto& [id, state] : profile.quests) {
        auto found = questTable.find(id);
        if (!state.finished && found != questTable.end())
            open.push_back(&found->second);
    }
    // The heaviest candidate; a later one replaces it only when strictly heavier.
    auto best = [](const std::vector<const QuestRecord*>& candidates) {
        const QuestRecord* chosen = nullptr;
        for (const QuestRecord* quest : candidates)
            if (chosen == nullptr || quest->Weight > chosen->Weight)
                chosen = quest;
        return chosen ? chosen->Id : -1;
    };

    std::vector<const QuestRecord*> candidates;
    // A quest is offered when one of its undone talk steps is at this character. An undone first
    // step at another character stops it, since the quest has not started.
    for (const QuestRecord* quest : open) {
        const QuestState& state = profile.quests.at(quest->Id);
        for (const auto& [index, done] : state.targets) {
            if (done || index < 0 || std::size_t(index) >= quest->Target.size())
                continue;
            const QuestEntry& target = quest->Target[std::size_t(index)];
            if (target.Type != TARGET_TALK)
                continue;
            int place = 0;
            if (!Prop(*quest, target, 0, place))
                break;  // a talk step that names no place offers nothing
            const bool here = place / 10 - 1 == country && place % 10 == slot;
            if (here) {
                candidates.push_back(quest);
                break;
            }
            if (index == 0)
                break;  // a quest starts only at its first character
        }
    }
    // With offeredOnly, quests this character already spoke for are never returned.
    if (!candidates.empty() || offeredOnly)
        return best(candidates);

    // A fallback for quests with a done talk step here, which compares the Prop with the npc id as
    // a whole.
    for (const QuestRecord* quest : open) {
        const QuestState& state = profile.quests.at(quest->Id);
        for (const auto& [index, done] : state.targets) {
            if (!done || index < 0 || std::size_t(index) >= quest->Target.size())
                continue;
            const QuestEntry& target = quest->Target[std::size_t(index)];
            if (target.Type == TARGET_TALK && !target.Prop.empty() && target.Prop[0] == npcId) {
                candidates.push_back(quest);
                break;
            }
        }
    }
    return best(candidates);
}

int Mission::PickQuestSpeech(int questId)
{
    const auto& questTable = mOwner->mApp->questTable;
    auto found = questTable.find(questId);
    if (found == questTable.end())
        return -1;
    const QuestRecord& quest = found->second;
    // A quest not yet in the profile reads every target as not done.
    static const QuestState kNoState;
    auto stateEntry = mOwner->mProfile->quests.find(questId);
    const QuestState& state = stateEntry == mOwner->mProfile->quests.end() ? kNoState : stateEntry->second;

    int index = -1;
    int lastDone = -1;
    // The first undone talk step at this place wins. Without one, the last done step here is used,
    // and without either, index 0.
    for (std::size_t i = 0; i < quest.Target.size(); ++i) {
        const QuestEntry& target = quest.Target[i];
        if (target.Type != TARGET_TALK || target.Prop.empty())
            continue;
        const int place = target.Prop[0];
        if (place / 10 - 1 != mCountry || place % 10 != mSlot)
            continue;
        if (!IsDone(state, int(i))) {
            index = int(i);
            break;
        }
        lastDone = int(i);
    }
    if (index < 0)
        index = lastDone >= 0 ? lastDone : 0;
    mTargetIndex = index;
    mCharacterId = -1;
    // This is reached only with index 0, when the quest has no targets at all.
    if (std::size_t(index) >= quest.Target.size()) {
        char line[96];
        std::snprintf(line, sizeof(line), "Quest %d has no targets; no speech\n", questId);
        plat::DebugOutput(line);
        return -1;
    }
    const QuestEntry& target = quest.Target[std::size_t(index)];
    int value = 0;
    if (Prop(quest, target, 1, value))
        mCharacterId = value;
    // A done step answers with its last Prop.
    if (IsDone(state, index)) {
        if (target.Prop.empty())
            return Prop(quest, target, 0, value) ? value : -1;
        return target.Prop.back();
    }
    int first = 0;
    int before = 0;
    int ready = 0;
    if (!Prop(quest, target, 2, first) || !Prop(quest, target, 3, before))
        return -1;
    // Prop 2 of -1 always gives the "before" speech, Prop 3.
    if (first == -1)
        return before;
    if (first < -1)
        return -1;
    // With index 3 and Prop 2 of 1, the "ready" speech, Prop 4, comes only when targets 1 and 2
    // are both done; otherwise it is Prop 3.
    for (int j = first; j < index; ++j)
        if (!IsDone(state, j))
            return before;
    return Prop(quest, target, 4, ready) ? ready : -1;
}

bool Mission::HandInQuest(QuestState& state, int targetIndex)
{
    PlayerProfile& profile = *mOwner->mProfile;
    const auto& questTable = mOwner->mApp->questTable;
    auto found = questTable.find(mQuestId);
    const bool valid =
        found != questTable.end() && targetIndex >= 0 && std::size_t(targetIndex) < found->second.Target.size();
    // Reads mQuestId, so it must be set to the quest the state belongs to.
    bool ok = valid;
    if (!valid) {
        char line[128];
        std::snprintf(line, sizeof(line), "Quest %d has no target %d to hand in\n", mQuestId, targetIndex);
        plat::DebugOutput(line);
    } else if (state.finished || IsDone(state, targetIndex)) {
        // Closed while its dialog stood open (the tutorial skipped under it) or handed in already:
        // nothing is taken and nothing is paid a second time.
        char line[128];
        std::snprintf(line, sizeof(line), "Quest %d: target %d is already done; nothing is handed in\n", mQuestId,
                      targetIndex);
        plat::DebugOutput(line);
        return false;
    } else {
        const QuestRecord& quest = found->second;
        int first = 0;
        ok = Prop(quest, quest.Target[std::size_t(targetIndex)], 2, first);
        // What the handed-in targets ask for is taken from copies, kept only when all of it
        // could be paid.
        std::vector<StockItem> stock = profile.stock;
        std::map<int32_t, int32_t> materials = profile.materials;
        int32_t money = profile.money;
        // When first is above 0, targets first to targetIndex - 1 must all be done. Their
        // deliveries, materials and money are taken from the copies. A money target of 100 against
        // 250 leaves the copy at 150, but a later failure keeps the profile at 250.
        for (int j = first; ok && first > 0 && j < targetIndex; ++j) {
            const QuestEntry& target = quest.Target[std::size_t(j)];
            int p[4] = {};
            if (!IsDone(state, j)) {
                ok = false;
                break;
            }
            switch (target.Type) {
            case TARGET_DELIVER:
                ok = Prop(quest, target, 0, p[0]) && Prop(quest, target, 1, p[1]) && Prop(quest, target, 2, p[2]) &&
                     Prop(quest, target, 3, p[3]) && TakePieces(stock, p[0], p[1], p[2], p[3]);
                break;
            case TARGET_MATERIAL: {
                if (!Prop(quest, target, 0, p[0]) || !Prop(quest, target, 1, p[1])) {
                    ok = false;
                    break;
                }
                auto material = materials.find(p[0]);
                const int count = material == materials.end() ? 0 : material->second;
                ok = count >= p[1];
                if (ok && material != materials.end())
                    material->second -= p[1];
                break;
            }
            case TARGET_MONEY:
                ok = Prop(quest, target, 0, p[0]) && money >= p[0];
                if (ok)
                    money -= p[0];
                break;
            default:
                break;
            }
        }
        if (ok) {
            profile.stock = std::move(stock);
            // Removes the items that TakePieces emptied.
            profile.RemoveEmptyStockItems();
            // Only materials whose count changed are written back, and only those can be erased.
            for (auto& [id, count] : materials) {
                auto held = profile.materials.find(id);
                if (held != profile.materials.end() && held->second != count) {
                    held->second = count;
                    profile.EraseMaterialIfEmpty(id);
                }
            }
            profile.money = money;
            state.targets[targetIndex] = true;
        }
    }
    // Set on every path that reaches here, failures included; only the already-done return skips
    // it.
    mHandedIn = true;

    if (valid) {
        // A valid quest finishes once no talk step is left undone, whether or not this hand-in
        // paid.
        bool talkLeft = false;
        const QuestRecord& quest = found->second;
        for (std::size_t i = 0; i < quest.Target.size(); ++i)
            if (quest.Target[i].Type == TARGET_TALK && !IsDone(state, int(i)))
                talkLeft = true;
        if (!talkLeft) {
            state.finished = true;
            CheckQuestUnlocks(mQuestId);
            RebuildQuestList();
        }
    }
    // What the step earns is the player's with the step itself; the cards that follow only show
    // it. Paid after the quest is marked finished, so that a quest waiting on a recipe or a
    // country given here sees this one done too.
    if (ok)
        mNoRoom = PayQuestRewards(mOwner, found->second, targetIndex);
    if (GamePanel* info = mOwner->mPanels[PANEL_INFO])
        info->Rebuild(mQuestId, targetIndex);
    RebuildQuestList();
    // A last check after the taking, so targets whose pieces or materials were just paid drop back
    // to not done.
    UpdateQuestTargets();
    return ok;
}

} // namespace Quor
