// The music engine: decoders for WAV and tracker modules (libxmp), Ogg Vorbis and MP3 through the
// shared AudioDecoder, samples decoded whole into memory, a decoder thread that keeps each
// playing channel about half a second ahead, and the mix, which only copies decoded frames.
#include "platform/Music.h"

#include "platform/Audio.h"
#include "platform/AudioDecoder.h"

#include <xmp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {

namespace {

constexpr uint32_t kAheadFrames = kMixRate / 2;      // decoded ahead of the mix
constexpr uint32_t kRingFrames = kAheadFrames + 8192; // room for one more block
constexpr uint32_t kBlockFrames = 4096;              // frames decoded in one pass of the decoder thread
constexpr int kReadsPerPass = 32;                    // the most decoder reads in one pass
constexpr uint64_t kMaxSampleFrames = uint64_t(kMixRate) * 60 * 20; // longest sample kept in memory
// A song stopped, paused, freed or moved while it sounds does not fall silent in one sample, a
// click: its next frames fade out over 5 ms beside whatever follows, and a song that starts or
// goes on fades in over as long.
constexpr uint32_t kRampFrames = kMixRate / 200;
// Where a looping stream comes round from its end to its start, the two coded edges of the file
// do not quite meet: the start's first frames are bent, over about 3 ms, to go on from the end
// with its value and slope, so the loop point does not tick.
constexpr uint32_t kSeamFrames = 128;

// ---- Decoders: source frames of 16-bit samples at the file's own rate and channels

class Decoder {
public:
    virtual ~Decoder() = default;
    // Up to frames source frames into out; 0 at the end, negative on damaged data.
    virtual long Read(int16_t* out, uint32_t frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;
    virtual void SetLoop(bool loop) { (void)loop; }
    // Where a looping stream goes on from after its end.
    virtual uint64_t LoopStart() const { return 0; }
    // Looping, where a decoder that goes on from its loop start within a read has its loop end
    // (0: it returns 0 at its end instead).
    virtual uint64_t LoopEnd() const { return 0; }
    // The frames the file says it holds (0 when it does not say); only a hint.
    virtual uint64_t LengthHint() { return 0; }
    uint32_t rate = kMixRate;
    uint32_t channels = 2;
};

// Ogg Vorbis and MP3 through the decoder the sound effects share.
class CompressedDecoder : public Decoder {
public:
    explicit CompressedDecoder(std::unique_ptr<AudioDecoder> decoder) : mDecoder(std::move(decoder))
    {
        rate = mDecoder->Rate();
        channels = mDecoder->Channels();
    }
    long Read(int16_t* out, uint32_t frames) override { return mDecoder->Read(out, frames); }
    bool Seek(uint64_t frame) override { return mDecoder->Seek(frame); }
    uint64_t LengthHint() override { return mDecoder->LengthHint(); }

private:
    std::unique_ptr<AudioDecoder> mDecoder;
};

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A plain PCM WAV file: 1-2 channels of 8 or 16 bits.
class WaveDecoder : public Decoder {
public:
    explicit WaveDecoder(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    bool Open()
    {
        if (mBytes.size() < 12 || std::memcmp(mBytes.data(), "RIFF", 4) != 0 ||
            std::memcmp(mBytes.data() + 8, "WAVE", 4) != 0)
            return false;
        size_t pos = 12;
        bool haveFormat = false;
        while (pos + 8 <= mBytes.size()) {
            const uint8_t* chunk = mBytes.data() + pos;
            uint64_t size = Le32(chunk + 4);
            size_t body = pos + 8;
            if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && body + 16 <= mBytes.size()) {
                const uint8_t* f = mBytes.data() + body;
                uint32_t tag = f[0] | (f[1] << 8);
                channels = f[2] | (f[3] << 8);
                rate = Le32(f + 4);
                mBits = f[14] | (f[15] << 8);
                if (tag != 1 || (channels != 1 && channels != 2) || (mBits != 8 && mBits != 16) ||
                    rate < 1000 || rate > 192000)
                    return false;
                haveFormat = true;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (!haveFormat)
                    return false;
                mData = body;
                mDataBytes = size_t(std::min<uint64_t>(size, mBytes.size() - body));
                mFrameBytes = channels * mBits / 8;
                mFrames = mDataBytes / mFrameBytes;
                return mFrames > 0;
            }
            pos = body + size_t(std::min<uint64_t>(size + (size & 1), mBytes.size()));
        }
        return false;
    }
    long Read(int16_t* out, uint32_t frames) override
    {
        uint64_t n = std::min<uint64_t>(frames, mFrames - mPos);
        const uint8_t* p = mBytes.data() + mData + mPos * mFrameBytes;
        size_t samples = size_t(n) * channels;
        if (mBits == 16) {
            for (size_t i = 0; i < samples; ++i)
                out[i] = int16_t(p[2 * i] | (p[2 * i + 1] << 8));
        } else {
            for (size_t i = 0; i < samples; ++i)
                out[i] = int16_t((int(p[i]) - 128) * 256);
        }
        mPos += n;
        return long(n);
    }
    bool Seek(uint64_t frame) override
    {
        if (frame > mFrames)
            return false;
        mPos = frame;
        return true;
    }
    uint64_t LengthHint() override { return mFrames; }

private:
    std::vector<uint8_t> mBytes;
    size_t mData = 0;
    size_t mDataBytes = 0;
    uint32_t mBits = 16;
    uint32_t mFrameBytes = 4;
    uint64_t mFrames = 0;
    uint64_t mPos = 0;
};

// A tracker module, rendered by the library at the mix rate in stereo, one replay frame at a time.
class ModuleDecoder : public Decoder {
public:
    ~ModuleDecoder() override
    {
        if (mContext == nullptr)
            return;
        if (mPlaying)
            xmp_end_player(mContext);
        if (mLoaded)
            xmp_release_module(mContext);
        xmp_free_context(mContext);
    }
    bool Open(const std::vector<uint8_t>& bytes)
    {
        rate = kMixRate;
        channels = 2;
        if (bytes.empty() || bytes.size() > size_t(0x7FFFFFFF))
            return false;
        mContext = xmp_create_context();
        if (mContext == nullptr)
            return false;
        mLoaded = xmp_load_module_from_memory(mContext, bytes.data(), long(bytes.size())) == 0;
        if (!mLoaded)
            return false;
        mPlaying = xmp_start_player(mContext, int(kMixRate), 0) == 0;
        return mPlaying;
    }
    long Read(int16_t* out, uint32_t frames) override
    {
        uint32_t done = 0;
        while (done < frames) {
            if (mHave == mUsed && !NextFrame())
                break;
            uint32_t n = std::min(frames - done, mHave - mUsed);
            std::memcpy(out + size_t(done) * 2, mFrame.data() + size_t(mUsed) * 2, size_t(n) * 2 * sizeof(int16_t));
            mUsed += n;
            done += n;
        }
        return long(done);
    }
    // Modules seek by order: the frame is the order number.
    bool Seek(uint64_t order) override
    {
        mHave = mUsed = 0;
        mEnded = false;
        // An order the module does not have leaves it where it is, as a position past the end of
        // a song would.
        if (order <= uint64_t(INT32_MAX))
            xmp_set_position(mContext, int(order));
        xmp_frame_info info;
        xmp_get_frame_info(mContext, &info);
        mLoops = info.loop_count;
        return true;
    }
    void SetLoop(bool loop) override { mLoop = loop; }
    uint64_t Order() const
    {
        xmp_frame_info info;
        xmp_get_frame_info(mContext, &info);
        return uint64_t(std::max(0, info.pos));
    }

private:
    // Plays the next replay frame into mFrame; false at the end of a song that does not loop.
    bool NextFrame()
    {
        if (mEnded || xmp_play_frame(mContext) != 0) {
            mEnded = true;
            return false;
        }
        xmp_frame_info info;
        xmp_get_frame_info(mContext, &info);
        if (info.loop_count > mLoops) {
            // The song came back to its start: on only when looping.
            mLoops = info.loop_count;
            if (!mLoop) {
                mEnded = true;
                return false;
            }
        }
        const size_t samples = size_t(std::max(info.buffer_size, 0)) / sizeof(int16_t);
        mFrame.assign(static_cast<const int16_t*>(info.buffer), static_cast<const int16_t*>(info.buffer) + samples);
        mHave = uint32_t(samples / 2);
        mUsed = 0;
        return true;
    }

