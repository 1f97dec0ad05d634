// What a player hears in each country screen, taken from the game's own output: the program runs
// on SDL's disk audio driver, which writes the mix it would play into a file as the device would
// take it (16-bit stereo at 44100 Hz, about as fast as a device), in two runs a country: one with
// the effects' volume at 0 (the music alone) and one with the music's at 0 (the ambient and
// interface sounds alone). In both the player points at the head-up display's tabs and clicks
// one while the theme plays, which sounds the interface's tick and click. Over the country's
// first minutes:
// - the ambient and interface sounds stay at least 8 LU under the music;
// - no one of them is above the music in any octave band: each sound (a run of 400 ms blocks in
//   which the effects sound) is set against the music of the same moment of the programme;
// - the music has no silence of more than 0.3 s from its arrival piece's first sound until its
//   theme has played two seconds, besides the programme's own pause from the arrival piece's end
//   to the theme's start (which parts the silence at its one end from that at its other, as in
//   the content tests' mix of the programme).
// The programme runs by the game's time and the music plays by the driver's: on a busy machine
// the game runs slower than the clock, and the two runs at different paces. The game writes each
// start and stop of its programme's tracks to its log with its clock, so that the test places
// the schedule in each run's output by that run's own times: the pause is where the game made
// it, and the moments of the two runs are matched by the programme's time.
// Each run lasts QUOR_MIX_SECONDS (unset, the test is skipped: two runs of minutes for each of
// eight countries are a measurement, not a check for every build); the figures are printed as a
// table row a country.
#include "game/shell/PlayerProfile.h"
#include "game/world/InfoPanel.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"
#include "tools/mkcontent/Loudness.h"
#include "tools/mkcontent/OctaveBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef GAME_TOOL

// Named, so that the names of this file do not meet those of its neighbours in a unity build.
namespace countrymix {

namespace fs = std::filesystem;
using namespace xdesk;
using namespace std::chrono_literals;
using mkcontent::kOctaveBands;

const char* const kCountryNames[8] = {"england", "germany", "japan", "india", "france", "china", "russia", "usa"};
constexpr int kRate = 44100;
constexpr size_t kBlock = kRate * 4 / 10;
// A 10 ms stretch whose samples all stay under -60 dBFS is silent.
constexpr float kSilent = 0.001f;

// One start or stop of a track of the programme, as the game logs it.
struct TrackEvent {
    int track = 0;
    bool starts = false;
    double programme = 0; // seconds of game time into the programme
    uint32_t clock = 0;   // the game's millisecond clock
    double plays = 0;     // the track's time of play
};

// The lines "Music track N starts|stops: T s into the programme, clock C ms, plays P s (...)".
std::vector<TrackEvent> TrackEvents(const std::string& log)
{
    std::vector<TrackEvent> events;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        TrackEvent e;
        char what[8] = {};
        unsigned clock = 0;
        if (std::sscanf(line.c_str(), "Music track %d %7[a-z]: %lf s into the programme, clock %u ms, plays %lf s", &e.track, what,
                        &e.programme, &clock, &e.plays) != 5)
            continue;
        e.starts = std::string(what) == "starts";
        e.clock = clock;
        // A programme begun again starts its time from 0: only the last one counts.
        if (!events.empty() && e.programme < events.back().programme)
            events.clear();
        events.push_back(e);
    }
    return events;
}

// The output of one run from the moment the country screen shows on (the country's programme
// has started: the menu's music is gone), how fast the driver wrote it against the clock, how
// fast the game's time ran (its updates against the clock, from the figures it prints as it
// ends), and the programme's starts and stops placed in the output.
struct Output {
    mkcontent::Pcm pcm;
    double rate = 0;     // seconds of sound written a second
    double gameRate = 0; // seconds of game time a second
    uint32_t clockAtStart = 0; // the clock where the output taken starts
    std::vector<TrackEvent> events;

    // Seconds into the output taken at a moment of the game's clock.
    double At(uint32_t clock) const { return double(int32_t(clock - clockAtStart)) / 1000.0 * rate; }
    // Seconds into the output at a time of the programme: between two logged starts or stops the
    // game's time is taken to run evenly; before the first and after the last at its mean rate.
    double AtProgramme(double programme) const
    {
        if (events.empty())
            return programme;
        const double pace = gameRate > 0 ? rate / gameRate : rate;
        if (programme <= events.front().programme)
            return At(events.front().clock) - (events.front().programme - programme) * pace;
        for (size_t i = 1; i < events.size(); ++i) {
            const TrackEvent &a = events[i - 1], &b = events[i];
            if (programme <= b.programme && b.programme > a.programme)
                return At(a.clock) + (At(b.clock) - At(a.clock)) * (programme - a.programme) / (b.programme - a.programme);
        }
        return At(events.back().clock) + (programme - events.back().programme) * pace;
    }
    // The programme's time at seconds into the output (the inverse of AtProgramme).
    double ProgrammeAt(double seconds) const
    {
        double low = -1000, high = 10000;
        for (int i = 0; i < 60; ++i) {
            const double middle = 0.5 * (low + high);
            (AtProgramme(middle) < seconds ? low : high) = middle;
        }
        return 0.5 * (low + high);
    }
    const TrackEvent* First(int track, bool starts) const
    {
        for (const TrackEvent& e : events)
            if (e.track == track && e.starts == starts)
                return &e;
        return nullptr;
    }
};

