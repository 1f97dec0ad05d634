// What a player hears in each country screen, taken from the game's own output: the program runs
// on SDL's disk audio driver, which writes what it would play into a file, in two runs a
// country, one with the effects turned down (the music alone) and one with the music turned down
// (the ambient and interface sounds alone). Over the country's first minutes the ambient sounds
// stay at least 8 LU under the music and under it in every octave band while they sound, and the
// music has no stretch of silence between its arrival piece and its theme longer than the
// programme's own pause. Each run lasts QUOR_MIX_SECONDS (when unset, the test is skipped: two
// runs of minutes each for eight countries are a measurement, not a check of every build); the
// figures are printed as a table row.
#include "game/shell/PlayerProfile.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"
#include "tools/mkcontent/Loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The programme of every country stops its arrival piece 3.94 s before the theme starts.
constexpr double kScheduledPause = 4.0;

// The output of one run: 16-bit stereo at 44100 Hz, as the game opens its device.
mkcontent::Pcm RunCountry(int country, const std::string& mute, double seconds)
{
    mkcontent::Pcm pcm;
    const Quor::PlayerProfile player = PlayerPastTheTutorial(country);
    quortest::TempDir dir;
    const std::string home = MakeHome(dir);
    WriteProfiles(home, player);
    const std::string settings = home + "/config/SOFTWARE/Ondrel/QuorAppFramework";
    fs::create_directories(settings);
    quortest::WriteFile(settings + "/Orvel.settings", mute + "=dword 0\n");
    const std::string raw = dir.File("output.raw");
    {
        GameOnX game(GAME_TOOL, GameFolder(), home, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
        EXPECT_TRUE(game.Up());
        if (!game.Up())
            return pcm;
        EXPECT_EQ(SavedStartToTheMainMenu(game), "") << game.ErrorOutput();
        const size_t before = fs::exists(raw) ? fs::file_size(raw) : 0;
        EXPECT_TRUE(game.IntoTheGame());
        std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
        game.Key("alt+F4");
        EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
        const std::vector<uint8_t> bytes = quortest::ReadFile(raw);
        // From the press of the game button on: the menu's music is not the country's.
        const size_t from = std::min(bytes.size(), before / 4 * 4);
        for (size_t i = from; i + 1 < bytes.size(); i += 2)
            pcm.samples.push_back(float(int16_t(uint16_t(bytes[i] | bytes[i + 1] << 8))) / 32768.0f);
    }
    pcm.samples.resize(pcm.samples.size() / 2 * 2);
    return pcm;
}

// One octave band of the left and right channels together, through a band-pass (a second-order
// section, Q of an octave).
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

// The mean square of 400 ms blocks.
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

// The longest run of silence (10 ms windows under -60 dBFS) between the first sound and the last,
// in seconds, and where it starts.
std::pair<double, double> LongestSilence(const mkcontent::Pcm& pcm)
{
    const size_t window = kRate / 100;
    std::vector<bool> quiet;
    for (size_t w = 0; (w + 1) * window <= pcm.Frames(); ++w) {
        float most = 0;
        for (size_t i = w * window * 2; i < (w + 1) * window * 2; ++i)
            most = std::max(most, std::fabs(pcm.samples[i]));
        quiet.push_back(most < 0.001f);
    }
    const auto first = std::find(quiet.begin(), quiet.end(), false);
    const auto last = std::find(quiet.rbegin(), quiet.rend(), false).base();
    double longest = 0, at = 0;
    for (auto i = first; i < last;) {
        auto end = std::find(i, last, false);
        if (end != i) {
            const double length = double(end - i) / 100.0;
            if (length > longest)
                longest = length, at = double(i - quiet.begin()) / 100.0;
            i = end;
        } else {
            ++i;
        }
    }
    return {longest, at};
}

class CountryMixOnX : public ::testing::TestWithParam<int> {};

TEST_P(CountryMixOnX, AmbienceStaysUnderTheMusicAndTheMusicHasNoHoles)
{
    SKIP_WITHOUT_X_TOOLS();
    const char* asked = std::getenv("QUOR_MIX_SECONDS");
    if (asked == nullptr)
        GTEST_SKIP() << "a measurement of minutes: QUOR_MIX_SECONDS gives its length";
    const double seconds = std::atof(asked);
    const int country = GetParam();
    const mkcontent::Pcm music = RunCountry(country, "SfxVolume", seconds);
    const mkcontent::Pcm effects = RunCountry(country, "MusicVolume", seconds);
    ASSERT_GT(music.Frames(), size_t(kRate * 10));
    ASSERT_GT(effects.Frames(), size_t(kRate * 10));

    const double musicLufs = mkcontent::IntegratedLoudness(music);
    const double effectsLufs = mkcontent::IntegratedLoudness(effects);
    const auto [silence, silenceAt] = LongestSilence(music);
    // Per band, over the blocks where the effects sound: the music's level minus theirs.
    std::vector<float> wholeEffects(effects.Frames());
    for (size_t i = 0; i < wholeEffects.size(); ++i)
        wholeEffects[i] = 0.5f * (effects.samples[2 * i] + effects.samples[2 * i + 1]);
    const std::vector<double> sounding = Blocks(wholeEffects);
    double worstMargin = 1e9, worstBand = 0;
    std::string bands;
    for (double hz : {63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0}) {
        const std::vector<double> m = Blocks(Band(music, hz)), e = Blocks(Band(effects, hz));
        double mSum = 0, eSum = 0;
        int count = 0;
        for (size_t b = 0; b < std::min({m.size(), e.size(), sounding.size()}); ++b) {
            if (Db(sounding[b]) < -60)
                continue;
            mSum += m[b], eSum += e[b], ++count;
        }
        if (count == 0)
            continue;
        const double margin = Db(mSum / count) - Db(eSum / count);
        char cell[48];
        std::snprintf(cell, sizeof cell, " %g Hz %+.1f", hz, margin);
        bands += cell;
        if (margin < worstMargin)
            worstMargin = margin, worstBand = hz;
    }
    std::printf("| %s | music %.1f LUFS | ambience and interface %.1f LUFS | %.1f LU under | longest silence %.2f s at %.1f s |"
                " smallest band margin %.1f dB at %g Hz |%s\n",
                kCountryNames[country], musicLufs, effectsLufs, musicLufs - effectsLufs, silence, silenceAt, worstMargin,
                worstBand, bands.c_str());
    EXPECT_GE(musicLufs - effectsLufs, 8.0);
    EXPECT_GE(worstMargin, 0.0);
    EXPECT_LE(silence, kScheduledPause + 0.3);
}

INSTANTIATE_TEST_SUITE_P(Countries, CountryMixOnX, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kCountryNames[info.param]); });

} // namespace countrymix

#endif
