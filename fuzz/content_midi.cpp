// The content tool's MIDI reader on any bytes: a song whose events are all channel events in
// time order with a finite end, or a message; never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/mkcontent/Midi.h"
#include "tools/mkcontent/Table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const mkcontent::MidiSong song = mkcontent::ReadMidi(std::vector<uint8_t>(data, data + size), "fuzz.mid");
        double last = 0;
        for (const mkcontent::MidiEvent& e : song.events) {
            if (e.status < 0x80 || e.status >= 0xF0 || e.seconds < last || e.seconds > song.endSeconds) std::abort();
            last = e.seconds;
        }
    } catch (const mkcontent::ContentError&) {
    }
    return 0;
}
