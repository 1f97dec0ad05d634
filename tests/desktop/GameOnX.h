// The game program run on an X server of its own (1024 x 768 x 24, software drawing), driven
// through the server's test extension (XInput): clicks, keys and typing, and screenshots of the
// desktop compared with stored pictures within a tolerance once the screen stands still, with the
// moving parts masked.
#pragma once

#include "game/shell/PlayerProfile.h"
#include "graphics/Image.h"
#include "tests/desktop/ScreenMatch.h"
#include "tests/desktop/XSession.h"
#include "widgets/WidgetWatch.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace xdesk {

// How long, and over how many screenshots, a screen stands unchanged before it counts as settled:
// a settled screen unlike the stored picture fails the comparison at once.
constexpr std::chrono::milliseconds kSettled = 5s;
constexpr int kStillShots = 12;
// The same across a trip between countries.
constexpr std::chrono::milliseconds kSettledAfterATrip = 60s;
// How long a screen stands unchanged before it is stored as a run's picture.
constexpr std::chrono::milliseconds kStored = 3s;

// The head-up display's calendar: its animation shows the frame of its last redraw, and the
// week's number the edges of its last drawing.
constexpr Mask kCalendarMask{0, 740, 62, 28};
constexpr Mask kWeekMask{76, 618, 88, 96};
// The arrow that points at the head-up display's inventory tab for a while after a trade: it
// comes and goes by the clock.
constexpr Mask kInventoryHint{430, 628, 120, 100};

// Masks covering the area but for the kept rectangles.
std::vector<Mask> MaskAllBut(const Mask& area, const std::vector<Mask>& kept);
// Masks of the pixels that are not black in the picture tests/data/<picture> (1024 x 768) and
// lie outside the rectangles excepted; the whole screen when the picture cannot be read.
std::vector<Mask> MasksFromPicture(const std::string& picture, const std::vector<Mask>& except = {});

// The masks of a country screen of the sample content. Above the head-up display's band only
// the name bar, the place buttons of the country (England unless given), the display's parts that reach
// up and the rectangles asked for are compared: the sky strip and the scenery cross the rest.
// Where the picture `moving` (what changed in a minute of the country, looked at) shows the
// scenery over those, it is left out too, but not over the rectangles asked for, which lie on
// top. Birds crossing a button pass: a still screen waits.
std::vector<Mask> CountryViewMasks(const std::string& moving, const std::vector<Mask>& alsoKept = {},
                                   int country = 0);

// The place buttons of a country screen of the sample content (160 x 140 each), in the order of
// their types (cellar, supplier, mission house, travel office, factory where there is one).
std::vector<Mask> PlaceRects(int country);

// The boxes a country's city lights may light: their kinds, sizes and phases are drawn at random
// on each start, so that what one run's watch saw of them does not hold for the next.
std::vector<Mask> CountryLightMasks(int country);

// The home folder of one run, "run" inside the scratch folder, made.
std::string MakeHome(const quortest::TempDir& dir);

// The masks of a country screen under a box or question: of the country only the rectangles
// kept are compared (its scenery and lights may rest anywhere), and the calendar is left out.
std::vector<Mask> CountryUnder(const std::vector<Mask>& kept);

// Where the game run by the current test records the texts it draws (the text recorder's file):
// a file named after the test in the folder QUOR_TEXT_WATCH_DIR; empty when that is not set.
std::string TextWatchFile();

// The folder of the program under test as the runs see it: below the test program's scratch
// folder, it links to everything beside the program in the build (the archive the build made
// among it) and holds the program itself (GameProgram), so that what the game writes beside
// itself (its error log, a crash report) stays below the scratch folder. GameOnX starts the
// program of the build (GAME_TOOL) from there.
std::string GameFolder();
std::string GameProgram();

// A new player as the game makes one (every country, factory, production line and record of the
// sample content's game data, read from the archive beside the program), named `name`.
Quor::PlayerProfile NewPlayer(const std::string& name);

// Ada, past the tutorial with $5,000 on day 12, saved in `country` (England open too).
Quor::PlayerProfile PlayerPastTheTutorial(int country);

// Writes the five save files below `home`'s data folder, where the program started by GameOnX
// with that home looks: slot 0 holds the player (the current profile), the others are blank.
void WriteProfiles(const std::string& home, const Quor::PlayerProfile& player);

// Reads slot 0's save file below `home`'s data folder; false when it is missing or unreadable.
bool ReadSlot0(const std::string& home, Quor::PlayerProfile& player);
// The bytes of slot 0's save file; empty when it is missing.
std::vector<uint8_t> Slot0Bytes(const std::string& home);

