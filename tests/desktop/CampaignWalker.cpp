#include "tests/desktop/CampaignWalker.h"

#include "game/minigames/MgGlaze.h"
#include "game/minigames/MgGlazeProd.h"
#include "game/minigames/MgGlazeSrc.h"
#include "game/minigames/MgPuzzle.h"
#include "game/minigames/MgUi.h"
#include "game/minigames/MgWine.h"
#include "game/quests/MissionFull.h"
#include "game/quests/MissionReward.h"
#include "game/quests/MissionTarget.h"
#include "game/quests/TutorFrame.h"
#include "game/quests/TutorialQuests.h"
#include "game/shell/Award.h"
#include "game/shell/GameApp.h"
#include "game/shell/MainMenu.h"
#include "game/shell/ResourceIds.h"
#include "game/world/BpSelect.h"
#include "game/world/Cellar.h"
#include "game/world/CountryMap.h"
#include "game/world/Factory.h"
#include "game/world/FactoryStatus.h"
#include "game/world/GamePhase.h"
#include "game/world/GetReward.h"
#include "game/world/InfoPanel.h"
#include "game/world/MessagePopup.h"
#include "game/world/Mission.h"
#include "game/world/PlayerInfo.h"
#include "game/world/Pottery.h"
#include "game/world/RecipeView.h"
#include "game/world/Supplier.h"
#include "game/world/WorldMap.h"
#include "tests/desktop/CampaignWalkerShared.h"
#include "tests/desktop/ScreenReader.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/ScrollbarWidget.h"
#include "platform/Window.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <strings.h>
#include <typeinfo>

