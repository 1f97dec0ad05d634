// JPEG-2000 codec library over OpenJPEG: the stream is read whole through the caller's
// callbacks, decoded by OpenJPEG and converted to 32-bit blue, green, red, alpha pixels.
#include "platform/J2K.h"

#include <openjpeg.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace plat {

// A handle with nothing in it: J2KLoadLibrary always hands out the one static gLibrary, so the
// pointer matters only in being non-null when J2KGetProc checks it.
struct J2KLibrary {
    int mDummy = 0;
};

// One opened picture: the whole stream's bytes with a read position that the three stream
// callbacks move, and the OpenJPEG codec, stream and image that DestroyImage frees.
struct J2KImage {
    std::vector<uint8_t> mData;
    // Kept within 0..mData.size() by StreamRead, StreamSkip and StreamSeek.
    size_t mPos = 0;
    opj_codec_t* mCodec = nullptr;
    opj_stream_t* mStream = nullptr;
    opj_image_t* mImage = nullptr;
    // Set by Decode before it decodes, so a second Decode on the same image is refused even when
    // the first one failed.
    bool mDecoded = false;
};

namespace {

// Ceiling on the bytes OpenCustom and OpenFile gather before decoding (256 MiB); a stream that
// would pass it fails with J2K_TOO_LARGE while it is still being read.
constexpr size_t kMaxStreamBytes = size_t(256) << 20;
// Decoded samples over all components (OpenJPEG keeps 4 bytes for each): at most twice the
// largest accepted picture's area, and never over kMaxSamples.
constexpr uint64_t kMaxSamples = uint64_t(1) << 27;
// The largest width or height ever accepted; J2KSetMaxDimension can lower the live limit in
// gMaxDimension but never raise it past this.
constexpr uint32_t kMaxDimension = 16384;
// Atomic so that J2KSetMaxDimension on one thread and an open on another need no lock; relaxed
// order is enough because the value is read on its own.
std::atomic<uint32_t> gMaxDimension{kMaxDimension};

// Tile components a codestream may declare (tiles times components). OpenJPEG sets up each one
// while it reads the main header, a fraction of a millisecond apiece, so that a file of a few
// hundred bytes declaring tens of thousands of tiny tiles would keep it busy for seconds. 1024
// holds a 16384-pixel square in 1024-pixel tiles of four components.
constexpr uint64_t kMaxTileComponents = 1024;

// With the default 16384, 2 * 16384 * 16384 = 2^29 is cut to kMaxSamples, 2^27; a limit of 4096
// gives 2^25, under the cap. The product is taken in 64 bits.
uint64_t MaxSamples()
{
    const uint64_t aDimension = gMaxDimension.load(std::memory_order_relaxed);
    return std::min(kMaxSamples, 2 * aDimension * aDimension);
}


// Codes stored in tLastError and returned by GetInfo, GetResolutionDimensions and Decode; callers
// see only the ints, through GetLastError and GetErrorStr.
enum J2KError {
    J2K_OK = 0,
    J2K_READ_FAILED,
    J2K_NOT_J2K,
    J2K_BAD_HEADER,
    J2K_TOO_LARGE,
    J2K_DECODE_FAILED,
    J2K_BAD_ARGUMENTS,
    J2K_NO_MEMORY,
};

// Per thread, so each thread's GetLastError reports the outcome of its own last call.
thread_local int tLastError = J2K_OK;

// A value outside the enum gives "unknown error", never null.
const char* ErrorText(int theError)
{
    switch (theError) {
    case J2K_OK: return "no error";
    case J2K_READ_FAILED: return "the stream could not be read";
    case J2K_NOT_J2K: return "not a JPEG-2000 codestream or JP2 file";
    case J2K_BAD_HEADER: return "the header could not be read";
    case J2K_TOO_LARGE: return "the picture is too large";
    case J2K_DECODE_FAILED: return "the picture could not be decoded";
    case J2K_BAD_ARGUMENTS: return "bad arguments";
    case J2K_NO_MEMORY: return "out of memory";
    default: return "unknown error";
    }
}

// Two bytes, high first: {0xFF, 0x4F} gives 0xFF4F. The caller checks that the bytes exist.
uint32_t Big16(const uint8_t* theBytes)
{
    return uint32_t(theBytes[0]) << 8 | theBytes[1];
}

// Four bytes, high first: {0x00, 0x00, 0x00, 0x0C} gives 12.
uint32_t Big32(const uint8_t* theBytes)
{
    return Big16(theBytes) << 16 | Big16(theBytes + 2);
}

// Where the codestream begins: at once in a raw codestream; in a JP2 file, inside its first
// top-level "jp2c" box. SIZE_MAX when the boxes hold none.
size_t CodestreamStart(const std::vector<uint8_t>& theData, bool theJP2)
{
    if (!theJP2)
        return 0;
    size_t aPos = 0;
    // Written as a difference so it cannot wrap: the check at 533 keeps aPos at or below the size.
    while (theData.size() - aPos >= 8) {
        uint64_t aLength = Big32(&theData[aPos]);
        size_t aHeader = 8;
        // A box length of 1 means the true length is the 64-bit value after the type, and the
        // header is then 16 bytes.
        if (aLength == 1) {  // a 64-bit length follows the type
            if (theData.size() - aPos < 16)
                break;
            aLength = uint64_t(Big32(&theData[aPos + 8])) << 32 | Big32(&theData[aPos + 12]);
            aHeader = 16;
        }
        // Checked before the length is judged, so a "jp2c" box of length 0 (running to the end of
        // the file) is still found.
        if (Big32(&theData[aPos + 4]) == 0x6A703263)  // "jp2c"
            return aPos + aHeader;
        // Length 0 is below the header size and ends the walk, as does a box that claims more
        // bytes than remain.
        if (aLength < aHeader || aLength > theData.size() - aPos)
            break;  // the last box (length 0 runs to the end), or a broken one
        aPos += size_t(aLength);
    }
    return SIZE_MAX;
}

// Judges the picture by the SIZ marker segment that follows the start of the codestream,
// before OpenJPEG reads the header: too wide or too tall, or of more tile components than
// kMaxTileComponents, it is too large. A segment that is not there, or whose sizes OpenJPEG
// refuses on its own (an empty picture, no tile size, tiles that start past the picture), is
// left for OpenJPEG to judge.
int CheckPictureSize(const std::vector<uint8_t>& theData, bool theJP2)
{
    // SIZE_MAX from CodestreamStart is above any size, so the next test lets the picture pass to
    // OpenJPEG.
    const size_t aStart = CodestreamStart(theData, theJP2);
    // SOC, SIZ, its length, Rsiz, eight 32-bit sizes and the number of components.
    constexpr size_t kSizBytes = 42;
    if (aStart > theData.size() || theData.size() - aStart < kSizBytes)
        return J2K_OK;
    const uint8_t* aSiz = theData.data() + aStart;
    if (Big16(aSiz) != 0xFF4F || Big16(aSiz + 2) != 0xFF51)
        return J2K_OK;
    // SIZ offsets from the codestream start: reference grid size at 8 and 12, picture origin at 16
    // and 20.
    const uint32_t aX1 = Big32(aSiz + 8), aY1 = Big32(aSiz + 12), aX0 = Big32(aSiz + 16), aY0 = Big32(aSiz + 20);
    const uint32_t aTileW = Big32(aSiz + 24), aTileH = Big32(aSiz + 28);
    const uint32_t aTileX0 = Big32(aSiz + 32), aTileY0 = Big32(aSiz + 36);
    const uint32_t aComponents = Big16(aSiz + 40);
    // Sizes OpenJPEG refuses itself are not judged here.
    if (aX1 <= aX0 || aY1 <= aY0 || aTileW == 0 || aTileH == 0 || aTileX0 > aX0 || aTileY0 > aY0)
        return J2K_OK;
    const uint32_t aMaxDimension = gMaxDimension.load(std::memory_order_relaxed);
    // With the default limit, a picture 20000 samples wide fails here, before OpenJPEG reads a
    // byte.
    if (aX1 - aX0 > aMaxDimension || aY1 - aY0 > aMaxDimension)
        return J2K_TOO_LARGE;
    // Tiles are counted from the tile origin, rounding up: a 16384 square in 1024 tiles gives 16
    // across and 16 down, times 4 components is 1024, just allowed.
    const uint64_t aTilesAcross = (uint64_t(aX1 - aTileX0) + aTileW - 1) / aTileW;
    const uint64_t aTilesDown = (uint64_t(aY1 - aTileY0) + aTileH - 1) / aTileH;
    // A component count of 0 counts as one.
    if (aTilesAcross * aTilesDown * std::max<uint32_t>(aComponents, 1) > kMaxTileComponents)
        return J2K_TOO_LARGE;
    return J2K_OK;
}

// Drops OpenJPEG's messages so decoding prints nothing; failures reach the caller only as error
// codes.
void QuietHandler(const char*, void*) {}

// Copies at most what remains; once the position is at the end it returns (OPJ_SIZE_T)-1, which
// OpenJPEG takes as the end of the stream.
OPJ_SIZE_T StreamRead(void* theBuffer, OPJ_SIZE_T theCount, void* theData)
{
    auto* anImage = static_cast<J2KImage*>(theData);
    if (anImage->mPos >= anImage->mData.size())
        return static_cast<OPJ_SIZE_T>(-1);
    size_t aCount = std::min<size_t>(theCount, anImage->mData.size() - anImage->mPos);
    std::memcpy(theBuffer, anImage->mData.data() + anImage->mPos, aCount);
    anImage->mPos += aCount;
    return aCount;
}

// Clamps the new position into 0..size and returns the distance actually moved: at 90 of 100,
// skipping 30 moves to 100 and returns 10. Negative counts move back.
OPJ_OFF_T StreamSkip(OPJ_OFF_T theCount, void* theData)
{
    auto* anImage = static_cast<J2KImage*>(theData);
    auto aPos = static_cast<OPJ_OFF_T>(anImage->mPos);
    OPJ_OFF_T aNew = std::clamp<OPJ_OFF_T>(aPos + theCount, 0,
                                           static_cast<OPJ_OFF_T>(anImage->mData.size()));
    anImage->mPos = static_cast<size_t>(aNew);
    return aNew - aPos;
}

// Only offsets inside 0..size are accepted; the size itself (the end) is allowed.
OPJ_BOOL StreamSeek(OPJ_OFF_T theOffset, void* theData)
{
    auto* anImage = static_cast<J2KImage*>(theData);
    if (theOffset < 0 || static_cast<uint64_t>(theOffset) > anImage->mData.size())
        return OPJ_FALSE;
    anImage->mPos = static_cast<size_t>(theOffset);
    return OPJ_TRUE;
}

// Frees only what was made, so a picture left half built by any failing step of OpenFromMemory can
// be passed here; null is ignored.
void DestroyImage(J2KImage* theImage)
{
    if (theImage == nullptr)
        return;
    if (theImage->mImage != nullptr)
        opj_image_destroy(theImage->mImage);
    if (theImage->mCodec != nullptr)
        opj_destroy_codec(theImage->mCodec);
    if (theImage->mStream != nullptr)
        opj_stream_destroy(theImage->mStream);
    delete theImage;
}

// Records the error for this thread and frees the picture, returning null so that each failing
// step can write return Fail(...).
J2KImage* Fail(J2KImage* theImage, int theError)
{
    DestroyImage(theImage);
    tLastError = theError;
    return nullptr;
}

// Division by 2^thePower rounded up, done in 64 bits so values near UINT32_MAX do not wrap: 5 at
// power 1 gives 3; power 0 returns the value as it is.
uint32_t CeilDivPow2(uint32_t theValue, int thePower)
{
    return static_cast<uint32_t>((uint64_t(theValue) + (uint64_t(1) << thePower) - 1) >> thePower);
}

// Picture size at a resolution level (0 = full size).
void LevelSize(const opj_image_t* theImage, int theLevel, uint32_t& theWidth, uint32_t& theHeight)
{
    // The bounds are reduced before subtracting: x0 = 1 and x1 = 10 at level 1 give 5 - 1 = 4
    // columns.
    theWidth = CeilDivPow2(theImage->x1, theLevel) - CeilDivPow2(theImage->x0, theLevel);
    theHeight = CeilDivPow2(theImage->y1, theLevel) - CeilDivPow2(theImage->y0, theLevel);
}

// Sets up the codec and reads the header of the bytes held in theImage.
J2KImage* OpenFromMemory(J2KImage* theImage)
{
    // The JP2 signature is tried first, then the raw codestream's opening markers; the format
    // comes from these leading bytes, not from any name.
    static const uint8_t kJP2Magic[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                          0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    static const uint8_t kJ2KMagic[4] = {0xFF, 0x4F, 0xFF, 0x51};
    const std::vector<uint8_t>& aData = theImage->mData;
    OPJ_CODEC_FORMAT aFormat;
    if (aData.size() >= sizeof(kJP2Magic) && std::memcmp(aData.data(), kJP2Magic, 12) == 0)
        aFormat = OPJ_CODEC_JP2;
    else if (aData.size() >= sizeof(kJ2KMagic) && std::memcmp(aData.data(), kJ2KMagic, 4) == 0)
        aFormat = OPJ_CODEC_J2K;
    else
        return Fail(theImage, J2K_NOT_J2K);
    // Runs before any OpenJPEG object exists, so a header declaring a huge picture or a flood of
    // tiles costs nothing to refuse.
    if (const int aSizeError = CheckPictureSize(aData, aFormat == OPJ_CODEC_JP2))
        return Fail(theImage, aSizeError);

    // From here on, each failure hands the partly built picture to Fail, which frees whatever has
    // been made.
    theImage->mCodec = opj_create_decompress(aFormat);
    if (theImage->mCodec == nullptr)
        return Fail(theImage, J2K_NO_MEMORY);
    opj_set_error_handler(theImage->mCodec, QuietHandler, nullptr);
    opj_set_warning_handler(theImage->mCodec, QuietHandler, nullptr);
    opj_set_info_handler(theImage->mCodec, QuietHandler, nullptr);
    opj_dparameters_t aParameters;
    opj_set_default_decoder_parameters(&aParameters);
    if (!opj_setup_decoder(theImage->mCodec, &aParameters))
        return Fail(theImage, J2K_BAD_HEADER);

    // An input stream with 64 KiB of buffering; its callbacks read from mData.
    theImage->mStream = opj_stream_create(64 * 1024, OPJ_TRUE);
    if (theImage->mStream == nullptr)
        return Fail(theImage, J2K_NO_MEMORY);
    // The picture itself is the user data, with no free function, because DestroyImage owns it.
    opj_stream_set_user_data(theImage->mStream, theImage, nullptr);
    opj_stream_set_user_data_length(theImage->mStream, aData.size());
    opj_stream_set_read_function(theImage->mStream, StreamRead);
    opj_stream_set_skip_function(theImage->mStream, StreamSkip);
    opj_stream_set_seek_function(theImage->mStream, StreamSeek);

    // The header is read once; Decode later continues from the same stream and codec.
    if (!opj_read_header(theImage->mStream, theImage->mCodec, &theImage->mImage) ||
        theImage->mImage == nullptr)
        return Fail(theImage, J2K_BAD_HEADER);

    const opj_image_t* anImage = theImage->mImage;
    if (anImage->numcomps == 0 || anImage->comps == nullptr || anImage->x1 <= anImage->x0 ||
        anImage->y1 <= anImage->y0)
        return Fail(theImage, J2K_BAD_HEADER);
    uint32_t aWidth, aHeight;
    LevelSize(anImage, 0, aWidth, aHeight);
    // Checked again on what OpenJPEG read, which also covers the pictures CheckPictureSize left
    // alone.
    const uint32_t aMaxDimension = gMaxDimension.load(std::memory_order_relaxed);
    if (aWidth > aMaxDimension || aHeight > aMaxDimension)
        return Fail(theImage, J2K_TOO_LARGE);
    uint64_t aSamples = 0;
    for (uint32_t c = 0; c < anImage->numcomps; c++) {
        const opj_image_comp_t& aComp = anImage->comps[c];
        // A precision of 1..31 keeps the shifts in Sample8 defined.
        if (aComp.dx == 0 || aComp.dy == 0 || aComp.prec == 0 || aComp.prec > 31)
            return Fail(theImage, J2K_BAD_HEADER);
        // Each component adds about (width / dx + 1) * (height / dy + 1): three full components of
        // 1000 by 800 give 3 * 1001 * 801 = 2,405,403.
        aSamples += uint64_t(CeilDivPow2(aWidth, 0) / aComp.dx + 1) * (aHeight / aComp.dy + 1);
    }
    if (aSamples > MaxSamples())
        return Fail(theImage, J2K_TOO_LARGE);
    // Success clears any error left from an earlier call on this thread.
    tLastError = J2K_OK;
    return theImage;
}

// Reads through the caller's callbacks in 64 KiB chunks; a read returning 0 or less ends the
// stream.
J2KImage* OpenCustom(void* theHandle, const J2KStreamCallbacks* theCallbacks)
{
    if (theCallbacks == nullptr || theCallbacks->mRead == nullptr)
        return Fail(nullptr, J2K_BAD_ARGUMENTS);
    auto* anImage = new (std::nothrow) J2KImage();
    if (anImage == nullptr)
        return Fail(nullptr, J2K_NO_MEMORY);
    // When a seek is given, the stream is first rewound to 0; any nonzero result fails the open.
    if (theCallbacks->mSeek != nullptr && theCallbacks->mSeek(theHandle, 0) != 0)
        return Fail(anImage, J2K_READ_FAILED);
    uint8_t aChunk[64 * 1024];
    for (;;) {
        long aRead = theCallbacks->mRead(aChunk, sizeof(aChunk), theHandle);
        if (aRead <= 0)
            break;
        // The limit is tested before the chunk is appended, so mData never grows past
        // kMaxStreamBytes.
        if (anImage->mData.size() + static_cast<size_t>(aRead) > kMaxStreamBytes)
            return Fail(anImage, J2K_TOO_LARGE);
        anImage->mData.insert(anImage->mData.end(), aChunk, aChunk + aRead);
    }
    if (theCallbacks->mClose != nullptr)
        theCallbacks->mClose(theHandle);
    return OpenFromMemory(anImage);
}

// Same gathering as OpenCustom, through fread; the file is closed on every path that opened it.
J2KImage* OpenFile(const char* theFileName)
{
    if (theFileName == nullptr)
        return Fail(nullptr, J2K_BAD_ARGUMENTS);
    FILE* aFile = std::fopen(theFileName, "rb");
    if (aFile == nullptr)
        return Fail(nullptr, J2K_READ_FAILED);
    auto* anImage = new (std::nothrow) J2KImage();
    if (anImage == nullptr) {
        std::fclose(aFile);
        return Fail(nullptr, J2K_NO_MEMORY);
    }
    uint8_t aChunk[64 * 1024];
    size_t aRead;
    while ((aRead = std::fread(aChunk, 1, sizeof(aChunk), aFile)) > 0) {
        if (anImage->mData.size() + aRead > kMaxStreamBytes) {
            std::fclose(aFile);
            return Fail(anImage, J2K_TOO_LARGE);
        }
        anImage->mData.insert(anImage->mData.end(), aChunk, aChunk + aRead);
    }
    std::fclose(aFile);
    return OpenFromMemory(anImage);
}

void Close(J2KImage* theImage)
{
    DestroyImage(theImage);
}

// Reports the full-size picture and component count read with the header, so it works right after
// an open, before Decode.
int GetInfo(J2KImage* theImage, int* theWidth, int* theHeight, int* theComponents)
{
    if (theImage == nullptr || theImage->mImage == nullptr) {
        tLastError = J2K_BAD_ARGUMENTS;
        return J2K_BAD_ARGUMENTS;
    }
    uint32_t aWidth, aHeight;
    LevelSize(theImage->mImage, 0, aWidth, aHeight);
    if (theWidth != nullptr)
        *theWidth = static_cast<int>(aWidth);
    if (theHeight != nullptr)
        *theHeight = static_cast<int>(aHeight);
    if (theComponents != nullptr)
        *theComponents = static_cast<int>(theImage->mImage->numcomps);
    return J2K_OK;
}

// Levels 0..31, the range ParseOptions allows too: a 1000 by 800 picture at level 2 gives 250 by
// 200.
int GetResolutionDimensions(J2KImage* theImage, int theLevel, int* theWidth, int* theHeight)
{
    if (theImage == nullptr || theImage->mImage == nullptr || theLevel < 0 || theLevel > 31) {
        tLastError = J2K_BAD_ARGUMENTS;
        return J2K_BAD_ARGUMENTS;
    }
    uint32_t aWidth, aHeight;
    LevelSize(theImage->mImage, theLevel, aWidth, aHeight);
    if (theWidth != nullptr)
        *theWidth = static_cast<int>(aWidth);
    if (theHeight != nullptr)
        *theHeight = static_cast<int>(aHeight);
    return J2K_OK;
}

// Parses "bpp=4,rl=0"; only four bytes a pixel are offered.
bool ParseOptions(const char* theOptions, int& theLevel)
{
    theLevel = 0;
    int aBpp = 4;
    std::string anOptions = theOptions != nullptr ? theOptions : "";
    size_t aStart = 0;
    // The test uses <= so an empty string, or one ending in a comma, still gets its last (empty)
    // item; after the last item aStart is size + 1.
    while (aStart <= anOptions.size()) {
        size_t anEnd = anOptions.find(',', aStart);
        if (anEnd == std::string::npos)
            anEnd = anOptions.size();
        std::string anItem = anOptions.substr(aStart, anEnd - aStart);
        size_t anEquals = anItem.find('=');
        if (anEquals != std::string::npos) {
            std::string aKey = anItem.substr(0, anEquals);
            // Keys are matched without regard to case; items without '=' and unknown keys are
            // ignored, and atoi gives 0 for a value that is not a number.
            int aValue = std::atoi(anItem.c_str() + anEquals + 1);
            if (strcasecmp(aKey.c_str(), "bpp") == 0)
                aBpp = aValue;
            else if (strcasecmp(aKey.c_str(), "rl") == 0)
                theLevel = aValue;
        }
        aStart = anEnd + 1;
    }
    // "rl=2" passes with the default bpp of 4; "bpp=3" or "rl=40" fails.
    return aBpp == 4 && theLevel >= 0 && theLevel < 32;
}

// One component sample scaled to 8 bits.
inline int Sample8(const opj_image_comp_t& theComp, size_t theIndex)
{
    int64_t aValue = theComp.data[theIndex];
    // A signed sample is shifted up by half its range first: at 8 bits, -128 becomes 0.
    if (theComp.sgnd)
        aValue += int64_t(1) << (theComp.prec - 1);
    // 12-bit 4095 shifts right by 4 to 255; 5-bit 31 scales to 31 * 255 / 31 = 255.
    if (theComp.prec > 8)
        aValue >>= (theComp.prec - 8);
    else if (theComp.prec < 8)
        aValue = aValue * 255 / ((int64_t(1) << theComp.prec) - 1);
    return static_cast<int>(std::clamp<int64_t>(aValue, 0, 255));
}

// Fills the caller's buffer with one 4-byte pixel per sample at the level named in the options,
// rows theirPitch apart; the buffer must hold pitch * height bytes.
int Decode(J2KImage* theImage, unsigned char** theBuffer, int* theSize, const char* theOptions,
           int* thePitch)
{
    int aLevel;
    if (theImage == nullptr || theImage->mImage == nullptr || theBuffer == nullptr ||
        *theBuffer == nullptr || theSize == nullptr || thePitch == nullptr ||
        !ParseOptions(theOptions, aLevel) || theImage->mDecoded) {
        tLastError = J2K_BAD_ARGUMENTS;
        return J2K_BAD_ARGUMENTS;
    }
    uint32_t aWidth, aHeight;
    LevelSize(theImage->mImage, aLevel, aWidth, aHeight);
    if (aWidth == 0 || aHeight == 0 || *thePitch < 0 ||
        static_cast<uint64_t>(*thePitch) < uint64_t(aWidth) * 4 || *theSize < 0 ||
        static_cast<uint64_t>(*theSize) < uint64_t(*thePitch) * aHeight) {
        tLastError = J2K_BAD_ARGUMENTS;
        return J2K_BAD_ARGUMENTS;
    }

    // Set before decoding because opj_decode consumes the stream, which cannot be read a second
    // time.
    theImage->mDecoded = true;
    if ((aLevel > 0 && !opj_set_decoded_resolution_factor(theImage->mCodec, aLevel)) ||
        !opj_decode(theImage->mCodec, theImage->mStream, theImage->mImage) ||
        !opj_end_decompress(theImage->mCodec, theImage->mStream)) {
        tLastError = J2K_DECODE_FAILED;
        return J2K_DECODE_FAILED;
    }

    const opj_image_t* anImage = theImage->mImage;
    // Every component must have decoded data, or the sampling below would read nothing.
    for (uint32_t c = 0; c < anImage->numcomps; c++) {
        if (anImage->comps[c].data == nullptr || anImage->comps[c].w == 0 ||
            anImage->comps[c].h == 0) {
            tLastError = J2K_DECODE_FAILED;
            return J2K_DECODE_FAILED;
        }
    }

    // One or two components are gray, the second being alpha; three or more are colour, the fourth
    // being alpha: with two, anAlphaComp is 1 and hasAlpha is true.
    uint32_t aNumComps = anImage->numcomps;
    bool isColor = aNumComps >= 3;
    uint32_t anAlphaComp = isColor ? 3 : 1;
    bool hasAlpha = aNumComps > anAlphaComp;
    // Converted from YCbCr only when OpenJPEG reports sYCC; other colour pictures are taken as
    // RGB.
    bool isYCC = isColor && anImage->color_space == OPJ_CLRSPC_SYCC;

    // Each output pixel takes the nearest sample of every component, which also covers
    // subsampled components.
    auto aSampleIndex = [&](uint32_t theComp, uint32_t x, uint32_t y) {
        const opj_image_comp_t& aComp = anImage->comps[theComp];
        // Scales the output position to the component's grid: with w 50 and aWidth 100, x = 99
        // gives 99 * 50 / 100 = 49.
        uint32_t cx = std::min<uint32_t>(aComp.w - 1, uint32_t(uint64_t(x) * aComp.w / aWidth));
        uint32_t cy = std::min<uint32_t>(aComp.h - 1, uint32_t(uint64_t(y) * aComp.h / aHeight));
        return size_t(cy) * aComp.w + cx;
    };

    for (uint32_t y = 0; y < aHeight; y++) {
        unsigned char* aRow = *theBuffer + size_t(y) * static_cast<size_t>(*thePitch);
        for (uint32_t x = 0; x < aWidth; x++) {
            int r, g, b;
            if (isColor) {
                r = Sample8(anImage->comps[0], aSampleIndex(0, x, y));
                g = Sample8(anImage->comps[1], aSampleIndex(1, x, y));
                b = Sample8(anImage->comps[2], aSampleIndex(2, x, y));
                if (isYCC) {
                    // The usual full-range YCbCr to RGB conversion used by JPEG, with Cb and Cr
                    // centred at 128 and results clamped.
                    double aY = r, aCb = g - 128.0, aCr = b - 128.0;
                    r = std::clamp(static_cast<int>(std::lround(aY + 1.402 * aCr)), 0, 255);
                    g = std::clamp(
                        static_cast<int>(std::lround(aY - 0.344136 * aCb - 0.714136 * aCr)), 0,
                        255);
                    b = std::clamp(static_cast<int>(std::lround(aY + 1.772 * aCb)), 0, 255);
                }
            } else {
                r = g = b = Sample8(anImage->comps[0], aSampleIndex(0, x, y));
            }
            int a = hasAlpha ? Sample8(anImage->comps[anAlphaComp], aSampleIndex(anAlphaComp, x, y))
                             : 255;
            // Bytes go in blue, green, red, alpha order.
            aRow[x * 4 + 0] = static_cast<unsigned char>(b);
            aRow[x * 4 + 1] = static_cast<unsigned char>(g);
            aRow[x * 4 + 2] = static_cast<unsigned char>(r);
            aRow[x * 4 + 3] = static_cast<unsigned char>(a);
        }
    }
    tLastError = J2K_OK;
    return J2K_OK;
}

int GetLastError()
{
    return tLastError;
}

const char* GetErrorStr(int theError)
{
    return ErrorText(theError);
}

struct NamedProc {
    const char* mName;
    J2KProc mProc;
};

// J2KGetProc matches these names exactly, case included; each function is stored as the generic
// J2KProc and must be cast back to its own signature before it is called.
const NamedProc kProcs[] = {
    {"_J2K_OpenCustom@8", reinterpret_cast<J2KProc>(&OpenCustom)},
    {"_J2K_OpenFile@4", reinterpret_cast<J2KProc>(&OpenFile)},
    {"_J2K_Close@4", reinterpret_cast<J2KProc>(&Close)},
    {"_J2K_GetInfo@16", reinterpret_cast<J2KProc>(&GetInfo)},
    {"_J2K_GetResolutionDimensions@16", reinterpret_cast<J2KProc>(&GetResolutionDimensions)},
    {"_J2K_Decode@20", reinterpret_cast<J2KProc>(&Decode)},
    {"_J2K_getLastError@0", reinterpret_cast<J2KProc>(&GetLastError)},
    {"_J2K_getErrorStr@4", reinterpret_cast<J2KProc>(&GetErrorStr)},
};

J2KLibrary gLibrary;

} // namespace

// Only one library name is accepted, compared without regard to case; any other name gives null.
J2KLibrary* J2KLoadLibrary(const char* theName)
{
    if (theName == nullptr || strcasecmp(theName, "j2k-codec.dll") != 0)
        return nullptr;
    return &gLibrary;
}

// Nothing to free: the library is the static gLibrary.
void J2KFreeLibrary(J2KLibrary*) {}

// Null for an unknown name, a null library or a null name.
J2KProc J2KGetProc(J2KLibrary* theLibrary, const char* theName)
{
    if (theLibrary == nullptr || theName == nullptr)
        return nullptr;
    for (const NamedProc& aProc : kProcs) {
        if (std::strcmp(aProc.mName, theName) == 0)
            return aProc.mProc;
    }
    return nullptr;
}

// Clamped to 1..kMaxDimension: 0 becomes 1 and 50000 becomes 16384; opens that read the limit
// after the store see the new value.
void J2KSetMaxDimension(uint32_t theDimension)
{
    gMaxDimension.store(std::clamp<uint32_t>(theDimension, 1, kMaxDimension), std::memory_order_relaxed);
}

} // namespace plat
