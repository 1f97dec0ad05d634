#include "tests/desktop/GameOnX.h"
#include "tests/desktop/KeptPixels.h"

#include "game/shell/GameApp.h"
#include "game/shell/GameDataLoader.h"
#include "game/shell/ProfileFile.h"
#include "game/shell/PopupAccount.h"
#include "game/shell/PopupQuit.h"
#include "game/quests/TutorFrame.h"
#include "game/world/CountryScene.h"
#include "game/world/InfoPanel.h"
#include "game/world/Mission.h"
#include "game/world/TradePanel.h"
#include "resources/PakInterface.h"
#include "resources/XMLParser.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/StoredPng.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace xdesk {

namespace fs = std::filesystem;

namespace {

// A screen faded to (nearly) black while the next one loads.
bool Faded(const std::vector<uint32_t>& px)
{
    return std::count_if(px.begin(), px.end(), [](uint32_t p) {
               return ((p >> 16) & 0xFF) >= 100 || ((p >> 8) & 0xFF) >= 100 || (p & 0xFF) >= 100;
           }) <= 5000;
}

// The 5, 6 and 5 top bits of red, green and blue.
constexpr uint32_t kSixteenBits = 0xF8FCF8u;

void ToSixteenBits(std::vector<uint32_t>& px)
{
    for (uint32_t& p : px)
        p &= 0xFF000000u | kSixteenBits;
}

// The profile folder of a program whose data folder is `home`/data.
std::string ProfileFolder(const std::string& home)
{
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string kept = old != nullptr ? old : "";
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    std::string folder = Quor::PlayerProfileFolder();
    if (old != nullptr)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    return folder;
}

} // namespace

namespace {

// Masks of the area's pixels for which `masked`(x, y) holds: one per run of a row, runs of
// rows that mask the same columns joined into one.
template <typename Masked>
std::vector<Mask> RowRuns(const Mask& area, Masked masked)
{
    std::vector<Mask> masks;
    std::vector<std::pair<int, int>> previous;  // the column runs of the row above
    size_t firstOfRun = 0;                      // masks[firstOfRun..] grow while rows repeat
    for (int y = area.y; y < area.y + area.h; ++y) {
        std::vector<std::pair<int, int>> runs;
        for (int x = area.x; x < area.x + area.w;) {
            if (!masked(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < area.x + area.w && masked(end, y))
                ++end;
            runs.emplace_back(x, end - x);
            x = end;
        }
        if (y > area.y && runs == previous) {
            for (size_t i = firstOfRun; i < masks.size(); ++i)
                ++masks[i].h;
            continue;
        }
        firstOfRun = masks.size();
        for (const auto& [x, w] : runs)
            masks.push_back(Mask{x, y, w, 1});
        previous = runs;
    }
    return masks;
}

} // namespace

std::vector<Mask> MaskAllBut(const Mask& area, const std::vector<Mask>& kept)
{
    return RowRuns(area, [&](int x, int y) {
        return std::none_of(kept.begin(), kept.end(),
                            [&](const Mask& k) { return x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h; });
    });
}

std::vector<Mask> MasksFromPicture(const std::string& picture, const std::vector<Mask>& except)
{
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!quortest::ReadPng(std::string(QUOR_TEST_DATA_DIR) + "/" + picture, px, w, h) || w != 1024 || h != 768)
        return {{0, 0, 1024, 768}};  // nothing compared: the missing picture shows as a failure
    return RowRuns({0, 0, 1024, 768}, [&](int x, int y) {
        return (px[size_t(y) * 1024 + size_t(x)] & 0xFFFFFFu) != 0 &&
               std::none_of(except.begin(), except.end(),
                            [&](const Mask& k) { return x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h; });
    });
}

std::vector<Mask> CountryViewMasks(const std::string& moving, const std::vector<Mask>& alsoKept, int country)
{
    std::vector<Mask> kept = {{312, 0, 400, 70},                                                 // name
                              {7, 553, 80, 80},    {700, 577, 150, 30},  {910, 575, 60, 60}};   // display
    const std::vector<Mask> places = PlaceRects(country);
    kept.insert(kept.end(), places.begin(), places.end());
    kept.insert(kept.end(), alsoKept.begin(), alsoKept.end());
    std::vector<Mask> masks = MaskAllBut({0, 0, 1024, 616}, kept);
    const std::vector<Mask> seen = MasksFromPicture(moving, alsoKept);
    masks.insert(masks.end(), seen.begin(), seen.end());
    return masks;
}

