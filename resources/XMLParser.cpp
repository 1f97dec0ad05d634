// The XML pull parser: byte, UTF-8 and UTF-16 readers chosen by the byte-order mark, and the
// character-by-character item scanner.
#include "resources/XMLParser.h"

#include <cstdio>
#include <string_view>

#include "app/Common.h"
#include "resources/PakInterface.h"

namespace Quor {

namespace {

constexpr size_t READ_CHUNK = 16384;

// White space is judged on the low 8 bits, the part of a character that narrow text keeps.
bool IsXMLSpace(int c) {
    c &= 0xFF;
    return (c >= 9 && c <= 13) || c == 32;
}
char Narrow(int c) { return static_cast<char>(c & 0xFF); }
// Whether a text is exactly the one character c, or exactly "!--".
bool IsJust(const std::string& text, char c) { return text.size() == 1 && text[0] == c; }
bool IsCommentOpening(const std::string& text) { return text.size() == 3 && std::string_view(text) == "!--"; }

// The bytes that, outside quotes, the scanner takes as plain characters of whatever text, name
// or value it is reading, whatever else it is in the middle of: no markup, no white space, no
// control character; a byte from 0x80 on is one only in a single-byte file.
// In a text item '/', '?' and '=' are plain characters as well.
struct PlainBytes {
    bool outside[256] = {};
    bool text[256] = {};
    PlainBytes() {
        for (int b = 33; b < 256; ++b) outside[b] = text[b] = true;
        for (unsigned char b : {'"', '<', '>', '/', '?', '='}) outside[b] = false;
        for (unsigned char b : {'"', '<', '>'}) text[b] = false;
    }
};
const PlainBytes kPlain;

// A character of an attribute's name or value; one beyond a byte marks it wide and stands as a
// byte that no check of the scanner takes for markup.
void AppendAttributeChar(std::string& text, bool& wide, int c) {
    if (c > 0xFF) {
        wide = true;
        text += '\0';
    } else {
        text += static_cast<char>(c);
    }
}

// The text an attribute keeps: entities decoded (skipped for the common text without any '&'),
// and none at all for wide text, which narrow text cannot hold.
const std::string& AttributeText(const std::string& text, bool wide, std::string& decoded) {
    static const std::string kNone;
    if (wide) return kNone;
    if (text.find('&') == std::string::npos) return text;
    decoded = XMLDecodeString(text);
    return decoded;
}

} // namespace

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() { CloseFile(); }

void XMLParser::CloseFile() {
    if (mFile) PakFClose(mFile);
    mFile = nullptr;
    mReadPos = mReadEnd = 0;
    mBufferedText.clear();
    mEndTagPending = false;
    mPendingUnit = -1;
}

bool XMLParser::OpenFile(const std::string& fileName) {
    CloseFile();
    mFile = PakFOpen(fileName.c_str(), "r");
    if (!mFile) {
        mLineNum = 0;
        Fail("Unable to open file " + fileName);
        return false;
    }
    PakFSeek(mFile, 0, SEEK_END);
    long size = PakFTell(mFile);
    PakFSeek(mFile, 0, SEEK_SET);
    mEncoding = XMLEncoding::SingleByte;
    uint8_t bom[3] = {0, 0, 0};
    if (size >= 2) {
        size_t got = PakFRead(bom, 1, 2, mFile);
        if (got == 2 && ((bom[0] == 0xFF && bom[1] == 0xFE) || (bom[0] == 0xFE && bom[1] == 0xFF)))
            mEncoding = XMLEncoding::UTF16;
        PakFSeek(mFile, 0, SEEK_SET);
    }
    if (mEncoding == XMLEncoding::SingleByte && size >= 3) {
        size_t got = PakFRead(bom, 1, 3, mFile);
        if (got == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF) mEncoding = XMLEncoding::UTF8;
        PakFSeek(mFile, 0, SEEK_SET);
    }
    mFileName = fileName;
    Init();
    return true;
}

void XMLParser::Fail(const std::string& message) {
    mHasFailed = true;
    mErrorText = message;
}

void XMLParser::Init() {
    mSection.clear();
    mLineNum = 1;
    mHasFailed = false;
    mErrorText.clear();
    mFirstChar = true;
    mByteSwap = false;
}

bool XMLParser::AddAttribute(XMLElement* element, const std::string& name, const std::string& value) {
    auto& attributes = element->mAttributes;
    auto it = attributes.lower_bound(name);
    const bool isNew = it == attributes.end() || it->first != name;
    if (!isNew) {
        it->second = value;
    } else if (!mSpareAttributes.empty()) {
        auto node = std::move(mSpareAttributes.back());
        mSpareAttributes.pop_back();
        node.key() = name;
        node.mapped() = value;
        attributes.insert(it, std::move(node));
    } else {
        attributes.emplace_hint(it, name, value);
    }
    if (!IsJust(name, '/')) element->mAttributeKeys.push_back(name);
    return isNew;
}

// The file is read in chunks; the parser is the only reader of its handle.
inline int XMLParser::ReadByte() {
    if (mReadPos < mReadEnd) return mReadBuf[mReadPos++];
    return Refill();
}

int XMLParser::Refill() {
    if (!mFile) return END_OF_INPUT;
    if (mReadBuf.size() < READ_CHUNK) mReadBuf.resize(READ_CHUNK);
    mReadEnd = PakFRead(mReadBuf.data(), 1, READ_CHUNK, mFile);
    mReadPos = 0;
    if (mReadEnd == 0) return END_OF_INPUT;
    return mReadBuf[mReadPos++];
}

int XMLParser::ReadSingleByte() { return ReadByte(); }

int XMLParser::ReadUTF8() {
    for (;;) {
        int lead = ReadByte();
        if (lead < 0) return END_OF_INPUT;
        int value;
        if (lead < 0x80) {
            value = lead;
        } else {
            if ((lead & 0xC0) != 0xC0) return ILLEGAL;
            int extra;
            if ((lead & 0xE0) == 0xC0) extra = 1;
            else if ((lead & 0xF0) == 0xE0) extra = 2;
            else if ((lead & 0xF8) == 0xF0) extra = 3;
            else if ((lead & 0xFC) == 0xF8) extra = 4;
            else return ILLEGAL;
            value = lead & (0x3F >> extra);
            int firstCont = 0;
            for (int i = 0; i < extra; ++i) {
                int cont = ReadByte();
                if (cont < 0) return END_OF_INPUT;
                if ((cont & 0xC0) != 0x80) return ILLEGAL;
                if (i == 0) firstCont = cont;
                value = (value << 6) | (cont & 0x3F);
            }
            bool overlong = false;
            switch (extra) {
            case 1: overlong = (lead & 0x3E) == 0; break;
            case 2: overlong = (lead & 0x1F) == 0 && (firstCont & 0x20) == 0; break;
            case 3: overlong = (lead & 0x0F) == 0 && (firstCont & 0x30) == 0; break;
            case 4: overlong = (lead & 0x07) == 0 && (firstCont & 0x38) == 0; break;
            }
            if (overlong) return ILLEGAL;
            if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF) return ILLEGAL;
        }
        bool first = mFirstChar;
        mFirstChar = false;
        if (first && value == 0xFEFF) continue;
        return value & 0xFFFF;
    }
}

