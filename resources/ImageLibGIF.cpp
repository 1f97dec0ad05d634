// GIF reader: the first picture of a GIF87a or GIF89a file, with its own LZW decoder,
// interlacing and the transparent colour of a graphic control extension.
#include "resources/ImageLib.h"

#include "resources/PakInterface.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace Quor::ImageLib {

namespace {

// The most codes a table can hold, the number that 12-bit codes can address.
constexpr int kMaxCodes = 4096;
// One more than the longest string a code can expand to, so a full chain of 4095 prefixes plus the
// byte pushed for a not-yet-defined code still fits.
constexpr int kStackSize = 4097;

// Reads one data sub-block into theBuffer (256 bytes): a size byte, then that many bytes.
// Returns the number of bytes read; 0 at a terminator or when nothing can be read.
int ReadGIFDataBlock(PakFile* theFile, uint8_t* theBuffer)
{
    uint8_t aSize = 0;
    if (PakFRead(&aSize, 1, 1, theFile) != 1)
        return 0;
    // A zero size is the block terminator that ends a sequence of sub-blocks.
    if (aSize == 0)
        return 0;
    // A short read returns fewer bytes than the size byte announced, and the caller sees only what
    // was read.
    return static_cast<int>(PakFRead(theBuffer, 1, aSize, theFile));
}

int ReadByte(PakFile* theFile)
{
    uint8_t aByte;
    // Returns -1 at end of file, so callers can tell it from any byte value 0..255.
    return PakFRead(&aByte, 1, 1, theFile) == 1 ? aByte : -1;
}

uint16_t GifWord(const uint8_t* theBytes)
{
    // GIF stores 16-bit numbers little-endian: bytes 0x40 0x01 give 320.
    return static_cast<uint16_t>(theBytes[0] | (theBytes[1] << 8));
}

bool ReadColorTable(PakFile* theFile, int theEntries, std::vector<uint32_t>& theTable)
{
    std::vector<uint8_t> aBytes(static_cast<size_t>(theEntries) * 3);
    if (PakFRead(aBytes.data(), 1, aBytes.size(), theFile) != aBytes.size())
        return false;
    theTable.resize(static_cast<size_t>(theEntries));
    // Each entry is three bytes R, G, B and becomes an opaque 0xFFRRGGBB pixel.
    for (int i = 0; i < theEntries; i++)
        theTable[static_cast<size_t>(i)] = 0xFF000000 | (uint32_t(aBytes[size_t(i) * 3]) << 16) |
                                           (uint32_t(aBytes[size_t(i) * 3 + 1]) << 8) |
                                           aBytes[size_t(i) * 3 + 2];
    return true;
}

// The LZW decoder of one picture's image data.
class LzwDecoder {
public:
    LzwDecoder(PakFile* theFile, int theRootBits) : mFile(theFile), mRootBits(theRootBits)
    {
        mClear = 1 << theRootBits;
        mEnd = mClear + 1;
        // Root codes stand for themselves: prefix 0 and suffix the code's own value, so every
        // chain ends at a code below mClear.
        for (int i = 0; i < mClear; i++) {
            mPrefix[i] = 0;
            mSuffix[i] = static_cast<uint8_t>(i);
        }
        Reset();
    }

    // The next colour index; false when the decoding has ended.
    bool Next(uint8_t& theIndex)
    {
        if (mStackTop == 0 && !Fill())
            return false;
        // The stack holds a string in reverse, so popping from the top yields its bytes in file
        // order.
        theIndex = mStack[--mStackTop];
        return true;
    }

private:
    void Reset()
    {
        mCodeBits = mRootBits + 1;
        mMask = (1 << mCodeBits) - 1;
        // Codes mClear and mClear+1 are the clear and end codes, so new strings start two above
        // the clear code.
        mNextCode = mClear + 2;
        mPrevCode = -1;
    }

    int GetCode()
    {
        while (mBitCount < mCodeBits) {
            if (mBlockPos >= mBlockLength) {
                mBlockLength = ReadGIFDataBlock(mFile, mBlock);
                mBlockPos = 0;
                if (mBlockLength == 0)
                    return -1;
            }
            // Bits are taken least significant first; at most 12+7 bits are ever pending, so the
            // 32-bit accumulator never overflows.
            mAccumulator |= uint32_t(mBlock[mBlockPos++]) << mBitCount;
            mBitCount += 8;
        }
        int aCode = static_cast<int>(mAccumulator & uint32_t(mMask));
        mAccumulator >>= mCodeBits;
        mBitCount -= mCodeBits;
        return aCode;
    }