std::vector<Mask> CountryLightMasks(int country)
{
    std::vector<Mask> masks;
    const Quor::CountryScene::Script* script = Quor::CountryScene::ScriptOf(country);
    if (script == nullptr)
        return masks;
    // A light is a 16 x 16 picture drawn about its middle at up to one and a half times its size.
    for (int i = 0; i < script->lightCount; ++i)
        masks.push_back({script->lights[i].x - 8, script->lights[i].y - 8, 32, 32});
    return masks;
}

Quor::PlayerProfile PlayerPastTheTutorial(int country)
{
    Quor::PlayerProfile player;
    player.name = "Ada";
    player.tutorialStep = Quor::TutorialFinished;
    player.money = 5000;
    player.day = 12;
    player.country = country;
    player.countries[0] = true;
    player.countries[country] = true;
    return player;
}

std::vector<Mask> CountryUnder(const std::vector<Mask>& kept)
{
    std::vector<Mask> masks = MaskAllBut({0, 0, 1024, 616}, kept);
    masks.push_back(kCalendarMask);
    masks.push_back(kWeekMask);
    return masks;
}

std::string MakeHome(const quortest::TempDir& dir)
{
    const std::string home = dir.File("run");
    fs::create_directories(home);
    return home;
}

std::string GameFolder()
{
#ifdef GAME_TOOL
    static const std::string folder = [] {
        const fs::path built = fs::path(GAME_TOOL).parent_path();
        // A program without the test programs' scratch folder (idle-cost) runs the game where
        // the build made it.
        const char* run = std::getenv("QUORTEST_RUN_DIR");
        if (run == nullptr || *run == '\0')
            return built.string();
        const fs::path mirror = fs::path(run) / "game";
        const fs::path program = mirror / fs::path(GAME_TOOL).filename();
        // A child of the test program finds the folder its parent made.
        if (fs::exists(program))
            return mirror.string();
        fs::create_directories(mirror);
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
            const fs::path name = entry.path().filename();
            // What the game writes beside itself is its own in each run.
            if (name == "ScrError.txt" || name == "crash.txt" || entry.path() == fs::path(GAME_TOOL))
                continue;
            fs::create_symlink(entry.path(), mirror / name, ignored);
        }
        // The program itself is there, linked rather than copied where the file system allows
        // it: a link to it would lead the program to the build's folder as its own.
        const fs::path made = mirror / "program.part";
        std::error_code linked;
        fs::create_hard_link(GAME_TOOL, made, linked);
        if (linked)
            fs::copy_file(GAME_TOOL, made);
        fs::rename(made, program);
        return mirror.string();
    }();
    return folder;
#else
    return "";
#endif
}

std::string GameProgram()
{
#ifdef GAME_TOOL
    return (fs::path(GameFolder()) / fs::path(GAME_TOOL).filename()).string();
#else
    return "";
#endif
}

namespace {

// The game data of the archive beside the program under test, read once.
const Quor::GameTables& SampleTables()
{
    static const Quor::GameTables tables = [] {
        Quor::GameTables read;
        Quor::PakInterface* pak = Quor::GetPakInterface();
        pak->mDecryptPassword = Quor::GameApp::kArchivePassword;
        if (!pak->AddPakFile(GameFolder() + "/main.pak"))
            return read;
        Quor::XMLParser parser;
        Quor::GameDataLoader loader(parser, read);
        loader.LoadGameData();
        return read;
    }();
    return tables;
}

} // namespace

std::vector<Mask> PlaceRects(int country)
{
    std::vector<Mask> places;
    const auto record = SampleTables().countryMapTable.find(country);
    if (record != SampleTables().countryMapTable.end())
        for (const auto& [type, at] : record->second.placePos)
            places.push_back({at.x, at.y, 160, 140});
    return places;
}

Quor::PlayerProfile NewPlayer(const std::string& name)
{
    const Quor::GameTables& tables = SampleTables();
    Quor::GameApp app;
    static_cast<Quor::GameTables&>(app) = tables;
    app.CreateDefaultProfile(name);
    return app.profiles.back();
}

void WriteProfiles(const std::string& home, const Quor::PlayerProfile& player)
{
    const std::string folder = ProfileFolder(home);
    fs::create_directories(folder);
    for (int slot = 0; slot < 5; ++slot) {
        Quor::PlayerProfile p;
        if (slot == 0)
            p = player;
        p.versionStamp = Quor::ProfileVersionStamp;
        p.slotIndex = slot;
        quortest::WriteFile(folder + "/P" + std::to_string(slot) + ".dat", Quor::EncodePlayerProfile(p, slot == 0));
    }
}

bool ReadSlot0(const std::string& home, Quor::PlayerProfile& player)
{
    const std::vector<uint8_t> bytes = Slot0Bytes(home);
    return !bytes.empty() && Quor::DecodePlayerProfile(bytes.data(), bytes.size(), player);
}