// A figure of the lines "Name = value" the game prints as it ends; 0 when it is missing.
double Figure(const std::string& log, const std::string& name)
{
    const size_t at = log.rfind(name);
    if (at == std::string::npos)
        return 0;
    const size_t equals = log.find('=', at);
    return equals == std::string::npos ? 0 : std::atof(log.c_str() + equals + 1);
}

uint32_t ClockNow()
{
    // The game's clock: the monotonic clock's milliseconds, in 32 bits.
    return uint32_t(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count()));
}

// What the player does while the theme plays, alike in both runs: once the theme has played
// 8 s (by the game's clock) he points at the head-up display's inventory tab, at 15 s clicks its
// factories tab and at 22 s points at the quests tab (the tab shown, the quests' at first, is
// greyed until another is chosen); each tab ticks as the pointer comes onto it, and the click
// clicks. False when the theme never started or a tab was not there.
bool UseTheTabs(GameOnX& game)
{
    uint32_t themeClock = 0;
    if (!Eventually(
            [&] {
                for (const TrackEvent& e : TrackEvents(game.ErrorOutput()))
                    if (e.track == 1 && e.starts)
                        return themeClock = e.clock, true;
                return false;
            },
            60s))
        return false;
    auto intoTheTheme = [&](int seconds) {
        const int32_t ahead = int32_t(themeClock + uint32_t(seconds * 1000) - ClockNow());
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, ahead)));
    };
    intoTheTheme(8);
    if (!game.PointAt("InfoPanel", Quor::InfoPanel::TAB_INVENTORY))
        return false;
    intoTheTheme(15);
    if (!game.Press("InfoPanel", Quor::InfoPanel::TAB_FACTORIES))
        return false;
    intoTheTheme(22);
    return game.PointAt("InfoPanel", Quor::InfoPanel::TAB_QUESTS);
}

Output RunCountry(int country, const std::string& silenced, double seconds)
{
    Output out;
    const Quor::PlayerProfile player = PlayerPastTheTutorial(country);
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    WriteProfiles(home, player);
    // The settings file as the program writes it, with the volume of one side at 0.
    const std::string settings = home + "/config/SOFTWARE/Ondrel/QuorAppFramework";
    fs::create_directories(settings);
    quortest::WriteFile(settings + "/Orvel.settings", "QuorSettings 1\n" + silenced + "=dword 0\n");
    const std::string raw = dir.File("output.raw");
    // The driver waits its delay between two blocks of 1024 frames (23.2 ms of sound), and the
    // mixing and writing add about a millisecond: 22 ms keeps it near the clock.
    GameOnX game(GAME_TOOL, GameFolder(), home,
                 {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw, "SDL_DISKAUDIODELAY=22"});
    EXPECT_TRUE(game.Up());
    if (!game.Up())
        return out;
    EXPECT_EQ(SavedStartToTheMainMenu(game), "") << game.ErrorOutput();
    EXPECT_TRUE(game.IntoTheGame());
    const auto start = std::chrono::steady_clock::now();
    out.clockAtStart = ClockNow();
    const size_t from = fs::exists(raw) ? fs::file_size(raw) / 4 * 4 : 0;
    EXPECT_TRUE(UseTheTabs(game)) << game.ErrorOutput();
    std::this_thread::sleep_until(start + std::chrono::milliseconds(int(seconds * 1000)));
    const size_t to = fs::exists(raw) ? fs::file_size(raw) / 4 * 4 : 0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.rate = double(to - from) / 4.0 / kRate / wall;
    game.Key("alt+F4");
    EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
    const std::string log = game.ErrorOutput();
    if (Figure(log, "Seconds") > 0)
        out.gameRate = Figure(log, "Update Count") / 100.0 / Figure(log, "Seconds");
    out.events = TrackEvents(log);
    const std::vector<uint8_t> bytes = quortest::ReadFile(raw);
    for (size_t i = std::min(bytes.size(), from); i + 1 < std::min(bytes.size(), to); i += 2)
        out.pcm.samples.push_back(float(int16_t(uint16_t(bytes[i] | bytes[i + 1] << 8))) / 32768.0f);
    return out;
}

