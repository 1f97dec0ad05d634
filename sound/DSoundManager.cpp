// DSoundManager: the 256 sound slots, the load order of a sound's file forms, the 32 channels.
#include "sound/DSoundManager.h"

#include "app/Common.h"
#include "app/Debug.h"
#include "platform/Audio.h"
#include "platform/Time.h"
#include "sound/DSoundInstance.h"
#include "sound/SoundDecoders.h"
#include "sound/WaveFile.h"

#include <cmath>

namespace Quor {

DSoundManager::DSoundManager(void* window, bool useFmod, const std::string& clientName)
    : mUseFmod(useFmod)
{
    // Every slot's base volume starts at 1.0 even when no device is opened, so instances of a
    // silent manager still get sane levels.
    for (double& volume : mBaseVolumes)
        volume = 1.0;
    // Without a window, or when no device can be created, mDirectSound stays null: Initialized is
    // false, loads succeed without reading files, and instances play nothing.
    if (window == nullptr)
        return;
    plat::AudioDevice* device = nullptr;
    if (plat::Failed(plat::AudioDevice::Create(plat::AudioOutput::Device, clientName, &device))) {
        DebugPrintf("No audio device: sound effects are silent\n");
        return;
    }
    Open(device, window);
    // Open takes its own reference, so the creation reference is dropped here.
    device->Release();
}

DSoundManager::DSoundManager(plat::AudioDevice* device, bool useFmod) : mUseFmod(useFmod)
{
    for (double& volume : mBaseVolumes)
        volume = 1.0;
    if (device != nullptr)
        Open(device, nullptr);
}

void DSoundManager::Open(plat::AudioDevice* device, void* window)
{
    mDirectSound = device;
    // The manager keeps its own reference, released in the destructor; the caller's reference is
    // left to the caller.
    device->AddRef();
    uint32_t windowId = uint32_t(reinterpret_cast<uintptr_t>(window));
    // If priority access is refused, the normal level is set and no primary buffer is made, so the
    // device's own output format stays in force.
    if (plat::Failed(device->SetCooperativeLevel(windowId, plat::kSoundCoopPriority))) {
        device->SetCooperativeLevel(windowId, plat::kSoundCoopNormal);
        return;
    }
    plat::SoundBufferDesc desc;
    desc.flags = plat::kSoundCapsPrimary;
    // A failed primary buffer is tolerated; only a created one is given the 2-channel, 44100 Hz,
    // 16-bit format.
    if (plat::Succeeded(device->CreateSoundBuffer(desc, &mPrimaryBuffer))) {
        plat::WaveFormat format = plat::MakeWaveFormat(2, 44100, 16);
        format.extraSize = 18;
        mPrimaryBuffer->SetFormat(format);
    }
}

DSoundManager::~DSoundManager()
{
    ReleaseChannels();
    ReleaseSounds();
    if (mPrimaryBuffer != nullptr)
        mPrimaryBuffer->Release();
    if (mDirectSound != nullptr)
        mDirectSound->Release();
}

void DSoundManager::SetTickSource(std::function<uint32_t()> source)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mTickSource = std::move(source);
}

int32_t DSoundManager::VolumeToAttenuation(double volume)
{
    // A volume of nothing (or less, or not a number) is silence.
    if (!(volume > 0.0))
        return plat::kVolumeSilent;
    // The volume is mapped logarithmically. Volume 1.0 gives log10(10)-1 = 0, so 0. Volume 0.5
    // gives (log10(5.5)-1)*2333 ≈ -605.6, truncated to -605. Volume 0.01 gives about -2245, below
    // -2000, so silent: anything under about 0.043 is silent.
    double a = std::trunc((std::log10(volume * 9.0 + 1.0) - 1.0) * 2333.0);
    if (a < -2000.0)
        return plat::kVolumeSilent;
    // Above 1.0 the buffer cannot be louder than its samples.
    if (a > 0.0)
        return 0;
    return int32_t(a);
}

bool DSoundManager::Initialized()
{
    return mDirectSound != nullptr;
}

