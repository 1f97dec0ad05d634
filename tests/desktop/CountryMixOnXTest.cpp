// What a player hears in each country screen, taken from the game's own output: the program runs
// on SDL's disk audio driver, which writes the mix it would play into a file as the device would
// take it (16-bit stereo at 44100 Hz, about as fast as a device), in two runs a country: one with
// the effects' volume at 0 (the music alone) and one with the music's at 0 (the ambient and
// interface sounds alone). Over the country's first minutes:
// - the ambient and interface sounds stay at least 8 LU under the music;
// - no one of them is above the music in any octave band: each sound (a run of 400 ms blocks in
//   which the effects sound) is set against the music of the same blocks;
// - the music has no silence of more than 0.3 s from its arrival piece's first sound until its
//   theme has played two seconds, besides the programme's own pause between the arrival piece's
//   stop and the theme's start (judged where the game's time and the driver kept to the clock).
// Each run lasts QUOR_MIX_SECONDS (unset, the test is skipped: two runs of minutes for each of
// eight countries are a measurement, not a check for every build); the figures are printed as a
// table row a country.
#include "game/shell/PlayerProfile.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"
#include "tools/mkcontent/Loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef GAME_TOOL

// Named, so that the names of this file do not meet those of its neighbours in a unity build.
namespace countrymix {

namespace fs = std::filesystem;
using namespace xdesk;

const char* const kCountryNames[8] = {"england", "germany", "japan", "india", "france", "china", "russia", "usa"};
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979;
constexpr std::array<double, 8> kBands = {63, 125, 250, 500, 1000, 2000, 4000, 8000};
// A 10 ms stretch whose samples all stay under -60 dBFS is silent.
constexpr float kSilent = 0.001f;
// Each country's programme: the arrival piece plays for its time from 0.05 s on, and the theme
// starts later, after a pause of the programme's own (seconds from the programme's start).
struct Programme {
    double arrivalStops, themeStarts;
};
constexpr Programme kProgrammes[8] = {{16.05, 20}, {19.05, 23}, {19.05, 23}, {21.05, 25},
                                      {15.05, 19}, {18.05, 22}, {9.05, 13}, {17.05, 21}};
constexpr double kArrivalStarts = 0.05;

// The output of one run from the moment the country screen shows on (the country's programme
// has started: the menu's music is gone), how fast the driver wrote it against the clock, and
// how fast the game's time ran (its updates against the clock, from the figures it prints as it
// ends): the music plays by the one, its schedule by the other.
struct Output {
    mkcontent::Pcm pcm;
    double rate = 0; // seconds of sound written a second
    double gameRate = 0; // seconds of game time a second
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
    const size_t from = fs::exists(raw) ? fs::file_size(raw) / 4 * 4 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
    const size_t to = fs::exists(raw) ? fs::file_size(raw) / 4 * 4 : 0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.rate = double(to - from) / 4.0 / kRate / wall;
    game.Key("alt+F4");
    EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
    const std::string log = game.ErrorOutput();
    if (Figure(log, "Seconds") > 0)
        out.gameRate = Figure(log, "Update Count") / 100.0 / Figure(log, "Seconds");
    const std::vector<uint8_t> bytes = quortest::ReadFile(raw);
    for (size_t i = std::min(bytes.size(), from); i + 1 < std::min(bytes.size(), to); i += 2)
        out.pcm.samples.push_back(float(int16_t(uint16_t(bytes[i] | bytes[i + 1] << 8))) / 32768.0f);
    return out;
}

// One octave band of the left and right channels together, through a band-pass (a second-order
// section, a bandwidth of an octave, 0 dB at its centre).
std::vector<float> Band(const mkcontent::Pcm& pcm, double hz)
{
    const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * 1.414);
    const double a0 = 1 + alpha, b0 = alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    std::vector<float> out(pcm.Frames());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double x = 0.5 * (pcm.samples[2 * i] + pcm.samples[2 * i + 1]);
        const double y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        out[i] = float(y);
    }
    return out;
}

// The mean square of each 400 ms block.
std::vector<double> Blocks(const std::vector<float>& s)
{
    const size_t block = kRate * 4 / 10;
    std::vector<double> out;
    for (size_t b = 0; b + block <= s.size(); b += block) {
        double sum = 0;
        for (size_t i = b; i < b + block; ++i)
            sum += double(s[i]) * s[i];
        out.push_back(sum / double(block));
    }
    return out;
}

double Db(double meanSquare) { return 10 * std::log10(std::max(meanSquare, 1e-20)); }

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
    double at = 0, length = 0; // seconds from the first sound of the country's music
};

// The longest silence, bounded by sound on both sides, from the first sound of the country's
// music (its arrival piece) until its theme has played two seconds. The stretch that holds the
// programme's pause counts only what it lasts beyond that pause. The programme runs by the game's
// time, `stretch` seconds of output to one of it.
Silence LongestSilence(const std::vector<bool>& quiet, const Programme& programme, double stretch)
{
    const double pauseFrom = (programme.arrivalStops - kArrivalStarts) * stretch;
    const double pauseTo = (programme.themeStarts - kArrivalStarts) * stretch;
    const auto first = std::find(quiet.begin(), quiet.end(), false);
    const auto end = first + std::min<long>(long((pauseTo + 2) * 100), quiet.end() - first);
    Silence longest;
    for (auto i = first; i < end;) {
        if (!*i) {
            ++i;
            continue;
        }
        const auto stop = std::find(i, end, false);
        if (stop == end)
            break; // not bounded by sound
        const double at = double(i - first) / 100.0, until = double(stop - first) / 100.0;
        const bool holdsThePause = at < pauseTo && until > pauseFrom;
        const double length = until - at - (holdsThePause ? pauseTo - pauseFrom : 0.0);
        if (length > longest.length)
            longest = {at, length};
        i = stop;
    }
    return longest;
}

