// Playing MIDI songs through FluidSynth.
#include "tools/mkcontent/Synthesizer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "tools/mkcontent/Table.h"

namespace mkcontent {

namespace {

// FluidSynth shares the soundfont's sample data between the synthesizers of a process and
// loads and frees it as instruments are chosen: that is done by one synthesizer at a time, so
// that every song sounds the same whichever others are played beside it.
std::mutex gSampleLock;

// General MIDI's drum channel is index 9 here; Render starts its bank at 128, the drum kits, and
// ignores bank selects on it, so it always looks its programs up among the kits.
constexpr int kDrumChannel = 9;
constexpr int kDrumBank = 128;

} // namespace

// The shared-sample lock covers the whole setup, including the soundfont load. When loading fails,
// both handles are freed before throwing, because the destructor does not run for an object whose
// constructor threw.
Synthesizer::Synthesizer(const std::string& soundfont, int rate) : mRate(rate) {
    std::lock_guard<std::mutex> guard(gSampleLock);
    mSettings = new_fluid_settings();
    fluid_settings_setnum(mSettings, "synth.sample-rate", rate);
    fluid_settings_setint(mSettings, "synth.lock-memory", 0);
    fluid_settings_setint(mSettings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(mSettings, "synth.polyphony", 128);
    fluid_settings_setnum(mSettings, "synth.gain", 0.3);
    fluid_settings_setnum(mSettings, "synth.reverb.room-size", 0.5);
    fluid_settings_setnum(mSettings, "synth.reverb.damp", 0.3);
    fluid_settings_setnum(mSettings, "synth.reverb.width", 0.9);
    fluid_settings_setnum(mSettings, "synth.reverb.level", 0.6);
    fluid_settings_setnum(mSettings, "synth.chorus.level", 1.2);
    mSynth = new_fluid_synth(mSettings);
    if (mSynth) mFont = fluid_synth_sfload(mSynth, soundfont.c_str(), 1);
    if (!mSynth || mFont == FLUID_FAILED) {
        if (mSynth) delete_fluid_synth(mSynth);
        delete_fluid_settings(mSettings);
        throw ContentError(soundfont + ": the synthesizer cannot load this soundfont");
    }
}

// Deleting a synthesizer can release shared sample data, so it takes the same lock as loading
// does.
Synthesizer::~Synthesizer() {
    std::lock_guard<std::mutex> guard(gSampleLock);
    delete_fluid_synth(mSynth);
    delete_fluid_settings(mSettings);
}

bool Synthesizer::HasPreset(int bank, int program) const {
    return fluid_sfont_get_preset(fluid_synth_get_sfont_by_id(mSynth, mFont), bank, program) != nullptr;
}

// Events are applied in list order. Before each one, renderTo fills the output up to that event's
// frame, so each event lands on its own sample. For example, at 44100 Hz an event at 0.5 s takes
// effect after frame 22050.
Pcm Synthesizer::Render(const MidiSong& song, double seconds, const std::string& name) {
    fluid_sfont_t* font = fluid_synth_get_sfont_by_id(mSynth, mFont);
    int banks[16] = {};
    banks[kDrumChannel] = kDrumBank;
    const size_t frames = size_t(std::llround(seconds * mRate));
    Pcm pcm;
    pcm.channels = 2;
    pcm.rate = mRate;
    pcm.samples.resize(frames * 2);
    // Output comes in chunks of at most 4096 frames and is interleaved left, right into
    // pcm.samples.
    std::vector<float> left(4096), right(4096);
    size_t done = 0;
    auto renderTo = [&](size_t until) {
        until = std::min(until, frames);
        while (done < until) {
            const int n = int(std::min<size_t>(until - done, left.size()));
            fluid_synth_write_float(mSynth, n, left.data(), 0, 1, right.data(), 0, 1);
            for (int i = 0; i < n; ++i) {
                pcm.samples[(done + size_t(i)) * 2] = left[size_t(i)];
                pcm.samples[(done + size_t(i)) * 2 + 1] = right[size_t(i)];
            }
            done += size_t(n);
        }
    };
    for (const MidiEvent& e : song.events) {
        const size_t at = size_t(std::llround(e.seconds * mRate));
        // The first event at or past the end stops the loop, and no later event in the list is
        // applied.
        if (at >= frames) break;
        renderTo(at);
        const int channel = e.status & 0x0F;
        switch (e.status & 0xF0) {
        case 0x80: fluid_synth_noteoff(mSynth, channel, e.data1); break;
        case 0x90:
            // A note-on with velocity 0 counts as a note-off.
            if (e.data2 == 0) fluid_synth_noteoff(mSynth, channel, e.data1);
            else fluid_synth_noteon(mSynth, channel, e.data1, e.data2);
            break;
        case 0xA0: fluid_synth_key_pressure(mSynth, channel, e.data1, e.data2); break;
        case 0xB0:
            // Controller 0 selects the bank. It is remembered per channel so that the preset check
            // below looks in the bank the program change will use.
            if (e.data1 == 0 && channel != kDrumChannel) banks[channel] = e.data2;
            fluid_synth_cc(mSynth, channel, e.data1, e.data2);
            break;
        case 0xC0:
            // A missing preset throws with the song's name before the change is sent. The change
            // itself runs under the lock because choosing an instrument can load shared samples.
            if (fluid_sfont_get_preset(font, banks[channel], e.data1) == nullptr)
                throw ContentError(name + ": instrument " + std::to_string(e.data1) + " of bank " +
                                   std::to_string(banks[channel]) + " is not in the soundfont");
            {
                std::lock_guard<std::mutex> guard(gSampleLock);
                fluid_synth_program_change(mSynth, channel, e.data1);
            }
            break;
        case 0xD0: fluid_synth_channel_pressure(mSynth, channel, e.data1); break;
        // The 14-bit bend takes data1 as its low 7 bits and data2 as its high 7 bits. For example,
        // data1 0 and data2 64 give 8192.
        case 0xE0: fluid_synth_pitch_bend(mSynth, channel, e.data1 | e.data2 << 7); break;
        }
    }
    // Rendering goes on past the last event to the full length, so held notes, releases and reverb
    // fill the remaining frames.
    renderTo(frames);
    return pcm;
}

} // namespace mkcontent