int XMLParser::ReadUTF16() {
    auto readUnit = [this]() -> int {
        int a = ReadByte();
        if (a < 0) return END_OF_INPUT;
        int b = ReadByte();
        if (b < 0) return END_OF_INPUT;
        int unit = a | (b << 8);
        if (mFirstChar) {
            mFirstChar = false;
            if (unit == 0xFEFF) return -3;
            if (unit == 0xFFFE) {
                mByteSwap = true;
                return -3;
            }
        }
        if (mByteSwap) unit = ((unit & 0xFF) << 8) | (unit >> 8);
        return unit;
    };
    int unit;
    if (mPendingUnit >= 0) {
        unit = mPendingUnit;
        mPendingUnit = -1;
    } else {
        do unit = readUnit();
        while (unit == -3);
        if (unit < 0) return END_OF_INPUT;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) return '?';  // a low surrogate on its own
    if (unit < 0xD800 || unit > 0xDBFF) return unit;
    int low = readUnit();
    if (low < 0) return '?';  // the pair breaks off at the end of the file
    if (low < 0xDC00 || low > 0xDFFF) {
        mPendingUnit = low;  // not a pair: the unit after it stands on its own
        return '?';
    }
    // Characters are 16 bits wide: the low 16 bits of the code point remain.
    int codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    return codePoint & 0xFFFF;
}

