// Each country's theme with the piece that plays under it (the bed), mixed as the game mixes
// them: the game's own scheduler starts and stops the songs, the music player fades them in, and
// their samples are added at the volumes the player sets, as the music engine adds them, with
// the music volume at its full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/shell/GameApp.h"
#include "game/shell/MusicTrackList.h"
#include "resources/PakInterface.h"
#include "sound/BassMusicInterface.h"
#include "sound/SoundFileRead.h"
#include "tests/sound/MusicTestSupport.h"
#include "tools/mkcontent/Loudness.h"
#include "tools/mkcontent/Music.h"

using namespace Quor;

namespace {

constexpr int kRate = 44100;
constexpr int kUpdateFrames = kRate / 100; // the game updates 100 times a second

// Notes when each channel starts playing from its start.
class StartEngine : public quortest::RecordingEngine {
public:
    int update = 0;
    std::map<uint32_t, std::vector<int>> starts; // updates at which a channel started
    bool ChannelPlay(uint32_t h, bool restart) override
    {
        if (restart)
            starts[h].push_back(update);
        return RecordingEngine::ChannelPlay(h, restart);
    }
};

// One play of a song: from the update it starts at, with its volume (0-1) through each update
// after it until it is stopped.
struct Play {
    std::string file;
    int id = 0;
    int start = 0;
    std::vector<float> gains;
};

// The plays of a country's programme over 'seconds' of the game in its country screen.
std::vector<Play> PlaysOfCountry(int country, int seconds)
{
    StartEngine engine;
    std::vector<Play> plays;
    {
        GameApp app;
        auto* player = new BassMusicInterface(&engine);
        app.mMusicInterface = player;
        app.PlayCountryMusic(country);
        std::map<uint32_t, size_t> current; // channel -> its play now
        for (int u = 0; u < seconds * 100; ++u) {
            engine.update = u;
            // The game screen ticks the scheduler every second update, then the player fades.
            if (u % 2 == 0)
                app.musicTracks->UpdateAll(0.02);
            player->Update();
            for (auto& [id, track] : app.musicTracks->Tracks()) {
                const uint32_t h = player->Songs().at(id).Channel();
                auto started = engine.starts.find(h);
                if (started == engine.starts.end() || started->second.empty())
                    continue;
                const int at = started->second.back();
                if (current.count(h) == 0 || plays[current[h]].start != at) {
                    plays.push_back({track->fileName, id, at, {}});
                    current[h] = plays.size() - 1;
                }
                Play& play = plays[current[h]];
                const bool playing = engine.state[h] == plat::kMusicPlaying;
                play.gains.push_back(playing ? float(engine.volume[h]) / 100.0f : 0.0f);
            }
        }
    }
    return plays;
}

std::map<std::string, mkcontent::Pcm> gSongs;

const mkcontent::Pcm& Song(const std::string& file)
{
    auto it = gSongs.find(file);
    if (it == gSongs.end()) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadWholePakFile(file, bytes)) << file;
        it = gSongs.emplace(file, mkcontent::DecodeVorbis(bytes)).first;
        EXPECT_EQ(it->second.rate, kRate) << file;
        EXPECT_EQ(it->second.channels, 2) << file;
    }
    return it->second;
}

// Adds a play's samples, at its volumes, to 'out', which starts at update 'from'.
void AddPlay(const Play& play, int from, mkcontent::Pcm& out)
{
    const mkcontent::Pcm& song = Song(play.file);
    const long frames = long(out.Frames());
    const long songFrames = long(song.Frames());
    for (size_t u = 0; u < play.gains.size(); ++u) {
        const float gain = play.gains[u];
        const long at = long(play.start + long(u) - from) * kUpdateFrames; // where this update's frames go
        const long pos = long(u) * kUpdateFrames;                            // and where they come from
        for (long i = 0; i < kUpdateFrames && gain > 0; ++i) {
            if (at + i < 0 || at + i >= frames || pos + i >= songFrames)
                continue;
            for (int c = 0; c < 2; ++c)
                out.samples[size_t(at + i) * 2 + size_t(c)] += song.samples[size_t(pos + i) * 2 + size_t(c)] * gain;
        }
    }
}

class ContentMusicMixTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        PakInterface* pak = GetPakInterface();
        pak->mDecryptPassword = "lorvtekmiqazund";
        ASSERT_TRUE(pak->AddPakFile(std::string(QUOR_BINARY_DIR) + "/main.pak")) << pak->mError;
    }
    static void TearDownTestSuite() { gSongs.clear(); }
};

// Over the first three plays of the theme (the bed comes back every 21 to 31 s, and so meets the
// theme at a different point each time), while the theme plays:
// - the mix of theme and bed stays at or below -1 dBTP;
// - the bed is at least 4 LU below the theme: a layer 4 LU down adds at most 1.5 LU, so the pair
//   stays within the songs' loudness (-18 LUFS + 1.5 <= -16) and the theme stays in front;
// - wherever the bed plays under the theme for 10 s or more, it is not louder than the theme
//   there, so that it does not cover a quiet strain.
TEST_P(ContentMusicMixTest, TheBedSitsUnderTheTheme)
{
    const int country = GetParam();
    const std::vector<Play> plays = PlaysOfCountry(country, 20 + 89 * 2 + 60);
    int themes = 0;
    for (const Play& theme : plays) {
        if (theme.id != 1)
            continue;
        ++themes;
        const int from = theme.start;
        const int length = std::min<int>(int(theme.gains.size()), int(Song(theme.file).Frames() / kUpdateFrames) + 1);
        mkcontent::Pcm themePart, bedPart, mix;
        for (mkcontent::Pcm* p : {&themePart, &bedPart, &mix})
            p->samples.assign(size_t(length) * kUpdateFrames * 2, 0.0f);
        AddPlay(theme, from, themePart);
        std::vector<const Play*> beds;
        for (const Play& bed : plays)
            if (bed.id == 2 && bed.start < from + length && bed.start + int(bed.gains.size()) > from) {
                beds.push_back(&bed);
                AddPlay(bed, from, bedPart);
            }
        ASSERT_FALSE(beds.empty());
        for (size_t i = 0; i < mix.samples.size(); ++i)
            mix.samples[i] = themePart.samples[i] + bedPart.samples[i];
        SCOPED_TRACE(theme.file + " with " + beds.front()->file + " from " + std::to_string(from / 100.0) + " s");
        const double themeLu = mkcontent::IntegratedLoudness(themePart);
        const double bedLu = mkcontent::IntegratedLoudness(bedPart);
        const double peak = mkcontent::TruePeakDb(mix);
        std::printf("%s + %s at %.2f s: theme %.1f LUFS, bed %.1f LUFS, mix %.1f dBTP\n", theme.file.c_str(),
                    beds.front()->file.c_str(), from / 100.0, themeLu, bedLu, peak);
        EXPECT_LE(peak, -1.0);
        EXPECT_LE(bedLu, themeLu - 4.0);
        for (const Play* bed : beds) {
            const long first = std::max(0L, long(bed->start - from) * kUpdateFrames);
            const long last = std::min(long(mix.Frames()), long(bed->start - from + long(bed->gains.size())) * kUpdateFrames);
            const long bedEnd = long(bed->start - from) * kUpdateFrames + long(Song(bed->file).Frames());
            const long end = std::min(last, bedEnd);
            if (end - first < 10L * kRate)
                continue;
            mkcontent::Pcm t, b;
            t.samples.assign(themePart.samples.begin() + first * 2, themePart.samples.begin() + end * 2);
            b.samples.assign(bedPart.samples.begin() + first * 2, bedPart.samples.begin() + end * 2);
            const double tLu = mkcontent::IntegratedLoudness(t), bLu = mkcontent::IntegratedLoudness(b);
            std::printf("  %.1f-%.1f s: theme %.1f, bed %.1f\n", double(first) / kRate, double(end) / kRate, tLu, bLu);
            EXPECT_LE(bLu, tLu) << "the bed from " << double(first) / kRate << " s to " << double(end) / kRate << " s";
        }
    }
    EXPECT_EQ(themes, 3);
}

