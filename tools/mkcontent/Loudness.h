// Loudness as an EBU R128 meter reads it (ITU-R BS.1770: K-weighting, 400 ms blocks every 100 ms,
// the absolute gate at -70 LUFS and the relative one 10 LU below), the true peak (the waveform
// between the samples, read four times oversampled), and levelling a sound to a loudness with
// its true peak held below a ceiling.
#pragma once

#include <cstddef>
#include <vector>

namespace mkcontent {

// Interleaved samples of 'channels' channels (1 or 2) at 'rate' Hz, full scale +-1.
struct Pcm {
    int channels = 2;
    int rate = 44100;
    std::vector<float> samples;
    size_t Frames() const { return samples.size() / size_t(channels); }
};

// The integrated loudness in LUFS; a sound shorter than one block is measured as one block of
// its own length. Silence gives -70 or less.
double IntegratedLoudness(const Pcm& pcm);

// The largest absolute sample, in dB of full scale.
double PeakDb(const Pcm& pcm);

// The true peak in dBTP: the largest absolute value of the waveform four times oversampled
// (a windowed-sinc interpolator), which a converter or a resampler may reach between samples.
double TruePeakDb(const Pcm& pcm);

// Scales the sound to 'lufs' and holds its true peak at or below 'ceilingDb' with a look-ahead
// limiter (2 ms attack, a release from 80 ms down to under 1 ms), measuring again until the
// loudness is within 0.2 LU; when the limiter alone cannot hold the ceiling, the whole sound is
// lowered until it does (and comes out quieter than asked).
void LevelTo(Pcm& pcm, double lufs, double ceilingDb);

} // namespace mkcontent
