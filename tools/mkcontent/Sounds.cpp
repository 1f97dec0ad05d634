// The sound-effect recipes.
#include "tools/mkcontent/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"
#include "tools/mkcontent/Table.h"

namespace mkcontent {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Little-endian fields written at a position of a buffer already sized for them.
void Put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* at, uint32_t v) {
    Put16(at, static_cast<uint16_t>(v));
    Put16(at + 2, static_cast<uint16_t>(v >> 16));
}

// A short rise and a fall so that no sound starts or ends with a click.
double Edges(size_t i, size_t n, double riseSeconds, double fallSeconds) {
    double t = static_cast<double>(i) / kSampleRate;
    double left = static_cast<double>(n - i) / kSampleRate;
    return std::min({1.0, t / riseSeconds, left / fallSeconds});
}

// A tone with a little of its octave, so that it reads as a note rather than a test signal.
double Tone(double phase) {
    return std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
}

class LowPass {
public:
    explicit LowPass(double cornerHz) { SetCorner(cornerHz); }
    void SetCorner(double cornerHz) { mAlpha = 1.0 - std::exp(-kTwoPi * cornerHz / kSampleRate); }
    double operator()(double x) { return mY += mAlpha * (x - mY); }

private:
    double mAlpha = 1;
    double mY = 0;
};

void Notes(std::vector<float>& out, const SoundSpec& s, bool together) {
    const size_t n = out.size();
    const size_t count = s.notes.size();
    for (size_t k = 0; k < count; ++k) {
        const double hz = s.pitch * std::pow(2.0, s.notes[k] / 12.0);
        const size_t start = together ? 0 : n * k / count;
        const size_t end = n;
        const double decay = together ? n / 2.5 / kSampleRate : 0.12 + 0.1 * (k + 1 == count);
        for (size_t i = start; i < end; ++i) {
            double t = static_cast<double>(i - start) / kSampleRate;
            double env = std::exp(-t / decay) * std::min(1.0, t / 0.005);
            out[i] += static_cast<float>(Tone(kTwoPi * hz * t) * env / (together ? count : 1));
        }
    }
}

} // namespace

double NoteHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