// Points of the sample content's pictures that tell a screen apart: the parchment of the main
// menu's name banner, and of the question popup beside its question.
struct Probe {
    int x, y;
    uint32_t rgb;
};
constexpr Probe kMainMenuShown{240, 120, 0xF1E3C2};
constexpr Probe kQuestionShown{512, 300, 0xE9D6AC};
// The ids of the main menu's buttons: along the bottom edge the game, options, awards, high
// scores and quit; on a developer's menu four more, 8 to 11, captioned "Source Editor",
// "BluePrint Editor" (it opens the company identity), "NPC Editor" and "Quest Editor".
constexpr int kMainMenuPlay = 0;
constexpr int kMainMenuOptions = 3;
constexpr int kMainMenuAwards = 4;
constexpr int kMainMenuScores = 5;
constexpr int kMainMenuQuit = 6;
constexpr int kMainMenuEditor = 8;
constexpr int kMainMenuCompany = 9;
// Where the stored main menu (desktop/menus/main.png) shows the pointer: on the profile page's
// OK, where the first start pressed it last. The runs that come back to the same menu wait for
// that picture with this place left out.
constexpr Mask kMenuRunPointer{714, 409, 68, 68};
// The first line of the main menu's greeting: "Welcome," for a new player, "Welcome back," for
// one who has played, so it differs between the runs that come back to the stored menu (the
// choice of word has tests of its own); the name under it is compared.
constexpr Mask kMenuGreeting{499, 599, 176, 22};
// Where a screen stored before the pointer first moved shows it: in the middle, where the program
// puts it as its window comes up.
constexpr Mask kStartPointer{478, 350, 68, 68};
// The tutorial's box at the top right, its frame and all; the sky beside it moves.
constexpr Mask kTutorBox{610, 10, 402, 268};
// The words of the tutorial's box, above its buttons.
constexpr Mask kTutorWords{620, 20, 390, 190};
// The head-up display's menu button, shown once a game screen is up.
constexpr Probe kGameShown{940, 686, 0x8D5B38};

// The screenshots the README shows (docs/<docs>), each taken whole, pointer and moving parts and
// all, when its stored screen tests/data/<golden> is made again with QUOR_UPDATE_GOLDEN.
struct ReadmeShot {
    const char* docs;
    const char* golden;
};
extern const ReadmeShot kReadmeShots[3];

// Where a press lands on the control controls[index] of a listing: its middle, unless a control
// listed after it (drawn over it, and taking the mouse first) lies within a few pixels of that;
// then the nearest point of the control that is that far from all of them (a whole-screen
// catcher under a page's buttons is pressed beside them). The middle when it has no such point.
Quor::Point OpenPoint(const std::vector<Quor::WidgetWatch::Seen>& controls, size_t index);

class GameOnX {
public:
    // Starts Xvfb and the game (`program`, run in `folder`) with the data and settings folders
    // below `home`, the extra environment entries (each in the place of a default of its name,
    // as SDL_AUDIODRIVER=disk for the dummy driver) and the command-line arguments. With no
    // program, only the server is started and the folders made: the test runs a game of its own
    // on the display, with the environment that `Environment` gives.
    GameOnX(const std::string& program, const std::string& folder, const std::string& home,
            const std::vector<std::string>& env = {}, const std::vector<std::string>& args = {});
    ~GameOnX();

    bool Up() const { return mPid > 0 && mServer.Up(); }
    bool ServerUp() const { return mServer.Up(); }
    // The environment entries (NAME=value) the program is given: the display, the drivers, the
    // data, settings and runtime folders below the home.
    const std::vector<std::string>& Environment() const { return mEnvironment; }
    const std::string& Display() const { return mServer.Display(); }
    std::string ErrorOutput() const { return ReadText(mLog + ".err"); }

    // The desktop as 0xFFRRGGBB pixels; empty when the screenshot failed.
    std::vector<uint32_t> Desktop();
    // The same into `px`, whose storage serves again (a wait reads the screen many times a
    // second); false when the screenshot failed.
    bool Desktop(std::vector<uint32_t>& px);

    // From now on screenshots and stored pictures are compared by the colours of 16 bits per
    // pixel (5, 6 and 5 bits) that the program draws with on the X server, so that a picture
    // drawn without a display, at full colour, compares with the screen.
    void CompareAtSixteenBits() { mSixteenBits = true; }

    void Move(int x, int y);
    void Click(int x, int y);
    void Drag(int x0, int y0, int x1, int y1);
    void Key(const std::string& keys, std::chrono::milliseconds between = std::chrono::milliseconds(12));
    void Type(const std::string& text);

    // How far a screenshot may differ from its stored picture; the default holds otherwise.
    void SetTolerance(const Tolerance& tolerance) { mTolerance = tolerance; }