// A theme keeps sounding from its first note to its last: no second of it, before its ring dies
// away at the end, lies 30 dB or more under the theme's own level (a strain left to a plucked
// note that has died away sounds like a hole in the music, the more so under a quiet bed).
TEST_P(ContentMusicMixTest, TheThemeHasNoNearSilentStretch)
{
    const std::vector<Play> plays = PlaysOfCountry(GetParam(), 30);
    auto theme = std::find_if(plays.begin(), plays.end(), [](const Play& p) { return p.id == 1; });
    ASSERT_NE(theme, plays.end());
    const mkcontent::Pcm& song = Song(theme->file);
    const size_t window = kRate, step = kRate / 4;
    std::vector<double> levels;
    double total = 0;
    for (float v : song.samples)
        total += double(v) * v;
    const double overall = 10 * std::log10(total / double(song.samples.size()) + 1e-20);
    for (size_t start = 0; start + window <= song.Frames(); start += step) {
        double sum = 0;
        for (size_t i = start * 2; i < (start + window) * 2; ++i)
            sum += double(song.samples[i]) * song.samples[i];
        levels.push_back(10 * std::log10(sum / double(window * 2) + 1e-20) - overall);
    }
    auto sounding = [](double level) { return level > -30.0; };
    const auto first = std::find_if(levels.begin(), levels.end(), sounding);
    const auto last = std::find_if(levels.rbegin(), levels.rend(), sounding).base();
    for (auto it = first; it < last; ++it)
        EXPECT_TRUE(sounding(*it)) << theme->file << " at " << double(it - levels.begin()) * 0.25 << " s: " << *it << " dB";
}

// The arrival piece sounds until the game stops it, and the theme sounds from its start: from the
// arrival's first sound until the theme has played two seconds, no stretch of more than 0.3 s of
// the mix is silent (every sample under -60 dBFS at the game's first music volume, 0.85, in 10 ms
// windows), leaving out the programme's own pause from the arrival's stop to the theme's start.
TEST_P(ContentMusicMixTest, NoSilenceAroundTheProgrammesPauseBetweenArrivalAndTheme)
{
    const std::vector<Play> plays = PlaysOfCountry(GetParam(), 40);
    auto arrival = std::find_if(plays.begin(), plays.end(), [](const Play& p) { return p.id == 0; });
    auto theme = std::find_if(plays.begin(), plays.end(), [](const Play& p) { return p.id == 1; });
    ASSERT_NE(arrival, plays.end());
    ASSERT_NE(theme, plays.end());
    // The update at which the game stops the arrival piece: after its last one at a volume.
    const auto heard = std::find_if(arrival->gains.rbegin(), arrival->gains.rend(), [](float g) { return g > 0; });
    ASSERT_NE(heard, arrival->gains.rend());
    const int stopped = arrival->start + int(arrival->gains.rend() - heard);
    ASSERT_LE(stopped, theme->start);
    mkcontent::Pcm mix;
    mix.samples.assign(size_t(theme->start + 200) * kUpdateFrames * 2, 0.0f);
    for (const Play& play : plays)
        AddPlay(play, 0, mix);
    const float silent = 0.001f / 0.85f;
    std::vector<bool> quiet;
    for (size_t w = 0; w < mix.Frames() / kUpdateFrames; ++w) {
        const auto from = mix.samples.begin() + long(w * kUpdateFrames * 2);
        const auto most = std::max_element(from, from + kUpdateFrames * 2, [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        // The programme's pause counts as neither silence nor sound: it parts the stretch before
        // it from the one after it.
        const bool paused = int(w) >= stopped && int(w) < theme->start;
        quiet.push_back(!paused && std::fabs(*most) < silent);
    }
    const auto first = std::find(quiet.begin(), quiet.end(), false);
    ASSERT_NE(first, quiet.end());
    double longest = 0, at = 0;
    for (auto i = std::find(first, quiet.end(), true); i != quiet.end();) {
        const auto sound = std::find(i, quiet.end(), false);
        if (sound - i > longest * 100)
            longest = double(sound - i) / 100.0, at = double(i - quiet.begin()) / 100.0;
        i = std::find(sound, quiet.end(), true);
    }
    std::printf("%s: the arrival stops at %.2f s, the theme starts at %.2f s; the longest silence besides that pause %.2f s at %.2f s\n",
                theme->file.c_str(), stopped / 100.0, theme->start / 100.0, longest, at);
    EXPECT_LE(longest, 0.3) << theme->file << ": silent from " << at << " s";
}

INSTANTIATE_TEST_SUITE_P(EveryCountry, ContentMusicMixTest, ::testing::Range(0, 8));

} // namespace