std::string TextWatchFile()
{
    const char* dir = std::getenv("QUOR_TEXT_WATCH_DIR");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (dir == nullptr || *dir == '\0' || test == nullptr)
        return {};
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    return std::string(dir) + "/" + name + ".txt";
}

std::vector<uint8_t> Slot0Bytes(const std::string& home)
{
    return quortest::ReadFile(ProfileFolder(home) + "/P0.dat");
}

GameOnX::GameOnX(const std::string& program, const std::string& folder, const std::string& home,
                 const std::vector<std::string>& env, const std::vector<std::string>& args)
    : mServer("1024x768x24")
{
    mHome = home;
    mLog = home + "/game-log.txt";
    mWidgets = home + "/widgets.txt";
    if (!mServer.Up())
        return;
    fs::create_directories(home + "/data");
    fs::create_directories(home + "/config");
    // The program's single-copy lock lives in the runtime folder: one of its own, so that the
    // runs of test programs side by side do not take each other for a second copy and end.
    fs::create_directories(home + "/run");
    fs::permissions(home + "/run", fs::perms::owner_all, fs::perm_options::replace);
    // The session-bus library that the X video driver loads keeps a buffer to the end.
    const std::string suppressions = home + "/lsan.supp";
    quortest::WriteFile(suppressions, std::string("leak:libdbus-1.so\n"));
    std::vector<std::string> all{"DISPLAY=" + mServer.Display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                 "QUOR_NO_3D=1", "XDG_DATA_HOME=" + home + "/data",
                                 "XDG_CONFIG_HOME=" + home + "/config", "XDG_RUNTIME_DIR=" + home + "/run",
                                 "LSAN_OPTIONS=suppressions=" + suppressions};
    // The debug lines (the update count among them) go to the error log the checks read.
    all.push_back("QUOR_DEBUG_OUTPUT=1");
    all.push_back(AsanOptionsUnderX());
    all.push_back("QUOR_WIDGET_WATCH=" + mWidgets);
    if (const std::string watch = TextWatchFile(); !watch.empty())
        all.push_back("QUOR_TEXT_WATCH=" + watch);
    // An entry asked for takes the place of a default of the same name: a program reads the
    // first of two, so a second SDL_AUDIODRIVER would go unheard.
    for (const std::string& entry : env) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        all.erase(std::remove_if(all.begin(), all.end(), [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; }),
                  all.end());
    }
    all.insert(all.end(), env.begin(), env.end());
    mEnvironment = all;
    if (program.empty())
        return;  // the server and the folders only: the test runs the game itself
    // The game built for the tests runs from the tests' copy of its folder.
#ifdef GAME_TOOL
    std::vector<std::string> argv{fs::path(program) == fs::path(GAME_TOOL) ? GameProgram() : program};
#else
    std::vector<std::string> argv{program};
#endif
    argv.insert(argv.end(), args.begin(), args.end());
    // The program makes its own folder the current one; it is started there too.
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    mPid = Spawn(argv, all, mLog);
    fs::current_path(here);
}

GameOnX::~GameOnX()
{
    Reaper reaper{mPid};
}

std::vector<uint32_t> GameOnX::Desktop()
{
    std::vector<uint32_t> px;
    Desktop(px);
    return px;
}

uint32_t GameOnX::Channels() const
{
    return mSixteenBits ? kSixteenBits : 0xFFFFFFu;
}

bool GameOnX::Desktop(std::vector<uint32_t>& px)
{
    if (!XInput::On(Display()).Screen(px, nullptr, nullptr, Channels()) ||
        px.size() != 1024u * 768u) {
        px.clear();
        return false;
    }
    return true;
}

std::vector<Mask> GameOnX::WithPointer(const std::vector<Mask>& masks) const
{
    // The cursor pictures are 64 x 64, centred on the pointer.
    std::vector<Mask> all = masks;
    for (const Mask& at : {mPointerBefore, mPointer})
        all.push_back({at.x - 34, at.y - 34, 68, 68});
    return all;
}

void GameOnX::PointerAt(int x, int y)
{
    mPointerBefore = mPointer;
    mPointer = {x, y, 0, 0};
}

void GameOnX::Move(int x, int y)
{
    PointerAt(x, y);
    // A nudge first, so that the window sees a move even when the pointer is already there.
    XInput::On(Display()).Move(x + 1, y);
    XInput::On(Display()).Move(x, y);
}

void GameOnX::Click(int x, int y)
{
    Move(x, y);
    XInput::On(Display()).Click(1);
}

void GameOnX::Drag(int x0, int y0, int x1, int y1)
{
    Move(x0, y0);
    XInput& input = XInput::On(Display());
    input.Button(1, true);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
        input.Move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    input.Button(1, false);
    PointerAt(x1, y1);
}

