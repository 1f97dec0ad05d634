// Synthesised sound: the effects from their recipes as 16-bit mono WAV files, and the shared
// pieces (a seeded noise source, notes, the WAV writer) the music maker uses too.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Music.h"
#include "tools/mkcontent/OctaveBands.h"

namespace mkcontent {

constexpr int kSampleRate = 44100;

// A small deterministic generator for noise and choices.
class Noise {
public:
    explicit Noise(uint32_t seed) : mState(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    double Unit() { return (Next() >> 8) / 16777216.0; }        // 0 .. 1
    double Signed() { return Unit() * 2.0 - 1.0; }             // -1 .. 1

private:
    uint32_t mState;
};

double NoteHz(double midi);

// Samples scaled so that the loudest is at 'peak' of full scale.
void Normalise(std::vector<float>& samples, double peak);

// A RIFF/WAVE file of PCM samples (-1..1), mono, 16 bits, kSampleRate.
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples);

std::vector<float> SynthesiseSound(const SoundSpec& sound);

constexpr double kEffectCeilingDb = -1.5;

// Every effect ends in its own decay: its last 20 ms peak at or below -40 dBFS, so that the
// player never hears it cut off.
constexpr double kEndingSeconds = 0.02;
constexpr double kEndingDb = -40.0;

// The largest absolute sample of the last 'seconds', in dB of full scale.
double TailPeakDb(const std::vector<float>& samples, double seconds);

// Throws ContentError naming the sound's row when its end is louder than kEndingDb.
void CheckEnding(const SoundSpec& sound, const std::vector<float>& samples);

// The game's volumes as it starts (0.85 on both sides): the effects' buffers attenuated by their
// volume's curve (-1.46 dB), the music's streams scaled by it (-1.41 dB).
constexpr double kEffectsAtGameVolumeDb = -1.46;
constexpr double kMusicAtGameVolumeDb = -1.41;

// The samples of a WAV file EncodeWav wrote (mono, 16 bits, kSampleRate).
Pcm DecodeWav(const std::vector<uint8_t>& wav);

// The music an interface sound plays over, band by band (dB, kOctaveBands): for each band the
// quietest of the country themes' lower-quartile 400 ms blocks (a quarter of the theme's blocks
// are quieter), as the game plays them. A click lands on the music's quiet bars as often as on
// its loud ones: under the lower quartile it stands over the music in few of them; the quietest
// theme's, since every click sound plays in every country.
constexpr double kInterfaceMusicFraction = 0.25;
BandLevels MusicUnderTheInterface(const std::vector<Pcm>& themes);

// How far each band of the sound's loudest 400 ms, as the game plays it, lies under that music
// (dB; negative where it stands over it).
BandLevels MarginsUnderTheMusic(const Pcm& sound, const BandLevels& music);

// Throws ContentError naming every interface sound that stands over the music in a band, with
// the band and by how much.
void CheckUnderTheMusic(const std::vector<SoundSpec>& sounds, const std::vector<Pcm>& made,
                        const BandLevels& music);

// The effect's WAV bytes: synthesised from its recipe, or played from its notation (through the
// render cache) and mixed to mono; cut to the row's length, levelled to the row's loudness (the
// effects' -20 LUFS, the ambient sounds' lower one) and checked for its ending.
std::vector<uint8_t> MakeSound(const RenderSettings& settings, const SoundSpec& sound);

} // namespace mkcontent
