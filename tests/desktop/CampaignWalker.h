// A player who follows the quests of the campaign on the real screens of a running game, from a
// new profile (the tutorial skipped through its "Skip All", or played first) to the last quest:
// at every update it looks at the quest it is on, as the quest tab and the quest's details show
// it (whom to see and where, how many of what, the stars and rate asked), and does what its next
// step needs; with no quest on the tab it asks around for work where the last words it heard
// pointed. It keeps notes of what it read and heard, as a player does, and acts only through
// the input a player has (PlayerHands: clicks on the controls the screen lists and the pointer
// reaches, the pointer left resting on a thing to see its box, keys, typed quantities): it talks
// to the characters and accepts and hands in through the dialog, confirms the rewards and awards,
// reads the tutorial pages a reward opens, travels through the world map, buys at the supplier,
// sells at the cellar (paging their strips), buys factories, chooses blueprints in the chooser,
// plays the production mini-games from what their screens show at a person's pace, counted in
// the game's updates (the games judge the play and set the result) and produces from the
// head-up display's factory tab.
// What it knows it reads off the screen as drawn (ScreenReader: the texts and pictures of a
// whole drawing, where each stands): the dialog's speaker and words; the money on the bar and the
// day on its calendar; on the world map, which countries are open (their buttons enabled) and,
// with the pointer resting on each, the ticket its box writes (the country it is in costs $0);
// the supplier's cards (material and price for one, looked over whole on the first visit to each
// country) and the cellar's (dinnerware and the stars of its shape and glaze); what it holds from
// the inventory tab (each picture named once by the box under the resting pointer, its count,
// the stars beside it); a recipe's country and materials from the recipe book, found in the grid
// by the captions under the pointer; the recipe each factory is set to, with its rate and stars,
// from the factory's screen; which factories are owned or for sale from the bar's factory tab;
// the blueprint chooser's recipes by their pictures or the card under the pointer. The names it
// reads it turns into the game's ids through the tables' names alone. It reads again what may
// have changed: the map and the factory tab after a reward, what it holds after a trade, a talk,
// a production or a mini-game.
// It never grinds for money: when a step cannot be paid, that is a problem of the campaign; when
// a step cannot be taken, or the screens say other than the game does, the problem names the
// quest and says where the player is stuck and what the screen said.
#pragma once

#include "tests/desktop/BowlMemory.h"
#include "tests/desktop/PlayerHands.h"
#include "tests/desktop/QuestLine.h"
#include "tests/desktop/ScreenMoves.h"
#include "tests/desktop/ScreenReader.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Quor {
class GameApp;
class GamePhase;
class Image;
class MgSkeleton;
class ScrollbarWidget;
class Pottery;
class TradePanel;
class Mission;
class Widget;
} // namespace Quor

namespace xdesk {

class CampaignWalker {
public:
    // What a finished quest left: its id and the day and money just after its rewards.
    struct Finished {
        int quest = 0;
        int day = 0;
        int money = 0;
    };
    // What the player did on the way.
    struct Counts {
        int talks = 0;        // dialogs opened
        int clicks = 0;       // buttons pressed and fields filled
        int trips = 0;        // journeys
        int travelDays = 0;
        int purchases = 0;    // orders at a supplier
        int sales = 0;        // sales at a cellar
        int productionDays = 0;
        int miniGames = 0;    // production mini-games played
        int machineGames = 0, shapingGames = 0, glazeGames = 0;  // of them, by kind
        int moves = 0;        // pieces and bowls clicked in the mini-games
        int tutorPages = 0;   // tutorial pages a reward opened, read through
        int blueprints = 0;   // blueprints chosen in a factory
        int factoriesBought = 0;
        // What the mini-games ended with: the Production Machine's rate, the stars of Refine
        // Shaping and of Glaze Selection -> games.
        std::map<int, int> results[3];
        // Each game of the Production Machine, Refine Shaping and Glaze Selection played by a
        // careful player: the line it was played for, the game (0 machine, 1 shaping, 2 glazing),
        // the rate (0 where the line names none) or stars asked and reached (the machine's best
        // of the line's games, which the factory keeps), the rows ordered, puzzles solved or
        // pieces glazed, which try for the line it was, the updates it took and those until its
        // screen showed the aim won (-1: never), and what was left then: of the machine's rows,
        // of Refine Shaping's clock, in updates, of Glaze Selection's chances; and in the machine,
        // the updates a pick was looked at before its click (the median of the game's; -1 in the
        // other games), the pace the walk kept.
        struct Careful {
            std::string line;
            int game = 0, asked = 0, reached = 0, done = 0, tryNo = 0, updates = 0, aimAt = -1, leftAtAim = -1, look = -1;
        };
        std::vector<Careful> careful;
    };