namespace xdesk {

using namespace Quor;

using namespace walker;

CampaignWalker::CampaignWalker(GameApp& game, Send send) : mGame(game), mSend(send), mHands(game, send)
{
    const char* careful = std::getenv("QUOR_CAREFUL_PLAYER");
    mCareful = careful != nullptr && *careful != '\0' && std::string(careful) != "0";
}

GamePhase* CampaignWalker::Phase() const
{
    return dynamic_cast<GamePhase*>(mGame.screens[SCREEN_GAME]);
}

Mission* CampaignWalker::Dialog() const
{
    GamePhase* phase = Phase();
    return phase ? dynamic_cast<Mission*>(phase->mPanels[PANEL_MISSION]) : nullptr;
}

void CampaignWalker::Look()
{
    if (!mLook)
        return;
    // A dialog, a reward, an award, a question or a tutorial page is looked at each time: its
    // texts are new. A place, the world map or a mini-game of a kind shows the same texts on
    // the same pictures each time but for its figures: looked at the first few times, per country.
    GamePhase* phase = Phase();
    const Mission* dialog = Dialog();
    WidgetManager* manager = mGame.mWidgetManager;
    const bool talking = dialog != nullptr && (dialog->mRewardScreen != nullptr || OnScreen(dialog->mNextButton, manager) ||
                                               OnScreen(dialog->mOkButton, manager) || OnScreen(dialog->mCloseButton, manager));
    std::string screen;
    if (phase != nullptr && !talking && !dynamic_cast<Award*>(mGame.screens[SCREEN_AWARD])) {
        auto* frame = dynamic_cast<TutorFrame*>(phase->mPanels[PANEL_TUTOR]);
        if ((frame == nullptr || frame->IsClosed()) && phase->mPanels[PANEL_YES_NO] == nullptr) {
            screen = std::to_string(mHere);
            for (int id : {PANEL_COUNTRY_MAP, PANEL_WORLD_MAP, PANEL_CELLAR, PANEL_SUPPLIER, PANEL_FACTORY, PANEL_MINI_GAME})
                if (GamePanel* panel = phase->mPanels[id]) {
                    screen += " " + std::to_string(id);
                    if (auto* host = dynamic_cast<MgUi*>(panel); host && host->mGame)
                        screen += typeid(*host->mGame).name();
                    if (auto* factory = dynamic_cast<Factory*>(panel))
                        screen += "/" + std::to_string(factory->mMode) + "/" + std::to_string(factory->mBpSelect != nullptr);
                }
        }
    }
    if (!screen.empty() && ++mLooksAt[screen] > kLooksAtPlace)
        return;
    mLook();
}

bool CampaignWalker::Press(const std::string& owner, int id, int pace)
{
    if (!mHands.CanClick(owner, id)) {
        mRefused = mHands.Find(owner, id) ? owner + " " + std::to_string(id) + " is covered" : owner + " " + std::to_string(id) + " is not shown";
        mWait = kRetry;
        return false;
    }
    Look();
    mHands.Click(owner, id);
    ++mCounts.clicks;
    mWait = pace;
    return true;
}

bool CampaignWalker::Click(const Widget* widget, int pace)
{
    const std::optional<PlayerHands::Seen> seen = mHands.Listed(widget);
    if (!seen || !mHands.Reach(*seen)) {
        mRefused = "a " + Quor::WidgetWatch::ClassName(typeid(*widget)) + " that is not shown or covered";
        return false;
    }
    Look();
    mHands.Click(*seen);
    ++mCounts.clicks;
    mWait = pace;
    return true;
}

bool CampaignWalker::Order(const std::string& owner, int slot, int quantity)
{
    if (!Press(owner, TradePanel::ID_FIELD + slot, 1))
        return false;
    // The field may hold what was typed or added before: emptied first.
    for (int i = 0; i < 8; ++i)
        mHands.Key(plat::VK_BACK);
    mHands.Type(std::to_string(quantity));
    mHands.Key(plat::VK_RETURN);
    Changed();
    mWait = kPace;
    return true;
}

bool CampaignWalker::PageOn(const std::string& owner, int id, ScrollbarWidget& thumb)
{
    // Forward until the thumb stands at the track's end, then back to its start: what is looked
    // for may lie before the first card shown. False once both ends were reached.
    if (mPages >= kMaxPages)
        return false;
    if (!mPagingBack && thumb.mValue >= thumb.mMaxValue)
        mPagingBack = true;
    if (mPagingBack && thumb.mValue <= 0)
        return false;
    const std::optional<PlayerHands::Seen> bar = mHands.Find(owner, id);
    if (!bar) {
        mRefused = "the scrollbar of " + owner + " is not shown";
        return false;
    }
    Look();
    // A click on the track between the thumb and the end it goes to (the track's ends hold the
    // arrows' places): from the end inwards, the first point where the pointer lands on the
    // track itself.
    const bool horizontal = bar->mRect.mWidth >= bar->mRect.mHeight;
    const int length = horizontal ? bar->mRect.mWidth : bar->mRect.mHeight;
    const int from = thumb.GetThumbPosition(), to = from + thumb.GetThumbSize();
    for (int step = 1; step < 40; ++step) {
        const int at = mPagingBack ? length * step / 40 : length - length * step / 40;
        if (mPagingBack ? at >= from : at <= to)
            break;
        const double f = double(at) / length;
        if (mHands.ClickPart(*bar, horizontal ? f : 0.5, horizontal ? 0.5 : f)) {
            ++mCounts.clicks;
            ++mPages;
            mWait = kPace;
            return true;
        }
    }
    mRefused = "no place of the track of " + owner + "'s scrollbar beyond its thumb can be clicked";
    return false;
}

void CampaignWalker::Problem(const std::string& text)
{
    // A stop names the quest it came in, and what of it the walk was doing.
    const bool named = text.find("quest \"") != std::string::npos;
    mProblems.push_back(named || mFollowing.empty() ? text : text + " (" + mFollowing + ")");
    mDone = true;
}

bool CampaignWalker::Act()
{
    if (mDone)
        return false;
    GamePhase* phase = Phase();
    // The bowls of Glaze Selection are looked at while they show their glazes, whatever the
    // hands are doing.
    if (auto* host = phase != nullptr ? dynamic_cast<MgUi*>(phase->mPanels[PANEL_MINI_GAME]) : nullptr) {
        if (auto* glaze = dynamic_cast<MgGlaze*>(host->mGame))
            mBowls.Watch(*glaze, [this](const Widget* w) { return mHands.Listed(w).has_value(); });
        // The piece to move next is looked at for as long as a person needs before acting on
        // it; the round's first second passes before any move.
        if (MgSkeleton* game = host->mGame; game != nullptr && game->mStarted && !game->mFinished) {
            if (mRoundFrom < 0)
                mRoundFrom = mGame.mUpdateCount;
            const Widget* piece = Move(*phase, AimOf(*game));
            if (piece != mEyed || (piece != nullptr && !mHands.Listed(piece)))
                mEyedFrom = mGame.mUpdateCount;
            mEyed = piece;
        }
    } else {
        // Out of the games: the next one begins with its aim not reached.
        mAimReached = false;
        mAimReadAt = -1000;
    }
    if (mWait > 0) {
        --mWait;
        return true;
    }
    if (phase == nullptr) {
        if (mStarted) {
            Problem("the game screen closed");
            return false;
        }
        auto* menu = dynamic_cast<MainMenu*>(mGame.screens[SCREEN_MAIN_MENU]);
        if (menu != nullptr && !menu->mFadingIn && !menu->mFadingOut && mGame.mUpdateCount > 200 && Press<MainMenu>(0))  // Play
            mWait = 200;
        return true;
    }
    mStarted = true;
    if (++mSince > mPatience) {
        Problem("stuck " + Where(*phase) + " while: " + mPlan.why + (mRefused.empty() ? "" : " (" + mRefused + ")"));
        return false;
    }
    if (Modal(*phase) || AtPlace(*phase))
        return !mDone;
    if (!CountryIdle(*phase))
        return true;
    mTutorialOver = true;
    if (mTravelFrom >= 0 || mProducedOn >= 0)
        ReadCalendar();
    if (mTravelFrom >= 0) {
        mCounts.travelDays += mDay - mTravelFrom;
        mTravelFrom = -1;
        mHere = mGoingTo;  // the journey is over
    }
    if (mProducedOn >= 0) {
        if (mDay == mProducedOn) {
            Problem("production in the factory of " + CountryName(mGame, mPlan.country) + " made nothing: " + mPlan.why);
            return false;
        }
        mProducedOn = -1;
    }
    // The quest tab is looked at again after a talk or a sale (it shows what changed): opened
    // when another tab shows.
    if (auto* info = dynamic_cast<InfoPanel*>(phase->mPanels[PANEL_INFO]);
        info && (mTalking || mTabStale) && info->mCurrentTab != InfoPanel::TAB_QUESTS) {
        Press<InfoPanel>(InfoPanel::TAB_QUESTS);
        return true;
    }
    // The bar as drawn: the quest tab's rows (or the factory tab's columns, when that shows) and
    // the cash.
    {
        ScreenReader screen(mGame);
        if (!screen.Read()) {
            Problem("the game's screen cannot be drawn to be read");
            return false;
        }
        ReadTab(screen);
        ReadCash(screen);
        ReadFactoryTab(screen);
        if (mDone)
            return false;
    }
    if (mTalking) {
        AfterTalk();
        if (mDone)
            return false;
    }
    NoteFinished();
    if (mDone)
        return false;
    mLowestMoney = std::min(mLowestMoney, mMoney);
    if (ReadInventory(*phase))
        return true;
    Plan plan = Next();
    if (plan.task == Task::None) {
        mDone = true;
        return false;
    }
    mRepeats = plan.why == mPlan.why ? mRepeats + 1 : 0;
    if (mRepeats > kRepeats) {
        Problem("the same step again and again " + Where(*phase) + ": " + plan.why + (mRefused.empty() ? "" : " (" + mRefused + ")"));
        return false;
    }
    if (plan.why != mPlan.why)
        mGamesInPlan = 0;
    mPlan = plan;
    mSince = 0;
    auto* country = dynamic_cast<CountryMap*>(phase->mPanels[PANEL_COUNTRY_MAP]);
    (void)country;
    switch (plan.task) {
    case Task::Travel:
        ReadCalendar();  // the day the journey begins
        Press<CountryMap>(CountryMap::PLACE_TRAVEL);
        break;
    case Task::ReadRecipe:
        Press<InfoPanel>(InfoPanel::ID_RECIPES);
        break;
    case Task::ReadFactories:
        Press<InfoPanel>(InfoPanel::TAB_FACTORIES);
        break;
    case Task::ReadStock:
        mStockOpened = Press<InfoPanel>(InfoPanel::TAB_INVENTORY);
        mStockGrid = 0;
        mStockPage.clear();
        mHeldRead.clear();
        mStockRead.clear();
        break;
    case Task::None:
        break;
    case Task::Produce:
        Produce();
        break;
    case Task::ReadQuest:
        // The details button beside the quest's title on the tab.
        for (const PlayerHands::Seen& seen : mHands.Listing())
            if (seen.mOwner == PlayerHands::NameOf<MissionTarget>()) {
                Press(seen.mOwner, seen.mId, kPace);
                break;
            }
        break;
    default:
        if (Press<CountryMap>(plan.place) && plan.task == Task::Talk) {
            ++mCounts.talks;
            mTalking = true;
            mHeard.clear();
            std::string title;
            TabShows(title, mTabBefore);
            if (plan.who.empty())
                mAsked.insert(plan.country * 10 + plan.place);
        }
        break;
    }
    return !mDone;
}

bool CampaignWalker::Modal(GamePhase& phase)
{
    if (auto* award = dynamic_cast<Award*>(mGame.screens[SCREEN_AWARD])) {
        // The picture of the award just won covers the gallery until it is clicked away; then
        // the gallery closes.
        if (!award->mFadeIn && !award->mFadeOut && !Press<Award>(Award::ID_PICTURE))
            Press<Award>(Award::ID_CLOSE);
        return true;
    }
    if (auto* frame = dynamic_cast<TutorFrame*>(phase.mPanels[PANEL_TUTOR]); frame && !frame->IsClosed()) {
        if (mTutorialOver) {
            ReadTutorPage(phase);
            return true;
        }
        // The new player's tutorial: "Skip All", once a step that shows it has come in; the
        // other steps are paged on.
        if (++mFrameSince > kSettle && !Press<TutorFrame>(TutorFrame::EVENT_SKIP) && !Press<TutorFrame>(TutorFrame::EVENT_NEXT))
            Press<TutorFrame>(TutorFrame::EVENT_CATCHER);
        return true;
    }
    if (mTutorStep != 0) {
        // The pages a reward opened are over: the game goes on as before them.
        const PlayerProfile& p = mGame.GetCurrentProfile();
        if (p.tutorialStep != TutorialFinished)
            Problem("after the pages of tutorial step " + std::to_string(mTutorStep) + " the profile keeps tutorial step " +
                    std::to_string(p.tutorialStep));
        if (p.money != mTutorMoney)
            Problem("the tutorial pages from step " + std::to_string(mTutorStep) + " changed the money from $" +
                    std::to_string(mTutorMoney) + " to $" + std::to_string(p.money));
        mTutorStep = 0;
        return true;
    }
    if (phase.mPanels[PANEL_GAME_OVER] != nullptr) {
        Problem("the game-over rescue opened on day " + std::to_string(mGame.GetCurrentProfile().day));
        return true;
    }
    if (auto* warning = dynamic_cast<Warning*>(phase.mPanels[PANEL_WARNING])) {
        Problem("a warning: " + warning->mMessage + " (while: " + mPlan.why + ")");
        return true;
    }
    if (auto* question = dynamic_cast<UIPopupYesNo*>(phase.mPanels[PANEL_YES_NO])) {
        // Yes, clicked, to playing a mini-game again while the line is short; no to anything else.
        (void)question;
        Press<UIPopupYesNo>(mPlan.task == Task::Play ? UIPopupYesNo::ID_FIRST : UIPopupYesNo::ID_SECOND);
        return true;
    }
    if (auto* full = dynamic_cast<MissionFull*>(phase.mPanels[PANEL_MISSION_FULL])) {
        if (!full->mFadingIn && !full->mFadingOut && mHands.CanClick<MissionFull>(MissionFull::ID_OK))
            ReadDetails(phase);
        return true;
    }
    if (Mission* dialog = Dialog()) {
        if (!Listen(*dialog))
            return true;  // the page is read before anything is pressed
        if (dialog->mRewardScreen != nullptr) {
            if (Press<MissionReward>(MissionReward::ID_OK))
                ++mRewards;  // what it gave may open a country or a factory
            return true;
        }
        // Pages on, then accepts or hands in what is offered, and closes what only talks.
        for (int id : {int(Mission::ID_NEXT), int(Mission::ID_OK), int(Mission::ID_CLOSE)})
            if (mHands.CanClick<Mission>(id)) {
                Press<Mission>(id);
                return true;
            }
    }
    if (phase.mPanels[PANEL_MISSION_HOUSE] != nullptr)
        return true;  // the place screen slides in or out, or a step's effect plays
    if (auto* info = dynamic_cast<InfoPanel*>(phase.mPanels[PANEL_INFO]); info && info->IsShowRunning())
        return true;
    return false;
}

bool CampaignWalker::AtPlace(GamePhase& phase)
{
    if (phase.mPanels[PANEL_MINI_GAME] != nullptr) {
        mPanelSince = 0;  // the factory that comes back is given its time
        auto* host = static_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
        PlayMiniGame(phase, host->mGame != nullptr ? AimOf(*host->mGame) : 0);
        return true;
    }
    mInMiniGame = false;
    if (auto* book = dynamic_cast<Pottery*>(phase.mPanels[PANEL_POTTERY])) {
        ReadRecipeBook(*book);
        return true;
    }
    GamePanel* open = nullptr;
    int which = 0;
    for (int id : {PANEL_WORLD_MAP, PANEL_CELLAR, PANEL_SUPPLIER, PANEL_FACTORY})
        if (phase.mPanels[id] != nullptr) {
            open = phase.mPanels[id];
            which = id;
        }
    if (open == nullptr) {
        mPanelSince = 0;
        return false;
    }
    if (++mPanelSince < kSettle)
        return true;
    const bool fresh = mPanelSince == kSettle;  // the first look after it came in
    switch (which) {
    case PANEL_WORLD_MAP:
        if (ReadMap())
            break;
        if (mPlan.task == Task::Travel && mPlan.country < 0) {
            if (Press<WorldMap>(mHere))  // read: back to the country
                mPlan.task = Task::None;
        } else if (mPlan.task == Task::Travel) {
            if (Press<WorldMap>(mPlan.country)) {
                ++mCounts.trips;
                mTravelFrom = mDay;
                mGoingTo = mPlan.country;
                mPlan.task = Task::None;
            }
        } else if (fresh) {
            Press<WorldMap>(mHere);
        }
        break;
    case PANEL_SUPPLIER:
    case PANEL_CELLAR:
        Trade(phase, which);
        break;
    case PANEL_FACTORY: {
        auto* factory = static_cast<Factory*>(open);
        if (mPlan.task == Task::BuyFactory && factory->mMode == Factory::MODE_FOR_SALE) {
            if (!mHands.CanClick<Factory>(Factory::ID_CHOOSE)) {
                Problem("the factory in " + CountryName(mGame, mPlan.country) + " cannot be bought with $" + std::to_string(mMoney) +
                        ": its button is not there to be clicked");
                return true;
            }
            Press<Factory>(Factory::ID_CHOOSE, kSettle);
            ++mCounts.factoriesBought;
            mFactoryTabAfter = -1;  // its column changes: to be read again
            mPlan.task = Task::None;
            break;
        }
        // The recipe the factory is set to, as its screen shows it.
        ReadFactoryScreen();
        const auto set = mFactoryProduct.find(mHere);
        const int shown = set != mFactoryProduct.end() ? set->second : -1;
        if (mPlan.task == Task::Blueprint && factory->mMode == Factory::MODE_OWNED) {
            if (factory->mBpSelect == nullptr && shown != mPlan.product) {
                mPages = 0;
                mPagingBack = mPagedOut = false;
                mChosen = false;
                mChooserTried.clear();
                mChooserCountry = -1;
                if (fresh || mPanelSince % kSettle == 0)
                    Press<Factory>(Factory::ID_CHOOSE);
                if (mPanelSince > 4 * kSettle)
                    Problem("stuck " + Where(phase) + ": the blueprint chooser did not open (" + mRefused + ")");
                return true;
            }
            if (factory->mBpSelect != nullptr) {
                if (!factory->mBpSelect->mFadingIn && !factory->mBpSelect->mFadingOut && !mChosen)
                    ChooseInChooser(phase);
                return true;
            }
            mPlan.task = Task::Play;
        }
        if (mPlan.task == Task::Play && shown == mPlan.product) {
            // The production mini-games, each played where the line is short of what is asked,
            // again when a game ends short; the games judge the play and set the line.
            if (StartMiniGame())
                return true;
            mPlan.task = Task::None;
        }
        if (factory->mBpSelect == nullptr && !factory->mFadingOut)
            Press<Factory>(Factory::ID_EXIT, kSettle);
        break;
    }
    default:
        break;
    }
    return true;
}

void CampaignWalker::Trade(GamePhase& phase, int which)
{
    auto* panel = static_cast<TradePanel*>(phase.mPanels[which]);
    const Task task = which == PANEL_SUPPLIER ? Task::Buy : Task::Sell;
    const std::string owner = which == PANEL_SUPPLIER ? PlayerHands::NameOf<Supplier>() : PlayerHands::NameOf<Cellar>();
    // Left once the order is in (the cards paged through and the fields filled take acts of
    // their own), after a last look.
    if (mPlan.task != task && mPanelSince > kSettle) {
        Press(owner, TradePanel::ID_EXIT, kSettle);
        return;
    }
    if (mPlan.task != task) {
        mPages = 0;
        mPagingBack = mPagedOut = false;
        return;
    }
    const std::map<int, Card> cards = ReadCards(task == Task::Sell);
    if (task == Task::Buy) {
        // The shelves are looked over whole on the first visit to a country's supplier (the
        // strip paged to its end and back): what it sells and at what price, noted. The order
        // then keeps what is sold here, cut to what the purse holds at the prices shown.
        if (cards.empty() || std::any_of(cards.begin(), cards.end(), [](const auto& c) { return c.second.price <= 0; }))
            return;  // the prices come in after the cards
        for (const auto& [slot, card] : cards)
            mShelves[mHere][card.item] = card.price;
        if (!mShelvesBrowsed.count(mHere)) {
            if (!mPagedOut && PageOn(owner, TradePanel::ID_ITEM_BAR, *panel->mItemBar))
                return;
            mShelvesBrowsed.insert(mHere);
            mPages = 0;
            mPagingBack = mPagedOut = false;
            ReadCash();
            const std::map<int, int>& shelves = mShelves[mHere];
            std::erase_if(mPlan.buy, [&](const auto& line) { return !shelves.count(line.first); });
            if (!FitToPurse(mHere, mPlan.buy)) {
                mPlan.task = Task::None;  // nothing wanted is sold here: the walk plans again
                mPanelSince = kSettle;
                return;
            }
        }
    }
    // The card over a slot shows a material (supplier) or a line of the stock (cellar).
    auto shows = [&](const Card& card, int wanted) {
        return card.item == wanted && (task == Task::Buy || (card.shape == mPlan.rating1 && card.glaze == mPlan.rating2));
    };
    const int wanted = task == Task::Buy ? (mPlan.buy.empty() ? -1 : mPlan.buy.begin()->first) : mPlan.product;
    if (wanted >= 0) {
        for (const auto& [slot, card] : cards) {
            if (!shows(card, wanted))
                continue;
            const int quantity = task == Task::Buy ? mPlan.buy.begin()->second : mPlan.quantity;
            if (!Order(owner, slot, quantity))
                return;
            mPages = 0;
            mPagingBack = mPagedOut = false;
            if (task == Task::Buy) {
                mPlan.buy.erase(mPlan.buy.begin());
                ++mCounts.purchases;
                if (!mPlan.buy.empty())
                    return;
            } else {
                ++mCounts.sales;
                if (mPlan.lineIndex >= 0)
                    mQuests[mPlan.quest].sold.insert(size_t(mPlan.lineIndex));
                mTabStale = true;
            }
            mPlan.task = Task::None;
            mPanelSince = kSettle;  // look again before leaving
            return;
        }
        // Not among the cards shown: the strip is paged on, as far as it goes.
        if (!mPagedOut && PageOn(owner, TradePanel::ID_ITEM_BAR, *panel->mItemBar))
            return;
        mPagedOut = true;
    }
    if (task == Task::Buy)
        Problem("stuck " + Where(phase) + ": no card offers " + MaterialName(mGame, wanted) + " (" + mPlan.why + ")");
    else
        Problem("stuck " + Where(phase) + ": no card shows the stock to sell (" + mPlan.why + ")");
}

std::string CampaignWalker::Where(GamePhase& phase) const
{
    const std::string country = CountryName(mGame, mHere);
    for (auto [id, place] : {std::pair{int(PANEL_MINI_GAME), "in a mini-game of the factory"}, {int(PANEL_FACTORY), "at the factory"},
                             {int(PANEL_SUPPLIER), "at the supplier"}, {int(PANEL_CELLAR), "at the cellar"},
                             {int(PANEL_WORLD_MAP), "on the world map"}, {int(PANEL_MISSION), "in a dialog"}})
        if (phase.mPanels[id] != nullptr)
            return std::string(place) + " in " + country + " on day " + std::to_string(mDay);
    return "in " + country + " on day " + std::to_string(mDay);
}

void CampaignWalker::ChooseInChooser(GamePhase& phase)
{
    auto* factory = static_cast<Factory*>(phase.mPanels[PANEL_FACTORY]);
    BpSelect& chooser = *factory->mBpSelect;
    const std::string bp = PlayerHands::NameOf<BpSelect>();
    // The recipe's country as its page or caption in the recipe book named it; a recipe whose
    // page would not open is looked for under every country the chooser lists.
    const auto noted = mRecipeCountry.find(mPlan.product);
    const int known = noted != mRecipeCountry.end() ? noted->second : -1;
    auto stuck = [&](const std::string& what) {
        Problem("stuck " + Where(phase) + ": the blueprint chooser " + what + ", so " + ProductName(mGame, mPlan.product) +
                " cannot be made (" + mPlan.why + ")");
    };
    if (chooser.mView == BpSelect::VIEW_COUNTRIES) {
        // The countries of the recipes owned: the recipe's country, paged to when it lies past
        // the panel's edge.
        for (const PlayerHands::Seen& seen : mHands.Listing()) {
            const int country = seen.mId - BpSelect::ID_COUNTRY;
            if (seen.mOwner != bp || seen.mDisabled || country < 0 || country >= WorldMap::kCountryCount ||
                (known >= 0 ? country != known : mChooserTried.count(country) != 0))
                continue;
            if (Press(bp, seen.mId, kPace)) {
                mChooserCountry = country;
                mChooserTried.insert(country);
                mPages = 0;
                mPagingBack = mPagedOut = false;
                return;
            }
        }
        if (PageOn(bp, BpSelect::ID_SCROLLBAR, *chooser.mScrollbar))
            return;
        if (known >= 0)
            stuck("lists no recipe of " + CountryName(mGame, known));
        else
            stuck("offers it under none of the countries it lists");
        return;
    }
    if (chooser.mView != BpSelect::VIEW_BLUEPRINTS || mChooserCountry < 0)
        return;
    // The recipes of the country five at a time, each a picture: one met before is known by it,
    // another by the card that the pointer resting on it shows.
    ScreenReader screen(mGame);
    if (!screen.Read())
        return;
    for (const PlayerHands::Seen& row : mHands.Listing()) {
        if (row.mOwner != bp || row.mDisabled || row.mId < 0 || row.mId >= BpSelect::kRows)
            continue;
        const Rect& r = row.mRect;
        const std::vector<ScreenReader::Drawn> pictures = screen.PicturesIn(Rect(r.mX - 60, r.mY - 60, r.mWidth + 120, r.mHeight + 120));
        // The largest picture on the row (its button's own frame is a small one).
        const ScreenReader::Drawn* picture = nullptr;
        for (const ScreenReader::Drawn& drawn : pictures)
            if (r.Contains(drawn.mRect.mX + drawn.mRect.mWidth / 2, drawn.mRect.mY + drawn.mRect.mHeight / 2) &&
                (picture == nullptr || drawn.mRect.mWidth * drawn.mRect.mHeight > picture->mRect.mWidth * picture->mRect.mHeight))
                picture = &drawn;
        if (picture == nullptr)
            continue;
        auto name = mPictureNames.find(picture->mImage);
        if (name == mPictureNames.end()) {
            if (mRestingOn != picture->mImage) {
                if (mHands.Rest(row)) {
                    mRestingOn = picture->mImage;
                    mWait = kLookUpdates;
                }
                return;
            }
            mRestingOn = nullptr;
            // The card: its first line names the recipe.
            for (const ScreenReader::Drawn& card : screen.Shown())
                if (card.mImage == GM_BG_ITEM_OVER2)
                    for (const ScreenReader::Drawn& text : screen.TextsIn(Rect(card.mRect.mX, card.mRect.mY, card.mRect.mWidth, 50)))
                        if (ProductNamed(text.mText) >= 0)
                            mPictureNames[picture->mImage] = text.mText;
            name = mPictureNames.find(picture->mImage);
            if (name == mPictureNames.end()) {
                stuck("shows a recipe whose card names nothing the walker knows");
                return;
            }
        }
        if (ProductNamed(name->second) == mPlan.product) {
            if (Press(bp, row.mId, kSettle)) {
                ++mCounts.blueprints;
                mChosen = true;
                mPages = 0;
                mPagingBack = mPagedOut = false;
            }
            return;
        }
    }
    if (PageOn(bp, BpSelect::ID_SCROLLBAR, *chooser.mScrollbar))
        return;
    if (known >= 0) {
        stuck("offers no " + ProductName(mGame, mPlan.product).substr(4) + " among the recipes of " + CountryName(mGame, known));
        return;
    }
    // Not under this country: back to the countries, to look under the next.
    mChooserCountry = -1;
    mPages = 0;
    mPagingBack = mPagedOut = false;
    Press(bp, BpSelect::ID_CLOSE, kPace);
}

void CampaignWalker::Produce()
{
    // The production button under the factory's column on the head-up display's factory tab (the
    // column that named the country when the tab was read), the tab opened first when another
    // shows.
    const auto column = mFactoryColumn.find(mPlan.country);
    if (column == mFactoryColumn.end()) {
        Problem("the factory tab has no column for " + CountryName(mGame, mPlan.country));
        return;
    }
    const std::string owner = PlayerHands::NameOf<FactoryStatus>();
    // The production button in the column, which begins where an owned factory's name does (the
    // columns stand 145 apart).
    int button = -1, nearest = 145;
    for (const PlayerHands::Seen& seen : mHands.Listing()) {
        const int off = seen.mRect.mX + seen.mRect.mWidth / 2 - column->second;
        if (seen.mOwner == owner && seen.mId >= FactoryStatus::ID_PRODUCE && seen.mId < FactoryStatus::ID_PRODUCE + 10 && off >= 0 &&
            off < nearest) {
            button = seen.mId;
            nearest = off;
        }
    }
    if (button < 0 || !mHands.CanClick(owner, button)) {
        Press<InfoPanel>(InfoPanel::TAB_FACTORIES);
        return;
    }
    // The click is handled with the next update: the day is looked at when the country screen
    // is back (a production that cannot run opens a warning first).
    ReadCalendar();
    if (Press(owner, button, kPressPace)) {
        Changed();
        mProducedOn = mDay;
        ++mCounts.productionDays;
    }
}

bool CampaignWalker::StartMiniGame()
{
    // The line as the factory's screen showed it just now.
    const auto line = mLines.find(mPlan.product);
    if (line == mLines.end()) {
        Problem("the factory's screen does not show the line of " + ProductName(mGame, mPlan.product) + ": " + mPlan.why);
        return true;
    }
    const LineNotes record = line->second;
    int button = -1;
    if (record.rate < mPlan.rate)
        button = Factory::ID_MACHINE;
    else if (record.shape < mPlan.rating1)
        button = Factory::ID_SHAPING;
    else if (record.glaze < mPlan.rating2)
        button = Factory::ID_GLAZING;
    if (button < 0)
        return false;
    if (!mHands.CanClick<Factory>(button))
        return true;  // the factory's buttons come in with it
    if (++mGamesInPlan > kGamesPerSetUp) {
        Problem("after " + std::to_string(kGamesPerSetUp) + " mini-games product " + std::to_string(mPlan.product) + " has rate " +
                std::to_string(record.rate) + " and stars " + std::to_string(record.shape) + " and " +
                std::to_string(record.glaze) + ": " + mPlan.why);
        return true;
    }
    if (Press<Factory>(button, 3 * kSettle))
        Changed();
    return true;
}

int CampaignWalker::AimOf(const MgSkeleton& game) const
{
    if (dynamic_cast<const MgWine*>(&game))
        return mPlan.aimRate;
    if (dynamic_cast<const MgPuzzle*>(&game))
        return mPlan.rating1;
    if (dynamic_cast<const MgGlaze*>(&game))
        return mPlan.rating2;
    return 0;
}

bool CampaignWalker::AimReached(GamePhase& phase, const MgSkeleton& game, int aim)
{
    (void)phase;
    // The best result is the aim: nothing to read.
    const bool machine = dynamic_cast<const MgWine*>(&game) != nullptr;
    if (aim <= 0 || (!machine && aim >= 3))
        return false;
    if (mAimReached || mGame.mUpdateCount - mAimReadAt < kLookUpdates)
        return mAimReached;
    mAimReadAt = mGame.mUpdateCount;
    auto number = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos ? std::atoi(text.c_str()) : -1;
    };
    if (dynamic_cast<const MgGlaze*>(&game)) {
        // Six bowls on the first board, three more at each pass.
        int bowls = 0;
        for (const PlayerHands::Seen& seen : mHands.Listing())
            bowls += seen.mKind == PlayerHands::NameOf<MgGlazeSrc>();
        mAimReached = bowls >= 3 + 3 * (aim + 1);
        return mAimReached;
    }
    ScreenReader screen(mGame);
    if (!screen.Read())
        return false;
    if (machine) {
        // The products counted at the top right ("x4"): the rate is they and the level, at
        // least one, at the end.
        for (const ScreenReader::Drawn& text : screen.TextsIn(Rect(860, 170, 164, 80)))
            if (text.mText.size() > 1 && text.mText[0] == 'x' && number(text.mText.substr(1)) >= 0)
                mAimReached = number(text.mText.substr(1)) + 1 >= aim;
    } else {
        // The level in the clock: 2 once the first star's puzzles are solved, 3 at the second's.
        for (const ScreenReader::Drawn& text : screen.TextsIn(Rect(200, 50, 70, 40)))
            if (number(text.mText) >= 0)
                mAimReached = number(text.mText) >= aim + 1;
    }
    return mAimReached;
}

