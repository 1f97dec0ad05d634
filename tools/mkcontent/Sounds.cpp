// The sound-effect recipes.
#include "tools/mkcontent/Sounds.h"
#include "tools/mkcontent/OctaveBands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// A smooth fall to nothing over the last 'seconds' of a sound: a thing going away or running
// down, so that the sound ends in its own decay rather than being cut.
double Recede(double t, double length, double seconds) {
    const double u = std::clamp((length - t) / seconds, 0.0, 1.0);
    return u * u * u * (10 - 15 * u + 6 * u * u);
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

// The ambient sounds play under the music, whose energy falls off above a few kilohertz: their
// top is rolled off above a corner (two one-pole sections, 12 dB an octave) so that no octave of
// theirs stands over a quiet stretch of the music, while what makes them what they are (a
// bird's whistle, an engine's note, a brook's bubbles) lies below it.
void RollOffTop(std::vector<float>& out, double cornerHz) {
    LowPass first(cornerHz), second(cornerHz);
    for (float& v : out) v = static_cast<float>(second(first(v)));
}

// The same below a corner, for an ambient sound whose low notes would stand over the music's
// (an engine's firing rate under a light bed).
void RollOffBottom(std::vector<float>& out, double cornerHz) {
    LowPass first(cornerHz), second(cornerHz);
    for (float& v : out) {
        const double once = v - first(v);
        v = static_cast<float>(once - second(once));
    }
}

// A band-pass filter with a peak gain of one at its centre (a two-pole, two-zero section).
class BandPass {
public:
    BandPass(double hz, double q) { Set(hz, q); }
    void Set(double hz, double q) {
        const double w = kTwoPi * std::min(hz, 0.45 * kSampleRate) / kSampleRate, alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        mB0 = alpha / a0;
        mA1 = -2 * std::cos(w) / a0;
        mA2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = mB0 * x - mB0 * mX2 - mA1 * mY1 - mA2 * mY2;
        mX2 = mX1;
        mX1 = x;
        mY2 = mY1;
        mY1 = y;
        return y;
    }

private:
    double mB0 = 0, mA1 = 0, mA2 = 0;
    double mX1 = 0, mX2 = 0, mY1 = 0, mY2 = 0;
};

// A voice made of the harmonics of a moving fundamental, each weighted by a spectral envelope
// (a function of frequency and time): formants, a tilt, a speaker's range. Built harmonic by
// harmonic, so nothing folds back above half the sample rate. The harmonics start at scattered
// phases: the same spectrum, without the sharp pulse that in-phase harmonics make, whose peaks
// the limiter would otherwise have to flatten.
template <typename Pitch, typename Envelope>
void AddHarmonics(std::vector<float>& out, Noise& noise, int harmonics, Pitch pitch, Envelope envelope) {
    const size_t n = out.size();
    std::vector<double> phase(size_t(harmonics) + 1, 0.0);
    for (double& p : phase) p = kTwoPi * noise.Unit();
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        const double f0 = pitch(t);
        double sum = 0;
        for (int k = 1; k <= harmonics; ++k) {
            const double hz = f0 * k;
            if (hz > 0.45 * kSampleRate) break;
            phase[size_t(k)] += kTwoPi * hz / kSampleRate;
            sum += envelope(hz, t, k) * std::sin(phase[size_t(k)]);
        }
        out[i] += float(sum);
    }
}