    // Decodes codes until the stack holds at least one byte; false when the decoding ends.
    bool Fill()
    {
        if (mEnded)
            return false;
        for (;;) {
            int aCode = GetCode();
            // A code above mNextCode has never been defined and cannot be decoded, so it ends the
            // picture like the end code or running out of data.
            if (aCode < 0 || aCode > mNextCode || aCode == mEnd)
                return End();
            if (aCode == mClear) {
                Reset();
                continue;
            }
            if (mPrevCode < 0) {
                // The first code after a clear must be a root code.
                if (aCode >= mClear)
                    return End();
                mStack[mStackTop++] = mSuffix[aCode];
                mPrevCode = aCode;
                // mFirstByte keeps the first byte of the previous string; the next table entry is
                // that string plus this byte.
                mFirstByte = mSuffix[aCode];
                return true;
            }

            int anIncoming = aCode;
            // The one code not yet in the table, known as the KwKwK case: its string is the
            // previous string followed by that string's own first byte, pushed first because the
            // stack is read in reverse.
            if (aCode == mNextCode) {
                mStack[mStackTop++] = mFirstByte;
                aCode = mPrevCode;
            }
            // Walks the prefix chain back to a root code, pushing each suffix; the stack-size
            // check ends decoding instead of overrunning mStack.
            while (aCode >= mClear) {
                if (mStackTop >= kStackSize - 1)
                    return End();
                mStack[mStackTop++] = mSuffix[aCode];
                aCode = mPrefix[aCode];
            }
            mFirstByte = mSuffix[aCode];
            if (mNextCode >= kMaxCodes) {
                // The table is full and no clear code came: the string cannot be completed.
                mStackTop = 0;
                return End();
            }
            mStack[mStackTop++] = mFirstByte;
            // The new entry is the previous code's string plus the first byte of the current one.
            mPrefix[mNextCode] = static_cast<uint16_t>(mPrevCode);
            mSuffix[mNextCode] = mFirstByte;
            mNextCode++;
            // The code width grows when the next code reaches a power of two: with 2 root bits,
            // clear is 4, codes start at 6 with 3 bits (mask 7), and at mNextCode 8 the width
            // becomes 4 and the mask 15. It stops at 12 bits.
            if ((mNextCode & mMask) == 0 && mNextCode < kMaxCodes) {
                mCodeBits++;
                mMask += mNextCode;
            }
            // The code as read is kept, not the prefix substituted in the KwKwK case, because the
            // next entry extends this code's string.
            mPrevCode = anIncoming;
            return true;
        }
    }

    // Once ended, Fill returns false at once on each later call, so no further bytes are read from
    // the file.
    bool End()
    {
        mEnded = true;
        return false;
    }

