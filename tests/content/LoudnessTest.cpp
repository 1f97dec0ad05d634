// The content tool's loudness meter reads as an EBU R128 meter does (a 997 Hz tone, gating of
// silence and quiet parts), its true-peak meter finds the peaks between the samples, and the
// leveller reaches its loudness without the true peak passing its ceiling, even on a sound made
// of sharp peaks.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/mkcontent/Loudness.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// 'seconds' of a stereo tone of 'hz' at 'dbfs' peak, followed by 'silence' seconds.
mkcontent::Pcm Tone(double hz, double dbfs, double seconds, double silence = 0, double phase = 0)
{
    mkcontent::Pcm pcm;
    const double amplitude = std::pow(10.0, dbfs / 20.0);
    const size_t frames = size_t(seconds * pcm.rate), quiet = size_t(silence * pcm.rate);
    for (size_t i = 0; i < frames + quiet; ++i) {
        const float v = i < frames ? float(amplitude * std::sin(kTwoPi * hz * double(i) / pcm.rate + phase)) : 0.0f;
        pcm.samples.push_back(v);
        pcm.samples.push_back(v);
    }
    return pcm;
}

TEST(Loudness, MeasuresAsTheR128MeterDoes)
{
    // A 997 Hz tone at -20 dBFS in both channels reads -20 LUFS; silence after it is gated out,
    // and so is a part more than 10 LU below the rest.
    EXPECT_NEAR(mkcontent::IntegratedLoudness(Tone(997, -20, 5)), -20.0, 0.1);
    EXPECT_NEAR(mkcontent::IntegratedLoudness(Tone(997, -20, 5, 10)), -20.0, 0.2);
    mkcontent::Pcm loudThenQuiet = Tone(997, -20, 5);
    mkcontent::Pcm quiet = Tone(997, -40, 5);
    loudThenQuiet.samples.insert(loudThenQuiet.samples.end(), quiet.samples.begin(), quiet.samples.end());
    EXPECT_NEAR(mkcontent::IntegratedLoudness(loudThenQuiet), -20.0, 0.2);
    // The K-weighting lifts the highs and cuts the deep lows.
    EXPECT_GT(mkcontent::IntegratedLoudness(Tone(8000, -20, 5)), -20.0 + 3.0);
    EXPECT_LT(mkcontent::IntegratedLoudness(Tone(30, -20, 5)), -20.0 - 3.0);
    // A sound shorter than a 400 ms block is measured over its own length.
    EXPECT_NEAR(mkcontent::IntegratedLoudness(Tone(997, -20, 0.1)), -20.0, 0.2);
    EXPECT_LT(mkcontent::IntegratedLoudness(Tone(997, -20, 0, 2)), -70.0);
}

TEST(Loudness, TruePeakFindsThePeaksBetweenSamples)
{
    // A tone at a quarter of the rate, sampled 45 degrees off its crests: every sample is 3 dB
    // below the wave's peak, which the true-peak meter reads. Tones well below the rate are read
    // at their peak either way.
    struct Case {
        double hz, phase, samplePeak, truePeak;
    } cases[] = {
        {44100.0 / 4, kTwoPi / 8, -6.0 - 3.01, -6.0},
        {997, 0, -6.0, -6.0},
        {44100.0 / 6, 0, -6.0 - 1.25, -6.0},
    };
    for (const Case& c : cases) {
        // Faded in and out over 10 ms: a tone that starts or stops at once rings past its peak
        // between the samples at its edges.
        mkcontent::Pcm pcm = Tone(c.hz, -6.0, 1, 0, c.phase);
        const size_t frames = pcm.Frames(), fade = 441;
        for (size_t i = 0; i < fade; ++i) {
            const float gain = float(0.5 - 0.5 * std::cos(kTwoPi / 2 * double(i) / fade));
            for (size_t at : {i, frames - 1 - i})
                for (size_t ch = 0; ch < 2; ++ch) pcm.samples[at * 2 + ch] *= gain;
        }
        EXPECT_NEAR(mkcontent::PeakDb(pcm), c.samplePeak, 0.05) << c.hz;
        EXPECT_NEAR(mkcontent::TruePeakDb(pcm), c.truePeak, 0.1) << c.hz;
    }
}

TEST(Loudness, LevellingReachesTheTargetBelowTheCeiling)
{
    // A quiet tone with a click every half second: raising it to -16 LUFS would put the clicks
    // far above full scale, so the limiter holds them under -1.2 dBFS.
    mkcontent::Pcm pcm = Tone(440, -40, 4);
    for (size_t i = 0; i < pcm.Frames(); i += size_t(pcm.rate) / 2) {
        pcm.samples[2 * i] = 0.5f;
        pcm.samples[2 * i + 1] = -0.5f;
    }
    mkcontent::LevelTo(pcm, -16.0, -1.2);
    EXPECT_NEAR(mkcontent::IntegratedLoudness(pcm), -16.0, 0.3);
    EXPECT_LE(mkcontent::TruePeakDb(pcm), -1.2 + 1e-3);
    // A tone at a quarter of the rate, sampled off its crests, asked to be louder than its
    // ceiling allows: the limiter holds the wave between the samples at the ceiling, so the
    // samples themselves stay 3 dB below it.
    mkcontent::Pcm between = Tone(44100.0 / 4, -20, 4, 0, kTwoPi / 8);
    mkcontent::LevelTo(between, 0.0, -6.0);
    EXPECT_LE(mkcontent::TruePeakDb(between), -6.0 + 1e-3);
    EXPECT_LT(mkcontent::PeakDb(between), -8.5);
    // Dense noise, peaks everywhere, reaches the target too.
    mkcontent::Pcm noise;
    uint32_t state = 1;
    for (size_t i = 0; i < size_t(noise.rate) * 4; ++i) {
        state = state * 1664525u + 1013904223u;
        noise.samples.push_back(float(int32_t(state) / 2147483648.0 * 0.01));
        noise.samples.push_back(noise.samples.back());
    }
    mkcontent::LevelTo(noise, -12.0, -1.0);
    EXPECT_NEAR(mkcontent::IntegratedLoudness(noise), -12.0, 0.3);
    EXPECT_LE(mkcontent::TruePeakDb(noise), -1.0 + 1e-3);
}

} // namespace