// A resonance of the vocal tract or a body: a bell curve in frequency of the given width.
double Formant(double hz, double centre, double width) {
    const double d = (hz - centre) / (width / 2);
    return 1.0 / (1.0 + d * d);
}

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
    double top = 0, bottom = 0; // the corners of an ambient recipe's rolled-off top and bottom (0: none)

    if (s.recipe == "blip") {
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<float>(std::sin(kTwoPi * f * at(i)) * std::exp(-at(i) / (length / 4)));
    } else if (s.recipe == "tick") {
        LowPass lp(f);
        for (size_t i = 0; i < n; ++i) {
            double x = noise.Signed();
            out[i] = static_cast<float>((x - lp(x)) * std::exp(-at(i) / 0.006) + 0.3 * std::sin(kTwoPi * f * at(i)) * std::exp(-at(i) / 0.006));
        }
    } else if (s.recipe == "whistle") {
        // A steam whistle: three pipes sounding a chord (pitch and a fourth and a sixth above),
        // each a breathy tone - a fundamental with a few weak harmonics over a band of air noise
        // round it - that scoops up to pitch as the steam comes, wavers with the pressure, and
        // dies away in a short sigh when the valve shuts; a hiss of steam rides on the blow.
        const double blow = length - 0.45;
        auto pressure = [&](double t) {
            if (t < blow) return std::min(1.0, t / 0.12) * (0.9 + 0.1 * std::sin(kTwoPi * 3.1 * t));
            return std::exp(-(t - blow) / 0.07);
        };
        for (double ratio : {1.0, 4.0 / 3.0, 5.0 / 3.0}) {
            const double hz0 = f * ratio;
            double phase = kTwoPi * noise.Unit();
            BandPass air(hz0, 12.0);
            for (size_t i = 0; i < n; ++i) {
                const double t = at(i), p = pressure(t);
                const double scoop = 1.0 - 0.06 * std::exp(-t / 0.08) - 0.03 * (t > blow ? (t - blow) / 0.45 : 0.0);
                phase += kTwoPi * hz0 * scoop * (1.0 + 0.004 * std::sin(kTwoPi * 5.5 * t + ratio)) / kSampleRate;
                const double tone = std::sin(phase) + 0.18 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
                out[i] += static_cast<float>(p * (0.6 * tone + 1.5 * air(noise.Signed())) / 3.0);
            }
        }
        BandPass hiss(5000, 0.8);
        for (size_t i = 0; i < n; ++i) out[i] += static_cast<float>(0.025 * pressure(at(i)) * hiss(noise.Signed()));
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
        // A "wrong" buzzer: two short reedy notes, the second three semitones below the first,
        // rich in harmonics from 2 to 4 kHz (where a small speaker still sounds) with a nasal
        // resonance near 1.2 kHz; the fundamental alone would vanish from a laptop.
        const double split = length * 0.38, gap = 0.035, stop = length - 0.12;
        AddHarmonics(out, noise, 24, [&](double t) { return t < split ? f : f * 0.841; },
                     [&](double hz, double t, int k) {
                         const double start = t < split ? 0.0 : split + gap;
                         if (t >= split && t < split + gap) return 0.0;
                         // The first note is cut short by the second; the second dies away.
                         const double end = t < split ? std::min(1.0, (split - t) / 0.01) : (t < stop ? 1.0 : std::exp(-(t - stop) / 0.018));
                         const double env = std::min({1.0, (t - start) / 0.008, end});
                         const double odd = k % 2 ? 1.0 : 0.45;
                         return env * odd / std::sqrt(double(k)) * (0.35 + Formant(hz, 1200, 1400) + 0.5 * Formant(hz, 2600, 1200));
                     });
    } else if (s.recipe == "vehicle") {
        top = 2500;
        bottom = 250;
        // A car passing by at 25 m/s, 4 m away: its engine (harmonics of the firing rate f) and
        // the roar of its tyres swell as it nears and fall away after, the engine's pitch drops
        // as it passes (the Doppler shift, about two semitones), and the air takes off the highs
        // while it is far.
        const double speed = 25.0, distance = 4.0, sound = 343.0;
        auto along = [&](double t) { return speed * (t - length * 0.5); };
        auto range = [&](double t) { return std::sqrt(distance * distance + along(t) * along(t)); };
        auto doppler = [&](double t) { return sound / (sound + speed * along(t) / range(t)); };
        // Past the listener it fades into the distance (over a rise in the road) before the end.
        auto near = [&](double t) { return distance / range(t) * Recede(t, length, 0.6 * length / 2); };
        AddHarmonics(out, noise, 40, [&](double t) { return f * doppler(t) * (1.0 + 0.004 * std::sin(kTwoPi * 9 * t)); },
                     [&](double hz, double t, int k) {
                         const double air = 1.0 / (1.0 + hz / (600 + 5000 * near(t)));
                         return near(t) * air * (k % 2 ? 1.0 : 0.6) / std::sqrt(double(k)) * 0.5;
                     });
        BandPass roar(900, 0.7);
        LowPass air(1500);
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i);
            air.SetCorner(700 + 5000 * near(t));
            out[i] += static_cast<float>(0.35 * near(t) * air(roar(noise.Signed())));
        }
    } else if (s.recipe == "plane") {
        top = 2500;
        // A propeller plane flying over: two propellers whose blades beat the air about f times
        // a second (a pulse rich in harmonics), a little out of step so that their sound throbs
        // five times a second, the engines' exhaust, a slow swell as it passes and the pitch
        // falling by a semitone.
        auto near = [&](double t) { return std::pow(std::sin(3.14159265 * t / length), 1.5); };
        auto doppler = [&](double t) { return 1.03 - 0.06 * t / length; };
        auto throb = [&](double t) { return 0.55 + 0.45 * std::sin(kTwoPi * 5.0 * t); };
        for (double offset : {0.0, 0.7}) {
            AddHarmonics(out, noise, 36, [&](double t) { return (f + offset) * doppler(t); }, [&](double hz, double t, int k) {
                return near(t) * throb(t) * (0.7 + 0.3 * Formant(hz, 500, 800)) / (1.0 + hz / 1500) / std::pow(double(k), 0.35);
            });
        }
        BandPass exhaust(f * 4, 1.0);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i);
            phase += f * 0.5 * doppler(t) / kSampleRate;
            const double firing = 0.6 + 0.4 * std::pow(0.5 + 0.5 * std::sin(kTwoPi * phase), 4.0);
            out[i] += static_cast<float>(near(t) * 3.0 * firing * exhaust(noise.Signed()));
        }
    } else if (s.recipe == "train") {
        // A steam engine pulling away: chuffs of noise, four to a turn of the wheels, dying away
        // as it leaves.
        LowPass steam(f * 12), body(f * 3);
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i);
            const double beat = std::fmod(t * f / 20.0, 1.0);
            const double chuff = std::exp(-beat / 0.12) * (std::fmod(std::floor(t * f / 20.0), 4.0) == 0 ? 1.0 : 0.7);
            double x = noise.Signed();
            out[i] = static_cast<float>(chuff * (steam(x) * 1.5 + body(x) * 2.0) * Recede(t, length, 0.5 * length));
        }
    } else if (s.recipe == "rattle") {
        // A machine at work: a motor's hum with its harmonics and a clatter of parts f times a
        // second, running down at the end.
        const size_t period = std::max<size_t>(1, static_cast<size_t>(kSampleRate / f));
        LowPass clank(2500);
        for (size_t i = 0; i < n; ++i) {
            const double t = at(i);
            const double since = static_cast<double>(i % period) / kSampleRate;
            double hum = 0.25 * std::sin(kTwoPi * 100 * t) + 0.15 * std::sin(kTwoPi * 200 * t) + 0.08 * std::sin(kTwoPi * 300 * t);
            double clatter = clank(noise.Signed()) * std::exp(-since / 0.015) * 2.0;
            out[i] = static_cast<float>((hum * (0.8 + 0.2 * std::sin(kTwoPi * 2 * t)) + clatter) * Recede(t, length, std::min(0.35, length / 3)));
        }
    } else if (s.recipe == "bird") {
        top = f * 1.4;
        // A songbird: phrases of whistled notes, each a quick swoop of pitch with a fast warble
        // (the syrinx's two sides beating), its voice a fundamental with weaker second and third
        // harmonics, and a breath of air on every note; a trill of short notes ends a phrase.
        // The phrases leave the last quarter second quiet, so the song ends on its own.
        struct Note {
            double start, duration, base, sweep, warble;
        };
        std::vector<Note> song;
        double t0 = 0.05;
        while (t0 < length - 0.6) {
            const double base = f * (0.8 + 0.35 * noise.Unit());
            const int notes = 2 + int(noise.Next() % 3);
            for (int k = 0; k < notes && t0 < length - 0.5; ++k) {
                const double d = 0.07 + 0.09 * noise.Unit();
                song.push_back({t0, d, base * (1.0 + 0.12 * k), (noise.Unit() < 0.5 ? -1 : 1) * (0.25 + 0.3 * noise.Unit()), 25 + 30 * noise.Unit()});
                t0 += d + 0.025 + 0.05 * noise.Unit();
            }
            const int trill = 3 + int(noise.Next() % 5);
            const double trillHz = base * (1.25 + 0.2 * noise.Unit());
            for (int k = 0; k < trill && t0 < length - 0.35; ++k) {
                song.push_back({t0, 0.035, trillHz, -0.18, 0});
                t0 += 0.055;
            }
            t0 += 0.22 + 0.35 * noise.Unit();
        }
        BandPass breathBand(f, 8.0);
        std::vector<float> breath(n);
        for (size_t i = 0; i < n; ++i) breath[i] = static_cast<float>(breathBand(noise.Signed()));
        for (const Note& note : song) {
            double phase = kTwoPi * noise.Unit();
            const size_t first = size_t(note.start * kSampleRate), last = std::min(n, size_t((note.start + note.duration) * kSampleRate));
            for (size_t i = first; i < last; ++i) {
                const double u = (at(i) - note.start) / note.duration;
                // Pitch: a swoop up or down through the note, over a warble of a few per cent.
                const double hz = note.base * (1.0 + note.sweep * (u - 0.5)) * (1.0 + 0.03 * std::sin(kTwoPi * note.warble * (at(i) - note.start)));
                phase += kTwoPi * hz / kSampleRate;
                const double env = std::pow(std::max(0.0, std::sin(3.14159265 * std::min(u, 1.0))), 1.5);
                const double voice = std::sin(phase) + 0.12 * std::sin(2 * phase + 0.4) + 0.03 * std::sin(3 * phase + 1.1);
                out[i] += static_cast<float>(env * (voice + 0.3 * breath[i]));
            }
        }
    } else if (s.recipe == "cow") {
        top = 2000;
        // A moo: a low voice rich in harmonics through the formants of the mouth, closed ("mm",
        // a nasal resonance near 250 Hz) opening to "oo" and "aw" (formants near 600, 1100 and
        // 2500 Hz) and closing again; its pitch rises a little, then sinks, with a slow waver,
        // and a breath of noise rides on it.
        auto open = [&](double t) {
            const double u = t / length;
            const double rise = std::clamp((u - 0.06) / 0.25, 0.0, 1.0), fall = std::clamp((1.0 - u) / 0.35, 0.25, 1.0);
            return std::min(rise * rise * (3 - 2 * rise), fall);
        };
        auto envelope = [&](double t) { return std::min(1.0, t / 0.12) * Recede(t, length, 0.5); };
        auto pitch = [&](double t) {
            const double u = t / length;
            return f * (1.0 + 0.18 * std::sin(3.14159265 * std::min(1.0, u * 1.4)) - 0.22 * u * u) *
                   (1.0 + 0.012 * std::sin(kTwoPi * 4.5 * t));
        };
        AddHarmonics(out, noise, 40, pitch, [&](double hz, double t, int k) {
            const double o = open(t);
            const double f1 = 250 + 400 * o, f2 = 800 + 350 * o;
            const double shape = 1.0 * Formant(hz, f1, 160) + 0.55 * Formant(hz, f2, 220) + 0.22 * Formant(hz, 2500, 400) +
                                 0.4 * (1.0 - o) * Formant(hz, 250, 100);
            return envelope(t) * shape / std::sqrt(double(k));
        });
        BandPass breath(1100, 1.5);
        for (size_t i = 0; i < n; ++i) out[i] += static_cast<float>(0.15 * envelope(at(i)) * open(at(i)) * breath(noise.Signed()));
    } else if (s.recipe == "water") {
        top = 2500;
        // A brook: bubbles, each a short ringing partial whose pitch rises as it bursts, some
        // sixty a second at pitches scattered around f (from half to twice it), over a soft wash
        // of water kept out of the highs where the interface's ticks and clicks sit; it fades in
        // and out so that it can follow itself.
        struct Bubble {
            double start, hz, decay, level;
        };
        std::vector<Bubble> bubbles;
        for (double t = 0; t < length;) {
            t += -std::log(1.0 - noise.Unit() * 0.999) / 60.0;
            bubbles.push_back({t, f * std::pow(2.0, 2.0 * noise.Unit() - 1.0), 0.006 + 0.02 * noise.Unit(),
                               0.3 + 0.7 * noise.Unit() * noise.Unit()});
        }
        for (const Bubble& b : bubbles) {
            double phase = 0;
            const size_t first = size_t(b.start * kSampleRate);
            for (size_t i = first; i < n && at(i) < b.start + 8 * b.decay; ++i) {
                const double t = at(i) - b.start;
                phase += kTwoPi * b.hz * (1.0 + 0.8 * t / (8 * b.decay)) / kSampleRate;
                out[i] += static_cast<float>(b.level * std::exp(-t / b.decay) * std::min(1.0, t / 0.001) * std::sin(phase));
            }
        }
        BandPass wash(f * 0.8, 0.5);
        LowPass murmur(f * 0.25);
        for (size_t i = 0; i < n; ++i) {
            const double x = noise.Signed();
            const double swell = 0.8 + 0.2 * std::sin(kTwoPi * 0.3 * at(i)) * std::sin(kTwoPi * 0.71 * at(i));
            out[i] += static_cast<float>(swell * (0.25 * wash(x) + 0.5 * murmur(x)));
            out[i] *= static_cast<float>(std::min(1.0, at(i) / 0.4) * Recede(at(i), length, 1.0));
        }
    } else if (s.recipe == "wind") {
        top = 1500;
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
    if (top > 0) RollOffTop(out, top);
    if (bottom > 0) RollOffBottom(out, bottom);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(out[i] * Edges(i, n, 0.002, 0.01));
    // A recipe that strays outside its functions' domains makes no sound to level.
    if (std::any_of(out.begin(), out.end(), [](float v) { return !std::isfinite(v); }))
        throw ContentError(s.where + ": the " + s.recipe + " recipe made samples that are not numbers");
    Normalise(out, 0.7);
    return out;
}