    xmp_context mContext = nullptr;
    bool mLoaded = false;
    bool mPlaying = false;
    bool mLoop = false;
    bool mEnded = false;
    int mLoops = 0;              // the library's loop count when last seen
    std::vector<int16_t> mFrame; // the current replay frame, stereo
    uint32_t mHave = 0;          // its frames
    uint32_t mUsed = 0;          // of them already read
};

// A song decoded whole into memory.
struct Sample {
    uint32_t rate = kMixRate;
    uint32_t channels = 2;
    std::vector<int16_t> pcm;
    uint64_t loopStart = 0;
    uint64_t loopEnd = 0;
    uint64_t Frames() const { return pcm.size() / channels; }
};

// Plays a sample that no one changes any more; looping, it goes on from the loop start at the
// loop end within one read, so that a loop of a frame or two fills a read as a longer one does.
class SampleDecoder : public Decoder {
public:
    explicit SampleDecoder(std::shared_ptr<const Sample> sample) : mSample(std::move(sample))
    {
        rate = mSample->rate;
        channels = mSample->channels;
    }
    long Read(int16_t* out, uint32_t frames) override
    {
        const uint64_t end = mLoop ? mSample->loopEnd : mSample->Frames();
        uint32_t done = 0;
        while (done < frames) {
            if (mPos >= end) {
                if (!mLoop || mSample->loopStart >= end)
                    break;
                mPos = mSample->loopStart;
            }
            uint64_t n = std::min<uint64_t>(frames - done, end - mPos);
            std::memcpy(out + size_t(done) * channels, mSample->pcm.data() + mPos * channels,
                        size_t(n) * channels * sizeof(int16_t));
            mPos += n;
            done += uint32_t(n);
        }
        return long(done);
    }
    bool Seek(uint64_t frame) override
    {
        if (frame > mSample->Frames())
            return false;
        mPos = frame;
        return true;
    }
    void SetLoop(bool loop) override { mLoop = loop; }
    uint64_t LoopStart() const override { return mSample->loopStart; }
    uint64_t LoopEnd() const override { return mLoop ? mSample->loopEnd : 0; }

private:
    std::shared_ptr<const Sample> mSample;
    uint64_t mPos = 0;
    bool mLoop = false;
};

// The decoder of a stream file, told apart by its first bytes; null when it cannot be decoded.
std::unique_ptr<Decoder> OpenStreamDecoder(std::vector<uint8_t> bytes)
{
    if (bytes.empty())
        return nullptr;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        auto d = std::make_unique<WaveDecoder>(std::move(bytes));
        return d->Open() ? std::move(d) : nullptr;
    }
    const bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    std::unique_ptr<AudioDecoder> d =
        ogg ? AudioDecoder::OpenOgg(std::move(bytes)) : AudioDecoder::OpenMp3(std::move(bytes));
    if (!d || d->Rate() < 1000 || d->Rate() > 192000)
        return nullptr;
    return std::make_unique<CompressedDecoder>(std::move(d));
}

// ---- Channels

struct Channel {
    bool module = false;
    std::unique_ptr<Decoder> decoder;
    // Under the engine's lock:
    int state = kMusicStopped;
    uint32_t flags = 0;
    int volume = 100;
    int amplify = 50;
    uint64_t generation = 0;     // raised by every seek; older decoded frames are dropped
    bool seekPending = true;     // the decoder seeks to seekTarget before decoding
    uint64_t seekTarget = 0;
    bool ended = false;          // decoded to the end (or damaged data); the ring runs dry
    bool busy = false;           // the decoder thread works on the decoder
    bool freed = false;
    // Left as allocated: only the count frames from head, each written by the decoder thread,
    // are ever read. So a song that is loaded and waits to play costs no clearing of its ring,
    // and no memory pages until its frames are decoded.
    std::unique_ptr<float[]> ring{new float[size_t(kRingFrames) * 2]};
    std::unique_ptr<uint64_t[]> ringPos{new uint64_t[kRingFrames]}; // source frame of each
    uint32_t head = 0;  // next frame to mix
    uint32_t count = 0; // frames decoded ahead
    uint64_t playedPos = 0; // source frame (order for modules) the mix stands at
    uint32_t rampIn = 0;    // frames of the fade-in still to mix
    // Decoder thread only: the resampler.
    std::vector<int16_t> carry; // source frames not yet consumed by the resampler
    uint64_t carryPos = 0;      // source frame of carry[0]
    uint64_t readPos = 0;       // source frame the decoder reads next (after a loop: the loop
                                // start, while the carry still holds the frame before the end)
    uint64_t step = 0;          // source frames per output frame, 32.32
    uint64_t frac = 0;          // position inside carry, 32.32
    bool loopedEmpty = false;   // came back to the start without a frame since
    // The seam of a loop (decoder thread only): the last two source frames read, and, after
    // coming back to the start, the bend laid on the start's first frames so that the wave runs
    // on from the end with its value and its slope.
    int16_t lastFrames[2][2] = {};
    uint32_t lastCount = 0;     // of them read since the last seek (0-2)
    bool seamArmed = false;     // came round: the next frames read are the start's
    uint32_t seamAt = kSeamFrames; // frames of the start already mended
    float seamValue[2] = {};    // the step at the seam, per channel
    float seamSlope[2] = {};    // and the change of slope
    uint64_t wrapStart = 0;     // a decoder looping within its reads: its loop, so that the
    uint64_t wrapEnd = 0;       // source frames read past the end are known by their place
    uint64_t Wrap(uint64_t pos) const
    {
        return wrapEnd > wrapStart && pos >= wrapEnd ? wrapStart + (pos - wrapStart) % (wrapEnd - wrapStart) : pos;
    }
};

class Engine;

// The null output: advances the mix in real time when there is no device.
class NullOutput {
public:
    explicit NullOutput(Engine* engine);
    ~NullOutput();

private:
    Engine* mEngine;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

class DeviceStream : public AudioStream {
public:
    explicit DeviceStream(Engine* engine) : mEngine(engine) {}
    void Mix(float* left, float* right, uint32_t frames) override;

private:
    Engine* mEngine;
    std::vector<float> mInterleaved; // the engine mixes interleaved frames
};

class Engine : public MusicEngine {
public:
    explicit Engine(AudioDevice* device) : mDevice(device), mStream(this)
    {
        mDecoderThread = std::thread([this] { DecodeLoop(); });
        if (mDevice != nullptr) {
            mDevice->AddRef();
            mDevice->AddStream(&mStream);
        } else {
            mNull = std::make_unique<NullOutput>(this);
        }
    }
    ~Engine() override
    {
        if (mDevice != nullptr) {
            mDevice->RemoveStream(&mStream);
            mDevice->Release();
        }
        mNull.reset();
        {
            std::lock_guard<std::mutex> lock(mLock);
            mQuit = true;
        }
        mWake.notify_all();
        mDecoderThread.join();
    }

