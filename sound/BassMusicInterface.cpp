// BassMusicInterface: songs by id on the music engine, their fades and volumes.
#include "sound/BassMusicInterface.h"

#include "app/Common.h"
#include "platform/Music.h"
#include "resources/PakInterface.h"
#include "sound/MusicFade.h"
#include "sound/SoundFileRead.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quor {

// The window is not used. The engine acquired for the device serves as the library, and only this
// constructor sets mEngine, which the destructor releases at the end.
BassMusicInterface::BassMusicInterface(void* window, plat::AudioDevice* device)
{
    (void)window;
    mEngine = plat::MusicEngine::Acquire(device);
    mLibrary = mEngine;
    mLibrary->SetConfig(plat::kMusicConfigBuffer, 2000);
}

// No engine is acquired here, so the destructor releases nothing beyond the songs; the caller
// keeps the library alive for this object's lifetime.
BassMusicInterface::BassMusicInterface(plat::MusicLibrary* library) : mLibrary(library) {}

BassMusicInterface::~BassMusicInterface()
{
    // Every channel is stopped and its song freed while the library is still usable, before the
    // engine is released below.
    for (auto& [id, song] : mSongs) {
        mLibrary->ChannelStop(song.Channel());
        FreeSong(song);
    }
    mSongs.clear();
    if (mEngine != nullptr)
        mEngine->Release();
}

BassMusicInterface::Song* BassMusicInterface::Find(int id)
{
    auto it = mSongs.find(id);
    return it == mSongs.end() ? nullptr : &it->second;
}

void BassMusicInterface::SetChannelVolume(const Song& song, double volume)
{
    mLibrary->ChannelSetAttributes(song.Channel(), -1, MusicHundredths(volume), -101);
}

// A song holds a module or a stream: a nonzero module means it was loaded as one, otherwise its
// stream is freed.
void BassMusicInterface::FreeSong(const Song& song)
{
    if (song.module != 0)
        mLibrary->FreeModule(song.module);
    else
        mLibrary->FreeStream(song.stream);
}

// The extension alone picks the kind: "Theme.OGG" lowercases to "ogg" and becomes a stream, while
// a name without a dot gives an empty extension and is loaded as a module.
bool BassMusicInterface::LoadMusic(int id, const std::string& fileName)
{
    size_t dot = fileName.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : StringToLower(fileName.substr(dot + 1));
    bool stream = ext == "wav" || ext == "ogg" || ext == "mp3";

    // Archive first, then the disk; a module is made from the bytes read.
    std::vector<uint8_t> bytes;
    if (!ReadWholePakFile(fileName, bytes))
        return RefuseMusicFile(fileName, "cannot be read");
    if (bytes.empty())
        return RefuseMusicFile(fileName, "is empty");
    Song song;
    if (stream) {
        song.stream = mLibrary->CreateStream(std::move(bytes), 0);
    } else {
        // The ramp flag is added only on the newer library generation; looping is always requested
        // at load time.
        uint32_t flags = mLibrary->IsNewerGeneration() ? plat::kMusicRamp | plat::kMusicLoop : plat::kMusicLoop;
        song.module = mLibrary->LoadModule(std::move(bytes), flags);
    }
    // Channel() is zero when creating the stream or loading the module gave nothing back.
    if (song.Channel() == 0)
        return RefuseMusicFile(fileName, "cannot be decoded");
    // A loaded id keeps its song; the new one is not kept.
    if (!mSongs.emplace(id, song).second)
        FreeSong(song);
    return true;
}

void BassMusicInterface::PlayModuleFrom(uint32_t module, int offset, uint32_t flags)
{
    // The module is stopped before its position and flags change, so the new order takes effect
    // from a halt.
    mLibrary->ChannelStop(module);
    // The order in the low 16 bits with the order bit set; the high half all ones.
    uint64_t position = uint64_t(int64_t(int32_t(plat::kMusicOrderPosition | (uint32_t(offset) & 0xFFFF))));
    mLibrary->ChannelSetPosition(module, position);
    mLibrary->ChannelSetFlags(module, flags);
    mLibrary->ChannelPlay(module, false);
}

// Looping is set before play. ChannelPlay gets false only for offset -1 and true otherwise, and
// only an offset above zero is then written as the position.
void BassMusicInterface::PlayStream(uint32_t stream, int offset, bool noLoop)
{
    mLibrary->ChannelSetFlags(stream, noLoop ? 0u : uint32_t(plat::kMusicLoop));
    mLibrary->ChannelPlay(stream, offset != -1);
    if (offset > 0)
        mLibrary->ChannelSetPosition(stream, uint64_t(int64_t(offset)));
}

void BassMusicInterface::PlayMusic(int id, int offset, bool noLoop)
{
    Song* song = Find(id);
    if (song == nullptr)
        return;
    // Playing starts at full song volume (the ceiling) and cancels any fade in progress.
    song->volume = song->ceiling;
    song->volumeStep = 0.0;
    SetChannelVolume(*song, song->volume);
    mLibrary->ChannelStop(song->Channel());
    if (song->module != 0) {
        uint32_t flags = mLibrary->IsNewerGeneration() ? (noLoop ? 0x8200u : 0x8204u) : (noLoop ? 0u : 4u);
        PlayModuleFrom(song->module, offset, flags);
    } else {
        PlayStream(song->stream, offset, noLoop);
    }
}