void GameOnX::Key(const std::string& keys, std::chrono::milliseconds between)
{
    XInput::On(Display()).Keys(keys, between);
}

void GameOnX::Type(const std::string& text)
{
    XInput::On(Display()).Type(text, 40ms);
}

bool GameOnX::Settle(const std::vector<Mask>& given, std::chrono::milliseconds limit, std::chrono::milliseconds still)
{
    const std::vector<Mask> masks = WithPointer(given);
    std::vector<uint32_t>& px = mShots.px;
    std::vector<uint32_t>& before = mShots.before;
    std::vector<uint32_t>& whole = mShots.whole;
    px.clear();
    auto stillSince = std::chrono::steady_clock::now();
    const bool settled = Eventually([&] {
        before = px;
        std::this_thread::sleep_for(500ms);
        if (!Desktop(whole))
            return false;
        px = whole;
        ApplyMasks(px, masks);
        // Still as a comparison sees it: the few pixels of a figure walking by, outside the
        // masks of what moves, are within the tolerance.
        const auto now = std::chrono::steady_clock::now();
        if (before.empty() || !CompareScreens(px, before, mTolerance).Within(mTolerance)) {
            stillSince = now;
            return false;
        }
        // Still, no longer the picture before the last action, and not a screen faded to
        // (nearly) black while the next one loads (the whole screen: masks may leave little).
        return now - stillSince >= still - 50ms && px != mLast && !Faded(whole);
    }, limit);
    if (settled) {
        mLast = px;
        Desktop(mLastWhole);
        mLastMasks = masks;
    }
    return settled;
}

bool GameOnX::Changed(std::chrono::milliseconds limit)
{
    // mLast is masked by mLastMasks: the screenshot differs from it where those masks leave.
    const KeptPixels kept(mLastMasks);
    std::vector<uint32_t>& whole = mShots.whole;
    const bool changed = Eventually([&] { return Desktop(whole) && !kept.Same(whole, mLast); }, limit);
    if (changed) {
        mLast.clear();
        mLastWhole.clear();
        mLastMasks.clear();
    }
    return changed;
}

const ReadmeShot kReadmeShots[3] = {{"main-menu.png", "desktop/menus/main.png"},
                                    {"country.png", "desktop/country/england.png"},
                                    {"minigame.png", "desktop/minigames/machine-play.png"}};

std::string GameOnX::Still(const std::string& golden, const std::vector<Mask>& masks, std::chrono::milliseconds limit)
{
    const std::string path = std::string(QUOR_TEST_DATA_DIR) + "/" + golden;
    if (std::getenv("QUOR_UPDATE_GOLDEN") != nullptr) {
        if (!Settle(masks, limit, kStored)) {
            // The screen, and in white what moved on it for a few seconds, masks and all.
            const fs::path folder = quortest::PicturesFolder();
            fs::create_directories(folder);
            const std::string got = "got-" + fs::path(golden).filename().string();
            const std::string moved = "moved-" + fs::path(golden).filename().string();
            quortest::WritePng((folder / got).string(), Desktop(), 1024, 768);
            std::vector<uint32_t> moving = Watch(kStored);
            if (!moving.empty()) {
                ApplyMasks(moving, WithPointer(masks));
                quortest::WritePng((folder / moved).string(), moving, 1024, 768);
            }
            return "no still screen for " + golden + " (the screen " + got + " and what moved on it, " + moved +
                   ", kept in " + quortest::KeptPicturesFolder().string() + ")";
        }
        // The still screen, and what lay under the pointer a moment later (another run may find
        // the pointer elsewhere). The README's screenshots are stored whole, as the player saw
        // them, moving parts and all; any other screen only in the part its masks leave.
        std::vector<uint32_t> whole = Desktop();
        if (whole.size() != mLast.size())
            return "no whole screenshot for " + golden;
        std::vector<uint32_t> kept(whole.size(), 0xFFFFFFFFu);
        ApplyMasks(kept, WithPointer(masks));
        for (size_t i = 0; i < whole.size(); ++i)
            if (kept[i] == 0xFFFFFFFFu)
                whole[i] = mLast[i];
        for (const ReadmeShot& shot : kReadmeShots)
            if (golden == shot.golden) {
                quortest::WriteStoredPng(std::string(QUOR_TEST_DATA_DIR) + "/../../docs/" + shot.docs, whole, 1024, 768);
                return quortest::CompareWithGolden(path, whole, 1024, 768);
            }
        return CompareWithStored(path, whole, 1024, mTolerance, masks);
    }
    return WaitFor(golden, masks, limit);
}