Widget* CampaignWalker::Move(GamePhase& phase, int aim, std::string* unclear)
{
    auto* host = dynamic_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
    MgSkeleton* game = host != nullptr ? host->mGame : nullptr;
    if (game == nullptr)
        return nullptr;
    auto* glaze = dynamic_cast<MgGlaze*>(game);
    if (game->mStarted && !game->mFinished && AimReached(phase, *game, aim))
        return glaze != nullptr ? mBowls.Spare(*glaze) : nullptr;
    return glaze != nullptr ? mBowls.Next(*glaze) : NextMove(phase, unclear);
}

void CampaignWalker::PlayMiniGame(GamePhase& phase, int aim)
{
    auto* host = static_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
    MgSkeleton* game = host->mGame;
    if (!mInMiniGame && game != nullptr) {
        mInMiniGame = true;
        mMovedInGame = false;
        mStalled = 0;
        mRoundFrom = -1;
        mEyed = nullptr;
        mResultNoted = false;
        mBowls.Forget();
        mGameFrom = mGame.mUpdateCount;
        mAimAt = -1;
        mLeftAtAim = -1;
        mLooks.clear();
        ++mCounts.miniGames;
        if (dynamic_cast<MgWine*>(game))
            ++mCounts.machineGames;
        else if (dynamic_cast<MgPuzzle*>(game))
            ++mCounts.shapingGames;
        else if (dynamic_cast<MgGlaze*>(game))
            ++mCounts.glazeGames;
    }
    // A bonus first, then the end button under the result, else the next piece or bowl (the
    // game looked at before its first).
    auto* glaze = dynamic_cast<MgGlaze*>(game);
    std::string unclear;
    Widget* move = Move(phase, aim, &unclear);
    if (!unclear.empty()) {
        Problem(mPlan.why + ": " + unclear);
        return;
    }
    auto* machine = dynamic_cast<MgWine*>(game);
    if (mAimReached && mAimAt < 0 && game != nullptr) {
        mAimAt = mGame.mUpdateCount;
        mLeftAtAim = glaze != nullptr ? glaze->mChances
                     : machine != nullptr ? MgWine::kEndRow - machine->mBottomRow
                                          : int(game->mHost->mCountdown * 100.0);
    }
    if (BonusPopup(phase) != nullptr) {
        Press<GetReward>(GetReward::ID_OK);
    } else if (game != nullptr && game->mFinished) {
        if (!mResultNoted) {
            mResultNoted = true;
            if (machine != nullptr)
                ++mCounts.results[0][machine->mFinalScore];
            else if (auto* shaping = dynamic_cast<MgPuzzle*>(game))
                ++mCounts.results[1][shaping->mStars];
            else if (glaze != nullptr)
                ++mCounts.results[2][glaze->mGrade];
            // The machine's rate asked is judged by the best of the line's games so far, which is
            // what the factory keeps; a line that names no rate asks 0.
            if (mCareful) {
                const int kind = machine != nullptr ? 0 : glaze != nullptr ? 2 : 1;
                const int asked = kind == 0 ? mPlan.aimRate : kind == 1 ? mPlan.rating1 : mPlan.rating2;
                int reached = kind == 0 ? machine->mFinalScore : kind == 1 ? static_cast<MgPuzzle*>(game)->mStars : glaze->mGrade;
                if (kind == 0)
                    reached = mBestRate[mPlan.why] = std::max(mBestRate[mPlan.why], reached);
                const int tryNo = ++mCarefulTries[{mPlan.why, kind}];
                int look = -1;
                if (!mLooks.empty()) {
                    std::nth_element(mLooks.begin(), mLooks.begin() + long(mLooks.size() / 2), mLooks.end());
                    look = mLooks[mLooks.size() / 2];
                }
                mCounts.careful.push_back({mPlan.why, kind, asked, reached, game->mHost->mScore, tryNo, int(mGame.mUpdateCount - mGameFrom),
                                          mAimAt < 0 ? -1 : mAimAt - mGameFrom, mLeftAtAim, look});
                if (reached < asked && tryNo >= kCarefulTries) {
                    const char* const games[] = {"Production Machine", "Refine Shaping", "Glaze Selection"};
                    Problem(mPlan.why + ": a careful player reached " + std::to_string(reached) + " of the " + std::to_string(asked) +
                            (kind == 0 ? " a day" : " stars") + " asked in the " + games[kind] + " in " + std::to_string(tryNo) +
                            " games");
                    return;
                }
            }
        }
        if (glaze != nullptr && mBowls.mLongestShow < BowlMemory::kLookUpdates) {
            Problem(mPlan.why + ": in Glaze Selection no bowl showed its glaze long enough to be seen (at most " +
                    std::to_string(mBowls.mLongestShow) + " updates in a row, a look takes " + std::to_string(BowlMemory::kLookUpdates) + ")");
            return;
        }
        Press<MgUi>(MgUi::ID_END);
    } else if (glaze != nullptr && move == nullptr && glaze->mStarted && !glaze->mFinished && !glaze->mBoxes.empty() &&
               std::all_of(glaze->mBoxes.begin(), glaze->mBoxes.end(),
                           [](const auto& b) { return b.second == nullptr || b.second->mUsed || (b.second->mReady && !b.second->mOpen); })) {
        // Every bowl of the board not yet used covered, and none seen to hold a glaze the piece lacks: a
        // player who knows the game sees this within a second.
        if (++mStalled < kStall)
            return;
        if (mBowls.mLongestShow < BowlMemory::kLookUpdates)
            Problem(mPlan.why + ": in Glaze Selection no bowl showed its glaze long enough to be seen (at most " +
                    std::to_string(mBowls.mLongestShow) + " updates in a row, a look takes " + std::to_string(BowlMemory::kLookUpdates) + ")");
        else
            Problem(mPlan.why + ": in Glaze Selection every bowl is covered and none was seen to hold a glaze the piece lacks");
    } else if (move != nullptr) {
        mStalled = 0;
        // A careful player looks for each tile it places (the first of a swap) and each bowl,
        // and looks at the machine's chute before each pick.
        auto* shaping = dynamic_cast<MgPuzzle*>(game);
        const bool finding = mCareful && (glaze != nullptr || (shaping != nullptr && shaping->mSelectedPiece < 0));
        const int eyed = mCareful && machine != nullptr ? kCarefulMachineLook : kLookUpdates + (finding ? kCarefulFind : 0);
        if (move != mEyed || mGame.mUpdateCount - mEyedFrom < eyed ||
            mGame.mUpdateCount - mRoundFrom < kFirstSecond)
            return;
        // The game is looked at before its first move only: its pictures are the same after.
        auto look = std::move(mLook);
        if (mMovedInGame)
            mLook = nullptr;
        const int looked = mGame.mUpdateCount - mEyedFrom;
        const bool clicked = Click(move, kMovePace);
        mLook = std::move(look);
        if (clicked) {
            mMovedInGame = true;
            ++mCounts.moves;
            if (machine != nullptr)
                mLooks.push_back(looked);
        }
    }
}