    // `send` carries the mini-games' clicks to the game's window.
    CampaignWalker(Quor::GameApp& game, Send send);

    // Looks at the game after an update and acts. False once the walk is over: the last quest
    // is finished, or a problem stops it.
    bool Act();
    // Words read before the walk began (the tutorial's last page), kept as the last words heard.
    void Heard(const std::string& words) { mWords = words; }
    // Keys pressed and characters typed.
    int Keys() const { return mHands.mKeys; }

    // Called before each act on the screen (a press, a click, a production) but the pieces of a
    // mini-game after its first: the player looks at what the screen shows. A place's screen is
    // looked at only the first times it is met in a country.
    std::function<void()> mLook;

    std::vector<Finished> mFinished;
    std::vector<std::string> mProblems;
    Counts mCounts;
    int mLowestMoney = 1 << 30;  // the least money held after the tutorial
    int mPatience = 40000; // updates one step may take before the walk gives up
    // A careful player (set by the test, or by QUOR_CAREFUL_PLAYER for a whole walk): in Refine
    // Shaping and Glaze Selection each tile and bowl is looked for kCarefulFind updates more, in
    // the Production Machine each pick is looked at for kCarefulMachineLook updates, and a rate
    // or star count asked must be reached within kCarefulTries games of each kind for a line.
    bool mCareful = false;

private:
    // What the walker is doing at a place it opens.
    enum class Task { None, Talk, Buy, Sell, Travel, BuyFactory, Blueprint, Play, Produce, ReadQuest, ReadRecipe, ReadFactories, ReadStock };
    struct Plan {
        Task task = Task::None;
        int country = -1;  // where it happens
        int place = -1;    // the place button of the country screen
        std::map<int, int> buy;  // material -> count
        int product = 0, quantity = 0, rating1 = 1, rating2 = 1;  // to sell, to set, to reach
        int rate = 0;
        // The rate the quest's line asks, the aim of the Production Machine; 0 where the line
        // names none (a delivery, a sale): the machine is then played as well as it goes.
        int aimRate = 0;
        std::string why;
        std::string who;       // Talk: the character the quest names; empty when asking for work
        std::string quest;     // the quest's title as the tab shows it
        std::string line;      // the quest's line being followed, as shown
        int lineIndex = -1;    // its place among the quest's lines
    };
    // A running quest as its details showed it, and what the walker noted of it.
    struct QuestNotes {
        std::vector<QuestLine> lines;
        std::set<size_t> sold;  // the sale lines the walker's sales answered
    };

