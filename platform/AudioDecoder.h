// The one decoder of compressed audio, for sound effects and streamed music alike: a whole Ogg
// Vorbis file (Tremor, the integer decoder) or MP3 file (mpg123) held in memory, read as 16-bit
// samples in the machine's byte order, interleaved, at the file's own rate and channel count.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    // A decoder of the bytes, or null when they are not a file of that kind with 1 or 2
    // channels.
    static std::unique_ptr<AudioDecoder> OpenOgg(std::vector<uint8_t> bytes);
    static std::unique_ptr<AudioDecoder> OpenMp3(std::vector<uint8_t> bytes);

    uint32_t Rate() const { return mRate; }
    uint32_t Channels() const { return mChannels; }
    // Up to frames frames into out: the frames read, 0 at the end, negative on damaged data or
    // where a later part of the file changes the format (when nothing was read before it).
    virtual long Read(int16_t* out, uint32_t frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;
    // The frames the file says it holds (0 when it does not say); only a hint.
    virtual uint64_t LengthHint() = 0;
    // For a file decoded whole (a sound effect): Ogg Vorbis data is then taken exactly as the
    // file states it. A damaged page (one failing its checksum is dropped, leaving a hole in
    // the stream) or an end before the stated length makes Read fail (after the frames before
    // it), and reading stops at the stated length. Without it, as streamed music wants, a hole
    // is passed over and the song plays on. MP3 has no such rule.
    virtual void RequireStatedLength() {}

protected:
    uint32_t mRate = 0;
    uint32_t mChannels = 0;
};

} // namespace plat