int DSoundManager::LoadSound(const std::string& name)
{
    // mLoadLock is held for the whole load, so concurrent loads run one at a time. mLock guards
    // only the table lookups, so other callers are not blocked while files decode.
    std::lock_guard<std::recursive_mutex> loadLock(mLoadLock);
    int id = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // A name already recorded returns its slot without reading anything.
        for (int i = 0; i < MAX_SOURCE_SOUNDS; ++i) {
            if (mSourceFileNames[i] == name)
                return i;
        }
        // New sounds take the highest empty slot, unlike GetFreeSoundId, which reports the lowest;
        // -1 when all are full.
        for (int i = MAX_SOURCE_SOUNDS - 1; i >= 0; --i) {
            if (mSourceSounds[i] == nullptr) {
                id = i;
                break;
            }
        }
    }
    if (id < 0)
        return -1;
    return LoadSoundToId(id, name) ? id : -1;
}

bool DSoundManager::LoadSoundToId(int id, const std::string& name)
{
    if (!ValidId(id))
        return false;
    std::lock_guard<std::recursive_mutex> loadLock(mLoadLock);
    // Any sound already in the slot is freed first. Without a device the slot is left empty and
    // the name unrecorded, yet true is returned.
    ReleaseSound(id);
    if (mDirectSound == nullptr)
        return true;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // The name is recorded before decoding, so the decoders write into a slot that already
        // carries it.
        mSourceFileNames[id] = name;
    }
    if (LoadSoundFiles(id, name))
        return true;
    // Forget the name, so that a later load of it tries the files again.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // The name is kept only if a buffer did arrive in the slot.
    if (mSourceSounds[id] == nullptr)
        mSourceFileNames[id].clear();
    return false;
}

bool DSoundManager::LoadSoundFiles(int id, const std::string& name)
{
    std::string cachePath;
    // A name counts as relative when it is longer than two characters, starts with neither slash,
    // and has no drive colon second: "sfx/boom" is relative, "C:\\boom" is not.
    bool relative = name.size() > 2 && name[0] != '\\' && name[0] != '/' && name[1] != ':';
    if (relative) {
        cachePath = GetAppDataFolder() + "cached\\" + name + ".wav";
        // The cached wave is tried first. If it is unusable, its directory is created so a later
        // write can succeed.
        if (CacheFileFits(cachePath) && ReadWaveFile(*this, id, cachePath))
            return true;
        CreateDirectories(GetFileDir(cachePath));
    }
    if (ReadWaveFile(*this, id, name + ".wav"))
        return true;

    std::string source;
    // The MP3 form is tried only when mUseFmod is set; then the OGG and AU forms, in that order.
    if (mUseFmod && DecodeMp3(*this, id, name + ".mp3"))
        source = name + ".mp3";
    else if (DecodeOgg(*this, id, name + ".ogg"))
        source = name + ".ogg";
    else if (DecodeAu(*this, id, name + ".au"))
        source = name + ".au";
    else
        return false;
    // Only a decoded sound with a relative name is written back as a cached wave; a plain .wav
    // found directly is never cached.
    if (!cachePath.empty())
        WriteCachedWave(*this, cachePath, id, source);
    return true;
}

void DSoundManager::ReleaseSound(int id)
{
    if (!ValidId(id))
        return;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mSourceSounds[id] != nullptr) {
        mSourceSounds[id]->Release();
        mSourceSounds[id] = nullptr;
        // The name is cleared only together with an existing buffer.
        mSourceFileNames[id].clear();
    }
}

void DSoundManager::SetVolume(double volume)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mMasterVolume = volume;
    for (SoundInstance* instance : mPlayingSounds) {
        // The cast holds because GetSoundInstance places only DSoundInstance objects in the
        // channel table; each re-applies its volume with the new master value.
        if (instance != nullptr)
            static_cast<DSoundInstance*>(instance)->RehupVolume();
    }
}