void CampaignWalker::ReadTutorPage(GamePhase& phase)
{
    auto* frame = static_cast<TutorFrame*>(phase.mPanels[PANEL_TUTOR]);
    const PlayerProfile& p = *phase.mProfile;
    if (frame->mStepId != mTutorStep) {
        if (mTutorStep == 0)
            mTutorMoney = p.money;
        mTutorStep = frame->mStepId;
        mFrameSince = 0;
        if (p.tutorialStep != mTutorStep)
            Problem("tutorial page " + std::to_string(mTutorStep) + " shows while the profile keeps step " + std::to_string(p.tutorialStep));
    }
    if (++mFrameSince < kSettle)
        return;
    if (mHands.CanClick<TutorFrame>(TutorFrame::EVENT_SKIP)) {
        Problem("tutorial page " + std::to_string(mTutorStep) + " offers Skip All, which would give the tutorial's gifts again");
        return;
    }
    for (int page : {int(TutorFrame::EVENT_NEXT), int(TutorFrame::EVENT_CATCHER)})
        if (mHands.CanClick<TutorFrame>(page)) {
            Press<TutorFrame>(page);
            ++mCounts.tutorPages;
            mFrameSince = 0;
            return;
        }
}

bool CampaignWalker::CountryIdle(GamePhase& phase) const
{
    auto* country = dynamic_cast<CountryMap*>(phase.mPanels[PANEL_COUNTRY_MAP]);
    return country != nullptr && !country->mBusy && country->mScene != nullptr && !country->mFadingIn && !country->mFadingOut &&
           country->mCountry == phase.mProfile->country;
}