    std::atomic<int> refs{1};
    AudioDevice* Device() const { return mDevice; }

    void Release() override;

    bool IsNewerGeneration() const override { return true; }

    uint32_t CreateStream(std::vector<uint8_t> bytes, uint32_t flags) override
    {
        std::unique_ptr<Decoder> decoder = OpenStreamDecoder(std::move(bytes));
        return decoder ? AddChannel(std::move(decoder), false, flags) : 0;
    }

    uint32_t LoadModule(std::vector<uint8_t> bytes, uint32_t flags) override
    {
        auto d = std::make_unique<ModuleDecoder>();
        if (!d->Open(bytes))
            return 0;
        return AddChannel(std::move(d), true, flags);
    }

    bool FreeStream(uint32_t handle) override { return Free(handle, false); }
    bool FreeModule(uint32_t handle) override { return Free(handle, true); }

    bool ChannelPlay(uint32_t handle, bool restart) override
    {
        std::unique_lock<std::mutex> lock(mLock);
        Channel* c = Find(handle);
        if (c == nullptr)
            return false;
        if (restart || (c->state == kMusicStopped && c->ended && c->count == 0))
            Reposition(*c, 0);
        if (c->state != kMusicPlaying)
            c->rampIn = kRampFrames;
        c->state = kMusicPlaying;
        lock.unlock();
        mWake.notify_all();
        return true;
    }
    bool ChannelStop(uint32_t handle) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        Channel* c = Find(handle);
        if (c == nullptr)
            return false;
        FadeOutTail(*c);
        c->state = kMusicStopped;
        return true;
    }
    bool ChannelPause(uint32_t handle) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        Channel* c = Find(handle);
        if (c == nullptr || c->state != kMusicPlaying)
            return false;
        FadeOutTail(*c);
        c->state = kMusicPaused;
        return true;
    }
    int ChannelIsActive(uint32_t handle) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        Channel* c = Find(handle);
        return c == nullptr ? kMusicStopped : c->state;
    }
    bool ChannelSetFlags(uint32_t handle, uint32_t flags) override
    {
        std::unique_lock<std::mutex> lock(mLock);
        Channel* c = Find(handle);
        if (c == nullptr)
            return false;
        bool wasLooping = (c->flags & kMusicLoop) != 0;
        c->flags = flags;
        // A stream that has decoded to its end goes on decoding from the start.
        if (!wasLooping && (flags & kMusicLoop) != 0 && c->ended && !c->module) {
            c->ended = false;
            c->seekPending = true;
            c->seekTarget = c->decoder->LoopStart();
            c->loopedEmpty = false;
        }
        lock.unlock();
        mWake.notify_all();
        return true;
    }
    bool ChannelSetPosition(uint32_t handle, uint64_t position) override
    {
        std::unique_lock<std::mutex> lock(mLock);
        Channel* c = Find(handle);
        if (c == nullptr)
            return false;
        uint64_t target;
        if (c->module) {
            if ((position & kMusicOrderPosition) == 0)
                return false;
            target = position & 0xFFFF;
        } else {
            target = position / (uint64_t(c->decoder->channels) * 2);
        }
        Reposition(*c, target);
        lock.unlock();
        mWake.notify_all();
        return true;
    }
    uint64_t ChannelGetPosition(uint32_t handle) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        Channel* c = Find(handle);
        if (c == nullptr)
            return 0;
        return c->module ? c->playedPos : c->playedPos * c->decoder->channels * 2;
    }
    bool ChannelSetAttributes(uint32_t handle, int frequency, int volume, int pan) override
    {
        (void)frequency;
        (void)pan;
        std::lock_guard<std::mutex> lock(mLock);
        Channel* c = Find(handle);
        if (c == nullptr)
            return false;
        if (volume >= 0)
            c->volume = std::min(volume, 100);
        return true;
    }
    bool MusicSetAttribute(uint32_t handle, int attribute, int value) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        Channel* c = Find(handle);
        if (c == nullptr || !c->module || attribute != 0)
            return false;
        c->amplify = std::clamp(value, 0, 100);
        return true;
    }
    void SetConfig(int option, int value) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (option == kMusicConfigStreamVolume)
            mStreamVolume = std::clamp(value, 0, 100);
        else if (option == kMusicConfigModuleVolume)
            mModuleVolume = std::clamp(value, 0, 100);
        else if (option == kMusicConfigBuffer)
            mBufferMs = value;
    }
    int GetConfig(int option) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (option == kMusicConfigStreamVolume)
            return mStreamVolume;
        if (option == kMusicConfigModuleVolume)
            return mModuleVolume;
        if (option == kMusicConfigBuffer)
            return mBufferMs;
        return -1;
    }
    void SetGlobalVolumes(int modules, int samples, int streams) override
    {
        (void)samples;
        std::lock_guard<std::mutex> lock(mLock);
        mModuleVolume = std::clamp(modules, 0, 100);
        mStreamVolume = std::clamp(streams, 0, 100);
    }

    uint32_t LoadSample(std::vector<uint8_t> bytes) override
    {
        std::unique_ptr<Decoder> decoder = OpenStreamDecoder(std::move(bytes));
        if (!decoder)
            return 0;
        auto sample = std::make_shared<Sample>();
        sample->rate = decoder->rate;
        sample->channels = decoder->channels;
        // One allocation for the whole song where its length is known.
        sample->pcm.reserve(size_t(std::min(decoder->LengthHint(), kMaxSampleFrames)) * decoder->channels);
        std::vector<int16_t> block(size_t(kBlockFrames) * decoder->channels);
        for (;;) {
            // Damaged data ends the sample where it is.
            long got = decoder->Read(block.data(), kBlockFrames);
            if (got <= 0)
                break;
            if (sample->Frames() + uint64_t(got) > kMaxSampleFrames)
                return 0;
            sample->pcm.insert(sample->pcm.end(), block.begin(), block.begin() + got * long(decoder->channels));
        }
        if (sample->pcm.empty())
            return 0;
        sample->loopEnd = sample->Frames();
        return AddSample(std::move(sample));
    }
    uint32_t CreateSample(uint32_t rate, uint32_t channels, uint64_t frames) override
    {
        if ((channels != 1 && channels != 2) || rate < 1000 || rate > 192000 || frames == 0 ||
            frames > kMaxSampleFrames)
            return 0;
        auto sample = std::make_shared<Sample>();
        sample->rate = rate;
        sample->channels = channels;
        sample->pcm.assign(size_t(frames) * channels, 0);
        sample->loopEnd = frames;
        return AddSample(std::move(sample));
    }
    bool FreeSample(uint32_t handle) override
    {
        std::shared_ptr<Sample> sample; // let go of outside the lock
        std::lock_guard<std::mutex> lock(mLock);
        auto it = mSamples.find(handle);
        if (it == mSamples.end())
            return false;
        sample = std::move(it->second);
        mSamples.erase(it);
        return true;
    }
    bool GetSampleFormat(uint32_t handle, MusicSampleFormat* format) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        auto it = mSamples.find(handle);
        if (it == mSamples.end())
            return false;
        *format = {it->second->rate, it->second->channels, it->second->Frames()};
        return true;
    }
    bool ReadSample(uint32_t handle, uint64_t frame, uint64_t frames, int16_t* out) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        auto it = mSamples.find(handle);
        if (it == mSamples.end() || frame > it->second->Frames() || frames > it->second->Frames() - frame)
            return false;
        const Sample& s = *it->second;
        std::copy_n(s.pcm.begin() + ptrdiff_t(frame * s.channels), size_t(frames * s.channels), out);
        return true;
    }
    bool WriteSample(uint32_t handle, uint64_t frame, uint64_t frames, const int16_t* in) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        Sample* s = WritableSample(handle);
        if (s == nullptr || frame > s->Frames() || frames > s->Frames() - frame)
            return false;
        std::copy_n(in, size_t(frames * s->channels), s->pcm.begin() + ptrdiff_t(frame * s->channels));
        return true;
    }
    bool SetSampleLoopPoints(uint32_t handle, uint64_t start, uint64_t end) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        Sample* s = WritableSample(handle);
        if (s == nullptr || start >= end || end > s->Frames())
            return false;
        s->loopStart = start;
        s->loopEnd = end;
        return true;
    }
    uint32_t CreateSampleChannel(uint32_t handle, uint32_t flags) override
    {
        std::shared_ptr<const Sample> sample;
        {
            std::lock_guard<std::mutex> lock(mLock);
            auto it = mSamples.find(handle);
            if (it == mSamples.end())
                return 0;
            sample = it->second;
        }
        return AddChannel(std::make_unique<SampleDecoder>(std::move(sample)), false, flags);
    }

    bool WaitDecoded(uint32_t handle, uint32_t aheadMs, uint32_t timeoutMs) override
    {
        uint32_t frames = std::min<uint32_t>(kAheadFrames, uint32_t(uint64_t(aheadMs) * kMixRate / 1000));
        std::unique_lock<std::mutex> lock(mLock);
        return mDecoded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            Channel* c = Find(handle);
            return c == nullptr || c->ended || (c->count >= frames && !c->seekPending);
        });
    }

    void Mix(float* acc, uint32_t frames) override
    {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mLock);
            for (auto& [handle, c] : mChannels) {
                if (c->state != kMusicPlaying || c->seekPending)
                    continue;
                const float gain = Gain(*c);
                uint32_t n = std::min(frames, c->count);
                for (uint32_t i = 0; i < n; ++i) {
                    uint32_t at = (c->head + i) % kRingFrames;
                    float g = gain;
                    if (c->rampIn > 0)
                        g *= RampIn(c->rampIn--);
                    acc[2 * i] += c->ring[2 * size_t(at)] * g;
                    acc[2 * i + 1] += c->ring[2 * size_t(at) + 1] * g;
                }
                if (n > 0) {
                    uint32_t last = (c->head + n - 1) % kRingFrames;
                    c->playedPos = c->ringPos[last] + (c->module ? 0 : 1);
                    c->head = (c->head + n) % kRingFrames;
                    c->count -= n;
                    wake = true;
                }
                // Decoded to the end and all of it played: the song stops by itself.
                if (c->count == 0 && c->ended)
                    c->state = kMusicStopped;
            }
            for (Tail& tail : mTails) {
                const size_t n = std::min<size_t>(frames, tail.frames.size() / 2 - tail.at);
                for (size_t i = 0; i < n; ++i) {
                    acc[2 * i] += tail.frames[2 * (tail.at + i)];
                    acc[2 * i + 1] += tail.frames[2 * (tail.at + i) + 1];
                }
                tail.at += n;
            }
            mTails.erase(std::remove_if(mTails.begin(), mTails.end(), [](const Tail& t) { return t.at * 2 >= t.frames.size(); }),
                         mTails.end());
        }
        if (wake)
            mWake.notify_all();
    }