    Quor::GamePhase* Phase() const;
    Quor::Mission* Dialog() const;
    // A click on the control of this owner's class and id, found in what the screen lists and
    // reached by the pointer, after a look; false, with nothing done, when it is not there to be
    // clicked (the reason is kept for the message of a walk that stops).
    bool Press(const std::string& owner, int id, int pace);
    template <typename T>
    bool Press(int id, int pace = kPressPace)
    {
        return Press(PlayerHands::NameOf<T>(), id, pace);
    }
    // A click on a widget the screen shows (a piece of a mini-game), after a look.
    bool Click(const Quor::Widget* widget, int pace);
    // A quantity typed into a trade slot's field, then Enter.
    bool Order(const std::string& owner, int slot, int quantity);
    // The thumb of a scrollbar paged on by a click on its track's far end (its near end once
    // half the pages allowed are turned).
    bool PageOn(const std::string& owner, int id, Quor::ScrollbarWidget& thumb);
    // In the factory's blueprint chooser: the next click towards the plan's product.
    void ChooseInChooser(Quor::GamePhase& phase);
    // Production from the head-up display's factory tab: the tab, then the country's button.
    void Produce();
    std::string Where(Quor::GamePhase& phase) const;
    void Look();
    bool Modal(Quor::GamePhase& phase);
    // A tutorial step a reward opened after the tutorial: read and paged on.
    void ReadTutorPage(Quor::GamePhase& phase);
    bool AtPlace(Quor::GamePhase& phase);
    // At a supplier or cellar: the order once it came in, then the exit.
    void Trade(Quor::GamePhase& phase, int which);
    // At an owned factory: the next mini-game the line is short of; false when none is.
    bool StartMiniGame();
    // In a mini-game: the next click, towards `aim`, the result the quest's line asks of this
    // game (the rate, or the stars; 0: the best the game gives) and no further.
    void PlayMiniGame(Quor::GamePhase& phase, int aim);
    // The result the plan's line asks of the game in play: the Production Machine's rate, the
    // stars of Refine Shaping or of Glaze Selection.
    int AimOf(const Quor::MgSkeleton& game) const;
    // Whether the game in play has come as far as `aim`, as its screen shows: the products the
    // machine counts ("x4") with the least level, one, added; the level Refine Shaping writes
    // (it rises at the passes of the first and second star); the bowls of Glaze Selection's
    // board (three more at each pass). Once reached, it stays so for the game.
    bool AimReached(Quor::GamePhase& phase, const Quor::MgSkeleton& game, int aim);
    // The piece or bowl to click next: towards the aim while it is not reached; once it is, a
    // bowl of Glaze Selection seen to hold a glaze the piece does not lack (the chances spent,
    // which ends the game), and nothing in the others (their clock or chute ends them). When the
    // pictures the move is chosen by cannot be told apart, `unclear` says which.
    Quor::Widget* Move(Quor::GamePhase& phase, int aim, std::string* unclear = nullptr);
    bool CountryIdle(Quor::GamePhase& phase) const;
    // The next thing to do for the quest the player is on; a plan with no task when the walk is
    // over or stuck (a problem says why).
    Plan Next();
    // The next thing to do for a line of the quest the tab shows.
    Plan ForLine(const std::string& quest, size_t index, const QuestLine& line);
    // With no quest on the tab: the next place to ask for work.
    Plan AskAround();
    // The quest tab's visible rows: its first quest's title and its open step; empty when none.
    // While another tab shows: what it showed when last looked at.
    bool TabShows(std::string& title, std::string& step);
    // While the quest tab shows: its rows as drawn (a quest's title at the list's left, the open
    // step indented beside its tick box), noted for TabShows.
    void ReadTab(const ScreenReader& screen);
    // The details panel of the quest on the tab: its lines read into the notes, then closed.
    void ReadDetails(Quor::GamePhase& phase);
    // The details panel as drawn: the quest's title at its top and each line beside its tick
    // box (a line that wraps joined again); false while they cannot be read.
    bool ReadDetailsPanel(std::string& title, std::vector<std::string>& lines);
    // What the dialog shows now (who speaks and the page's words), read from the screen once the
    // page stands, and noted; false while the page cannot be read yet.
    bool Listen(const Quor::Mission& dialog);
    // A talk ended: checks that the character the quest names spoke, and counts the talk.
    void AfterTalk();
    // To have `quantity` pieces of a product with at least these ratings in stock.
    Plan Make(int product, int rating1, int rating2, int quantity);
    // To have the factory of a country ready for the product at these ratings and rate.
    // `rateAsked`: the line names the rate (a production); else the machine, when it must be
    // played, is played as well as it goes.
    Plan SetUp(int country, int product, int rate, int rating1, int rating2, bool rateAsked = true);
    Plan BuyMaterials(const std::map<int, int>& wanted);
    // The factory tab's columns as drawn, noted while the tab shows: a column that names a
    // country is its factory, "For Sale :" under the name when it is for sale, else owned; a
    // country no column names has no factory to buy.
    void ReadFactoryTab(const ScreenReader& screen);
    // While the inventory tab shows and the notes of what is held are stale: the next step of
    // reading it (a picture's name from the box under the resting pointer, a grid paged on);
    // false when there is nothing to do.
    bool ReadInventory(Quor::GamePhase& phase);
    // What the owned factory's screen shows: the recipe it is set to, the rate and the stars of
    // that recipe's line, noted.
    void ReadFactoryScreen();
    // What is held may have changed (a trade, a talk, a production, a mini-game).
    void Changed() { ++mChanges; }
    // Owned as the factory tab's column for the country last showed.
    bool Owned(int country) const;
    // To open the factory tab and read it.
    Plan LookAtFactories() const;
    // To open the recipe book at a product's page and note its materials.
    Plan ReadRecipe(int product);
    // In the recipe book: the next click towards the plan's page (or the next picture of the grid
    // looked at), or out.
    void ReadRecipeBook(Quor::Pottery& book);
    // The open page of the recipe book: the recipe's country and materials, noted.
    void ReadRecipePage();
    // What the card over each order field of the supplier or cellar shows now: its material or
    // dinnerware, its stars and its price for one; by slot.
    struct Card {
        int item = -1, shape = 0, glaze = 0, price = 0;
    };
    std::map<int, Card> ReadCards(bool cellar) const;
    // An order (material -> count) cut to the money held at the prices the country's shelves
    // showed; false when nothing is left of it.
    bool FitToPurse(int country, std::map<int, int>& buy) const;
    // The day the bar's calendar shows, noted.
    void ReadCalendar();
    // The money the bar at the bottom writes ("$12345"), noted whenever the bar is shown.
    void ReadCash();
    void ReadCash(const ScreenReader& screen);
    // The materials missing for `pieces` pieces of a product.
    std::map<int, int> Shortfall(int product, int pieces) const;
    Plan Go(int country, Plan plan);
    // The world map as read from the country the player is in, since the last quest finished (a
    // reward may open a country).
    bool MapFresh() const;
    // Open on the map as last read from here (the country the player is in always is).
    bool Released(int country) const;
    // The ticket from here, as the map's box showed it with the pointer resting on the country
    // (dearer than any when not read yet).
    int Ticket(int country) const;
    // To the travel office to read the map, and back.
    Plan LookAtMap(const std::string& why);
    // At the world map: which countries are open, noted from the buttons enabled, then the ticket
    // to each, from the box the map shows while the pointer rests on it; false once all is read
    // (or the notes were fresh).
    bool ReadMap();
    bool Met(const QuestLine& line) const;
    // The ids of goods named as the screens name them; -1 when none is.
    int ProductNamed(const std::string& goods) const;
    int MaterialNamed(const std::string& goods) const;
    int CountryNamed(const std::string& name) const;
    int Qualifying(int product, int rating1, int rating2) const;
    int Held(int material) const;
    int FactoryFor(int product) const;
    void Problem(const std::string& text);
    void NoteFinished();