    PakFile* mFile;
    int mRootBits;
    int mClear = 0;
    int mEnd = 0;
    int mCodeBits = 0;
    int mMask = 0;
    int mNextCode = 0;
    int mPrevCode = -1;
    uint8_t mFirstByte = 0;
    uint32_t mAccumulator = 0;
    int mBitCount = 0;
    uint8_t mBlock[256] = {};
    int mBlockPos = 0;
    int mBlockLength = 0;
    bool mEnded = false;
    int mStackTop = 0;
    uint16_t mPrefix[kMaxCodes] = {};
    uint8_t mSuffix[kMaxCodes] = {};
    uint8_t mStack[kStackSize] = {};
};

Image* ReadGIF(PakFile* theFile)
{
    uint8_t aSignature[6];
    // The sixth signature byte, the version letter, is not checked.
    if (PakFRead(aSignature, 1, 6, theFile) != 6 ||
        (std::memcmp(aSignature, "GIF87", 5) != 0 && std::memcmp(aSignature, "GIF89", 5) != 0))
        return nullptr;

    uint8_t aScreen[7];
    if (PakFRead(aScreen, 1, 7, theFile) != 7)
        return nullptr;
    std::vector<uint32_t> aGlobalTable;
    // Bit 0x80 of the packed byte flags a global table of 2 << n entries for the low three bits n:
    // 0 gives 2 entries, 7 gives 256.
    if ((aScreen[4] & 0x80) != 0 && !ReadColorTable(theFile, 2 << (aScreen[4] & 7), aGlobalTable))
        return nullptr;

    int aTransparent = -1;
    uint8_t aBlock[256];
    for (;;) {
        int aByte = ReadByte(theFile);
        // The trailer byte before any image descriptor means the file holds no picture.
        if (aByte < 0 || aByte == ';')
            return nullptr;
        if (aByte == ',')
            break;
        // Bytes other than an extension introducer or image separator are skipped one at a time.
        if (aByte != '!')
            continue;
        int aLabel = ReadByte(theFile);
        if (aLabel < 0)
            return nullptr;
        // A graphic control extension: in its last sub-block, bit 0 of byte 0 marks byte 3 as the
        // transparent colour index. A later extension overrides an earlier one.
        if (aLabel == 0xF9) {
            uint8_t aLast[256];
            int aLastSize = 0;
            int aSize;
            while ((aSize = ReadGIFDataBlock(theFile, aBlock)) > 0) {
                std::memcpy(aLast, aBlock, static_cast<size_t>(aSize));
                aLastSize = aSize;
            }
            if (aLastSize >= 4 && (aLast[0] & 1) != 0)
                aTransparent = aLast[3];
        } else {
            // Other extensions are read through to their terminator and ignored.
            while (ReadGIFDataBlock(theFile, aBlock) > 0) {
            }
        }
    }

    uint8_t aDescriptor[9];
    if (PakFRead(aDescriptor, 1, 9, theFile) != 9)
        return nullptr;
    // Sizes are unsigned 16-bit numbers.
    int aWidth = GifWord(aDescriptor + 4);
    int aHeight = GifWord(aDescriptor + 6);
    int aFlags = aDescriptor[8];

    std::vector<uint32_t> aPalette;
    if ((aFlags & 0x80) != 0) {
        if (!ReadColorTable(theFile, 2 << (aFlags & 7), aPalette))
            return nullptr;
    } else {
        // Without a local table the global one is used; with neither, every index maps to
        // transparent black.
        aPalette = aGlobalTable;
    }
    aGlobalTable.clear();

    if (aWidth == 0 || aHeight == 0)
        return nullptr;

    // Colour lookup by index: the transparent index and indexes beyond the palette give
    // transparent black.
    uint32_t aColors[256] = {};
    for (size_t i = 0; i < aPalette.size() && i < 256; i++)
        aColors[i] = aPalette[i];
    if (aTransparent >= 0)
        aColors[aTransparent] = 0;

    // The LZW minimum code size byte follows the descriptor and any local table.
    int aRootBits = ReadByte(theFile);
    if (aRootBits < 1 || aRootBits > 11)
        return nullptr;

    std::unique_ptr<Image> anImage(AllocImage(aWidth, aHeight));
    if (anImage == nullptr)
        return nullptr;
    auto aDecoder = std::make_unique<LzwDecoder>(theFile, aRootBits);

    // Row order: top to bottom, or the four interlace passes.
    std::vector<int> aRows;
    aRows.reserve(static_cast<size_t>(aHeight));
    // Bit 0x40 of the descriptor flags interlacing. For height 10 the rows come in the order 0, 8,
    // 4, 2, 6, 1, 3, 5, 7, 9.
    if ((aFlags & 0x40) != 0) {
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        for (int aPass = 0; aPass < 4; aPass++)
            for (int y = kStart[aPass]; y < aHeight; y += kStep[aPass])
                aRows.push_back(y);
    } else {
        for (int y = 0; y < aHeight; y++)
            aRows.push_back(y);
    }

    for (size_t r = 0; r < aRows.size(); r++) {
        // Each row of the picture is written exactly once, since the row list holds each row once
        // in either order.
        uint32_t* aDest = anImage->mBits + size_t(aRows[r]) * size_t(aWidth);
        for (int x = 0; x < aWidth; x++) {
            uint8_t anIndex;
            if (!aDecoder->Next(anIndex)) {
                // Early end: the rows produced stay, the rest is transparent black.
                std::memset(aDest + x, 0, size_t(aWidth - x) * sizeof(uint32_t));
                for (size_t s = r + 1; s < aRows.size(); s++)
                    std::memset(anImage->mBits + size_t(aRows[s]) * size_t(aWidth), 0,
                                size_t(aWidth) * sizeof(uint32_t));
                return anImage.release();
            }
            aDest[x] = aColors[anIndex];
        }
    }
    // Once every pixel is filled, the remaining image data and the rest of the file are not read.
    return anImage.release();
}

} // namespace

Image* LoadGIFImage(const std::string& theFileName)
{
    PakFile* aFile = PakFOpen(theFileName.c_str(), "rb");
    if (aFile == nullptr)
        return nullptr;
    Image* anImage = ReadGIF(aFile);
    // The file is closed whether or not decoding succeeded; the picture returned does not depend
    // on the open file.
    PakFClose(aFile);
    return anImage;
}

} // namespace Quor::ImageLib