// Each ambient or interface sound: a run of blocks in which the effects sound (their level over
// -60 dBFS), and per band how far the music lies over it in those blocks (its energy against
// theirs, in dB).
struct Sound {
    size_t first = 0, blocks = 0;
    std::array<double, kBands.size()> margin{};
};

std::vector<Sound> SoundsAgainstTheMusic(const mkcontent::Pcm& music, const mkcontent::Pcm& effects)
{
    std::vector<float> whole(effects.Frames());
    for (size_t i = 0; i < whole.size(); ++i)
        whole[i] = 0.5f * (effects.samples[2 * i] + effects.samples[2 * i + 1]);
    const std::vector<double> sounding = Blocks(whole);
    std::vector<std::vector<double>> m, e;
    for (double hz : kBands) {
        m.push_back(Blocks(Band(music, hz)));
        e.push_back(Blocks(Band(effects, hz)));
    }
    const size_t count = std::min(sounding.size(), m[0].size());
    std::vector<Sound> sounds;
    for (size_t b = 0; b < count;) {
        if (Db(sounding[b]) < -60) {
            ++b;
            continue;
        }
        Sound s;
        s.first = b;
        while (b < count && Db(sounding[b]) >= -60)
            ++b;
        s.blocks = b - s.first;
        for (size_t k = 0; k < kBands.size(); ++k) {
            double mSum = 0, eSum = 0;
            for (size_t i = s.first; i < b; ++i)
                mSum += m[k][i], eSum += e[k][i];
            s.margin[k] = Db(mSum) - Db(eSum);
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

    const double musicLufs = mkcontent::IntegratedLoudness(music.pcm);
    const double effectsLufs = mkcontent::IntegratedLoudness(effects.pcm);
    const Silence gap = LongestSilence(SilentStretches(music.pcm), kProgrammes[country], music.gameRate > 0 ? music.rate / music.gameRate : 1.0);
    const std::vector<Sound> sounds = SoundsAgainstTheMusic(music.pcm, effects.pcm);

    std::string bands;
    size_t above = 0;
    for (size_t k = 0; k < kBands.size(); ++k) {
        double worst = 1e9;
        int over = 0;
        for (const Sound& s : sounds) {
            worst = std::min(worst, s.margin[k]);
            over += s.margin[k] < 0 ? 1 : 0;
        }
        char cell[64];
        std::snprintf(cell, sizeof cell, " %g Hz: %+.1f dB, %d over |", kBands[k], sounds.empty() ? 0.0 : worst, over);
        bands += cell;
    }
    for (const Sound& s : sounds)
        if (*std::min_element(s.margin.begin(), s.margin.end()) < 0) {
            ++above;
            std::printf("  %s: a sound at %.1f s (%.1f s long) above the music:", kCountryNames[country],
                        double(s.first) * 0.4, double(s.blocks) * 0.4);
            for (size_t k = 0; k < kBands.size(); ++k)
                if (s.margin[k] < 0)
                    std::printf(" %g Hz %+.1f dB", kBands[k], s.margin[k]);
            std::printf("\n");
        }
    std::printf("| %s | music %.1f LUFS | ambience and interface %.1f LUFS | %.1f LU under | %zu sounds, %zu above the music"
                " in a band | arrival to theme, besides the pause: %.2f s of silence at %.1f s | sound written at %.3f and %.3f, game time at %.3f and %.3f"
                " x the clock |\n"
                "| %s | least margin of a sound under the music, and the sounds over it, per band:%s\n",
                kCountryNames[country], musicLufs, effectsLufs, musicLufs - effectsLufs, sounds.size(), above, gap.length,
                gap.at, music.rate, effects.rate, music.gameRate, effects.gameRate, kCountryNames[country], bands.c_str());
    EXPECT_GE(musicLufs - effectsLufs, 8.0);
    EXPECT_EQ(above, 0u);
    // The music plays by the driver's clock and its schedule by the game's time: a machine too
    // busy to run the game's 100 updates a second stretches the schedule and opens holes that a
    // player's machine does not. The silence is judged only where both kept to the clock.
    const bool onTime = std::fabs(music.rate - 1) <= 0.02 && std::fabs(music.gameRate - 1) <= 0.02;
    if (onTime)
        EXPECT_LE(gap.length, 0.3) << "at " << gap.at << " s of the country's music";
    else
        std::printf("| %s | the silence not judged: the game's time or the driver ran off the clock |\n",
                    kCountryNames[country]);
}

INSTANTIATE_TEST_SUITE_P(Countries, CountryMixOnX, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kCountryNames[info.param]); });

} // namespace countrymix

#endif