namespace {

// An effect is one channel, and the game plays it at the centre on both: it is levelled as it is
// heard there, the same samples on two channels. (Levelling the one channel 3 LU under the row's
// loudness comes to the same only while no 400 ms block of the sound lies near the meter's -70
// LUFS gate: a knock's quiet ring is counted on two channels and left out on one.)
void LevelAsHeard(Pcm& mono, double lufs) {
    Pcm both;
    both.channels = 2;
    both.rate = mono.rate;
    both.samples.reserve(mono.samples.size() * 2);
    for (float v : mono.samples) both.samples.insert(both.samples.end(), {v, v});
    LevelTo(both, lufs, kEffectCeilingDb);
    for (size_t i = 0; i < mono.samples.size(); ++i) mono.samples[i] = both.samples[2 * i];
}

} // namespace

double TailPeakDb(const std::vector<float>& samples, double seconds) {
    const size_t tail = std::min(samples.size(), static_cast<size_t>(seconds * kSampleRate));
    float most = 0;
    for (size_t i = samples.size() - tail; i < samples.size(); ++i) most = std::max(most, std::fabs(samples[i]));
    return most > 0 ? 20.0 * std::log10(most) : -200.0;
}

void CheckEnding(const SoundSpec& s, const std::vector<float>& samples) {
    const double tail = TailPeakDb(samples, kEndingSeconds);
    if (tail > kEndingDb) {
        char text[160];
        std::snprintf(text, sizeof text, ": ends while it still sounds (%.1f dBFS in its last %d ms, at most %.0f): give it the length of its decay",
                      tail, int(kEndingSeconds * 1000 + 0.5), kEndingDb);
        throw ContentError(s.where + text);
    }
}

