// Standard MIDI files as the notation converter writes them: the channel events of every track
// merged into one list timed in seconds, with the bar length the file's time signature gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkcontent {

struct MidiEvent {
    double seconds = 0;     // from the start of the song
    uint8_t status = 0;     // 0x80-0xEF: kind in the high nibble, channel in the low one
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct MidiSong {
    std::vector<MidiEvent> events;  // in time order (stable for events of one time)
    double endSeconds = 0;          // the latest event or end-of-track mark of any track
    double barSeconds = 0;          // the length of one bar at the last tempo and time signature
    bool tempoChanges = false;      // more than one tempo was set
};

// Reads a format 0 or 1 file with a ticks-per-quarter division; throws ContentError naming
// 'name' on anything it cannot read (a short or overlong chunk, a bad variable-length number,
// SMPTE timing, running status without a status, a song over an hour long).
MidiSong ReadMidi(const std::vector<uint8_t>& bytes, const std::string& name);

} // namespace mkcontent