// The mean square of the samples from `at` seconds on for 400 ms (0 outside the output).
double BlockAt(const std::vector<float>& s, double at)
{
    if (at < 0 || size_t(at * kRate) + kBlock > s.size())
        return 0;
    const size_t first = size_t(at * kRate);
    double sum = 0;
    for (size_t i = first; i < first + kBlock; ++i)
        sum += double(s[i]) * s[i];
    return sum / double(kBlock);
}

// Which 10 ms stretches of the output are silent.
std::vector<bool> SilentStretches(const mkcontent::Pcm& pcm)
{
    const size_t window = kRate / 100;
    std::vector<bool> quiet;
    for (size_t w = 0; (w + 1) * window <= pcm.Frames(); ++w) {
        float most = 0;
        for (size_t i = w * window * 2; i < (w + 1) * window * 2; ++i)
            most = std::max(most, std::fabs(pcm.samples[i]));
        quiet.push_back(most < kSilent);
    }
    return quiet;
}

struct Silence {
    double at = 0, length = 0; // seconds into the output
};

// The longest silence, bounded by sound on both sides, from the first sound of the output (the
// country's arrival piece) until `until` (seconds into the output). The programme's pause counts
// as neither silence nor sound, as in the content tests' mix of each country's programme: it
// parts the silence at the arrival piece's end from the one at the theme's start.
Silence LongestSilence(std::vector<bool> quiet, double pauseFrom, double pauseTo, double until)
{
    for (size_t w = size_t(std::max(0.0, pauseFrom * 100)); w < quiet.size() && double(w) < pauseTo * 100; ++w)
        quiet[w] = false;
    const auto first = std::find(quiet.begin(), quiet.end(), false);
    const auto end = quiet.begin() + std::clamp<long>(long(until * 100), first - quiet.begin(), long(quiet.size()));
    Silence longest;
    for (auto i = first; i < end;) {
        if (!*i) {
            ++i;
            continue;
        }
        const auto stop = std::find(i, end, false);
        if (stop == end)
            break; // not bounded by sound
        const double at = double(i - quiet.begin()) / 100.0, to = double(stop - quiet.begin()) / 100.0;
        if (to - at > longest.length)
            longest = {at, to - at};
        i = stop;
    }
    return longest;
}

// Each ambient or interface sound: a run of blocks in which the effects sound (their level over
// -60 dBFS), and per band how far the music lies over it at the same moments of the programme
// (its energy against theirs, in dB).
struct Sound {
    double at = 0; // seconds into the effects' output
    size_t blocks = 0;
    mkcontent::BandLevels margin{};
};

std::vector<Sound> SoundsAgainstTheMusic(const Output& music, const Output& effects)
{
    std::vector<float> whole(effects.pcm.Frames());
    for (size_t i = 0; i < whole.size(); ++i)
        whole[i] = 0.5f * (effects.pcm.samples[2 * i] + effects.pcm.samples[2 * i + 1]);
    std::vector<std::vector<float>> m, e;
    for (double hz : kOctaveBands) {
        m.push_back(mkcontent::OctaveBand(music.pcm, hz));
        e.push_back(mkcontent::OctaveBand(effects.pcm, hz));
    }
    // Each block of the effects and where the same moment of the programme lies in the music's
    // output; a block whose moment the music run did not hear is left out.
    const size_t count = whole.size() / kBlock;
    std::vector<double> matching(count);
    for (size_t b = 0; b < count; ++b)
        matching[b] = music.AtProgramme(effects.ProgrammeAt(double(b * kBlock) / kRate));
    auto heard = [&](size_t b) {
        return matching[b] >= 0 && matching[b] + 0.4 <= double(music.pcm.Frames()) / kRate &&
               mkcontent::PowerDb(BlockAt(whole, double(b * kBlock) / kRate)) >= -60;
    };
    std::vector<Sound> sounds;
    for (size_t b = 0; b < count;) {
        if (!heard(b)) {
            ++b;
            continue;
        }
        Sound s;
        const size_t first = b;
        s.at = double(first * kBlock) / kRate;
        while (b < count && heard(b))
            ++b;
        s.blocks = b - first;
        for (size_t k = 0; k < kOctaveBands.size(); ++k) {
            double mSum = 0, eSum = 0;
            for (size_t i = first; i < b; ++i)
                mSum += BlockAt(m[k], matching[i]), eSum += BlockAt(e[k], double(i * kBlock) / kRate);
            s.margin[k] = mkcontent::PowerDb(mSum) - mkcontent::PowerDb(eSum);
        }
        sounds.push_back(s);
    }
    return sounds;
}

class CountryMixOnX : public ::testing::TestWithParam<int> {};