std::string GameOnX::WaitFor(const std::string& golden, const std::vector<Mask>& given, std::chrono::milliseconds limit,
                             std::chrono::milliseconds settled)
{
    std::vector<Mask> masks = WithPointer(given);
    const std::string path = std::string(QUOR_TEST_DATA_DIR) + "/" + golden;
    std::vector<uint32_t> want;
    Mask part;
    if (!ReadStoredScreen(path, want, 1024, 768, part))
        return "no stored picture " + path;
    if (mSixteenBits)
        ToSixteenBits(want);
    // What the stored picture does not hold (its test left it out) is not compared.
    const std::vector<Mask> notStored =
        RowRuns({0, 0, 1024, 768}, [&](int x, int y) { return want[size_t(y) * 1024 + size_t(x)] >> 24 == 0; });
    masks.insert(masks.end(), notStored.begin(), notStored.end());
    ApplyMasks(want, masks);
    // Each screenshot is held against the stored picture and the screenshots before only where
    // the masks leave it; one that shows there what the one before showed cannot change what
    // those comparisons say, and only the time it stands counts.
    const KeptPixels kept(masks);
    // The screen the last wait ended on (compared as these masks see it): a screen that still
    // shows it has not yet taken the last action in, and is waited for up to the limit.
    const std::vector<uint32_t>& before = mLastWhole;
    std::vector<uint32_t>& whole = mShots.whole;
    std::vector<uint32_t>& previous = mShots.previous;
    std::vector<uint32_t>& still = mShots.still;  // the first screenshot of the still picture
    whole.clear();
    previous.clear();
    still.clear();
    auto stillSince = std::chrono::steady_clock::now();
    int alike = 0;        // screenshots in a row that showed the still picture
    bool within = false;  // whether the last screenshot came within the tolerance of the picture
    const bool matched = Eventually([&] {
        // The screenshot before, and its storage taken again for this one; kept should this one
        // fail.
        previous.swap(whole);
        if (!Desktop(whole)) {
            whole.swap(previous);
            return false;
        }
        const bool moved = !kept.Same(whole, previous);
        if (moved)
            within = kept.Compare(whole, want, mTolerance).Within(mTolerance);
        // A match counts once the screen stands still: a screen fading in comes within the
        // tolerance before it is done, and the program may not take input until it is.
        if (within && !moved)
            return true;
        const auto now = std::chrono::steady_clock::now();
        // The still picture is the one before unless this one moved.
        if (moved && !kept.Same(whole, still)) {
            still = whole;
            stillSince = now;
            alike = 1;
            return false;
        }
        ++alike;
        // Settled on another picture: a still screen that is neither the one before nor one faded
        // out while the next loads ends the wait at once, once a wait has seen the program settle
        // (before that, at its start or after a change waited for, it may load a long while). Still means for the time given and in
        // enough screenshots that a blinking caret, taken by chance in one phase, shows itself.
        return !before.empty() && now - stillSince >= settled && alike >= kStillShots && !kept.Same(whole, before) &&
               !Faded(whole);
    }, limit);
    if (whole.empty())
        return "no screenshot";
    std::vector<uint32_t>& px = mShots.px;
    px = whole;
    ApplyMasks(px, masks);
    mLast = px;
    mLastWhole = whole;
    mLastMasks = masks;
    if (CompareScreens(px, want, mTolerance).Within(mTolerance))
        return matched ? "" : "the screen came within the tolerance of " + golden + " but changed between any two screenshots";
    return Differs(golden, px, want);
}

std::vector<uint32_t> GameOnX::Watch(std::chrono::milliseconds time)
{
    const std::vector<uint32_t> first = Desktop();
    if (first.empty())
        return {};
    std::vector<uint32_t> moved(first.size(), 0xFF000000u);
    const auto end = std::chrono::steady_clock::now() + time;
    std::vector<uint32_t> px;
    while (std::chrono::steady_clock::now() < end) {
        if (!Desktop(px) || px.size() != first.size())
            return {};
        for (size_t i = 0; i < px.size(); ++i)
            if (px[i] != first[i])
                moved[i] = 0xFFFFFFFFu;
    }
    return moved;
}