private:
    // The frames of a song that fades out after it stopped, its gains and fade laid on.
    struct Tail {
        std::vector<float> frames; // interleaved
        size_t at = 0;             // frames mixed
    };

    // A channel's gain at its volume and the global volume of its kind. Lock held.
    float Gain(const Channel& c) const
    {
        float gain = float(c.volume) / 100.0f * float(c.module ? mModuleVolume : mStreamVolume) / 100.0f;
        if (c.module)
            gain *= float(c.amplify) / 50.0f;
        return gain;
    }

    // A half cosine from 0 to 1: the fade-in's weight with `left` of its frames still to mix
    // (kRampFrames .. 1). The fade-out runs it backwards.
    static float RampIn(uint32_t left)
    {
        const double x = double(kRampFrames - left + 1) / double(kRampFrames + 1);
        return float(0.5 - 0.5 * std::cos(3.141592653589793 * x));
    }

    // A sounding channel about to fall silent (stopped, paused, freed or moved): the frames it
    // would have played next, up to kRampFrames of them, fade out as a tail of their own. The
    // channel itself keeps its place. Lock held.
    void FadeOutTail(const Channel& c)
    {
        if (c.state != kMusicPlaying || c.seekPending || c.count == 0)
            return;
        const uint32_t n = std::min(c.count, kRampFrames);
        Tail tail;
        tail.frames.resize(size_t(n) * 2);
        const float gain = Gain(c);
        uint32_t rampIn = c.rampIn;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t at = (c.head + i) % kRingFrames;
            // From the level it sounds at now down to nothing, the last frame above zero.
            float g = gain * RampIn(1 + uint32_t(uint64_t(i) * kRampFrames / n));
            if (rampIn > 0)
                g *= RampIn(rampIn--);
            tail.frames[2 * size_t(i)] = c.ring[2 * size_t(at)] * g;
            tail.frames[2 * size_t(i) + 1] = c.ring[2 * size_t(at) + 1] * g;
        }
        mTails.push_back(std::move(tail));
    }

    uint32_t AddChannel(std::unique_ptr<Decoder> decoder, bool module, uint32_t flags)
    {
        auto c = std::make_unique<Channel>();
        c->module = module;
        c->flags = flags;
        c->step = (uint64_t(decoder->rate) << 32) / kMixRate;
        c->decoder = std::move(decoder);
        std::lock_guard<std::mutex> lock(mLock);
        uint32_t handle = NewHandle();
        mChannels.emplace(handle, std::move(c));
        return handle;
    }

    uint32_t AddSample(std::shared_ptr<Sample> sample)
    {
        std::lock_guard<std::mutex> lock(mLock);
        uint32_t handle = NewHandle();
        mSamples.emplace(handle, std::move(sample));
        return handle;
    }

    uint32_t NewHandle()
    {
        uint32_t handle = ++mLastHandle;
        return handle != 0 ? handle : ++mLastHandle;
    }

    // A sample that no channel plays, to be changed (a copy when a channel holds it). Lock held.
    Sample* WritableSample(uint32_t handle)
    {
        auto it = mSamples.find(handle);
        if (it == mSamples.end())
            return nullptr;
        if (it->second.use_count() > 1)
            it->second = std::make_shared<Sample>(*it->second);
        return it->second.get();
    }

    Channel* Find(uint32_t handle)
    {
        auto it = mChannels.find(handle);
        return it == mChannels.end() || it->second->freed ? nullptr : it->second.get();
    }

    // Drops what was decoded ahead and decodes from the target on. Lock held.
    void Reposition(Channel& c, uint64_t target)
    {
        if (c.state == kMusicPlaying) {
            FadeOutTail(c);
            c.rampIn = kRampFrames;
        }
        c.generation++;
        c.seekPending = true;
        c.seekTarget = target;
        c.ended = false;
        c.loopedEmpty = false;
        c.head = 0;
        c.count = 0;
        c.playedPos = target;
    }

    bool Free(uint32_t handle, bool module)
    {
        std::unique_ptr<Channel> channel;
        {
            std::unique_lock<std::mutex> lock(mLock);
            auto it = mChannels.find(handle);
            if (it == mChannels.end() || it->second->module != module || it->second->freed)
                return false;
            FadeOutTail(*it->second);
            it->second->state = kMusicStopped;
            it->second->freed = true;
            mDecoded.wait(lock, [&] { return !it->second->busy; });
            channel = std::move(it->second);
            mChannels.erase(it);
        }
        return true; // the decoder is ended here, outside the lock
    }

    // The decoder thread: serves the playing channels that need frames in turn, one bounded pass
    // each, so that no channel, however its song is made, keeps the others waiting.
    void DecodeLoop()
    {
        std::vector<int16_t> source;
        std::vector<float> out;
        std::vector<uint64_t> outPos;
        std::unique_lock<std::mutex> lock(mLock);
        while (!mQuit) {
            Channel* pick = NextChannelToDecode();
            if (pick == nullptr) {
                mWake.wait_for(lock, std::chrono::milliseconds(20));
                continue;
            }
            Channel& c = *pick;
            c.busy = true;
            uint64_t generation = c.generation;
            bool seek = c.seekPending;
            uint64_t target = c.seekTarget;
            bool loop = (c.flags & kMusicLoop) != 0;
            lock.unlock();

            out.clear();
            outPos.clear();
            bool ended = DecodePass(c, seek, target, loop, source, out, outPos);

            lock.lock();
            c.busy = false;
            if (c.generation == generation && !c.freed) {
                if (seek)
                    c.seekPending = false;
                uint32_t n = uint32_t(outPos.size());
                for (uint32_t i = 0; i < n && c.count < kRingFrames; ++i) {
                    uint32_t at = (c.head + c.count) % kRingFrames;
                    c.ring[2 * size_t(at)] = out[2 * size_t(i)];
                    c.ring[2 * size_t(at) + 1] = out[2 * size_t(i) + 1];
                    c.ringPos[at] = outPos[i];
                    c.count++;
                }
                if (ended)
                    c.ended = true;
            }
            mDecoded.notify_all();
        }
    }

    // The next channel after the one served last that plays and has room for a pass (a pass
    // makes a little more than kBlockFrames). Lock held.
    Channel* NextChannelToDecode()
    {
        auto it = mChannels.upper_bound(mLastDecoded);
        for (size_t i = 0; i < mChannels.size(); ++i, ++it) {
            if (it == mChannels.end())
                it = mChannels.begin();
            const Channel& c = *it->second;
            if (c.freed || c.ended || c.state == kMusicStopped)
                continue;
            if (c.count + 2 * kBlockFrames > kRingFrames || (c.count >= kAheadFrames && !c.seekPending))
                continue;
            mLastDecoded = it->first;
            return it->second.get();
        }
        return nullptr;
    }

    // One pass over a channel, outside the lock: reads until about kBlockFrames frames are made,
    // for at most kReadsPerPass reads, so the work of a pass is bounded whatever the song. True
    // when the song has ended (or its data is damaged).
    bool DecodePass(Channel& c, bool seek, uint64_t target, bool loop, std::vector<int16_t>& source,
                    std::vector<float>& out, std::vector<uint64_t>& outPos)
    {
        Decoder& d = *c.decoder;
        if (seek) {
            c.carry.clear();
            c.frac = 0;
            c.lastCount = 0;
            c.seamArmed = false;
            c.seamAt = kSeamFrames;
            c.carryPos = c.readPos = target;
            if (!d.Seek(target))
                return true;
        }
        d.SetLoop(loop);
        c.wrapStart = d.LoopStart();
        c.wrapEnd = d.LoopEnd();
        for (int reads = 0; reads < kReadsPerPass && outPos.size() < kBlockFrames; ++reads) {
            // About the source frames that make the rest of the block, and never fewer than the
            // two that one interpolated frame needs.
            const uint64_t rest = kBlockFrames - outPos.size();
            const uint32_t want = uint32_t(std::min<uint64_t>(kBlockFrames, ((rest * c.step) >> 32) + 2));
            source.resize(size_t(want) * d.channels);
            long got = d.Read(source.data(), want);
            if (got > 0) {
                c.loopedEmpty = false;
                MendSeam(c, source.data(), uint32_t(got));
                Resample(c, source.data(), uint32_t(got), out, outPos);
                c.readPos = c.Wrap(c.readPos + uint64_t(got));
                continue;
            }
            // The end (or damaged data): a looping stream goes on from its loop start unless it
            // came back there without a frame since. The frame before the end stays in the carry
            // and is interpolated toward the loop start, so even a loop of one frame plays (as
            // that frame held).
            if (got == 0 && loop && !c.module && !c.loopedEmpty && d.Seek(d.LoopStart())) {
                c.loopedEmpty = true;
                // (A loop of a few frames plays as it is: it has no end and start to join.)
                c.seamArmed = c.lastCount == 2 && c.readPos >= d.LoopStart() + 4 * kSeamFrames;
                c.readPos = d.LoopStart();
                continue;
            }
            FlushCarry(c, out, outPos);
            return true;
        }
        return false;
    }

    // The start's first frames after a loop came round: bent by a curve that starts at the step
    // and the change of slope between the end's last two frames and the start's first two and
    // flattens out (cubic Hermite curves, so that it joins the start smoothly too). Keeps the
    // last two frames read for the next seam.
    static void MendSeam(Channel& c, int16_t* src, uint32_t frames)
    {
        const uint32_t ch = c.decoder->channels;
        if (c.seamArmed && frames >= 2) {
            for (uint32_t k = 0; k < ch; ++k) {
                const float a = c.lastFrames[0][k], b = c.lastFrames[1][k];
                const float x0 = src[k], x1 = src[ch + k];
                c.seamValue[k] = (2 * b - a) - x0;
                c.seamSlope[k] = (b - a) - (x1 - x0);
            }
            c.seamAt = 0;
        }
        c.seamArmed = false;
        for (uint32_t i = 0; i < frames && c.seamAt < kSeamFrames; ++i, ++c.seamAt) {
            // The step flattens out over all of them; the slope's change, whose curve would swell
            // with its length, over the first sixteenth.
            const float t = float(c.seamAt) / float(kSeamFrames);
            const float u = std::min(1.0f, 16 * t);
            const float h00 = (2 * t - 3) * t * t + 1, h10 = ((u - 2) * u + 1) * u;
            for (uint32_t k = 0; k < ch; ++k) {
                const float v = src[i * ch + k] + c.seamValue[k] * h00 + c.seamSlope[k] * float(kSeamFrames / 16) * h10;
                src[i * ch + k] = int16_t(std::lrint(std::clamp(v, -32768.0f, 32767.0f)));
            }
        }
        for (uint32_t i = frames >= 2 ? frames - 2 : 0; i < frames; ++i) {
            std::copy_n(c.lastFrames[1], 2, c.lastFrames[0]);
            for (uint32_t k = 0; k < ch; ++k)
                c.lastFrames[1][k] = src[i * ch + k];
            c.lastCount = std::min<uint32_t>(c.lastCount + 1, 2);
        }
    }

    // Turns source frames into mix-rate stereo frames by linear interpolation; the last source
    // frame waits in the carry for its successor.
    void Resample(Channel& c, const int16_t* src, uint32_t frames, std::vector<float>& out,
                  std::vector<uint64_t>& outPos)
    {
        const uint32_t ch = c.decoder->channels;
        if (c.module) {
            // Modules come at the mix rate in stereo; their position is the order.
            for (uint32_t i = 0; i < frames; ++i) {
                out.push_back(src[2 * i]);
                out.push_back(src[2 * i + 1]);
            }
            uint64_t order = static_cast<ModuleDecoder*>(c.decoder.get())->Order();
            outPos.insert(outPos.end(), frames, order);
            return;
        }
        // The carry's frames run on from carryPos; the new ones from readPos, which differs
        // from the frame after them where a loop came back to its start.
        const uint64_t kept = c.carry.size() / ch;
        auto SourcePos = [&](uint64_t i) { return i < kept ? c.carryPos + i : c.Wrap(c.readPos + (i - kept)); };
        c.carry.insert(c.carry.end(), src, src + size_t(frames) * ch);
        uint64_t have = c.carry.size() / ch;
        while ((c.frac >> 32) + 1 < have) {
            uint64_t i = c.frac >> 32;
            float t = float(uint32_t(c.frac)) * (1.0f / 4294967296.0f);
            const int16_t* a = &c.carry[i * ch];
            const int16_t* b = &c.carry[(i + 1) * ch];
            float l = a[0] + (b[0] - a[0]) * t;
            float r = a[ch - 1] + (b[ch - 1] - a[ch - 1]) * t;
            out.push_back(l);
            out.push_back(r);
            outPos.push_back(SourcePos(i));
            c.frac += c.step;
        }
        uint64_t used = std::min<uint64_t>(c.frac >> 32, have);
        c.carry.erase(c.carry.begin(), c.carry.begin() + ptrdiff_t(used * ch));
        c.carryPos = SourcePos(used);
        c.frac -= used << 32;
    }

    // At the end the last source frame is played as it is.
    void FlushCarry(Channel& c, std::vector<float>& out, std::vector<uint64_t>& outPos)
    {
        const uint32_t ch = c.decoder->channels;
        if (c.module || c.carry.size() < ch)
            return;
        while ((c.frac >> 32) == 0) {
            out.push_back(c.carry[0]);
            out.push_back(c.carry[ch - 1]);
            outPos.push_back(c.carryPos);
            c.frac += c.step;
        }
        c.carry.clear();
        c.frac = 0;
    }

    AudioDevice* mDevice;
    DeviceStream mStream;
    std::unique_ptr<NullOutput> mNull;
    std::mutex mLock;
    std::condition_variable mWake;    // the decoder thread: work may be there
    std::condition_variable mDecoded; // waiters: frames were decoded or a decoder is free
    std::map<uint32_t, std::unique_ptr<Channel>> mChannels;
    std::map<uint32_t, std::shared_ptr<Sample>> mSamples;
    std::vector<Tail> mTails; // songs fading out after they stopped
    uint32_t mLastHandle = 0;
    uint32_t mLastDecoded = 0; // the channel the decoder thread served last
    int mStreamVolume = 100;
    int mModuleVolume = 100;
    int mBufferMs = 500;
    bool mQuit = false;
    std::thread mDecoderThread;
};