void Normalise(std::vector<float>& samples, double peak) {
    float most = 0;
    for (float v : samples) most = std::max(most, std::fabs(v));
    if (most <= 0) return;
    const float scale = static_cast<float>(peak / most);
    for (float& v : samples) v *= scale;
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out(44 + dataBytes);
    uint8_t* p = out.data();
    std::memcpy(p, "RIFF", 4);
    Put32(p + 4, 36 + dataBytes);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    Put32(p + 16, 16);
    Put16(p + 20, 1);                 // PCM
    Put16(p + 22, 1);                 // mono
    Put32(p + 24, kSampleRate);
    Put32(p + 28, kSampleRate * 2);   // bytes a second
    Put16(p + 32, 2);                 // bytes a frame
    Put16(p + 34, 16);                // bits a sample
    std::memcpy(p + 36, "data", 4);
    Put32(p + 40, dataBytes);
    for (size_t i = 0; i < samples.size(); ++i) {
        long s = std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
        Put16(p + 44 + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    return out;
}

std::vector<float> SynthesiseSound(const SoundSpec& s) {
    const size_t n = static_cast<size_t>(s.ms) * kSampleRate / 1000;
    std::vector<float> out(n, 0.0f);
    Noise noise(s.seed);
    const double f = s.pitch;
    const double length = static_cast<double>(n) / kSampleRate;
    auto at = [](size_t i) { return static_cast<double>(i) / kSampleRate; };

    if (s.recipe == "blip") {
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<float>(std::sin(kTwoPi * f * at(i)) * std::exp(-at(i) / (length / 4)));
    } else if (s.recipe == "tick") {
        LowPass lp(f);
        for (size_t i = 0; i < n; ++i) {
            double x = noise.Signed();
            out[i] = static_cast<float>((x - lp(x)) * std::exp(-at(i) / 0.006) + 0.3 * std::sin(kTwoPi * f * at(i)) * std::exp(-at(i) / 0.01));
        }
    } else if (s.recipe == "arpeggio") {
        Notes(out, s, false);
    } else if (s.recipe == "chord") {
        Notes(out, s, true);
    } else if (s.recipe == "noise") {
        // A firework: the dull thump of the burst, then a shower of crackles thinning out.
        LowPass thump(f / 20), crackleTone(f);
        double crackle = 0;
        const double fall = std::exp(-1.0 / (0.003 * kSampleRate));
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i);
            double boom = thump(noise.Signed()) * 6.0 * std::exp(-t / 0.08);
            const double density = 300.0 * std::exp(-t / (length / 2.5)) * std::min(1.0, t / 0.05);
            if (noise.Unit() < density / kSampleRate) crackle = 0.5 + noise.Unit();
            crackle *= fall;
            const double pop = noise.Signed() * crackle * 2.0;
            out[i] = static_cast<float>(boom + pop - crackleTone(pop));
        }
    } else if (s.recipe == "shatter") {
        // Crockery breaking: a hard noise burst and ringing shards of glaze, each a short
        // inharmonic ping at a random pitch above the given one.
        LowPass lp(f * 2);
        for (size_t i = 0; i < n; ++i) {
            double x = noise.Signed();
            out[i] = static_cast<float>((x - lp(x)) * std::exp(-at(i) / 0.03) * 0.8);
        }
        for (int k = 0; k < 14; ++k) {
            const double start = noise.Unit() * length * 0.45, hz = f * (1.0 + 2.5 * noise.Unit());
            const double decay = 0.02 + 0.06 * noise.Unit(), level = 0.2 + 0.3 * noise.Unit();
            for (size_t i = size_t(start * kSampleRate); i < n; ++i) {
                const double t = at(i) - start;
                out[i] += static_cast<float>(level * std::exp(-t / decay) *
                                             (std::sin(kTwoPi * hz * t) + 0.5 * std::sin(kTwoPi * hz * 2.76 * t)));
            }
        }
    } else if (s.recipe == "buzz") {
        // A soft "no": two low notes falling a semitone, with a little growl.
        LowPass lp(f * 6);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i);
            const double hz = t < length * 0.45 ? f : f * 0.944;
            phase += hz / kSampleRate;
            double square = std::fmod(phase, 1.0) < 0.5 ? 0.6 : -0.6;
            double gate = std::min(1.0, std::fabs(t - length * 0.45) / 0.012);
            out[i] = static_cast<float>(lp(square) * gate);
        }
    } else if (s.recipe == "vehicle") {
        // A car passing by: the engine's note bends down as it goes past (the Doppler shift),
        // the tyre roar swells and falls away.
        LowPass tyres(700), engine(f * 5), rumble(f * 2);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i) / length - 0.5;   // -0.5 .. 0.5, passing at 0
            const double near = 1.0 / (1.0 + 30.0 * t * t);
            const double hz = f * (1.0 - 0.12 * std::tanh(8.0 * t)) * (1.0 + 0.03 * std::sin(kTwoPi * 7 * at(i)));
            phase += hz / kSampleRate;
            double saw = 2.0 * std::fmod(phase, 1.0) - 1.0;
            double body = engine(saw) + 0.5 * rumble(std::fmod(2 * phase, 1.0) - 0.5);
            out[i] = static_cast<float>(near * (0.8 * body + 1.5 * tyres(noise.Signed())));
        }
    } else if (s.recipe == "plane") {
        // A propeller plane droning overhead: a buzzing engine note and wind, rising and dying.
        LowPass air(900), engine(f * 4);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i) / length;
            const double swell = std::sin(3.14159265 * t) * std::sin(3.14159265 * t);
            phase += f * (1.03 - 0.06 * t) / kSampleRate;
            double prop = std::pow(0.5 + 0.5 * std::sin(kTwoPi * phase), 6.0);
            out[i] = static_cast<float>(swell * (engine(prop) * 1.5 + air(noise.Signed()) * 1.2));
        }
    } else if (s.recipe == "train") {
        // A steam engine pulling away: chuffs of noise, four to a turn of the wheels.
        LowPass steam(f * 12), body(f * 3);
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i);
            const double beat = std::fmod(t * f / 20.0, 1.0);
            const double chuff = std::exp(-beat / 0.12) * (std::fmod(std::floor(t * f / 20.0), 4.0) == 0 ? 1.0 : 0.7);
            double x = noise.Signed();
            out[i] = static_cast<float>(chuff * (steam(x) * 1.5 + body(x) * 2.0));
        }
    } else if (s.recipe == "rattle") {
        // A machine at work: a motor's hum with its harmonics and a clatter of parts f times a
        // second.
        const size_t period = std::max<size_t>(1, static_cast<size_t>(kSampleRate / f));
        LowPass clank(2500);
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i);
            const double since = static_cast<double>(i % period) / kSampleRate;
            double hum = 0.25 * std::sin(kTwoPi * 100 * t) + 0.15 * std::sin(kTwoPi * 200 * t) + 0.08 * std::sin(kTwoPi * 300 * t);
            double clatter = clank(noise.Signed()) * std::exp(-since / 0.015) * 2.0;
            out[i] = static_cast<float>(hum * (0.8 + 0.2 * std::sin(kTwoPi * 2 * t)) + clatter);
        }
    } else if (s.recipe == "bird") {
        // Bird song: phrases of quick chirps, each falling fast in pitch, with a trill between.
        double phase = 0, t0 = 0.0;
        while (t0 < length - 0.1) {
            const int chirps = 2 + int(noise.Next() % 4);
            const double base = f * (0.85 + 0.3 * noise.Unit());
            for (int k = 0; k < chirps && t0 < length - 0.1; ++k) {
                const double d = 0.05 + 0.05 * noise.Unit();
                const bool trill = noise.Next() % 3 == 0;
                for (size_t i = size_t(t0 * kSampleRate); i < n && at(i) < t0 + d; ++i) {
                    const double u = (at(i) - t0) / d;
                    double hz = trill ? base * (1.0 + 0.15 * std::sin(kTwoPi * 6 * u)) : base * (1.5 - 0.6 * u);
                    phase += kTwoPi * hz / kSampleRate;
                    out[i] += static_cast<float>(std::sin(phase) * std::sin(3.14159265 * u));
                }
                t0 += d + 0.03 + 0.04 * noise.Unit();
            }
            t0 += 0.25 + 0.3 * noise.Unit();
        }
    } else if (s.recipe == "cow") {
        // A moo: a low buzzing voice through the resonances of "mm" opening to "oo", its pitch
        // rising a little and falling away.
        double phase = 0;
        struct Resonator {
            double y1 = 0, y2 = 0;
            double operator()(double x, double hz, double width) {
                const double r = std::exp(-3.14159265 * width / kSampleRate);
                const double c = 2 * r * std::cos(kTwoPi * hz / kSampleRate);
                double y = (1 - r) * x + c * y1 - r * r * y2;
                y2 = y1;
                y1 = y;
                return y;
            }
        } f1, f2, f3;
        LowPass soften(1800), soften2(2200);
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i) / length;
            const double contour = 1.0 + 0.12 * std::sin(3.14159265 * std::min(1.0, t * 1.6)) - 0.15 * t * t;
            phase += f * contour * (1.0 + 0.006 * std::sin(kTwoPi * 5 * at(i))) / kSampleRate;
            double pulse = std::pow(0.5 + 0.5 * std::cos(kTwoPi * phase), 3.0) + 0.01 * noise.Signed();
            const double open = std::min(1.0, t * 4.0);
            double voice = soften2(soften(f1(pulse, 250 + 200 * open, 90) * 3 + f2(pulse, 700 + 300 * open, 120) * 1.5 +
                                          f3(pulse, 2400, 200) * 0.2));
            const double env = std::min(1.0, t / 0.08) * std::min(1.0, (1.0 - t) / 0.25);
            out[i] = static_cast<float>(voice * env);
        }
    } else if (s.recipe == "water") {
        // A brook: a wash of low noise and many small bubbles, each a sine rising as it pops.
        LowPass lp(f), low(f / 4);
        double bubble = 1e9, bubbleHz = 0, phase = 0;
        for (size_t i = 0; i < n; ++i) {
            if (noise.Unit() < 25.0 / kSampleRate) {
                bubble = 0;
                bubbleHz = f * (0.6 + 1.4 * noise.Unit());
            }
            bubble += 1.0 / kSampleRate;
            phase += kTwoPi * bubbleHz * (1 + 6 * bubble) / kSampleRate;
            double b = bubble < 0.04 ? std::sin(phase) * std::exp(-bubble / 0.012) : 0;
            double x = noise.Signed();
            out[i] = static_cast<float>(0.9 * (lp(x) - 0.5 * low(x)) * 2 + 0.35 * b);
        }
    } else if (s.recipe == "wind") {
        // A gust: noise through a band that slowly moves, swelling and dying away.
        LowPass lp(f), hp(f / 3);
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i);
            lp.SetCorner(f * (0.7 + 0.2 * std::sin(kTwoPi * 0.7 * t) + 0.1 * std::sin(kTwoPi * 1.9 * t)));
            double x = lp(noise.Signed());
            const double swell = std::pow(std::sin(3.14159265 * t / length), 1.5);
            out[i] = static_cast<float>((x - hp(x)) * swell);
        }
    } else {
        throw ContentError(s.id + ": unknown recipe " + s.recipe);
    }
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(out[i] * Edges(i, n, 0.002, 0.01));
    Normalise(out, 0.7);
    return out;
}

