// The octave band filters and the levels of their 400 ms blocks.
#include "tools/mkcontent/OctaveBands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mkcontent {

namespace {

// The loudness meter's block length; at 48 kHz a block is 19200 samples.
constexpr double kBlockSeconds = 0.4;

} // namespace

std::vector<float> OctaveBand(const Pcm& pcm, double hz) {
    // A band-pass of constant 0 dB peak gain, its bandwidth one octave (Q = 1.414).
    const double w = 2 * std::numbers::pi * hz / pcm.rate, alpha = std::sin(w) / (2 * 1.414);
    // The coefficients are divided by a0. This band-pass has b1 = 0 and b2 = -b0, so only b0
    // appears in the update below.
    const double a0 = 1 + alpha, b0 = alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    const size_t frames = pcm.Frames();
    const int channels = std::max(1, pcm.channels);
    std::vector<float> out(frames);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < frames; ++i) {
        double x = 0;
        // Frame i's channels sit interleaved from i * channels onward and are averaged to one
        // value.
        for (int c = 0; c < channels; ++c) x += pcm.samples[i * size_t(channels) + size_t(c)];
        x /= channels;
        // Direct form I: the last two inputs and outputs are kept in x1, x2, y1 and y2, all zero
        // at the start.
        const double y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        out[i] = static_cast<float>(y);
    }
    return out;
}

std::vector<double> BlockPowers(const std::vector<float>& samples, int rate, double stepSeconds) {
    const size_t block = static_cast<size_t>(kBlockSeconds * rate);
    const size_t step = std::max<size_t>(1, static_cast<size_t>(stepSeconds * rate));
    std::vector<double> out;
    // The b == 0 test makes one block even for a sound shorter than a block. At 48 kHz with a 0.1
    // s step, 48000 samples give blocks at 0, 4800, ... 28800, seven in all; the last one ends
    // exactly at the end, and the break stops there.
    for (size_t b = 0; b == 0 || b + block <= samples.size(); b += step) {
        double sum = 0;
        for (size_t i = b; i < std::min(b + block, samples.size()); ++i) sum += double(samples[i]) * samples[i];
        // The sum is always divided by the full block length, so the samples a short sound lacks
        // count as silence.
        out.push_back(sum / double(block));
        if (b + block >= samples.size()) break;
    }
    return out;
}

// 10 * log10(1e-20) is -200, so the floor meets the curve.
double PowerDb(double meanSquare) { return meanSquare > 1e-20 ? 10 * std::log10(meanSquare) : -200.0; }

BandLevels LoudestBlockPerBand(const Pcm& pcm) {
    BandLevels out{};
    for (size_t k = 0; k < kOctaveBands.size(); ++k) {
        const std::vector<double> blocks = BlockPowers(OctaveBand(pcm, kOctaveBands[k]), pcm.rate, 0.1);
        out[k] = PowerDb(*std::max_element(blocks.begin(), blocks.end()));
    }
    return out;
}

BandLevels BlockPerBandAt(const Pcm& pcm, double fraction) {
    BandLevels out{};
    for (size_t k = 0; k < kOctaveBands.size(); ++k) {
        std::vector<double> blocks = BlockPowers(OctaveBand(pcm, kOctaveBands[k]), pcm.rate, kBlockSeconds);
        // The fraction picks a rank: with 10 blocks, 0.5 gives index 5, and 1.0 gives 10, which is
        // held to 9, the loudest.
        const size_t at = std::min(blocks.size() - 1, static_cast<size_t>(std::clamp(fraction, 0.0, 1.0) * double(blocks.size())));
        // nth_element puts the at-th smallest block at index at, without sorting the rest.
        std::nth_element(blocks.begin(), blocks.begin() + long(at), blocks.end());
        out[k] = PowerDb(blocks[at]);
    }
    return out;
}

} // namespace mkcontent