std::string GameOnX::Hold(std::chrono::milliseconds time, const std::vector<Mask>& given)
{
    const std::vector<Mask> masks = WithPointer(given);
    const KeptPixels kept(masks);
    const auto end = std::chrono::steady_clock::now() + time;
    std::vector<uint32_t>& px = mShots.px;
    // At the pace of the waits' screenshots, as a change is looked for there: a part that moves
    // shows in a few of them, and the X server is not kept busy for the whole time.
    while (std::chrono::steady_clock::now() < end) {
        if (!Desktop(px))
            return "no screenshot";
        if (!kept.Compare(px, mLast, mTolerance).Within(mTolerance)) {
            ApplyMasks(px, masks);
            return Differs("held.png", px, mLast);
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    return "";
}

std::string GameOnX::Differs(const std::string& name, const std::vector<uint32_t>& px, const std::vector<uint32_t>& want)
{
    return ReportDifference(name, px, want, mTolerance);
}

void GameOnX::End()
{
    if (mPid > 0)
        kill(mPid, SIGTERM);
}

void GameOnX::Signal(int signal)
{
    if (mPid > 0)
        kill(mPid, signal);
}

bool GameOnX::CloseWindow()
{
#ifdef CLOSE_WINDOW_TOOL
    return XRun(Display(), std::string(CLOSE_WINDOW_TOOL) + " '" GAME_WINDOW_TITLE "' && echo sent") == "sent\n";
#else
    return false;
#endif
}

std::vector<Quor::WidgetWatch::Seen> GameOnX::Controls() const
{
    std::vector<Quor::WidgetWatch::Seen> controls;
    std::istringstream in(ReadText(mWidgets));
    for (std::string line; std::getline(in, line);) {
        Quor::WidgetWatch::Seen seen;
        if (Quor::WidgetWatch::Parse(line, seen))
            controls.push_back(std::move(seen));
    }
    return controls;
}

namespace {

// The index of the first control of the owner, id and kind in the listing, and of the label when
// one is given; -1 when there is none.
int FindControl(const std::vector<Quor::WidgetWatch::Seen>& controls, const std::string& owner, int id,
                const std::string& kind, const std::string* label = nullptr)
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].mOwner == owner && controls[i].mId == id && controls[i].mKind == kind &&
            (label == nullptr || controls[i].mText == *label))
            return static_cast<int>(i);
    return -1;
}

} // namespace

Quor::Point OpenPoint(const std::vector<Quor::WidgetWatch::Seen>& controls, size_t index)
{
    // How far a press keeps from the edge of a control over the one pressed, and the steps it
    // looks in.
    constexpr int kClear = 8;
    constexpr int kStep = 4;
    const Quor::Rect& r = controls.at(index).mRect;
    const auto open = [&](int x, int y) {
        if (!r.Contains(x, y))
            return false;
        for (size_t i = index + 1; i < controls.size(); ++i) {
            const Quor::Rect& over = controls[i].mRect;
            // Containers (no id) pass the mouse on to their controls, which are listed too.
            if (controls[i].mId < 0 || over.IsEmpty())
                continue;
            if (Quor::Rect(over.mX - kClear, over.mY - kClear, over.mWidth + 2 * kClear, over.mHeight + 2 * kClear)
                    .Contains(x, y))
                return false;
        }
        return true;
    };
    const Quor::Point middle{r.mX + r.mWidth / 2, r.mY + r.mHeight / 2};
    if (open(middle.mX, middle.mY))
        return middle;
    // Square rings round the middle, each edge looked along from its middle out.
    for (int d = kStep; d <= std::max(r.mWidth, r.mHeight); d += kStep)
        for (int k = 0; k <= d; k += kStep)
            for (int along : {-k, k})
                for (const Quor::Point p : {Quor::Point{middle.mX + along, middle.mY - d},
                                            Quor::Point{middle.mX + along, middle.mY + d},
                                            Quor::Point{middle.mX - d, middle.mY + along},
                                            Quor::Point{middle.mX + d, middle.mY + along}})
                    if (open(p.mX, p.mY))
                        return p;
    return middle;
}

bool GameOnX::Look(const std::string& owner, int id, const std::string& kind, bool greyed,
                   Quor::WidgetWatch::Seen& found, Quor::Point& at, std::chrono::milliseconds limit,
                   const std::string* label)
{
    std::optional<Quor::Rect> last;
    return Eventually(
        [&] {
            const std::vector<Quor::WidgetWatch::Seen> controls = Controls();
            const int i = FindControl(controls, owner, id, kind, label);
            if (i < 0 || controls[i].mDisabled != greyed) {
                last.reset();
                return false;
            }
            const Quor::WidgetWatch::Seen& c = controls[i];
            const bool still = last && *last == c.mRect;
            last = c.mRect;
            found = c;
            at = OpenPoint(controls, static_cast<size_t>(i));
            if (!still)
                std::this_thread::sleep_for(100ms);
            return still;
        },
        limit);
}

bool GameOnX::Find(const std::string& owner, int id, Quor::WidgetWatch::Seen& found, std::chrono::milliseconds limit,
                   const std::string& kind)
{
    Quor::Point at;
    return Look(owner, id, kind, false, found, at, limit);
}

bool GameOnX::FindLabelled(const std::string& owner, int id, const std::string& label, Quor::WidgetWatch::Seen& found,
                           std::chrono::milliseconds limit, const std::string& kind)
{
    Quor::Point at;
    return Look(owner, id, kind, false, found, at, limit, &label);
}

