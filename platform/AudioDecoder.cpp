// Ogg Vorbis through Tremor's callbacks and MP3 through mpg123's reader handle, both over the
// file held in memory.
#include "platform/AudioDecoder.h"

#include <mpg123.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/types.h>

namespace plat {

namespace {

// The whole file in memory, read by the decoders' callbacks.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    // Copies at most what remains after pos. Seek keeps pos within 0..size, so the subtraction
    // cannot underflow. For example, with 10 bytes and pos 8, a count of 5 copies 2 bytes and
    // leaves pos at 10.
    size_t Read(void* out, size_t count)
    {
        size_t n = std::min(count, bytes.size() - pos);
        if (n == 0)
            return 0; // an empty file has no bytes to copy from
        std::memcpy(out, bytes.data() + pos, n);
        pos += n;
        return n;
    }
    // Origins are the stdio ones. A target before 0 or past the end fails with -1 and leaves pos
    // as it was; seeking exactly to the end is allowed.
    int Seek(int64_t offset, int origin)
    {
        int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? int64_t(pos) : int64_t(bytes.size());
        int64_t to = base + offset;
        if (to < 0 || to > int64_t(bytes.size()))
            return -1;
        pos = size_t(to);
        return 0;
    }
};

// An fread-style callback returning whole elements of size bytes. A size of 0 is answered with 0
// before the division.
size_t VorbisRead(void* ptr, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    return static_cast<MemoryFile*>(source)->Read(ptr, size * count) / size;
}
int VorbisSeek(void* source, ogg_int64_t offset, int origin)
{
    return static_cast<MemoryFile*>(source)->Seek(offset, origin);
}
long VorbisTell(void* source)
{
    return long(static_cast<MemoryFile*>(source)->pos);
}

class VorbisDecoder : public AudioDecoder {
public:
    explicit VorbisDecoder(std::vector<uint8_t> bytes) { mFile.bytes = std::move(bytes); }
    ~VorbisDecoder() override
    {
        if (mOpen)
            ov_clear(&mVorbis);
    }
    bool Open()
    {
        // Fields are read, seek, close and tell. The close callback is null because mFile belongs
        // to the decoder, not to Tremor.
        ov_callbacks callbacks = {VorbisRead, VorbisSeek, nullptr, VorbisTell};
        if (ov_open_callbacks(&mFile, &mVorbis, nullptr, 0, callbacks) < 0)
            return false;
        // Set as soon as Tremor holds state, so the destructor clears it even when the format
        // check below rejects the file.
        mOpen = true;
        vorbis_info* info = ov_info(&mVorbis, -1);
        // Each caller holds the rate to the range it plays.
        if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 1)
            return false;
        mRate = uint32_t(info->rate);
        mChannels = uint32_t(info->channels);
        return true;
    }
    // Bytes asked for are frames * channels * 2. In exact mode frames is first capped at what the
    // stated length leaves: stated 1000, done 900, asked 256 gives 100.
    long Read(int16_t* out, uint32_t frames) override
    {
        if (mDamaged)
            return -1;
        if (mExact)
            frames = uint32_t(std::min<uint64_t>(frames, mStated > mDone ? mStated - mDone : 0));
        long want = long(frames * mChannels * 2);
        long got = 0;
        while (got < want) {
            int section = 0;
            // 16-bit signed samples in the machine's byte order.
            long n = ov_read(&mVorbis, reinterpret_cast<char*>(out) + got, int(want - got), &section);
            // Streamed use passes over a hole and reads on; in exact mode the hole reaches the
            // negative branch below.
            if (n == OV_HOLE && !mExact)
                continue;
            if (n < 0)
                return Damaged(got);
            if (n == 0) {
                // At the end of the stream, exact mode compares the frames reached with the stated
                // count.
                if (mExact && mDone + uint64_t(got) / (mChannels * 2) < mStated)
                    return Damaged(got); // shorter than it says
                break;
            }
            // A later section in another format cannot be played as this stream.
            vorbis_info* info = ov_info(&mVorbis, -1);
            // The n bytes of this call are left uncounted, so the caller gets only the frames read
            // in the earlier format.
            if (info == nullptr || uint32_t(info->channels) != mChannels)
                return got > 0 ? got / long(mChannels * 2) : -1;
            got += n;
        }
        // mDone counts from the start or the last Seek, which is what the stated-length cap
        // measures against.
        mDone += uint64_t(got) / (mChannels * 2);
        return got / long(mChannels * 2);
    }
    void RequireStatedLength() override
    {
        // A negative total marks the decoder damaged, so every later Read returns -1. A total of 0
        // caps each Read at 0 frames, so Read returns 0.
        const ogg_int64_t total = ov_pcm_total(&mVorbis, -1);
        mExact = true;
        mStated = total > 0 ? uint64_t(total) : 0;
        mDamaged = total < 0;
    }
    bool Seek(uint64_t frame) override
    {
        if (ov_pcm_seek(&mVorbis, ogg_int64_t(frame)) != 0)
            return false;
        // Counting restarts at the target, so the stated-length cap still measures from the file's
        // start.
        mDone = frame;
        return true;
    }
    uint64_t LengthHint() override { return uint64_t(std::max<ogg_int64_t>(ov_pcm_total(&mVorbis, -1), 0)); }

private:
    // Damaged data met: the frames read before it now; taken exactly, a failure from then on.
    long Damaged(long got)
    {
        // Only exact mode remembers the damage; streamed reads carry on with the next call.
        mDamaged = mExact;
        mDone += uint64_t(got) / (mChannels * 2);
        return got > 0 ? got / long(mChannels * 2) : -1;
    }

