// The content tool's octave bands and its check that an interface sound stays under the country
// themes in every band: the band filters pass their own octave and not the others, the loudest
// 400 ms of a sound is set against the music's level band by band, and a sound that stands over
// it in a band is refused with its row and the band named, while a sound of another role is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/OctaveBands.h"
#include "tools/mkcontent/Sounds.h"
#include "tools/mkcontent/Table.h"

// Named, so that its names do not meet its neighbours' in a unity build.
namespace undermusic {

constexpr double kTwoPi = 6.283185307179586;

// A mono sum of tones (hz, dB of full scale peak), `seconds` long, then `silence` seconds.
mkcontent::Pcm Tones(const std::vector<std::pair<double, double>>& tones, double seconds, double silence = 0)
{
    mkcontent::Pcm pcm;
    pcm.channels = 1;
    const size_t frames = size_t(seconds * pcm.rate), quiet = size_t(silence * pcm.rate);
    for (size_t i = 0; i < frames + quiet; ++i) {
        double v = 0;
        for (const auto& [hz, db] : tones)
            v += i < frames ? std::pow(10.0, db / 20.0) * std::sin(kTwoPi * hz * double(i) / pcm.rate) : 0.0;
        pcm.samples.push_back(float(v));
    }
    return pcm;
}

TEST(InterfaceUnderMusic, EachBandPassesItsOwnOctave)
{
    // A 1 kHz tone at -20 dBFS peak (-23 dB of power) is -23 dB in its band and well down in the
    // others, two octaves off more than 12 dB (the skirts of a second-order section).
    const mkcontent::Pcm tone = Tones({{1000, -20}}, 2.0);
    const auto loudest = mkcontent::LoudestBlockPerBand(tone);
    const auto median = mkcontent::BlockPerBandAt(tone, 0.5);
    for (size_t k = 0; k < mkcontent::kOctaveBands.size(); ++k) {
        const double octaves = std::fabs(std::log2(mkcontent::kOctaveBands[k] / 1000.0));
        if (octaves < 0.5) {
            EXPECT_NEAR(loudest[k], -23.0, 0.3);
            EXPECT_NEAR(median[k], -23.0, 0.3);
        } else if (octaves > 1.5) {
            EXPECT_LT(loudest[k], -23.0 - 12.0) << mkcontent::kOctaveBands[k];
        }
    }
    // A 100 ms burst in 2 s of silence: its loudest 400 ms holds all of it (a quarter of the
    // block, 6 dB down), its median block is silence.
    const mkcontent::Pcm burst = Tones({{1000, -20}}, 0.1, 1.9);
    EXPECT_NEAR(mkcontent::LoudestBlockPerBand(burst)[4], -23.0 - 6.0, 0.5);
    EXPECT_LT(mkcontent::BlockPerBandAt(burst, 0.5)[4], -100.0);
    EXPECT_NEAR(mkcontent::BlockPerBandAt(burst, 1.0)[4], -23.0 - 6.0, 1.0); // the loudest block holds it
}

TEST(InterfaceUnderMusic, TheQuietestThemeSetsEachBandAndABrightSoundIsRefused)
{
    // Two "themes": a tone in every band at -30 dBFS, and one quieter in the highs.
    std::vector<std::pair<double, double>> even, dull;
    for (double hz : mkcontent::kOctaveBands) {
        even.push_back({hz, -30});
        dull.push_back({hz, hz >= 4000 ? -40 : -30});
    }
    const mkcontent::Pcm evenTheme = Tones(even, 4.0), dullTheme = Tones(dull, 4.0);
    const auto music = mkcontent::MusicUnderTheInterface({evenTheme, dullTheme});
    const auto evenMedian = mkcontent::BlockPerBandAt(evenTheme, mkcontent::kInterfaceMusicFraction),
               dullMedian = mkcontent::BlockPerBandAt(dullTheme, mkcontent::kInterfaceMusicFraction);
    EXPECT_LT(dullMedian[7], evenMedian[7] - 8.0);
    // Each band the quieter theme's, at the game's music volume.
    EXPECT_NEAR(music[7], dullMedian[7] + mkcontent::kMusicAtGameVolumeDb, 0.01);
    EXPECT_NEAR(music[2], std::min(evenMedian[2], dullMedian[2]) + mkcontent::kMusicAtGameVolumeDb, 0.01);

    struct Case {
        const char* what;
        double hz, db;
        const char* over; // the band named, or nothing when the sound passes
    };
    const Case cases[] = {
        {"a soft low knock", 500, -40, nullptr},
        {"a loud low knock", 500, -15, "500 Hz by"},
        {"a tick whose highs stand over the dull theme (not the even one)", 8000, -25, "8000 Hz by"},
        {"the same tick rolled off", 8000, -40, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<mkcontent::SoundSpec> rows(2);
        rows[0].id = "SE_AMBIENT";
        rows[0].where = "sounds.tsv:2 (SE_AMBIENT)";
        rows[1].id = "SE_TICK";
        rows[1].where = "sounds.tsv:3 (SE_TICK)";
        rows[1].interface = true;
        const mkcontent::Pcm sound = Tones({{c.hz, c.db}}, 0.06, 0.5);
        std::string message;
        try {
            mkcontent::CheckUnderTheMusic(rows, {sound, sound}, music);
        } catch (const mkcontent::ContentError& e) {
            message = e.what();
        }
        if (c.over == nullptr) {
            EXPECT_EQ(message, "") << c.what;
            continue;
        }
        EXPECT_NE(message.find("sounds.tsv:3 (SE_TICK)"), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.over), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(message.find("SE_AMBIENT"), std::string::npos) << c.what << ": only interface sounds are held to it";
    }
}

} // namespace undermusic