bool GameOnX::Reach(const std::string& owner, int id, const std::string& kind, bool greyed, std::chrono::milliseconds limit,
                    const std::string* label, bool press)
{
    Quor::WidgetWatch::Seen c;
    Quor::Point at;
    if (!Look(owner, id, kind, greyed, c, at, limit, label))
        return false;
    if (press)
        Click(at.mX, at.mY);
    else
        Move(at.mX, at.mY);
    return true;
}

bool GameOnX::Press(const std::string& owner, int id, const std::string& kind, std::chrono::milliseconds limit)
{
    return Reach(owner, id, kind, false, limit, nullptr, true);
}

bool GameOnX::PressUntil(const std::string& owner, int id, const std::function<bool()>& next)
{
    if (!Press(owner, id))
        return false;
    return Eventually([&] {
        if (next())
            return true;
        Press(owner, id, "ButtonWidget", 1s);
        return false;
    });
}

bool GameOnX::PressUntilTurned(const std::string& owner, int id, const Mask& area)
{
    const std::vector<uint32_t> before = Desktop();
    if (before.empty())
        return false;
    // More than a stray glyph's pixels: the page's words changed, or the page went.
    constexpr int kTurned = 200;
    // A page that has not turned in the time a screen takes to count as settled did not hear the
    // click, and is clicked again; a program slowed by a loaded machine may take seconds to draw
    // the turn of a page that heard it, and a click after a shorter wait turned the next page too.
    std::vector<uint32_t> now;
    return PressUntil(owner, id, [&] {
        return Eventually([&] {
            if (!Desktop(now) || now.size() != before.size())
                return false;
            int differ = 0;
            for (int y = area.y; y < area.y + area.h; ++y)
                for (int x = area.x; x < area.x + area.w; ++x) {
                    const size_t i = size_t(y) * 1024 + size_t(x);
                    for (int shift : {0, 8, 16})
                        if (std::abs(int((now[i] >> shift) & 0xFF) - int((before[i] >> shift) & 0xFF)) > mTolerance.channel) {
                            ++differ;
                            break;
                        }
                }
            return differ > kTurned;
        }, kSettled);
    });
}

bool GameOnX::PressLabelled(const std::string& owner, int id, const std::string& label)
{
    return Reach(owner, id, "ButtonWidget", false, kLimit, &label, true);
}

bool GameOnX::PressGreyed(const std::string& owner, int id)
{
    return Reach(owner, id, "ButtonWidget", true, kLimit, nullptr, true);
}

bool GameOnX::PointAt(const std::string& owner, int id)
{
    return Reach(owner, id, "ButtonWidget", false, kLimit, nullptr, false);
}

bool GameOnX::Gone(const std::string& owner, std::optional<int> id, std::chrono::milliseconds limit)
{
    return Eventually(
        [&] {
            const std::vector<Quor::WidgetWatch::Seen> controls = Controls();
            return std::none_of(controls.begin(), controls.end(), [&](const Quor::WidgetWatch::Seen& c) {
                return c.mOwner == owner && (!id || c.mId == *id);
            });
        },
        limit);
}

bool GameOnX::PastTheGreeting(const std::string& shop)
{
    Quor::WidgetWatch::Seen control;
    return Eventually([&] {
        for (int id : {Quor::Mission::ID_OK, Quor::Mission::ID_NEXT})
            if (Press("Mission", id, "ButtonWidget", 1s))
                break;
        return Find(shop, Quor::TradePanel::ID_EXIT, control, 5s);
    });
}

bool GameOnX::Holds(const std::string& owner, int id, const std::string& text, const std::string& kind,
                    std::chrono::milliseconds limit)
{
    return Eventually(
        [&] {
            const std::vector<Quor::WidgetWatch::Seen> controls = Controls();
            const int i = FindControl(controls, owner, id, kind);
            return i >= 0 && controls[i].mText == text;
        },
        limit);
}

bool GameOnX::Shows(int x, int y, uint32_t rgb, int tolerance, std::chrono::milliseconds limit)
{
    return Eventually([&] {
        // The one pixel looked at, not the whole screen.
        std::vector<uint32_t> px = XInput::On(Display()).Area(x, y, 1, 1, Channels());
        if (px.size() != 1)
            return false;
        const uint32_t p = px[0];
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    }, limit);
}

bool GameOnX::IntoTheGame()
{
    return Eventually([&] {
        Press("MainMenu", kMainMenuPlay, "ButtonWidget", 5s);
        return Shows(kGameShown.x, kGameShown.y, kGameShown.rgb, 8, 10s);
    });
}

bool GameOnX::MainMenuGone()
{
    return Eventually([&] { return !Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb, 8, 0ms); });
}