    // Waits until the desktop matches the stored picture tests/data/<golden> within the
    // tolerance, both masked (so a picture stored whole, moving parts and all, compares as well),
    // or until it has settled on another picture (then at once, unless no wait has ended on a
    // settled screen since the start or the last Changed; a screen still showing what the last
    // wait ended on is waited for up to the limit); with QUOR_UPDATE_GOLDEN set, waits as
    // Settle does and stores the whole screenshot of that still screen. Empty when it matches,
    // else what differs, with the pictures of the difference written (see ReportDifference).
    std::string Still(const std::string& golden, const std::vector<Mask>& masks = {},
                      std::chrono::milliseconds limit = kLimit);
    // The same wait, also with QUOR_UPDATE_GOLDEN set; `settled` is how long another picture
    // must stand before the wait ends (longer across a trip, whose show stands still a while).
    std::string WaitFor(const std::string& golden, const std::vector<Mask>& masks = {},
                        std::chrono::milliseconds limit = kLimit, std::chrono::milliseconds settled = kSettled);

    // Waits until screenshots half a second apart have agreed, masked and within the tolerance,
    // for the time `still` on a picture other than the one the last wait ended on and more than a
    // faded screen; false when none came. A picture to be stored stands longer: a page fading in
    // by steps, or one whose program is busy loading, may hold a frame for half a second.
    bool Settle(const std::vector<Mask>& masks = {}, std::chrono::milliseconds limit = kLimit,
                std::chrono::milliseconds still = 500ms);

    // Waits until the desktop, masked as by the last wait, no longer shows the picture that wait
    // ended on, which is then forgotten (a screen that comes back looking the same counts as new).
    bool Changed(std::chrono::milliseconds limit = kLimit);

    // Screenshots for the time given, one every kRetryPause or so, each compared, masked, with the
    // picture the last wait ended on: empty when all of them match it within the tolerance, else
    // what differs.
    std::string Hold(std::chrono::milliseconds time, const std::vector<Mask>& masks = {});

    // What moves on the screen in the time given: white where any screenshot differed from the
    // first, black elsewhere; empty when no screenshot could be taken.
    std::vector<uint32_t> Watch(std::chrono::milliseconds time);

    // Asks the program to end, as the end of the desktop session does (SIGTERM).
    void End();
    // Sends the program a signal: SIGINT as Ctrl+C in the terminal that started it, SIGHUP as
    // that terminal closing.
    void Signal(int signal);
    // Asks the game's window to close, as a window manager's close button does; false when no
    // window of the game took the request.
    bool CloseWindow();

    // The game's controls as its widget listing (QUOR_WIDGET_WATCH) shows them now; empty before
    // the first listing.
    std::vector<Quor::WidgetWatch::Seen> Controls() const;
    // Waits until the control of the kind and id that reports to an object of the class `owner`
    // is on the screen, enabled, and has stood in one place for two looks at the listing (a panel
    // that slides in moves its controls); false when none came within the limit.
    bool Find(const std::string& owner, int id, Quor::WidgetWatch::Seen& found,
              std::chrono::milliseconds limit = kLimit, const std::string& kind = "ButtonWidget");
    // The same for the control of that owner, id and kind that shows the text `label` (a button's
    // caption): where one screen lies over another of the same class, both may list a control of
    // the id.
    bool FindLabelled(const std::string& owner, int id, const std::string& label, Quor::WidgetWatch::Seen& found,
                      std::chrono::milliseconds limit = kLimit, const std::string& kind = "ButtonWidget");
    // Finds that control (a button unless another kind is named) and clicks it where a player
    // would, see OpenPoint; false, with nothing clicked, when it was not found within the limit.
    bool Press(const std::string& owner, int id, const std::string& kind = "ButtonWidget",
               std::chrono::milliseconds limit = kLimit);
    // Presses the control, and again while `next` does not come (each look at it may wait some
    // seconds): a page clicked before it has shown long enough stays up, and the player clicks it
    // again. False when nothing was pressed or `next` never came.
    bool PressUntil(const std::string& owner, int id, const std::function<bool()>& next);
    // The same, until the screen within `area` no longer shows what it showed before the first
    // click (a page's words, clear of the pointer and of buttons that pulse): a page turns.
    bool PressUntilTurned(const std::string& owner, int id, const Mask& area);
    // The same for the button found by FindLabelled.
    bool PressLabelled(const std::string& owner, int id, const std::string& label);
    // The same for a control shown greyed (disabled), as a player tries one that is not open to
    // him; false, with nothing clicked, when no such greyed control came.
    bool PressGreyed(const std::string& owner, int id);
    // Moves the pointer onto the control, found as by Find, where Press would click it (to show
    // what pointing at it shows); false, with the pointer left, when it was not found.
    bool PointAt(const std::string& owner, int id);
    // Waits until no control that reports to an object of the class `owner` is listed (with an
    // id, no control of that id), as when its screen or box has gone; false when one stays.
    bool Gone(const std::string& owner, std::optional<int> id = std::nullopt,
              std::chrono::milliseconds limit = kLimit);
    // From a shop keeper's greeting into the shop, whose panel is `shop` (its class: the cellar
    // or the supplier): the greeting's OK (or NEXT) pressed until the shop's exit stands still (a
    // press while the speech is still being written out only completes it). False when the shop
    // did not come.
    bool PastTheGreeting(const std::string& shop);
    // Waits until the control of the kind (found as by Find, enabled or not) holds the text: a
    // quantity field's contents, a button's label.
    bool Holds(const std::string& owner, int id, const std::string& text, const std::string& kind = "EditWidget",
               std::chrono::milliseconds limit = kLimit);

