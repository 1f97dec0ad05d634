// DecodeMp3 and DecodeOgg (through the platform's one audio decoder), DecodeAu (our own):
// compressed sounds into buffers.
#include "sound/SoundDecoders.h"

#include "sound/DSoundManager.h"
#include "sound/SoundFileRead.h"

#include "platform/AudioDecoder.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace Quor {

namespace {

// The largest sound a decoder makes (bytes of PCM).
constexpr uint64_t kMaxSoundBytes = 0x0FFFFFFF;

bool RatePlayable(long rate)
{
    return rate >= 100 && rate <= 100000;
}

// Decodes a whole file of the archive with the decoder the music shares and fills the id's
// buffer with its 16-bit samples: one format for the whole sound, at most kMaxSoundBytes.
bool DecodeWhole(DSoundManager& manager, int id, const std::string& fileName,
                 std::unique_ptr<plat::AudioDecoder> (*open)(std::vector<uint8_t>))
{
    std::vector<uint8_t> bytes;
    if (!ReadWholePakFile(fileName, bytes) || bytes.empty())
        return false;
    std::unique_ptr<plat::AudioDecoder> decoder = open(std::move(bytes));
    if (!decoder || !RatePlayable(long(decoder->Rate())))
        return false;
    // A sound is all there or refused: a damaged Ogg page, or fewer frames than the file
    // states, fails it.
    decoder->RequireStatedLength();
    const uint32_t channels = decoder->Channels();
    std::vector<int16_t> pcm;
    int16_t chunk[8192];
    for (;;) {
        const long frames = decoder->Read(chunk, uint32_t(std::size(chunk) / channels));
        if (frames < 0)
            return false;
        if (frames == 0)
            break;
        const size_t samples = size_t(frames) * channels;
        if ((pcm.size() + samples) * sizeof(int16_t) > kMaxSoundBytes)
            return false;
        pcm.insert(pcm.end(), chunk, chunk + samples);
    }
    if (pcm.empty())
        return false;
    const uint32_t size = uint32_t(pcm.size() * sizeof(int16_t));
    return manager.FillSoundId(id, channels, decoder->Rate(), 16, size, [&](uint8_t* data, uint32_t n) {
        std::memcpy(data, pcm.data(), n);
        return true;
    });
}

} // namespace

bool DecodeMp3(DSoundManager& manager, int id, const std::string& fileName)
{
    return manager.UseFmod() && DecodeWhole(manager, id, fileName, &plat::AudioDecoder::OpenMp3);
}

bool DecodeOgg(DSoundManager& manager, int id, const std::string& fileName)
{
    return DecodeWhole(manager, id, fileName, &plat::AudioDecoder::OpenOgg);
}

int16_t MuLawSample(uint8_t byte)
{
    int x = byte | 0x80;
    int m;
    if (x >= 240)
        m = (255 - x) * 2;
    else if (x >= 224)
        m = (247 - x) * 4;
    else if (x >= 208)
        m = (235 - x) * 8;
    else if (x >= 192)
        m = (221 - x) * 16;
    else if (x >= 176)
        m = (206 - x) * 32;
    else if (x >= 160)
        m = 12192 - 64 * x;
    else if (x >= 144)
        m = 22368 - 128 * x;
    else
        m = 40672 - 256 * x; // 128-143: 0x00 and 0x80 continue the run of their segment
    int sample = m * 4;
    return int16_t(byte < 128 ? -sample : sample);
}

bool DecodeAu(DSoundManager& manager, int id, const std::string& fileName)
{
    PakFile* file = PakFOpen(fileName.c_str(), "rb");
    if (file == nullptr)
        return false;
    PakFileCloser closer(file);

    char magic[4];
    if (!ReadBytes(file, magic, 4) || std::memcmp(magic, ".snd", 4) != 0)
        return false;
    uint32_t offset, size, encoding, rate, channels;
    if (!ReadBE32(file, offset) || !ReadBE32(file, size) || !ReadBE32(file, encoding) ||
        !ReadBE32(file, rate) || !ReadBE32(file, channels))
        return false;
    if (encoding != 1 && encoding != 2)
        return false;
    if ((channels != 1 && channels != 2) || !RatePlayable(long(rate)))
        return false;
    // The samples lie inside the file; a size of all ones means "up to the end".
    long length = FileLength(file);
    if (length < 0 || offset > uint64_t(length))
        return false;
    if (size == 0xFFFFFFFF)
        size = uint32_t(length - long(offset));
    if (uint64_t(offset) + size > uint64_t(length))
        return false;
    if (PakFSeek(file, long(offset), SEEK_SET) != 0)
        return false;
    uint32_t bits = encoding == 1 ? 16 : 8;
    uint64_t bytes = uint64_t(bits) * size / 8;
    if (bytes > kMaxSoundBytes)
        return false;

    std::vector<uint8_t> raw(size);
    bool read = size == 0 || ReadBytes(file, raw.data(), size);
    closer.Close();
    if (!read)
        return false;
    return manager.FillSoundId(id, channels, rate, bits, uint32_t(bytes), [&](uint8_t* data, uint32_t) {
        if (encoding == 2) {
            std::memcpy(data, raw.data(), raw.size());
        } else {
            for (size_t i = 0; i < raw.size(); ++i) {
                auto sample = uint16_t(MuLawSample(raw[i]));
                data[2 * i] = uint8_t(sample & 0xFF);
                data[2 * i + 1] = uint8_t(sample >> 8);
            }
        }
        return true;
    });
}

} // namespace Quor