    static constexpr int kPressPace = 25;

    Quor::GameApp& mGame;
    Send mSend;
    PlayerHands mHands;
    std::string mRefused;    // what the last click that could not be made wanted
    int mTravelFrom = -1;    // the day a journey began, until the country screen is back
    int mGoingTo = -1;       // where that journey goes
    int mProducedOn = -1;    // the day a production was clicked, until the country screen is back
    int mPages = 0;          // scrollbar pages turned looking for one thing
    bool mPagingBack = false;  // the thumb reached the track's end: paging back
    bool mPagedOut = false;    // both ends reached: what was looked for is not there
    BowlMemory mBowls;       // Glaze Selection's bowls as seen
    int mRoundFrom = -1;     // the update the mini-game's play began
    const Quor::Widget* mEyed = nullptr;  // the piece to move next, looked at
    int mEyedFrom = 0;       // since this update
    bool mResultNoted = false;
    bool mAimReached = false;  // the game in play came as far as the line asks
    int mAimReadAt = -1000;  // the update its screen was last read for that
    int mStalled = 0;        // updates a covered board stood with no bowl known to open
    std::map<std::pair<std::string, int>, int> mCarefulTries;  // line and game -> games played
    std::map<std::string, int> mBestRate;  // line -> the best rate its Production Machine games ended with
    int mGameFrom = 0;       // the update the mini-game opened
    int mAimAt = -1;         // the update its screen first showed what the line asks (-1: not yet)
    int mLeftAtAim = -1;     // Refine Shaping's clock (updates) or Glaze Selection's chances left then
    std::vector<int> mLooks; // the machine's picks of the game: updates each was looked at before its click
    std::map<std::string, QuestNotes> mQuests;  // by title
    std::string mLastTitle;  // the quest last seen on the tab
    // The quest and line the walk is following ("quest "T": line"), or what came last ("after
    // quest "T""): every problem names it.
    std::string mFollowing = "at the start, before any quest";
    std::string mWords;      // the words of the last quest dialog heard (who spoke, what was said)
    std::string mHeard;      // who spoke in the talk under way, and what, page by page
    std::pair<const void*, int> mPageRead{nullptr, -1};  // the dialog's page last read (its speech, its number)
    bool mTalking = false;   // a talk plan's dialog is under way
    std::string mTabBefore;  // the tab's step when the talk began
    std::string mTabTitle, mTabStep;  // what the quest tab showed when last looked at
    bool mTabStale = true;   // a talk or sale since: the tab is to be looked at again
    std::pair<int, int> mOfferedAt{-1, -1};  // the country and place where the quest being read was offered
    std::set<int> mAsked;    // country * 10 + place asked for work since the tab emptied
    std::map<std::string, int> mTalks;  // quest and line -> talks, to catch a step that never readies
    Plan mPlan;
    int mWait = 0;           // updates to let pass before the next look
    int mSince = 0;          // updates since the plan began
    int mPanelSince = 0;     // updates a place panel has been open
    bool mStarted = false;   // the game screen was reached
    bool mDone = false;
    int mRepeats = 0;        // plans in a row with the same aim
    int mFrameSince = 0;     // updates the tutorial frame has been open
    int mTutorStep = 0;      // the reward's tutorial step being read
    int mTutorMoney = 0;     // the money when it came
    int mGamesInPlan = 0;    // mini-games started for the plan
    bool mInMiniGame = false;
    bool mMovedInGame = false;   // a piece of the mini-game was clicked: it was looked at
    bool mTutorialOver = false;  // the new player's tutorial is behind: a frame now comes from a reward
    // The world map as read from a country: the countries whose buttons were enabled.
    struct MapNotes {
        bool read = false;
        std::set<int> open;
        std::map<int, int> tickets;  // open country -> the ticket the map's box showed
        int after = -1;  // reward screens confirmed when it was read
    };
    std::map<int, MapNotes> mMap;  // by the country read from
    MapNotes mMapReading;    // the map being read, before it tells where the player is
    int mHere = -1;          // the country the player is in: the one whose ticket the map showed as $0, or the journey's end
    int mRewards = 0;        // reward screens confirmed: what they gave may change the map or the factories
    int mDay = 0;            // the day the bar's calendar showed when last read
    int mResting = -1;       // the country of the map the pointer was left resting on
    std::map<int, std::map<int, int>> mRecipes;  // product -> material -> count, as the recipe book's page showed
    std::set<int> mNoPage;  // products whose page the recipe book would not open
    std::map<int, int> mRecipeCountry;  // product -> the country its page or caption named
    struct Caption {
        int product = -1, country = -1;
    };
    std::map<int, Caption> mCaptions;  // the recipe book's grid: button -> what its caption under the pointer said
    int mCaptionAt = -1;     // the grid's button the pointer rests on, waiting for a look
    std::map<int, int> mFactoryTab;  // country -> what its factory tab column showed: FACTORY_FOR_SALE, or FACTORY_READY for owned
    std::map<int, int> mFactoryColumn;  // country -> where the factory tab writes its name (an owned one's column begins there)
    int mFactoryTabAfter = -1;  // reward screens confirmed when it was read; -1: to be read
    int mMoney = 0;          // the money the bar showed when last looked at
    std::map<int, std::map<int, int>> mShelves;  // country -> material -> price for one, as the supplier's cards showed
    std::set<int> mShelvesBrowsed;  // countries whose supplier's strip was paged through end to end
    std::map<std::string, int> mLooksAt;  // the screens of places looked at, and how often