TEST_P(CountryMixOnX, AmbienceStaysUnderTheMusicAndTheThemeFollowsTheArrival)
{
    SKIP_WITHOUT_X_TOOLS();
    const char* asked = std::getenv("QUOR_MIX_SECONDS");
    if (asked == nullptr)
        GTEST_SKIP() << "a measurement of minutes: QUOR_MIX_SECONDS gives its length";
    const double seconds = std::atof(asked);
    const int country = GetParam();
    const Output music = RunCountry(country, "SfxVolume", seconds);
    const Output effects = RunCountry(country, "MusicVolume", seconds);
    ASSERT_GT(music.pcm.Frames(), size_t(kRate * 10));
    ASSERT_GT(effects.pcm.Frames(), size_t(kRate * 10));
    // The programme as the music run's game played it: the arrival piece, its stop, the theme.
    const TrackEvent* arrival = music.First(0, true);
    const TrackEvent* arrivalStop = music.First(0, false);
    const TrackEvent* theme = music.First(1, true);
    ASSERT_TRUE(arrival && arrivalStop && theme) << "the game logged no programme";
    ASSERT_TRUE(effects.First(1, true)) << "the effects run logged no programme";

    const double musicLufs = mkcontent::IntegratedLoudness(music.pcm);
    const double effectsLufs = mkcontent::IntegratedLoudness(effects.pcm);
    // The pause starts where the arrival piece ends: at its stop, or where its sound of that
    // length has played out when the game's slower time stops it later.
    const double pauseFrom = std::min(music.At(arrivalStop->clock), music.At(arrival->clock) + arrival->plays);
    const double pauseTo = music.At(theme->clock);
    const std::vector<bool> quiet = SilentStretches(music.pcm);
    const Silence gap = LongestSilence(quiet, pauseFrom, pauseTo, pauseTo + 2);
    // How long after the game started the theme its first sound came (its fade from nothing, and
    // the player's decoding from the start of the song).
    const auto heardFrom = std::find(quiet.begin() + std::min<long>(long(pauseTo * 100), long(quiet.size())), quiet.end(), false);
    const double themeHeard = double(heardFrom - quiet.begin()) / 100.0 - pauseTo;
    const std::vector<Sound> sounds = SoundsAgainstTheMusic(music, effects);

    std::string bands;
    size_t above = 0;
    double worst = 1e9;
    size_t worstBand = 0;
    const Sound* worstSound = nullptr;
    for (size_t k = 0; k < kOctaveBands.size(); ++k) {
        double least = 1e9;
        int over = 0;
        for (const Sound& s : sounds) {
            if (s.margin[k] < worst)
                worst = s.margin[k], worstBand = k, worstSound = &s;
            least = std::min(least, s.margin[k]);
            over += s.margin[k] < 0 ? 1 : 0;
        }
        char cell[64];
        std::snprintf(cell, sizeof cell, " %g Hz: %+.1f dB, %d over |", kOctaveBands[k], sounds.empty() ? 0.0 : least, over);
        bands += cell;
    }
    for (const Sound& s : sounds)
        if (*std::min_element(s.margin.begin(), s.margin.end()) < 0) {
            ++above;
            std::printf("  %s: a sound at %.1f s (%.1f s long) above the music:", kCountryNames[country], s.at,
                        double(s.blocks) * 0.4);
            for (size_t k = 0; k < kOctaveBands.size(); ++k)
                if (s.margin[k] < 0)
                    std::printf(" %g Hz %+.1f dB", kOctaveBands[k], s.margin[k]);
            std::printf("\n");
        }
    std::printf("| %s | music %.1f LUFS | ambience and interface %.1f LUFS | %.1f LU under | %zu sounds, %zu above the music"
                " in a band, the least margin %+.1f dB at %g Hz (the sound at %.1f s, %.1f s long) | arrival to theme, besides the pause (%.2f-%.2f s): %.2f s of"
                " silence at %.1f s, the theme heard %.2f s after its start | sound written at %.3f and %.3f, game time at %.3f and %.3f x the clock |\n"
                "| %s | least margin of a sound under the music, and the sounds over it, per band:%s\n",
                kCountryNames[country], musicLufs, effectsLufs, musicLufs - effectsLufs, sounds.size(), above, worst,
                kOctaveBands[worstBand], worstSound ? worstSound->at : 0.0, worstSound ? double(worstSound->blocks) * 0.4 : 0.0, pauseFrom, pauseTo, gap.length, gap.at, themeHeard, music.rate, effects.rate, music.gameRate,
                effects.gameRate, kCountryNames[country], bands.c_str());
    EXPECT_GE(musicLufs - effectsLufs, 8.0);
    EXPECT_EQ(above, 0u);
    EXPECT_LE(gap.length, 0.3) << "at " << gap.at << " s of the output";
}

INSTANTIATE_TEST_SUITE_P(Countries, CountryMixOnX, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kCountryNames[info.param]); });

} // namespace countrymix

#endif
