// The loudness meter and the leveller.
#include "tools/mkcontent/Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mkcontent {

namespace {


struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double operator()(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting at any rate: a high shelf of +4 dB above about 1.7 kHz and
// a high pass at about 38 Hz.
Biquad Shelf(double rate) {
    const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gain / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad HighPass(double rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double ToLufs(double power) {
    return power > 0 ? -0.691 + 10.0 * std::log10(power) : -200.0;
}

} // namespace

double IntegratedLoudness(const Pcm& pcm) {
    const size_t frames = pcm.Frames();
    if (frames == 0) return -200.0;
    // The K-weighted power of each frame, summed over the channels.
    std::vector<double> power(frames + 1, 0.0);
    for (int c = 0; c < pcm.channels; ++c) {
        Biquad shelf = Shelf(pcm.rate), pass = HighPass(pcm.rate);
        for (size_t i = 0; i < frames; ++i) {
            double y = pass(shelf(pcm.samples[i * size_t(pcm.channels) + size_t(c)]));
            power[i] += y * y;
        }
    }
    const size_t block = std::min(frames, size_t(pcm.rate) * 4 / 10);
    const size_t step = std::max<size_t>(1, size_t(pcm.rate) / 10);
    // The power becomes its running sum in place: prefix[i] is the power of the frames before i.
    std::vector<double>& prefix = power;
    double running = 0;
    for (size_t i = 0; i <= frames; ++i) {
        const double p = prefix[i];
        prefix[i] = running;
        running += p;
    }
    std::vector<double> blocks;
    for (size_t start = 0; start + block <= frames; start += step)
        blocks.push_back((prefix[start + block] - prefix[start]) / double(block));
    auto gatedMean = [&](double gateLufs) {
        double sum = 0;
        size_t n = 0;
        for (double b : blocks)
            if (ToLufs(b) > gateLufs) sum += b, ++n;
        return n ? sum / double(n) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0) return -200.0;
    return ToLufs(gatedMean(ToLufs(absolute) - 10.0));
}

double PeakDb(const Pcm& pcm) {
    float peak = 0;
    for (float v : pcm.samples) peak = std::max(peak, std::fabs(v));
    return peak > 0 ? 20.0 * std::log10(peak) : -200.0;
}

namespace {

// The interpolator of the true-peak meter: for each of the three points between two samples, a
// windowed sinc over kTaps samples either side, its taps summing to one.
constexpr int kTaps = 12;
constexpr int kOversampling = 4;

struct Interpolator {
    double taps[kOversampling - 1][2 * kTaps];
    double reach = 0;   // the largest sum of absolute taps: no point exceeds its samples by more
    Interpolator() {
        for (int p = 1; p < kOversampling; ++p) {
            double sum = 0;
            for (int k = -kTaps + 1; k <= kTaps; ++k) {
                const double t = double(p) / kOversampling - k;   // distance from sample i + k
                const double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
                const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * t / kTaps) + 0.08 * std::cos(2 * std::numbers::pi * t / kTaps);
                taps[p - 1][k + kTaps - 1] = sinc * w;
                sum += sinc * w;
            }
            double absolute = 0;
            for (double& v : taps[p - 1]) absolute += std::fabs(v /= sum);
            reach = std::max(reach, absolute);
        }
    }
};

const Interpolator& Taps() {
    static const Interpolator interpolator;
    return interpolator;
}

// The true peak of each frame: the largest absolute value, over the channels, of the frame and
// of the three points between it and the next. A point is only interpolated where the samples it
// is made of could carry it to 'floor' or above (judged by the largest sample of the two blocks
// of 2 * kTaps samples they lie in); elsewhere the frame keeps its sample value. So every peak at
// or above 'floor' is exact, and those below it may be read low.
std::vector<float> FramePeaks(const Pcm& pcm, float floor) {
    const size_t frames = pcm.Frames(), ch = size_t(pcm.channels), pad = kTaps, width = 2 * kTaps;
    std::vector<float> peaks(frames, 0.0f);
    const Interpolator& in = Taps();
    std::vector<float> x(frames + 2 * pad, 0.0f), blocks((x.size() + width - 1) / width + 1, 0.0f);
    for (size_t c = 0; c < ch; ++c) {
        for (size_t i = 0; i < frames; ++i) x[pad + i] = pcm.samples[i * ch + c];
        for (size_t b = 0; b * width < x.size(); ++b) {
            float most = 0;
            for (size_t i = b * width; i < std::min(x.size(), (b + 1) * width); ++i) most = std::max(most, std::fabs(x[i]));
            blocks[b] = most;
        }
        for (size_t i = 0; i < frames; ++i) {
            float most = std::fabs(x[pad + i]);
            // The points after frame i are made of x[i + 1 .. i + width].
            if (std::max(blocks[(i + 1) / width], blocks[(i + width) / width]) * in.reach >= floor) {
                const float* around = &x[i + 1];
                for (int p = 0; p < kOversampling - 1; ++p) {
                    double y = 0;
                    for (int k = 0; k < 2 * kTaps; ++k) y += around[k] * in.taps[p][k];
                    most = std::max(most, float(std::fabs(y)));
                }
            }
            peaks[i] = std::max(peaks[i], most);
        }
    }
    return peaks;
}

double ToDb(double v) {
    return v > 0 ? 20.0 * std::log10(v) : -200.0;
}

} // namespace

double TruePeakDb(const Pcm& pcm) {
    // Only the points that could pass the largest sample need reading.
    float samplePeak = 0;
    for (float v : pcm.samples) samplePeak = std::max(samplePeak, std::fabs(v));
    if (samplePeak == 0) return -200.0;
    const std::vector<float> peaks = FramePeaks(pcm, samplePeak);
    float most = 0;
    for (float v : peaks) most = std::max(most, v);
    return ToDb(most);
}

void LevelTo(Pcm& pcm, double lufs, double ceilingDb) {
    const double ceiling = std::pow(10.0, ceilingDb / 20.0);
    // The gain changes between the samples an interpolated point is made of, so the limiter aims
    // a little below the ceiling.
    const double aim = ceiling * 0.97;
    const size_t frames = pcm.Frames();
    const size_t ch = size_t(pcm.channels);
    const double attack = 1.0 / (0.002 * pcm.rate);
    std::vector<double> gain(frames);
    // A dense sound (noise, a drone) has peaks everywhere: a slow release would only take back
    // the gain it is given, so each further pass lets the limiter recover faster.
    double releaseSeconds = 0.08;
    for (int pass = 0; pass < 8; ++pass, releaseSeconds /= 2) {
        const double release = 1.0 / (releaseSeconds * pcm.rate);
        const double measured = IntegratedLoudness(pcm);
        if (measured < -100) return;
        const double scale = std::pow(10.0, (lufs - measured) / 20.0);
        if (pass > 0 && std::fabs(lufs - measured) < 0.2) break;
        for (float& v : pcm.samples) v = float(v * scale);
        // The gain each frame needs to keep its true peak below the ceiling, then spread so that
        // it falls before a peak and recovers after it; both passes only lower it.
        const std::vector<float> peaks = FramePeaks(pcm, float(aim));
        for (size_t i = 0; i < frames; ++i) gain[i] = peaks[i] > aim ? aim / peaks[i] : 1.0;
        for (size_t i = 1; i < frames; ++i) gain[i] = std::min(gain[i], gain[i - 1] + (1.0 - gain[i - 1]) * release);
        for (size_t i = frames - 1; i-- > 0;) gain[i] = std::min(gain[i], gain[i + 1] + (1.0 - gain[i + 1]) * attack);
        for (size_t i = 0; i < frames; ++i)
            for (size_t c = 0; c < ch; ++c) pcm.samples[i * ch + c] = float(pcm.samples[i * ch + c] * gain[i]);
    }
    // What the limiter left above the ceiling (a last raise of the loudness, the gain's own
    // change between samples) is taken off the whole sound.
    for (int pass = 0; pass < 4; ++pass) {
        const double peak = std::pow(10.0, TruePeakDb(pcm) / 20.0);
        if (peak <= ceiling) return;
        const double scale = ceiling / peak * 0.995;
        for (float& v : pcm.samples) v = float(v * scale);
    }
}

} // namespace mkcontent