void CampaignWalker::NoteFinished()
{
    const PlayerProfile& p = mGame.GetCurrentProfile();
    bool all = true;
    for (const auto& [id, record] : mGame.questTable) {
        auto state = p.quests.find(id);
        const bool finished = state != p.quests.end() && state->second.finished;
        all = all && finished;
        if (finished && !Quor::IsTutorialQuest(id) &&
            std::none_of(mFinished.begin(), mFinished.end(), [id = id](const Finished& f) { return f.quest == id; }))
            mFinished.push_back({id, int(p.day), int(p.money)});
    }
    if (all)
        mDone = true;
}

int CampaignWalker::Qualifying(int product, int rating1, int rating2) const
{
    int count = 0;
    for (const Piece& piece : mStock)
        if (piece.product == product && piece.shape >= rating1 && piece.glaze >= rating2)
            count += piece.quantity;
    return count;
}

int CampaignWalker::Held(int material) const
{
    const auto held = mHeld.find(material);
    return held != mHeld.end() ? held->second : 0;
}

int CampaignWalker::ProductNamed(const std::string& goods) const
{
    // "Sunrise Plates" names the Sunrise Plate; "Ball Clay" a material.
    for (const auto& [id, record] : mGame.blueprintTable) {
        const std::string& n = record.Name;
        if (goods == n || goods == n + "s" || goods == n + "es" ||
            (!n.empty() && n.back() == 'y' && goods == n.substr(0, n.size() - 1) + "ies"))
            return id;
    }
    return -1;
}

