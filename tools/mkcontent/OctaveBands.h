// Octave bands of a sound as a listener's ear splits it: the eight octaves 63 Hz to 8 kHz, each
// through a band-pass of one octave's width, and the mean power of its 400 ms blocks (the
// loudness meter's block), so that a sound can be set against a piece of music band by band.
#pragma once

#include "tools/mkcontent/Loudness.h"

#include <array>
#include <cstddef>
#include <vector>

namespace mkcontent {

constexpr std::array<double, 8> kOctaveBands = {63, 125, 250, 500, 1000, 2000, 4000, 8000};

// A level (dB) for each of those bands.
using BandLevels = std::array<double, kOctaveBands.size()>;

// The channels mixed to one (their mean) through the band-pass centred on `hz` (a second-order
// section, 0 dB at its centre).
std::vector<float> OctaveBand(const Pcm& pcm, double hz);

// The mean square of each 400 ms block, the blocks `stepSeconds` apart (a block past the end is
// not made; a sound shorter than one block is one block of 400 ms, the rest silence).
std::vector<double> BlockPowers(const std::vector<float>& samples, int rate, double stepSeconds);

// A mean square in dB of full scale (-200 for nothing).
double PowerDb(double meanSquare);

// Each band's level (dB) in the loudest 400 ms of the sound (its blocks 100 ms apart).
BandLevels LoudestBlockPerBand(const Pcm& pcm);

// Each band's level (dB) of the 400 ms block of the piece (its blocks one after another) that
// `fraction` of its blocks lie under in that band: 0.5 the median block, 0.25 the lower quartile.
BandLevels BlockPerBandAt(const Pcm& pcm, double fraction);

} // namespace mkcontent