std::vector<uint8_t> MakeSound(const RenderSettings& settings, const SoundSpec& s) {
    Pcm pcm;
    pcm.channels = 1;
    pcm.rate = kSampleRate;
    if (s.recipe != "notation") {
        pcm.samples = SynthesiseSound(s);
        LevelTo(pcm, kEffectLufs, kEffectCeilingDb);
        return EncodeWav(pcm.samples);
    }
    const std::string path = settings.content + "/" + s.source;
    std::vector<uint8_t> text;
    if (!plat::ReadWholeFile(path, &text)) throw ContentError(s.where + ": " + path + " cannot be read");
    std::error_code ec;
    const std::string key = RenderCache::Key({"sound 3", s.file, std::string(text.begin(), text.end()), std::to_string(s.ms),
                                              settings.soundfont, std::to_string(std::filesystem::file_size(settings.soundfont, ec))});
    std::vector<uint8_t> bytes;
    if (settings.cache && settings.cache->Get(s.file, key, bytes)) return bytes;
    Pcm stereo = RenderNotation(settings, s.source, false);
    const size_t frames = std::min(stereo.Frames(), static_cast<size_t>(s.ms) * kSampleRate / 1000);
    pcm.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        pcm.samples[i] = 0.5f * (stereo.samples[2 * i] + stereo.samples[2 * i + 1]) * static_cast<float>(Edges(i, frames, 0.001, 0.02));
    LevelTo(pcm, kEffectLufs, kEffectCeilingDb);
    bytes = EncodeWav(pcm.samples);
    if (settings.cache) settings.cache->Put(s.file, key, bytes);
    return bytes;
}

} // namespace mkcontent