int CampaignWalker::MaterialNamed(const std::string& goods) const
{
    for (const auto& [id, record] : mGame.sourceTable)
        if (goods == record.Name)
            return id;
    return -1;
}

int CampaignWalker::CountryNamed(const std::string& name) const
{
    for (const auto& [id, record] : mGame.countryMapTable)
        if (name == record.Name)
            return id;
    return -1;
}

bool CampaignWalker::Met(const QuestLine& line) const
{
    switch (line.mKind) {
    case QuestLine::HAND_OVER:
        if (const int product = ProductNamed(line.mGoods); product >= 0)
            return Qualifying(product, std::max(1, line.mShape), std::max(1, line.mGlaze)) >= line.mCount;
        if (const int material = MaterialNamed(line.mGoods); material >= 0)
            return Held(material) >= line.mCount;
        return false;
    case QuestLine::PAY:
        return mMoney >= line.mCount;
    case QuestLine::FACTORY: {
        // As the factory's screen last showed it.
        const int country = CountryNamed(line.mCountry), product = ProductNamed(line.mGoods);
        const auto set = mFactoryProduct.find(country);
        const auto record = mLines.find(product);
        return Owned(country) && set != mFactoryProduct.end() && set->second == product && record != mLines.end() &&
               record->second.rate >= line.mCount && record->second.shape >= std::max(1, line.mShape) &&
               record->second.glaze >= std::max(1, line.mGlaze);
    }
    default:
        return false;
    }
}

bool CampaignWalker::TabShows(std::string& title, std::string& step)
{
    // What the quest tab showed when last looked at (ReadTab).
    title = mTabTitle;
    step = mTabStep;
    return !title.empty();
}

void CampaignWalker::ReadDetails(GamePhase& phase)
{
    (void)phase;
    if (mPlan.task == Task::ReadQuest) {
        std::string title;
        std::vector<std::string> shown;
        if (!ReadDetailsPanel(title, shown))
            return;  // read again at the next look
        QuestNotes notes;
        for (const std::string& line : shown)
            notes.lines.emplace_back(line);
        mQuests[title] = notes;
        mPlan.task = Task::None;
        // Its first line says whom it was taken from, and where.
        const auto first = std::find_if(notes.lines.begin(), notes.lines.end(), [](const QuestLine& l) { return l.mKind == QuestLine::TALK; });
        const char* const places[] = {"Cellar", "Supplier", "Mission House"};
        if (first != notes.lines.end() && mOfferedAt.first >= 0 && mOfferedAt.second >= 0 && mOfferedAt.second < 3 &&
            (CountryNamed(first->mCountry) != mOfferedAt.first || strcasecmp(first->mPlace.c_str(), places[mOfferedAt.second]) != 0)) {
            Problem("quest \"" + title + "\" says \"" + first->mText + "\", but it was offered at the " +
                    places[mOfferedAt.second] + " in " + CountryName(mGame, mOfferedAt.first) + ": heard \"" + mWords + "\"");
            return;
        }
        mOfferedAt = {-1, -1};
    }
    Press<MissionFull>(MissionFull::ID_OK, kSettle);
}

void CampaignWalker::AfterTalk()
{
    Changed();  // a talk may take goods or give them
    mTalking = false;
    std::string title, step;
    TabShows(title, step);
    const std::string heard = mHeard.empty() ? "nobody spoke" : "heard \"" + mHeard + "\"";
    if (!mPlan.who.empty()) {
        if (mHeard.find(mPlan.who + ":") == std::string::npos) {
            Problem("quest \"" + mPlan.quest + "\" says \"" + mPlan.line + "\", but " + mPlan.who + " is not there: " + heard);
            return;
        }
        mWords = mHeard;
        // The tab's step moves on once the talk took what the lines before it asked.
        if (title == mPlan.quest && step == mTabBefore && ++mTalks[mPlan.quest + "|" + mPlan.line] >= 2) {
            Problem("quest \"" + mPlan.quest + "\": after \"" + mPlan.line + "\" twice, with what its lines ask for in hand, the tab still says \"" +
                    step + "\": " + heard);
            return;
        }
    } else if (!title.empty()) {
        mWords = mHeard;  // the offer of a new quest
        mOfferedAt = {mPlan.country, mPlan.place};
    }
}