    // Waits until the pixel at (x, y) is the colour 0xRRGGBB, each channel within the tolerance.
    bool Shows(int x, int y, uint32_t rgb, int tolerance = 8, std::chrono::milliseconds limit = kLimit);

    // From the main menu into the game of a player past the tutorial: the game button, clicked
    // again while the menu still fades in and does not hear it, until the head-up display shows.
    bool IntoTheGame();
    // Waits until the main menu's title board is gone, as after its game button.
    bool MainMenuGone();

    // From the game screen back to the main menu by the menu question's Yes (the game saves), then
    // out by the main menu's quit question: the exit status, as WaitForExit gives it.
    int QuitFromGame();

    // Waits for the program to end; its exit status, or -1 when it did not end in the limit
    // or was killed by a signal.
    int WaitForExit(std::chrono::milliseconds limit = kLimit);

private:
    // The bits of each colour a screenshot keeps: all, or those of a 16-bit screen.
    uint32_t Channels() const;
    // Find's wait, for an enabled or a greyed control; `at` is where a press lands on it.
    bool Look(const std::string& owner, int id, const std::string& kind, bool greyed,
              Quor::WidgetWatch::Seen& found, Quor::Point& at, std::chrono::milliseconds limit,
              const std::string* label = nullptr);
    // Look's control pressed (or, with press false, pointed at) where a press lands on it.
    bool Reach(const std::string& owner, int id, const std::string& kind, bool greyed, std::chrono::milliseconds limit,
               const std::string* label, bool press);

    // The masks given and the pointer's: the program draws its cursor on a thread of its own,
    // centred on where it last saw the pointer, so a screenshot may show it at the place the
    // last move went to or still at the one before (at the start, the middle of the screen).
    std::vector<Mask> WithPointer(const std::vector<Mask>& masks) const;
    void PointerAt(int x, int y);

    // What differs between a screenshot and the picture it should match; the pictures are kept.
    std::string Differs(const std::string& name, const std::vector<uint32_t>& px, const std::vector<uint32_t>& want);

    XServer mServer;
    std::string mHome;
    std::string mLog;
    std::string mWidgets; // the game's widget listing
    std::vector<uint32_t> mLast;  // the picture the last wait ended on
    std::vector<uint32_t> mLastWhole; // the same screen, nothing left out
    std::vector<Mask> mLastMasks; // and what it left out
    // The screenshots a wait compares, their storage kept from one wait to the next: a screenshot
    // is 3 MB, and new storage for each costs more than reading the screen into it.
    struct Shots {
        std::vector<uint32_t> whole, px, previous, still, before;
    } mShots;
    Tolerance mTolerance;
    std::vector<std::string> mEnvironment;
    pid_t mPid = -1;
    bool mSixteenBits = false;
    Mask mPointer{512, 384, 0, 0}, mPointerBefore{512, 384, 0, 0}; // x, y of the last two places
};

// What the program printed last as its update count in its log (or the log's error part), or -1.
long LastUpdateCount(const std::string& log);

// A first start on fresh folders, as a new player meets it: the profile popup over the main
// menu, the name "Ada" typed and confirmed, the profile page's OK, the main menu. Empty when
// each screen matched its stored picture, else what differed first.
std::string FirstStartToTheMainMenu(GameOnX& game);

// A start on saved folders: past the splash pages to the main menu, compared with the menu run's
// stored one (the same name; the pointer of that run's last click left out). Empty when it
// matched, else what differed.
std::string SavedStartToTheMainMenu(GameOnX& game);

// From the main menu of a player at tutorial step 0 to step 3: the game button, the two story
// pages and the guide's page, each clicked on once it stands still, then England under the
// step's box, where only the box is compared (`CountryUnder`). Empty when each screen matched, else what differed first.
std::string ThroughTheStoryPages(GameOnX& game);

} // namespace xdesk