int XMLParser::NextChar() {
    if (!mBufferedText.empty()) {
        int c = mBufferedText.back();
        mBufferedText.pop_back();
        return c;
    }
    switch (mEncoding) {
    case XMLEncoding::SingleByte: return ReadSingleByte();
    case XMLEncoding::UTF8: return ReadUTF8();
    case XMLEncoding::UTF16: return ReadUTF16();
    }
    return END_OF_INPUT;
}

bool XMLParser::AddPendingAttribute(XMLElement* element, bool atTagClose) {
    bool emptyTag = false;
    if (!mAttrName.empty()) {
        if (atTagClose && !mAttrValue.empty() && mAttrValue.back() == '/') {
            // <tag name=value/> : the '/' closes the tag, it is not part of the value.
            mAttrValue.pop_back();
            emptyTag = true;
        }
        std::string decodedName, decodedValue;
        AddAttribute(element, AttributeText(mAttrName, mAttrNameWide, decodedName),
                     AttributeText(mAttrValue, mAttrValueWide, decodedValue));
    }
    mAttrName.clear();
    mAttrValue.clear();
    mAttrNameWide = mAttrValueWide = false;
    return emptyTag;
}

// The runs below read straight from the read buffer what NextChar would hand out byte by byte:
// only while nothing is pushed back and the file is read a byte a character (single-byte, or
// UTF-8 below 0x80). A run stops at the end of the buffer; the scanner reads on from there.
void XMLParser::TakePlainRun(std::string& target, bool quoted) {
    if (!mBufferedText.empty() || mEncoding == XMLEncoding::UTF16) return;
    const bool asciiOnly = mEncoding == XMLEncoding::UTF8;
    const uint8_t* const start = mReadBuf.data() + mReadPos;
    const uint8_t* const end = mReadBuf.data() + mReadEnd;
    const uint8_t* p = start;
    if (quoted) {
        // Inside quotes every character up to the closing quote is plain; lines still count.
        for (; p < end && *p != '"' && !(asciiOnly && *p >= 0x80); ++p)
            if (*p == 10) ++mLineNum;
    } else {
        while (p < end && kPlain.outside[*p] && !(asciiOnly && *p >= 0x80)) ++p;
    }
    const size_t taken = static_cast<size_t>(p - start);
    target.append(reinterpret_cast<const char*>(start), taken);
    mReadPos += taken;
}

void XMLParser::TakeTextRun(std::string& target, bool& spacePending) {
    if (!mBufferedText.empty() || mEncoding == XMLEncoding::UTF16) return;
    const bool asciiOnly = mEncoding == XMLEncoding::UTF8;
    const uint8_t* const buf = mReadBuf.data();
    const uint8_t* const end = buf + mReadEnd;
    const uint8_t* p = buf + mReadPos;
    auto plain = [asciiOnly](uint8_t b) { return kPlain.text[b] && !(asciiOnly && b >= 0x80); };
    for (;;) {
        const uint8_t* const word = p;
        while (p < end && plain(*p)) ++p;
        target.append(reinterpret_cast<const char*>(word), static_cast<size_t>(p - word));
        if (p == end || !IsXMLSpace(*p)) break;
        for (; p < end && IsXMLSpace(*p); ++p)
            if (*p == 10) ++mLineNum;
        if (p == end || !plain(*p)) {
            spacePending = true;
            break;
        }
        target += ' ';
    }
    mReadPos = static_cast<size_t>(p - buf);
}

void XMLParser::SkipSpaceRun() {
    if (!mBufferedText.empty() || mEncoding == XMLEncoding::UTF16) return;
    while (mReadPos < mReadEnd) {
        const uint8_t b = mReadBuf[mReadPos];
        if (b != 32 && (b < 9 || b > 13)) break;
        if (b == 10) ++mLineNum;
        ++mReadPos;
    }
}