CampaignWalker::Plan CampaignWalker::AskAround()
{
    mFollowing = mLastTitle.empty() ? "after the tutorial, before any quest" : "after quest \"" + mLastTitle + "\"";
    // The country the player is in, then those the last words named, in their order; in each
    // the places those words named first.
    std::vector<int> countries{mHere};
    std::vector<std::pair<size_t, int>> named;
    for (const auto& [id, record] : mGame.countryMapTable)
        if (size_t at = mWords.find(record.Name); at != std::string::npos)
            named.push_back({at, id});
    std::sort(named.begin(), named.end());
    named.erase(std::remove_if(named.begin(), named.end(), [&](const auto& n) { return !Released(n.second); }), named.end());
    // Then, as someone always has work for a trader, the other countries open on the map, the
    // nearest first.
    std::vector<std::pair<int, int>> open;
    for (int id = 0; id < WorldMap::kCountryCount; ++id)
        if (Released(id))
            open.push_back({Ticket(id), id});
    std::sort(open.begin(), open.end());
    for (auto [at, id] : open)
        named.push_back({std::string::npos, id});
    for (auto [at, id] : named)
        if (std::find(countries.begin(), countries.end(), id) == countries.end())
            countries.push_back(id);
    std::string lower = mWords;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::vector<std::pair<size_t, int>> places;
    for (auto [word, place] : {std::pair{"mission house", int(CountryMap::PLACE_MISSION)}, {"cellar", int(CountryMap::PLACE_CELLAR)},
                               {"supplier", int(CountryMap::PLACE_SUPPLIER)}}) {
        const size_t at = lower.find(word);
        places.push_back({at, place});
    }
    std::stable_sort(places.begin(), places.end());
    std::string where;
    for (int country : countries) {
        for (auto [at, place] : places) {
            if (mAsked.count(country * 10 + place))
                continue;
            Plan plan;
            plan.task = Task::Talk;
            plan.place = place;
            plan.country = country;
            plan.why = "ask for work at place " + std::to_string(place) + " in " + CountryName(mGame, country) +
                       (mLastTitle.empty() ? "" : " after quest \"" + mLastTitle + "\"");
            return Go(country, plan);
        }
        where += (where.empty() ? "" : ", ") + CountryName(mGame, country);
    }
    if (!MapFresh())
        return LookAtMap("see where else to ask for work");
    Problem("after " + (mLastTitle.empty() ? std::string("the tutorial") : "quest \"" + mLastTitle + "\"") +
            " nobody offers work at the mission house, the cellar or the supplier of " + where +
            (mWords.empty() ? "" : "; the last words heard: \"" + mWords + "\""));
    return {};
}

CampaignWalker::Plan CampaignWalker::Next()
{
    if (mHere < 0)
        return LookAtMap("see where the player is");
    std::string title, step;
    if (!TabShows(title, step))
        return AskAround();
    if (title != mLastTitle) {
        mAsked.clear();
        mLastTitle = title;
    }
    mFollowing = "quest \"" + title + "\"";
    auto notes = mQuests.find(title);
    if (notes == mQuests.end()) {
        Plan plan;
        plan.task = Task::ReadQuest;
        plan.quest = title;
        plan.why = "read the details of quest \"" + title + "\"";
        return plan;
    }
    const std::vector<QuestLine>& lines = notes->second.lines;
    size_t at = 0;
    while (at < lines.size() && lines[at].mText != step)
        ++at;
    if (at == lines.size()) {
        Problem("quest \"" + title + "\": the tab's step \"" + step + "\" is not among the lines its details showed");
        return {};
    }
    size_t talk = at;
    while (talk < lines.size() && lines[talk].mKind != QuestLine::TALK)
        ++talk;
    if (talk == lines.size()) {
        Problem("quest \"" + title + "\": no line from \"" + step + "\" on says whom to see");
        return {};
    }
    if (at < talk && mStockAt != mChanges) {
        // What is held, from the inventory tab, before deciding what the lines still want.
        Plan plan;
        plan.task = Task::ReadStock;
        plan.why = "look at the inventory tab for quest \"" + title + "\"";
        return plan;
    }
    for (size_t k = at; k < talk; ++k)
        if (!notes->second.sold.count(k) && !Met(lines[k])) {
            mFollowing = "quest \"" + title + "\": " + lines[k].mText;
            Plan plan = ForLine(title, k, lines[k]);
            if (plan.task != Task::None)
                plan.why = "quest \"" + title + "\": " + lines[k].mText + (plan.why.empty() ? "" : ": " + plan.why);
            return plan;
        }
    const QuestLine& line = lines[talk];
    mFollowing = "quest \"" + title + "\": " + line.mText;
    Plan plan;
    plan.task = Task::Talk;
    plan.country = CountryNamed(line.mCountry);
    for (auto [word, place] : {std::pair{"Mission House", int(CountryMap::PLACE_MISSION)}, {"Cellar", int(CountryMap::PLACE_CELLAR)},
                               {"Supplier", int(CountryMap::PLACE_SUPPLIER)}})
        if (strcasecmp(line.mPlace.c_str(), word) == 0)
            plan.place = place;
    plan.who = line.mWho;
    plan.quest = title;
    plan.line = line.mText;
    plan.lineIndex = int(talk);
    plan.why = "quest \"" + title + "\": " + line.mText;
    if (plan.country < 0 || plan.place < 0) {
        Problem("quest \"" + title + "\": \"" + line.mText + "\" names no country and place of the map");
        return {};
    }
    return Go(plan.country, plan);
}

CampaignWalker::Plan CampaignWalker::ForLine(const std::string& quest, size_t index, const QuestLine& line)
{
    const int product = ProductNamed(line.mGoods);
    const int shape = std::max(1, line.mShape), glaze = std::max(1, line.mGlaze);
    Plan plan;
    switch (line.mKind) {
    case QuestLine::HAND_OVER:
        if (product >= 0)
            return Make(product, shape, glaze, line.mCount);
        if (const int material = MaterialNamed(line.mGoods); material >= 0)
            return BuyMaterials({{material, line.mCount - Held(material)}});
        break;
    case QuestLine::PAY:
        Problem("quest \"" + quest + "\" says \"" + line.mText + "\", the bar shows $" + std::to_string(mMoney));
        return {};
    case QuestLine::FACTORY:
        if (const int country = CountryNamed(line.mCountry); product >= 0 && country >= 0)
            return SetUp(country, product, line.mCount, shape, glaze);
        break;
    case QuestLine::SELL: {
        if (product < 0)
            break;
        for (const Piece& piece : mStock)
            if (piece.product == product && piece.shape < 3 && piece.glaze < 3 && piece.quantity >= line.mCount) {
                plan.task = Task::Sell;
                plan.product = product;
                plan.rating1 = piece.shape;
                plan.rating2 = piece.glaze;
                plan.quantity = line.mCount;
                plan.place = CountryMap::PLACE_CELLAR;
                plan.quest = quest;
                plan.line = line.mText;
                plan.lineIndex = int(index);
                plan.why = "sell " + std::to_string(line.mCount) + " " + line.mGoods;
                return plan;
            }
        const auto record = mLines.find(product);
        const bool seen = record != mLines.end();
        const int r1 = seen ? std::min(record->second.shape, 2) : 1, r2 = seen ? std::min(record->second.glaze, 2) : 1;
        int held = 0;
        for (const Piece& piece : mStock)
            if (piece.product == product && piece.shape == r1 && piece.glaze == r2)
                held = piece.quantity;
        return Make(product, r1, r2, line.mCount - held + Qualifying(product, r1, r2));
    }
    default:
        break;
    }
    Problem("quest \"" + quest + "\": the walker cannot tell what \"" + line.mText + "\" asks for");
    return {};
}

bool CampaignWalker::Owned(int country) const
{
    const auto column = mFactoryTab.find(country);
    return column != mFactoryTab.end() && column->second != FACTORY_CLOSED && column->second != FACTORY_FOR_SALE;
}

CampaignWalker::Plan CampaignWalker::LookAtFactories() const
{
    Plan plan;
    plan.task = Task::ReadFactories;
    plan.why = "look at the factory tab";
    return plan;
}

int CampaignWalker::FactoryFor(int product) const
{
    for (const auto& [country, set] : mFactoryProduct)
        if (Owned(country) && set == product)
            return country;
    if (Owned(mHere))
        return mHere;
    int best = -1, cheapest = INT_MAX;
    for (const auto& [country, state] : mFactoryTab)
        if (Owned(country) && Ticket(country) < cheapest) {
            best = country;
            cheapest = Ticket(country);
        }
    return best;
}

CampaignWalker::Plan CampaignWalker::ReadRecipe(int product)
{
    Plan plan;
    plan.task = Task::ReadRecipe;
    plan.product = product;
    plan.why = "read the recipe of " + ProductName(mGame, product) + " in the recipe book";
    return plan;
}