    MemoryFile mFile;
    OggVorbis_File mVorbis{};
    bool mOpen = false;
    bool mExact = false;   // RequireStatedLength
    bool mDamaged = false; // with it: a hole or a short end was met
    uint64_t mStated = 0;  // with it: the frames the file states
    uint64_t mDone = 0;    // frames read (from the start or the last seek)
};

// mpg123's reader: bytes read, 0 at the end of the memory file.
ssize_t Mp3Read(void* source, void* buffer, size_t bytes)
{
    return ssize_t(static_cast<MemoryFile*>(source)->Read(buffer, bytes));
}
// An lseek-style result: the new absolute position, or -1 when the target is outside the file.
off_t Mp3Seek(void* source, off_t offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(source);
    if (file->Seek(offset, origin) != 0)
        return -1;
    return off_t(file->pos);
}

class Mp3Decoder : public AudioDecoder {
public:
    explicit Mp3Decoder(std::vector<uint8_t> bytes) { mFile.bytes = std::move(bytes); }
    ~Mp3Decoder() override
    {
        if (mHandle != nullptr) {
            mpg123_close(mHandle);
            mpg123_delete(mHandle);
        }
    }
    bool Open()
    {
        static std::once_flag initOnce;
        // mpg123_init runs once per process, even when decoders open on several threads.
        std::call_once(initOnce, [] { mpg123_init(); });
        mHandle = mpg123_new(nullptr, nullptr);
        if (mHandle == nullptr)
            return false;
        mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clears every output format, then allows each rate the library knows with mono or stereo
        // signed 16-bit. Output is therefore always 16-bit at the file's own rate and channel
        // count.
        mpg123_format_none(mHandle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(mHandle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The handle reads mFile through the two callbacks; no cleanup callback is given because
        // mFile is owned here.
        if (mpg123_replace_reader_handle(mHandle, Mp3Read, Mp3Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(mHandle, &mFile) != MPG123_OK)
            return false;
        long r = 0;
        int c = 0;
        int encoding = 0;
        // Reading the format parses the opening frames; only 1 or 2 channels are taken.
        if (mpg123_getformat(mHandle, &r, &c, &encoding) != MPG123_OK || (c != 1 && c != 2) || r < 1)
            return false;
        mRate = uint32_t(r);
        mChannels = uint32_t(c);
        return true;
    }
    long Read(int16_t* out, uint32_t frames) override
    {
        if (mFormatChanged)
            return -1;
        size_t want = size_t(frames) * mChannels * 2;
        size_t got = 0;
        while (got < want) {
            size_t done = 0;
            int result = mpg123_read(mHandle, reinterpret_cast<uint8_t*>(out) + got, want - got, &done);
            // done is counted before the result is judged, so bytes delivered alongside a format
            // notice or an error still reach the caller.
            got += done;
            if (result == MPG123_DONE)
                break;
            if (result == MPG123_NEW_FORMAT) {
                long r = 0;
                int c = 0;
                int encoding = 0;
                mpg123_getformat(mHandle, &r, &c, &encoding);
                // What follows would be read in the wrong format: the file ends here as damaged.
                if (uint32_t(r) != mRate || uint32_t(c) != mChannels) {
                    mFormatChanged = true;
                    return got > 0 ? long(got / (mChannels * 2)) : -1;
                }
                // The same rate and channel count were announced again, so reading simply
                // continues.
                continue;
            }
            if (result != MPG123_OK)
                return got > 0 ? long(got / (mChannels * 2)) : -1;
            // No bytes and no error: stops rather than spinning.
            if (done == 0)
                break;
        }
        // Bytes become whole frames: stereo frames are 4 bytes, so 4098 bytes give 1024 frames.
        return long(got / (mChannels * 2));
    }
    bool Seek(uint64_t frame) override { return mpg123_seek(mHandle, off_t(frame), SEEK_SET) >= 0; }
    // mpg123_length is negative when the length is unknown; that becomes 0.
    uint64_t LengthHint() override { return uint64_t(std::max<off_t>(mpg123_length(mHandle), 0)); }

private:
    MemoryFile mFile;
    mpg123_handle* mHandle = nullptr;
    bool mFormatChanged = false;
};

} // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::OpenOgg(std::vector<uint8_t> bytes)
{
    // A decoder that fails to open is destroyed here and the caller gets null.
    auto d = std::make_unique<VorbisDecoder>(std::move(bytes));
    if (!d->Open())
        return nullptr;
    return d;
}

std::unique_ptr<AudioDecoder> AudioDecoder::OpenMp3(std::vector<uint8_t> bytes)
{
    auto d = std::make_unique<Mp3Decoder>(std::move(bytes));
    if (!d->Open())
        return nullptr;
    return d;
}

} // namespace plat