bool DSoundManager::SetBaseVolume(int id, double volume)
{
    if (!ValidId(id))
        return false;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(int id, int pan)
{
    if (!ValidId(id))
        return false;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mBasePans[id] = pan;
    return true;
}

int DSoundManager::FindFreeChannel()
{
    // This runs with mLock held by GetSoundInstance. The tick source, when set, replaces the
    // platform clock.
    uint32_t now = mTickSource ? mTickSource() : plat::GetTickCount();
    // Unsigned subtraction keeps the interval right across a wrap: now 500 after a last tick of
    // 0xFFFFFF00 gives 756, so no sweep yet. More than 1000 ticks after the last sweep, every
    // released instance is deleted.
    if (now - mLastReleaseTick > 1000) {
        for (SoundInstance*& instance : mPlayingSounds) {
            if (instance != nullptr && instance->IsReleased()) {
                delete instance;
                instance = nullptr;
            }
        }
        mLastReleaseTick = now;
    }
    // The first empty slot, or the first slot holding a released instance (deleted here), is used;
    // -1 when every channel holds an unreleased instance.
    for (int i = 0; i < MAX_CHANNELS; ++i) {
        if (mPlayingSounds[i] == nullptr)
            return i;
        if (mPlayingSounds[i]->IsReleased()) {
            delete mPlayingSounds[i];
            mPlayingSounds[i] = nullptr;
            return i;
        }
    }
    return -1;
}

SoundInstance* DSoundManager::GetSoundInstance(int id)
{
    if (!ValidId(id))
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // A channel is claimed, possibly sweeping old instances, before the sound is checked, so a
    // missing sound can still trigger a sweep.
    int channel = FindFreeChannel();
    if (channel < 0)
        return nullptr;
    // With a device, an empty slot gives no instance. Without one, an instance with a null source
    // is made, and it plays nothing.
    if (mDirectSound != nullptr && mSourceSounds[id] == nullptr)
        return nullptr;
    auto* instance = new DSoundInstance(mSourceSounds[id], this);
    // The manager owns the instance through the channel table and deletes it once it reports
    // released.
    mPlayingSounds[channel] = instance;
    instance->SetPan(mBasePans[id]);
    instance->SetVolume(mBaseVolumes[id]);
    return instance;
}

void DSoundManager::ReleaseSounds()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (plat::SoundBuffer*& buffer : mSourceSounds) {
        if (buffer != nullptr) {
            buffer->Release();
            buffer = nullptr;
        }
    }
}

void DSoundManager::ReleaseChannels()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (SoundInstance*& instance : mPlayingSounds) {
        // Every instance is deleted whether released or not; the destructor does this before
        // ReleaseSounds, so instances go before the source buffers they duplicate.
        delete instance;
        instance = nullptr;
    }
}

double DSoundManager::GetMasterVolume()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mWaveOutVolume / 65535.0;
}

void DSoundManager::SetMasterVolume(double volume)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Volume is clamped to 0..1, with NaN going to 0, and stored in 0..65535: 0.5 becomes 32767
    // and reads back as about 0.49999.
    double clamped = volume > 1.0 ? 1.0 : (volume > 0.0 ? volume : 0.0);
    mWaveOutVolume = uint32_t(clamped * 65535.0);
    if (mDirectSound != nullptr)
        mDirectSound->SetMasterVolume(mWaveOutVolume / 65535.0);
}

void DSoundManager::SetCooperativeWindow(void* window, bool windowed)
{
    (void)windowed;
    if (mDirectSound != nullptr)
        mDirectSound->SetCooperativeLevel(uint32_t(reinterpret_cast<uintptr_t>(window)),
                                          plat::kSoundCoopNormal);
}

void DSoundManager::StopAllSounds()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (SoundInstance* instance : mPlayingSounds) {
        if (instance == nullptr)
            continue;
        auto* ds = static_cast<DSoundInstance*>(instance);
        // The auto-release flag is restored after Stop, so stopping never changes whether an
        // instance frees itself.
        bool autoRelease = ds->GetAutoRelease();
        ds->Stop();
        ds->SetAutoRelease(autoRelease);
    }
}

int DSoundManager::GetFreeSoundId()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (int i = 0; i < MAX_SOURCE_SOUNDS; ++i) {
        if (mSourceSounds[i] == nullptr)
            return i;
    }
    return -1;
}

int DSoundManager::GetNumSounds()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    int count = 0;
    for (plat::SoundBuffer* buffer : mSourceSounds) {
        if (buffer != nullptr)
            ++count;
    }
    return count;
}