std::vector<uint8_t> MakeSound(const RenderSettings& settings, const SoundSpec& s) {
    Pcm pcm;
    pcm.channels = 1;
    pcm.rate = kSampleRate;
    if (s.recipe != "notation") {
        pcm.samples = SynthesiseSound(s);
        if (s.top > 0) RollOffTop(pcm.samples, s.top);
        LevelAsHeard(pcm, s.lufs);
        CheckEnding(s, pcm.samples);
        return EncodeWav(pcm.samples);
    }
    const std::string path = settings.content + "/" + s.source;
    std::vector<uint8_t> text;
    if (!plat::ReadWholeFile(path, &text)) throw ContentError(s.where + ": " + path + " cannot be read");
    std::error_code ec;
    const std::string key = RenderCache::Key({"sound 8", s.file, std::string(text.begin(), text.end()), std::to_string(s.ms), std::to_string(s.lufs) + " " + std::to_string(kEffectCeilingDb) + " " + std::to_string(s.top),
                                              settings.soundfont, std::to_string(std::filesystem::file_size(settings.soundfont, ec))});
    std::vector<uint8_t> bytes;
    if (settings.cache && settings.cache->Get(s.file, key, bytes)) return bytes;
    Pcm stereo = RenderNotation(settings, s.source, false);
    const size_t frames = std::min(stereo.Frames(), static_cast<size_t>(s.ms) * kSampleRate / 1000);
    pcm.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        pcm.samples[i] = 0.5f * (stereo.samples[2 * i] + stereo.samples[2 * i + 1]) * static_cast<float>(Edges(i, frames, 0.001, 0.005));
    if (s.top > 0) RollOffTop(pcm.samples, s.top);
    LevelAsHeard(pcm, s.lufs);
    CheckEnding(s, pcm.samples);
    bytes = EncodeWav(pcm.samples);
    if (settings.cache) settings.cache->Put(s.file, key, bytes);
    return bytes;
}

