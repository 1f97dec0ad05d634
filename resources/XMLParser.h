// A small pull parser for the program's XML files: it reads one file through the archive-aware
// file functions and hands out start tags, end tags, text, instructions and comments one by one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quor {

struct PakFile;

class XMLElement {
public:
    enum {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2,
        TYPE_TEXT = 3,
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5,
    };

    int mType = TYPE_NONE;
    std::string mSection;      // the open tags before this item, joined by "/"
    std::string mValue;        // tag name, text, instruction name, or "!--" for a comment
    std::string mInstruction;  // the rest of an instruction, or a comment's body
    std::map<std::string, std::string> mAttributes;
    std::vector<std::string> mAttributeKeys;  // in the order read
};

enum class XMLEncoding { SingleByte, UTF8, UTF16 };

class XMLParser {
public:
    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Opens a file (closing one still open); the encoding follows its byte-order mark.
    bool OpenFile(const std::string& fileName);
    // Reads the next item; false at the end of the input or on a failure (see HasFailed).
    bool NextElement(XMLElement* element);

    bool HasFailed() const { return mHasFailed; }
    std::string GetErrorText() const { return mErrorText; }
    int GetCurrentLineNum() const { return mLineNum; }
    std::string GetFileName() const { return mFileName; }

    // Comments are dropped unless this is set; then they are items of their own.
    bool mAllowComments = false;

protected:
    void Fail(const std::string& message);
    void Init();
    bool AddAttribute(XMLElement* element, const std::string& name, const std::string& value);

private:
    static constexpr int END_OF_INPUT = -1;
    static constexpr int ILLEGAL = -2;

    int NextChar();
    int ReadByte();
    int Refill();
    int ReadSingleByte();
    int ReadUTF8();
    int ReadUTF16();
    void CloseFile();
    // Adds the attribute being read and empties it. Only at the '>' closing a start tag does a
    // trailing '/' of the value, when it stood outside quotes, close the tag rather than belong
    // to the value; then true.
    bool AddPendingAttribute(XMLElement* element, bool atTagClose = false);
    // Takes the characters ahead in the read buffer that the scanner would take one at a time as
    // plain characters of the text, name or value it is reading (see the .cpp).
    void TakePlainRun(std::string& target, bool quoted);
    // Takes the words of a text item ahead in the read buffer outside quotes, each run of white
    // space between two of them as one ' ', up to the next character the scanner must see; white
    // space before that character is left pending, as the scanner would.
    void TakeTextRun(std::string& target, bool& spacePending);
    // Skips white space ahead in the read buffer, counting its lines.
    void SkipSpaceRun();
    // Takes the characters of a comment ahead in the read buffer up to its next '>'.
    void TakeCommentRun(std::string& target);
    // Reads a start tag, or an end tag that closes the innermost open one, straight from the read
    // buffer right after its '<', when it has the plain form of the program's files (see the
    // .cpp); true when the item is complete, false having read nothing.
    bool TakePlainTag(XMLElement* element);
    // Whether an empty-element tag of this name may hand back its end tag as mEndTagPending.
    static bool EndTagReadsBackAsIs(const std::string& name);

    std::string mFileName;
    std::string mErrorText;
    int mLineNum = 0;
    PakFile* mFile = nullptr;
    bool mHasFailed = false;
    std::vector<uint16_t> mBufferedText;  // pushed back; the last is read first
    std::string mSection;
    XMLEncoding mEncoding = XMLEncoding::UTF8;
    bool mFirstChar = false;  // at the start of the file: a byte-order mark may come
    bool mByteSwap = false;   // UTF-16 big-endian
    int mPendingUnit = -1;    // a UTF-16 unit read ahead that is not part of a surrogate pair
    // The end tag of the empty-element tag just read, due next in place of its characters pushed
    // back: only for a name that those characters would give back unchanged (the last name of
    // the section).
    bool mEndTagPending = false;

    // Bytes read from the file ahead of the decoder.
    std::vector<uint8_t> mReadBuf;
    size_t mReadPos = 0;
    size_t mReadEnd = 0;

    // The attribute being read, kept narrow; a character beyond one byte (from a UTF-8 or UTF-16
    // file) marks it wide, and a wide name or value is read as empty text.
    std::string mAttrName;
    std::string mAttrValue;
    bool mAttrNameWide = false;
    bool mAttrValueWide = false;
    // Attribute entries of earlier items, their strings' storage kept for the next ones.
    std::vector<std::map<std::string, std::string>::node_type> mSpareAttributes;
    // Where the attributes of a plain tag stand in the read buffer: name and value, begin and
    // end; and whether either holds a '&', an entity to decode.
    struct AttributeSpan {
        size_t name, nameEnd, value, valueEnd;
        bool entities;
    };
    std::vector<AttributeSpan> mAttributeSpans;
};

} // namespace Quor
