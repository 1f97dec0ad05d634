// A General MIDI synthesizer over a soundfont (FluidSynth): plays a read MIDI song into stereo
// samples, with the soundfont's own reverb and chorus.
#pragma once

#include <string>

#include "tools/mkcontent/Loudness.h"
#include "tools/mkcontent/Midi.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace mkcontent {

class Synthesizer {
public:
    // Loads the soundfont (its samples as the song needs them); throws ContentError when it
    // cannot be loaded.
    Synthesizer(const std::string& soundfont, int rate);
    ~Synthesizer();
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    // Whether the soundfont has the instrument (bank 0: the melodic ones, 128: drum kits).
    bool HasPreset(int bank, int program) const;

    // Plays the song from its start for 'seconds' (events after that are not played). A
    // program change to an instrument the soundfont lacks throws ContentError naming 'name'
    // and the program.
    Pcm Render(const MidiSong& song, double seconds, const std::string& name);

private:
    fluid_settings_t* mSettings = nullptr;
    fluid_synth_t* mSynth = nullptr;
    int mFont = -1;
    int mRate;
};

} // namespace mkcontent