int GameOnX::QuitFromGame()
{
    if (!Press("InfoPanel", Quor::InfoPanel::ID_MENU) || !Press("PopupQuit", Quor::PopupQuit::ID_OK) ||
        !Gone("PopupQuit"))
        return -1;
    // A click while the main menu still fades in goes unheard.
    Quor::WidgetWatch::Seen yes;
    if (!Eventually([&] {
            return Press("MainMenu", kMainMenuQuit) && Find("PopupQuit", Quor::PopupQuit::ID_OK, yes, 5s);
        }) ||
        !Press("PopupQuit", Quor::PopupQuit::ID_OK))
        return -1;
    return WaitForExit();
}

int GameOnX::WaitForExit(std::chrono::milliseconds limit)
{
    int status = -1;
    if (mPid <= 0 || !Eventually([&] { return waitpid(mPid, &status, WNOHANG) == mPid; }, limit))
        return -1;
    mPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long LastUpdateCount(const std::string& log)
{
    const std::string text = ReadText(log) + ReadText(log + ".err");
    const size_t at = text.rfind("Update Count");
    const size_t equals = at == std::string::npos ? at : text.find('=', at);
    return equals == std::string::npos ? -1 : std::strtol(text.c_str() + equals + 1, nullptr, 10);
}

std::string FirstStartToTheMainMenu(GameOnX& game)
{
    // Past the start's splash pages: the name field of the profile page is up.
    Quor::WidgetWatch::Seen control;
    if (!game.Find("PopupAccount", Quor::PopupAccount::ID_NAME_FIELD, control, 300s, "EditWidget"))
        return "no name field on the first start\n" + game.ErrorOutput();
    // The empty field's caret blinks at its left end: left out, as moving scenery is.
    const Mask caret{control.mRect.mX, control.mRect.mY, 12, control.mRect.mHeight};
    std::string differs = game.Still("desktop/menus/name.png", {caret});
    if (!differs.empty())
        return differs + "\n" + game.ErrorOutput();
    game.Type("Ada");
    game.Key("Return");
    if (!game.Find("PopupAccount", Quor::PopupAccount::ID_OK, control))
        return "no profile page after the name\n" + game.ErrorOutput();
    differs = game.Still("desktop/menus/profile.png");
    if (!differs.empty())
        return differs;
    if (!game.Press("PopupAccount", Quor::PopupAccount::ID_OK))
        return "no OK on the profile page\n" + game.ErrorOutput();
    if (!game.Gone("PopupAccount") || !game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb))
        return "no main menu after the profile page\n" + game.ErrorOutput();
    return game.Still("desktop/menus/main.png");
}

std::string SavedStartToTheMainMenu(GameOnX& game)
{
    if (!game.Shows(kMainMenuShown.x, kMainMenuShown.y, kMainMenuShown.rgb, 8, 300s))
        return "no main menu on the start\n" + game.ErrorOutput();
    return game.WaitFor("desktop/menus/main.png", {kMenuRunPointer, kMenuGreeting});
}

// The top of the story pages, where each shows a picture of its own.
constexpr Mask kStoryTop{0, 0, 1024, 300};

std::string ThroughTheStoryPages(GameOnX& game)
{
    if (!game.Press("MainMenu", kMainMenuPlay))
        return "no game button on the main menu\n" + game.ErrorOutput();
    if (!game.MainMenuGone())
        return "the main menu stays after its game button";
    Quor::WidgetWatch::Seen control;
    for (const char* page : {"desktop/tutorial/step0.png", "desktop/tutorial/step1.png", "desktop/tutorial/step2.png"}) {
        if (!game.Find("TutorFrame", Quor::TutorFrame::EVENT_CATCHER, control))
            return std::string("no story page for ") + page + "\n" + game.ErrorOutput();
        const std::string differs = game.Still(page);
        if (!differs.empty())
            return differs;
        const bool last = std::string(page) == "desktop/tutorial/step2.png";
        // A click within the half second a page must show goes unheard, and the first page,
        // the menu's picture with a Continue, can match before then: the page is clicked again
        // until its top, clear of the pointer and of the pulsing Continue, changes.
        if (!last && !game.PressUntilTurned("TutorFrame", Quor::TutorFrame::EVENT_CATCHER, kStoryTop))
            return std::string("the story page ") + page + " did not turn on its click";
        // The last page's click is seen by the first step's skip button.
        if (last && !game.PressUntil("TutorFrame", Quor::TutorFrame::EVENT_CATCHER, [&] {
                return game.Find("TutorFrame", Quor::TutorFrame::EVENT_SKIP, control, 10s);
            }))
            return "no first step with its skip button\n" + game.ErrorOutput();
    }
    return game.Still("desktop/tutorial/step3.png", CountryUnder({kTutorBox}));
}

} // namespace xdesk