Pcm DecodeWav(const std::vector<uint8_t>& wav) {
    Pcm pcm;
    pcm.channels = 1;
    pcm.rate = kSampleRate;
    constexpr size_t kHeader = 44;
    if (wav.size() < kHeader) throw ContentError("a made sound holds no WAV header");
    for (size_t i = kHeader; i + 1 < wav.size(); i += 2)
        pcm.samples.push_back(float(int16_t(uint16_t(wav[i] | wav[i + 1] << 8))) / 32768.0f);
    return pcm;
}

BandLevels MusicUnderTheInterface(const std::vector<Pcm>& themes) {
    BandLevels music;
    music.fill(1e9);
    for (const Pcm& theme : themes) {
        const BandLevels quiet = BlockPerBandAt(theme, kInterfaceMusicFraction);
        for (size_t k = 0; k < music.size(); ++k) music[k] = std::min(music[k], quiet[k] + kMusicAtGameVolumeDb);
    }
    return music;
}

BandLevels MarginsUnderTheMusic(const Pcm& sound, const BandLevels& music) {
    const BandLevels loudest = LoudestBlockPerBand(sound);
    BandLevels margins{};
    for (size_t k = 0; k < margins.size(); ++k) margins[k] = music[k] - (loudest[k] + kEffectsAtGameVolumeDb);
    return margins;
}

void CheckUnderTheMusic(const std::vector<SoundSpec>& sounds, const std::vector<Pcm>& made,
                        const BandLevels& music) {
    std::string faults;
    for (size_t i = 0; i < sounds.size() && i < made.size(); ++i) {
        if (!sounds[i].interface) continue;
        const BandLevels margins = MarginsUnderTheMusic(made[i], music);
        std::string over;
        for (size_t k = 0; k < margins.size(); ++k) {
            if (margins[k] >= 0) continue;
            char cell[64];
            std::snprintf(cell, sizeof cell, "%s%g Hz by %.1f dB", over.empty() ? "" : ", ", kOctaveBands[k], -margins[k]);
            over += cell;
        }
        if (!over.empty())
            faults += "\n" + sounds[i].where + ": its loudest 400 ms stands over the country themes' music (the quietest theme's lower quartile) in " + over +
                      ": an interface sound is heard by its attack, under the music in every band";
    }
    if (!faults.empty()) throw ContentError("interface sounds over the music:" + faults);
}

} // namespace mkcontent