plat::SoundBuffer* DSoundManager::CreateSoundBuffer(uint32_t channels, uint32_t samplesPerSec,
                                                    uint32_t bitsPerSample, uint32_t bytes)
{
    // No buffer can be made without a device, so FillSoundId fails for a silent manager.
    if (mDirectSound == nullptr)
        return nullptr;
    plat::WaveFormat format = plat::MakeWaveFormat(channels, samplesPerSec, bitsPerSample);
    plat::SoundBufferDesc desc;
    desc.flags = BUFFER_FLAGS;
    desc.bufferBytes = bytes;
    desc.format = &format;
    plat::SoundBuffer* buffer = nullptr;
    if (plat::Failed(mDirectSound->CreateSoundBuffer(desc, &buffer)))
        return nullptr;
    return buffer;
}

bool DSoundManager::FillSoundId(int id, uint32_t channels, uint32_t samplesPerSec,
                                uint32_t bitsPerSample, uint32_t bytes,
                                const std::function<bool(uint8_t*, uint32_t)>& fill)
{
    if (!ValidId(id))
        return false;
    plat::SoundBuffer* buffer = CreateSoundBuffer(channels, samplesPerSec, bitsPerSample, bytes);
    if (buffer == nullptr)
        return false;
    void* data = nullptr;
    uint32_t locked = 0;
    // The whole buffer is locked. fill receives the pointer and the size actually locked, and
    // returns whether it wrote the data.
    if (plat::Failed(buffer->Lock(0, bytes, &data, &locked, nullptr, nullptr, 0))) {
        buffer->Release();
        return false;
    }
    bool filled = fill(static_cast<uint8_t*>(data), locked);
    // Unlock always follows the lock, even when fill failed; either failure releases the buffer.
    if (plat::Failed(buffer->Unlock(data, locked, nullptr, 0)) || !filled) {
        buffer->Release();
        return false;
    }
    // On success the buffer's ownership passes to the slot.
    return SetSoundBuffer(id, buffer, bytes);
}

bool DSoundManager::SetSoundBuffer(int id, plat::SoundBuffer* buffer, uint32_t bytes)
{
    // The buffer is always consumed: on a bad id it is released, otherwise it replaces and
    // releases the slot's old buffer.
    if (!ValidId(id)) {
        if (buffer != nullptr)
            buffer->Release();
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mSourceSounds[id] != nullptr)
        mSourceSounds[id]->Release();
    mSourceSounds[id] = buffer;
    mBufferSizes[id] = bytes;
    return true;
}

plat::SoundBuffer* DSoundManager::AcquireSoundBuffer(int id)
{
    if (!ValidId(id))
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // The returned buffer carries an extra reference, which the caller must release; null for an
    // empty slot.
    if (mSourceSounds[id] != nullptr)
        mSourceSounds[id]->AddRef();
    return mSourceSounds[id];
}

uint32_t DSoundManager::GetBufferSize(int id)
{
    if (!ValidId(id))
        return 0;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mBufferSizes[id];
}

double DSoundManager::GetSoundSeconds(int id)
{
    if (!ValidId(id))
        return 0.0;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    plat::WaveFormat format;
    if (mSourceSounds[id] == nullptr || plat::Failed(mSourceSounds[id]->GetFormat(&format)) ||
        format.avgBytesPerSec == 0)
        return 0.0;
    // The size divided by the byte rate gives seconds: 176400 bytes of 44100 Hz 16-bit stereo
    // (176400 bytes per second) is 1.0. An empty slot, an unreadable format or a zero rate gives
    // 0.
    return double(mBufferSizes[id]) / double(format.avgBytesPerSec);
}

std::string DSoundManager::GetSoundName(int id)
{
    if (!ValidId(id))
        return std::string();
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mSourceFileNames[id];
}

double DSoundManager::GetBaseVolume(int id)
{
    if (!ValidId(id))
        return 1.0;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mBaseVolumes[id];
}

int DSoundManager::GetBasePan(int id)
{
    if (!ValidId(id))
        return 0;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mBasePans[id];
}

} // namespace Quor