void DeviceStream::Mix(float* left, float* right, uint32_t frames)
{
    mInterleaved.assign(size_t(frames) * 2, 0.0f);
    mEngine->Mix(mInterleaved.data(), frames);
    for (uint32_t i = 0; i < frames; ++i) {
        left[i] += mInterleaved[2 * i];
        right[i] += mInterleaved[2 * i + 1];
    }
}

NullOutput::NullOutput(Engine* engine) : mEngine(engine)
{
    mThread = std::thread([this] {
        using Clock = std::chrono::steady_clock;
        std::vector<float> scratch;
        auto last = Clock::now();
        uint64_t carried = 0; // frames owed, in millionths
        while (!mStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto now = Clock::now();
            uint64_t micros = uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(now - last).count());
            last = now;
            carried += micros * kMixRate;
            uint32_t frames = uint32_t(std::min<uint64_t>(carried / 1000000, kMixRate));
            carried -= uint64_t(frames) * 1000000;
            if (carried > uint64_t(kMixRate) * 1000000)
                carried = 0;
            if (frames == 0)
                continue;
            scratch.assign(size_t(frames) * 2, 0.0f);
            mEngine->Mix(scratch.data(), frames);
        }
    });
}

NullOutput::~NullOutput()
{
    mStop = true;
    mThread.join();
}

std::mutex gEnginesLock;
std::map<AudioDevice*, Engine*> gEngines;

void Engine::Release()
{
    std::lock_guard<std::mutex> lock(gEnginesLock);
    if (--refs > 0)
        return;
    gEngines.erase(mDevice);
    delete this;
}

} // namespace

MusicEngine* MusicEngine::Acquire(AudioDevice* device)
{
    std::lock_guard<std::mutex> lock(gEnginesLock);
    auto it = gEngines.find(device);
    if (it != gEngines.end()) {
        it->second->refs++;
        return it->second;
    }
    auto* engine = new Engine(device);
    gEngines.emplace(device, engine);
    return engine;
}

} // namespace plat