void XMLParser::TakeCommentRun(std::string& target) {
    if (!mBufferedText.empty() || mEncoding == XMLEncoding::UTF16) return;
    const bool asciiOnly = mEncoding == XMLEncoding::UTF8;
    size_t pos = mReadPos;
    for (; pos < mReadEnd; ++pos) {
        const uint8_t b = mReadBuf[pos];
        if (b == '>' || (asciiOnly && b >= 0x80)) break;
        if (b == 10) ++mLineNum;
    }
    target.append(reinterpret_cast<const char*>(mReadBuf.data() + mReadPos), pos - mReadPos);
    mReadPos = pos;
}

bool XMLParser::EndTagReadsBackAsIs(const std::string& name) {
    if (name.empty()) return false;
    for (char ch : name)
        if (!kPlain.outside[static_cast<uint8_t>(ch)]) return false;
    return true;
}

// The plain form: a name; then any number of attributes, each after white space, written as a
// name, '=' and a value in double quotes; then '>' or "/>", white space allowed before either.
// Names are runs of the bytes TakePlainRun takes outside quotes, a tag's name not beginning with
// '!'; a value holds any byte but '"' (and, in a UTF-8 file, any byte from 0x80 on). An end tag:
// '/', a name, white space allowed, '>'. Such a tag gives exactly the item the scanner would make
// of it character by character; anything else, a tag running past the read buffer among it, is
// left to the scanner.
bool XMLParser::TakePlainTag(XMLElement* element) {
    if (!mBufferedText.empty() || mEncoding == XMLEncoding::UTF16) return false;
    const bool asciiOnly = mEncoding == XMLEncoding::UTF8;
    const uint8_t* const buf = mReadBuf.data();
    const uint8_t* const end = buf + mReadEnd;
    const uint8_t* p = buf + mReadPos;
    auto plain = [asciiOnly](uint8_t b) { return kPlain.outside[b] && !(asciiOnly && b >= 0x80); };
    auto space = [](uint8_t b) { return b == 32 || (b >= 9 && b <= 13); };
    int lines = 0;
    auto skipSpace = [&] {
        for (; p < end && space(*p); ++p)
            if (*p == 10) ++lines;
    };
    if (p < end && *p == '/') {
        const uint8_t* const name = ++p;
        while (p < end && plain(*p)) ++p;
        const uint8_t* const nameEnd = p;
        skipSpace();
        if (name == nameEnd || p == end || *p != '>') return false;
        const std::string_view tag(reinterpret_cast<const char*>(name), static_cast<size_t>(nameEnd - name));
        const size_t slash = mSection.rfind('/');
        const size_t last = slash == std::string::npos ? 0 : slash + 1;
        // An end tag that closes nothing, or another tag than the innermost, fails in the scanner.
        if (mSection.empty() || std::string_view(mSection).substr(last) != tag) return false;
        element->mType = XMLElement::TYPE_END;
        element->mValue.assign(tag);
        mSection.resize(slash == std::string::npos ? 0 : slash);
        mLineNum += lines;
        mReadPos = static_cast<size_t>(p + 1 - buf);
        return true;
    }
    const uint8_t* const name = p;
    while (p < end && plain(*p)) ++p;
    const uint8_t* const nameEnd = p;
    if (name == nameEnd || *name == '!') return false;
    mAttributeSpans.clear();
    bool emptyTag = false;
    for (;;) {
        if (p == end) return false;
        if (*p == '>') break;
        if (*p == '/') {
            if (p + 1 == end || p[1] != '>') return false;
            emptyTag = true;
            ++p;
            break;
        }
        if (!space(*p)) return false;
        skipSpace();
        if (p == end) return false;
        if (*p == '>' || *p == '/') continue;
        AttributeSpan span;
        span.name = static_cast<size_t>(p - buf);
        span.entities = false;
        for (; p < end && plain(*p); ++p) span.entities |= *p == '&';
        span.nameEnd = static_cast<size_t>(p - buf);
        if (span.nameEnd == span.name || p == end || *p != '=') return false;
        if (++p == end || *p != '"') return false;
        span.value = static_cast<size_t>(++p - buf);
        for (; p < end && *p != '"' && !(asciiOnly && *p >= 0x80); ++p) {
            if (*p == 10) ++lines;
            span.entities |= *p == '&';
        }
        if (p == end || *p != '"') return false;
        span.valueEnd = static_cast<size_t>(p++ - buf);
        mAttributeSpans.push_back(span);
    }
    std::string& value = element->mValue;
    value.assign(reinterpret_cast<const char*>(name), static_cast<size_t>(nameEnd - name));
    const char* const text = reinterpret_cast<const char*>(buf);
    for (const AttributeSpan& span : mAttributeSpans) {
        mAttrName.assign(text + span.name, span.nameEnd - span.name);
        mAttrValue.assign(text + span.value, span.valueEnd - span.value);
        if (span.entities) AddPendingAttribute(element);
        else AddAttribute(element, mAttrName, mAttrValue);
    }
    mAttrName.clear();
    mAttrValue.clear();
    mEndTagPending = emptyTag;
    if (!mSection.empty()) mSection += '/';
    mSection += value;
    mLineNum += lines;
    mReadPos = static_cast<size_t>(p + 1 - buf);
    return true;
}