    // What the inventory tab showed when last read whole: the materials with their counts, and
    // the dinnerware by the stars of its shape and glaze.
    struct Piece {
        int product = 0, shape = 0, glaze = 0, quantity = 0;
    };
    std::map<int, int> mHeld;   // material -> count
    std::vector<Piece> mStock;
    int mChanges = 0;           // acts since the start that may change what is held
    int mStockAt = -1;          // mChanges when the tab was last read whole
    bool mStockOpened = false;  // the inventory tab was opened for a reading (both grids on their first page)
    int mStockGrid = 0;         // the grid being read: materials, then dinnerware
    std::string mStockPage;     // what the grid's last page showed, to tell when paging no longer turns
    const Quor::Image* mRestingOn = nullptr;  // the picture under the resting pointer, waiting for its box
    std::map<int, int> mHeldRead;   // what the reading under way found
    std::vector<Piece> mStockRead;
    std::map<const Quor::Image*, std::string> mPictureNames;  // the name the box under the pointer gave a picture
    // What each factory's screen showed: the recipe it is set to (-1: none), and each recipe's
    // line with its rate and stars.
    struct LineNotes {
        int rate = 0, shape = 0, glaze = 0;
    };
    std::map<int, int> mFactoryProduct;  // country -> product
    std::map<int, LineNotes> mLines;     // product -> line
    bool mChosen = false;                // the plan's recipe was clicked in the chooser, which closes
    int mChooserCountry = -1;            // the country whose recipes the chooser was asked to list
    std::set<int> mChooserTried;         // countries of the chooser looked under for a recipe without a page
};

} // namespace xdesk
