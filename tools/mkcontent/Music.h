// The music: each song written in ABC notation, turned into MIDI by abc2midi, played through
// the General MIDI synthesizer, levelled to its row's loudness and encoded as Ogg Vorbis
// (44100 Hz stereo, fixed stream serial numbers). Rendered songs are kept in the render cache.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Loudness.h"
#include "tools/mkcontent/RenderCache.h"

namespace mkcontent {

// The true peak a song is levelled to, and the one its decoded Vorbis stream must keep: the
// encoder's error may lift a peak, and a song that comes back above the second is lowered and
// encoded again.
constexpr double kMusicCeilingDb = -2.0;
constexpr double kMusicDecodedCeilingDb = -1.5;

struct RenderSettings {
    std::string content;     // the content folder the notation paths start from
    std::string soundfont;
    const RenderCache* cache = nullptr;
};

// The soundfont found on the machine (the General MIDI fonts of Debian), or "" when none is.
std::string DefaultSoundfont();

// The notation file 'source' (relative to the content folder) played through the synthesizer:
// a looping song is cut at its last whole bar with the sound ringing past it folded onto its
// start, so that it joins itself; a song played once keeps its ring until it dies away. Faults
// of the notation or of the instruments throw ContentError naming the file and line.
Pcm RenderNotation(const RenderSettings& settings, const std::string& source, bool loop);

// The song's Ogg Vorbis bytes, from the cache or made and put there. Its length is checked
// against the row's limits.
std::vector<uint8_t> MakeSong(const RenderSettings& settings, const MusicSpec& song);

// Stereo or mono samples as Ogg Vorbis; the same samples and serial number give the same bytes.
std::vector<uint8_t> EncodeVorbis(const Pcm& pcm, int serial, const std::string& title);

// An Ogg Vorbis stream decoded as the program decodes it (16-bit samples); empty when it
// cannot be.
Pcm DecodeVorbis(const std::vector<uint8_t>& bytes);

// The length in seconds an Ogg Vorbis stream says it has (its last granule position), 0 when
// it has none.
double OggSeconds(const std::vector<uint8_t>& bytes);

} // namespace mkcontent