bool XMLParser::NextElement(XMLElement* element) {
    for (;;) {
        element->mType = XMLElement::TYPE_NONE;
        element->mSection = mSection;
        element->mValue.clear();
        element->mInstruction.clear();
        // The entries go to the spare list, keeping their storage for the attributes to come.
        while (!element->mAttributes.empty())
            mSpareAttributes.push_back(element->mAttributes.extract(element->mAttributes.begin()));
        element->mAttributeKeys.clear();

        bool quoted = false;
        bool spacePending = false;
        bool inAttributes = false;
        bool afterEquals = false;
        bool quoteClosed = false;
        bool valueEndsQuoted = false;  // the last character of the value stood inside quotes
        mAttrName.clear();
        mAttrValue.clear();
        mAttrNameWide = mAttrValueWide = false;
        std::string& value = element->mValue;
        std::string& instruction = element->mInstruction;

        if (mEndTagPending) {
            // What the end tag's characters would give: the last name of the section, closed.
            mEndTagPending = false;
            const size_t slash = mSection.rfind('/');
            element->mType = XMLElement::TYPE_END;
            value.assign(mSection, slash == std::string::npos ? 0 : slash + 1);
            mSection.resize(slash == std::string::npos ? 0 : slash);
            if (value.find('&') != std::string::npos) value = XMLDecodeString(value);
            return true;
        }

        bool complete = false;
        while (!complete) {
            int c = NextChar();
            if (c < 0) {
                if (c == ILLEGAL) Fail("Illegal Character");
                if (element->mType != XMLElement::TYPE_NONE) Fail("Unexpected End of File");
                return false;
            }
            if (c == 10) ++mLineNum;
            int type = element->mType;

            if (type == XMLElement::TYPE_COMMENT) {
                instruction += Narrow(c);
                size_t n = instruction.size();
                if (c == '>' && n >= 3 && instruction[n - 2] == '-' && instruction[n - 3] == '-') {
                    instruction.resize(n - 3);
                    complete = true;
                } else {
                    TakeCommentRun(instruction);
                }
                continue;
            }
            if (type == XMLElement::TYPE_INSTRUCTION) {
                std::string& target = (instruction.empty() && !IsXMLSpace(c)) ? value : instruction;
                target += Narrow(c);
                size_t n = target.size();
                if (c == '>' && n >= 2 && target[n - 2] == '?') {
                    target.resize(n - 2);
                    complete = true;
                }
                continue;
            }

            bool ordinary = false;
            if (c == '"') {
                quoted = !quoted;
                if (!quoted) quoteClosed = true;
                if (type != XMLElement::TYPE_TEXT && type != XMLElement::TYPE_NONE) continue;
                ordinary = true;
            } else if (quoted) {
                ordinary = true;
            } else if (c == '<') {
                if (type == XMLElement::TYPE_TEXT) {
                    mBufferedText.push_back('<');
                    complete = true;
                } else if (type == XMLElement::TYPE_NONE) {
                    element->mType = XMLElement::TYPE_START;
                    if (TakePlainTag(element)) complete = true;
                } else {
                    Fail("Unexpected '<'");
                    return false;
                }
                continue;
            } else if (c == '>') {
                if (type == XMLElement::TYPE_END) {
                    size_t slash = mSection.rfind('/');
                    std::string_view last(mSection);
                    if (slash != std::string::npos) last.remove_prefix(slash + 1);
                    if (mSection.empty()) {
                        Fail("Unexpected End");
                        return false;
                    }
                    if (last != value) {
                        Fail("End '" + value + "' Doesn't Match Start '" + std::string(last) + "'");
                        return false;
                    }
                    mSection.resize(slash == std::string::npos ? 0 : slash);
                    complete = true;
                } else if (type == XMLElement::TYPE_START) {
                    bool emptyTag = false;
                    if (IsJust(mAttrName, '/')) {
                        emptyTag = true;
                    } else if (!mAttrName.empty()) {
                        // A '/' inside the quotes belongs to the value: <a v="x/"> is no empty tag.
                        emptyTag = AddPendingAttribute(element, !valueEndsQuoted);
                    } else if (!value.empty() && value.back() == '/') {
                        value.pop_back();
                        emptyTag = true;
                    }
                    if (emptyTag) {
                        if (EndTagReadsBackAsIs(value)) {
                            mEndTagPending = true;
                        } else {
                            std::string endTag = "</" + value + ">";
                            for (auto it = endTag.rbegin(); it != endTag.rend(); ++it)
                                mBufferedText.push_back(static_cast<uint8_t>(*it));
                        }
                        mAttrName.clear();
                    }
                    if (!mSection.empty()) mSection += '/';
                    mSection += value;
                    complete = true;
                } else {
                    Fail("Unexpected '>'");
                    return false;
                }
                continue;
            } else if (c == '/' && type == XMLElement::TYPE_START && value.empty()) {
                element->mType = XMLElement::TYPE_END;
                continue;
            } else if (c == '?' && type == XMLElement::TYPE_START && value.empty()) {
                element->mType = XMLElement::TYPE_INSTRUCTION;
                continue;
            } else if (IsXMLSpace(c)) {
                if (!value.empty()) spacePending = true;
                if (type == XMLElement::TYPE_START && IsCommentOpening(value)) element->mType = XMLElement::TYPE_COMMENT;
                else SkipSpaceRun();  // more white space changes nothing further
                continue;
            } else if (c <= 32) {
                Fail("Illegal Character");
                return false;
            } else {
                ordinary = true;
            }

            if (!ordinary) continue;
            if (element->mType == XMLElement::TYPE_NONE) element->mType = XMLElement::TYPE_TEXT;
            if (element->mType == XMLElement::TYPE_START && (inAttributes || spacePending)) {
                if (!inAttributes) {
                    inAttributes = true;
                } else if (spacePending) {
                    if (!afterEquals) {
                        if (c != '=') AddPendingAttribute(element);
                    } else if (!mAttrValue.empty() || quoteClosed) {
                        AddPendingAttribute(element);
                        afterEquals = false;
                    }
                }
                spacePending = false;
                if (c == '=' && !quoted) {
                    afterEquals = true;
                    quoteClosed = false;
                } else if (afterEquals) {
                    AppendAttributeChar(mAttrValue, mAttrValueWide, c);
                    valueEndsQuoted = quoted;
                    TakePlainRun(mAttrValue, quoted);
                } else {
                    AppendAttributeChar(mAttrName, mAttrNameWide, c);
                    TakePlainRun(mAttrName, quoted);
                }
            } else {
                if (spacePending) {
                    value += ' ';
                    spacePending = false;
                }
                value += Narrow(c);
                if (element->mType == XMLElement::TYPE_TEXT && !quoted) TakeTextRun(value, spacePending);
                else TakePlainRun(value, quoted);
            }
        }

        if (!mAttrName.empty()) AddPendingAttribute(element);
        if (element->mValue.find('&') != std::string::npos) element->mValue = XMLDecodeString(element->mValue);
        if (element->mType == XMLElement::TYPE_COMMENT && !mAllowComments) continue;
        return true;
    }
}

} // namespace Quor