CampaignWalker::Plan CampaignWalker::Make(int product, int rating1, int rating2, int quantity)
{
    if (!mRecipes.count(product) && !mNoPage.count(product))
        return ReadRecipe(product);
    if (mFactoryTabAfter != mRewards)
        return LookAtFactories();
    const int factory = FactoryFor(product);
    if (factory < 0) {
        Problem("the factory tab shows no factory owned");
        return {};
    }
    const auto set = mFactoryProduct.find(factory);
    const auto record = mLines.find(product);
    const bool seen = record != mLines.end();
    if (set == mFactoryProduct.end() || set->second != product || !seen || record->second.rate < 1 ||
        record->second.shape < rating1 || record->second.glaze < rating2)
        return SetUp(factory, product, std::max(1, seen ? record->second.rate : 1), rating1, rating2, false);
    const std::map<int, int> wanted = Shortfall(product, quantity - Qualifying(product, rating1, rating2));
    if (!wanted.empty())
        return BuyMaterials(wanted);
    Plan plan;
    plan.task = Task::Produce;  // from the head-up display's factory list
    plan.country = factory;
    plan.why = "produce product " + std::to_string(product) + " in the factory of country " + std::to_string(factory);
    return plan;
}

std::map<int, int> CampaignWalker::Shortfall(int product, int pieces) const
{
    std::map<int, int> wanted;
    const auto recipe = mRecipes.find(product);
    if (recipe == mRecipes.end())
        return wanted;  // its page could not be opened
    for (auto [material, qty] : recipe->second) {
        const int short_ = qty * pieces - Held(material);
        if (short_ > 0)
            wanted[material] = short_;
    }
    return wanted;
}

CampaignWalker::Plan CampaignWalker::SetUp(int country, int product, int rate, int rating1, int rating2, bool rateAsked)
{
    if (!mRecipes.count(product) && !mNoPage.count(product))
        return ReadRecipe(product);
    if (mFactoryTabAfter != mRewards)
        return LookAtFactories();
    const auto column = mFactoryTab.find(country);
    Plan plan;
    plan.place = CountryMap::PLACE_FACTORY;
    plan.country = country;
    if (!Owned(country)) {
        if (column == mFactoryTab.end() || column->second != FACTORY_FOR_SALE) {
            Problem("the factory tab shows the factory in " + CountryName(mGame, country) + " neither owned nor for sale");
            return {};
        }
        plan.task = Task::BuyFactory;
        plan.why = "buy the factory of country " + std::to_string(country);
        return Go(country, plan);
    }
    const auto record = mLines.find(product);
    const bool games = !(record != mLines.end() && record->second.rate >= rate && record->second.shape >= rating1 &&
                         record->second.glaze >= rating2);
    // The factory starts a mini-game only with the materials of one piece in store.
    if (const std::map<int, int> wanted = Shortfall(product, 1); games && !wanted.empty())
        return BuyMaterials(wanted);
    plan.task = Task::Blueprint;
    plan.product = product;
    plan.rate = rate;
    plan.aimRate = rateAsked ? rate : 0;
    plan.rating1 = rating1;
    plan.rating2 = rating2;
    plan.why = "set the factory of country " + std::to_string(country) + " to product " + std::to_string(product) +
               (games ? " and play its games" : "");
    return Go(country, plan);
}

bool CampaignWalker::FitToPurse(int country, std::map<int, int>& buy) const
{
    // At the prices last seen on the country's shelves, with room for a price that rises while
    // buying; only what the purse holds, the largest share first: no grinding. An order whose
    // prices were never seen is left whole until the shelves show them.
    const int money = mMoney;
    double cost = 0;
    const auto shelves = mShelves.find(country);
    for (auto [material, count] : buy) {
        if (shelves == mShelves.end() || !shelves->second.count(material))
            return !buy.empty();
        cost += shelves->second.at(material) * count * 1.2;
    }
    if (cost > money) {
        const double share = money / cost;
        for (auto& [material, count] : buy)
            count = int(count * share);
        std::erase_if(buy, [](const auto& line) { return line.second <= 0; });
    }
    return !buy.empty();
}

CampaignWalker::Plan CampaignWalker::BuyMaterials(const std::map<int, int>& wanted)
{
    // What each supplier sells, as its shelves showed it; a supplier not yet looked over may sell
    // anything.
    auto sells = [&](int country, int material) {
        auto shelves = mShelves.find(country);
        return shelves != mShelves.end() && shelves->second.count(material) != 0;
    };
    auto unknown = [&](int country) { return mShelvesBrowsed.count(country) == 0; };
    Plan plan;
    plan.task = Task::Buy;
    plan.place = CountryMap::PLACE_SUPPLIER;
    for (auto [material, count] : wanted)
        if (unknown(mHere) || sells(mHere, material))
            plan.buy[material] = count + kSpare;
    if (!plan.buy.empty()) {
        const std::map<int, int> whole = plan.buy;
        if (!FitToPurse(mHere, plan.buy)) {
            // What the order would have cost at the prices its shelves showed, and what was held.
            std::string order;
            int price = 0;
            const auto shelves = mShelves.find(mHere);
            for (auto [material, count] : whole) {
                const int each = shelves != mShelves.end() && shelves->second.count(material) ? shelves->second.at(material) : 0;
                price += each * count;
                order += (order.empty() ? "" : ", ") + std::to_string(count) + " " + MaterialName(mGame, material) + " at $" +
                         std::to_string(each);
            }
            Problem("materials cannot be paid: the order at the supplier of " + CountryName(mGame, mHere) + " (" + order +
                    ") costs $" + std::to_string(price) + ", and the bar shows $" + std::to_string(mMoney) +
                    " held, not enough for one of them");
            return {};
        }
        plan.country = mHere;
        plan.why = "buy materials";
        return plan;
    }
    // The nearest released country whose shelves showed the first material wanted; else the
    // nearest whose supplier was not looked over yet.
    const int material = wanted.begin()->first;
    int best = -1, cheapest = INT_MAX;
    for (bool looking : {false, true}) {
        for (int country = 0; country < WorldMap::kCountryCount; ++country)
            if (Released(country) && (looking ? unknown(country) : sells(country, material)) && Ticket(country) < cheapest) {
                best = country;
                cheapest = Ticket(country);
            }
        if (best >= 0)
            break;
    }
    if (best < 0 && !MapFresh())
        return LookAtMap("see where material " + std::to_string(material) + " may be sold");
    if (best < 0) {
        auto source = mGame.sourceTable.find(material);  // the name its card would show
        Problem((source != mGame.sourceTable.end() ? source->second.Name : "material " + std::to_string(material)) +
                " was on the shelves of no released country's supplier looked over");
        return {};
    }
    plan.country = best;
    plan.why = (sells(best, material) ? "buy material " : "look for material ") + std::to_string(material);
    return Go(best, plan);
}

bool CampaignWalker::MapFresh() const
{
    const auto notes = mMap.find(mHere);
    return notes != mMap.end() && notes->second.read && notes->second.after == mRewards &&
           notes->second.tickets.size() == notes->second.open.size();
}

bool CampaignWalker::Released(int country) const
{
    const auto notes = mMap.find(mHere);
    return country == mHere || (notes != mMap.end() && notes->second.open.count(country) != 0);
}

int CampaignWalker::Ticket(int country) const
{
    const auto notes = mMap.find(mHere);
    if (notes == mMap.end())
        return kUnknownTicket;
    const auto ticket = notes->second.tickets.find(country);
    return ticket != notes->second.tickets.end() ? ticket->second : kUnknownTicket;
}

CampaignWalker::Plan CampaignWalker::LookAtMap(const std::string& why)
{
    Plan look;
    look.task = Task::Travel;  // to the travel office, and back without a journey
    look.country = -1;
    look.why = "look at the world map to " + why;
    return look;
}

CampaignWalker::Plan CampaignWalker::Go(int country, Plan plan)
{
    if (country == mHere)
        return plan;
    if (!MapFresh())
        return LookAtMap(plan.why);
    if (!Released(country)) {
        Problem(CountryName(mGame, country) + " is locked on the world map: " + plan.why);
        return {};
    }
    if (mMoney < Ticket(country)) {
        Problem("the ticket to country " + std::to_string(country) + " cannot be paid: " + plan.why);
        return {};
    }
    Plan travel;
    travel.task = Task::Travel;
    travel.country = country;
    travel.why = "travel to country " + std::to_string(country) + " to " + plan.why;
    return travel;
}

} // namespace xdesk