void BassMusicInterface::StopMusic(int id)
{
    if (Song* song = Find(id)) {
        // Zeroing the volume means a later FadeIn starts from silence, since FadeIn applies the
        // stored volume before playing.
        song->volume = 0.0;
        mLibrary->ChannelStop(song->Channel());
    }
}

void BassMusicInterface::PauseMusic(int id)
{
    if (Song* song = Find(id))
        mLibrary->ChannelPause(song->Channel());
}

void BassMusicInterface::ResumeMusic(int id)
{
    if (Song* song = Find(id))
        mLibrary->ChannelPlay(song->Channel(), false);
}

void BassMusicInterface::StopAllMusic()
{
    for (auto& [id, song] : mSongs) {
        song.volume = 0.0;
        mLibrary->ChannelStop(song.Channel());
    }
}

void BassMusicInterface::UnloadMusic(int id)
{
    // An unknown id is left alone before StopMusic is called. The lookup is repeated after it,
    // because the stored pointer could be stale.
    if (Find(id) == nullptr)
        return;
    StopMusic(id);
    Song* song = Find(id); // StopMusic may be another class's
    if (song == nullptr)
        return;
    FreeSong(*song);
    mSongs.erase(id);
}

void BassMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    for (auto& [id, song] : mSongs)
        FreeSong(song);
    mSongs.clear();
}

void BassMusicInterface::PauseAllMusic()
{
    for (auto& [id, song] : mSongs) {
        // Only channels that are playing are paused, so ResumeAllMusic, which resumes only paused
        // ones, never restarts a stopped song.
        if (mLibrary->ChannelIsActive(song.Channel()) == plat::kMusicPlaying)
            mLibrary->ChannelPause(song.Channel());
    }
}

void BassMusicInterface::ResumeAllMusic()
{
    for (auto& [id, song] : mSongs) {
        if (mLibrary->ChannelIsActive(song.Channel()) == plat::kMusicPaused)
            mLibrary->ChannelPlay(song.Channel(), false);
    }
}

void BassMusicInterface::FadeIn(int id, int offset, double speed, bool noLoop)
{
    Song* song = Find(id);
    if (song == nullptr)
        return;
    // A positive step makes Update raise the volume from the stored value, which is zero after
    // StopMusic or a finished fade-out.
    song->volumeStep = speed;
    mLibrary->ChannelStop(song->Channel());
    SetChannelVolume(*song, song->volume);
    if (song->module != 0) {
        if (offset == -1) {
            // A module with offset -1 is not repositioned; ChannelPlay gets true instead.
            mLibrary->ChannelPlay(song->module, true);
        } else {
            uint32_t flags = mLibrary->IsNewerGeneration() ? (noLoop ? 0x200u : 0x204u) : (noLoop ? 0u : 4u);
            PlayModuleFrom(song->module, offset, flags);
        }
    } else {
        PlayStream(song->stream, offset, noLoop);
    }
}

void BassMusicInterface::FadeOut(int id, bool stopWhenSilent, double speed)
{
    Song* song = Find(id);
    if (song == nullptr)
        return;
    // A song already at zero keeps its current step, yet still records stopWhenSilent; FadeOutAll
    // sets the step on every song regardless of volume.
    if (song->volume != 0.0)
        song->volumeStep = -speed;
    song->stopWhenSilent = stopWhenSilent;
}

void BassMusicInterface::FadeOutAll(bool stopWhenSilent, double speed)
{
    for (auto& [id, song] : mSongs) {
        song.volumeStep = -speed;
        song.stopWhenSilent = stopWhenSilent;
    }
}

void BassMusicInterface::SetSongVolume(int id, double volume)
{
    if (Song* song = Find(id)) {
        song->volume = volume;
        SetChannelVolume(*song, volume);
    }
}

void BassMusicInterface::SetSongMaxVolume(int id, double volume)
{
    if (Song* song = Find(id)) {
        song->ceiling = volume;
        // Lowering the ceiling pulls the current volume down to it; raising it leaves the current
        // volume where it is.
        song->volume = std::min(song->volume, volume);
        SetChannelVolume(*song, song->volume);
    }
}

bool BassMusicInterface::IsPlaying(int id)
{
    Song* song = Find(id);
    return song != nullptr && mLibrary->ChannelIsActive(song->Channel()) == plat::kMusicPlaying;
}

void BassMusicInterface::SetVolume(double volume)
{
    if (mLibrary->IsNewerGeneration()) {
        mLibrary->SetConfig(plat::kMusicConfigModuleVolume, MusicHundredths(volume));
        mLibrary->SetConfig(plat::kMusicConfigStreamVolume, MusicHundredths(volume));
    } else {
        // Older libraries get one truncated integer for all three global volumes: a scale of 100
        // and volume 0.555 give 55.
        int n = int(std::trunc(mGlobalVolumeScale * volume));
        mLibrary->SetGlobalVolumes(n, n, n);
    }
}

void BassMusicInterface::SetMusicAmplify(int id, double amplify)
{
    if (Song* song = Find(id))
        mLibrary->MusicSetAttribute(song->Channel(), 0, MusicHundredths(amplify));
}

void BassMusicInterface::Update()
{
    for (auto& [id, song] : mSongs) {
        // Songs with no fade in progress are skipped. When StepMusicFade returns true the channel
        // is stopped, and the volume is written to the channel either way.
        if (song.volumeStep == 0.0)
            continue;
        if (StepMusicFade(song))
            mLibrary->ChannelStop(song.Channel());
        SetChannelVolume(song, song.volume);
    }
}

} // namespace Quor
