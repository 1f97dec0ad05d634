// Reading descriptor files: the command splitter, the tokeniser, defines and conversions.
#include "resources/DescParser.h"

#include <algorithm>

#include "app/Common.h"
#include "resources/PakInterface.h"

namespace Quor {

// A word's copy is made by the copy constructor, which copies its string and list flag; the caller
// owns the result and must delete it.
DataElement* SingleDataElement::Duplicate() const { return new SingleDataElement(*this); }

// mIsList is the only sign of the dynamic type: every conversion in the parser casts to
// ListDataElement or SingleDataElement on this flag alone, so each list must set it.
ListDataElement::ListDataElement() { mIsList = true; }

// Each child is duplicated so the two lists never share an element, because both destructors
// delete their children.
ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(other) {
    mIsList = true;
    for (const DataElement* e : other.mElementVector) mElementVector.push_back(e->Duplicate());
}

// The self-assignment check matters: without it the children would be deleted and then duplicated
// from the same, now dangling, vector.
ListDataElement& ListDataElement::operator=(const ListDataElement& other) {
    if (this == &other) return *this;
    for (DataElement* e : mElementVector) delete e;
    mElementVector.clear();
    for (const DataElement* e : other.mElementVector) mElementVector.push_back(e->Duplicate());
    return *this;
}

// A list owns its children, so deleting the outermost list frees the whole tree below it.
ListDataElement::~ListDataElement() {
    for (DataElement* e : mElementVector) delete e;
}

DataElement* ListDataElement::Duplicate() const { return new ListDataElement(*this); }

// Every define value handed to SetDefine is owned by the parser until here.
DescParser::~DescParser() {
    for (auto& [name, value] : mDefineMap) delete value;
}

// Returning false lets any bool method fail with a single return Error(...).
bool DescParser::Error(const std::string& text) {
    mError = text;
    return false;
}

// Names are upper-cased exactly as SetDefine stores them, so "Width" and "WIDTH" find the same
// define; null when there is none.
DataElement* DescParser::GetDefine(const std::string& name) {
    auto it = mDefineMap.find(StringToUpper(name));
    return it == mDefineMap.end() ? nullptr : it->second;
}

// An immediate word is taken literally rather than as a define name: "12", "-3", "+x" and "'a b'"
// are immediate, "WIDTH" is not, and an empty word is not.
bool DescParser::IsImmediate(const std::string& word) {
    if (word.empty()) return false;
    char c = word[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '\'' || c == '"';
}

// Drops the quote character the word opens with; a doubled quote inside stands for one. Trace of
// 'it''s': the first quote only sets lastWasQuote, i and t are kept, the next quote sets it, the
// one after appends a quote, s is kept and the closing quote is dropped, giving it's. The other
// kind of quote is kept as text.
std::string DescParser::Unquote(const std::string& word) {
    if (word.empty() || (word[0] != '\'' && word[0] != '"')) return word;
    const char q = word[0];
    std::string result;
    bool lastWasQuote = false;
    for (char c : word) {
        if (c != q) {
            result += c;
            lastWasQuote = false;
        } else {
            if (lastWasQuote) result += q;
            lastWasQuote = true;
        }
    }
    return result;
}

// On return *stringPos is just past the last character consumed, which is how the caller resumes
// after a nested list or learns where an error was found.
bool DescParser::ParseToList(const std::string& text, ListDataElement* list, bool expectListEnd, int* stringPos) {
    size_t pos = stringPos ? static_cast<size_t>(*stringPos) : 0;
    // Being already in the list, a half-built word is freed with the list when parsing fails.
    SingleDataElement* word = nullptr;  // the word in progress, owned by the list
    bool inSingle = false;
    bool inDouble = false;
    bool escape = false;
    // A word is created at its first character, so runs of separators never produce empty words.
    auto append = [&](char c) {
        if (!word) {
            word = new SingleDataElement();
            list->mElementVector.push_back(word);
        }
        word->mString += c;
    };
    auto storePos = [&]() {
        if (stringPos) *stringPos = static_cast<int>(pos);
    };

    while (pos < text.size()) {
        char c = text[pos++];
        // The escaped character is kept whatever it is (quote, bracket, comma), and the backslash
        // itself is dropped, so a\,b is the single word a,b.
        if (escape) {
            escape = false;
            append(c);
            continue;
        }
        if (c == '\\') {
            escape = true;
            continue;
        }
        // Quote characters stay in the word so that IsImmediate and Unquote can later tell it was
        // quoted; a single quote inside double quotes, or the reverse, is plain text.
        if (c == '\'' && !inDouble) {
            inSingle = !inSingle;
            append(c);
            continue;
        }
        if (c == '"' && !inSingle) {
            inDouble = !inDouble;
            append(c);
            continue;
        }
        // Inside quotes brackets, blanks and commas belong to the word.
        if (inSingle || inDouble) {
            append(c);
            continue;
        }
        // pos is already past the ')', so the caller continues after it; a ')' in a top-level
        // command is an error.
        if (c == ')') {
            storePos();
            if (expectListEnd) return true;
            return Error("Unexpected List End");
        }
        // A word is still open when '(' follows it with no separator, as in abc(, which is
        // rejected.
        if (c == '(') {
            if (word) {
                storePos();
                return Error("Unexpected List Start");
            }
            // mListDepth counts nested calls, so recursion stops at MAX_LIST_DEPTH levels instead
            // of exhausting the stack.
            if (mListDepth >= MAX_LIST_DEPTH) {
                storePos();
                return Error("List Nesting Too Deep");
            }
            // The sub-list joins the list only after it parsed; on failure it is deleted and the
            // failing position is passed up.
            ListDataElement* sub = new ListDataElement();
            int subPos = static_cast<int>(pos);
            ++mListDepth;
            bool ok = ParseToList(text, sub, true, &subPos);
            --mListDepth;
            pos = static_cast<size_t>(subPos);
            if (!ok) {
                delete sub;
                storePos();
                return false;
            }
            list->mElementVector.push_back(sub);
            continue;
        }
        // Blank, tab, newline and comma all end a word, so "a, b" and "a b" both give two words;
        // word stays null until the next character.
        if (c == ' ' || c == '\t' || c == '\n' || c == ',') {
            word = nullptr;
            continue;
        }
        append(c);
    }
    // The position is stored before any end-of-text error so the caller still sees how far parsing
    // got.
    storePos();
    if (inSingle) return Error("Unterminated Single Quotes");
    if (inDouble) return Error("Unterminated Double Quotes");
    if (expectListEnd) return Error("Unterminated List");
    return true;
}

// The first element is the command name and must be a word: "(a) b" fails with Missing Command,
// while a blank command succeeds and does nothing.
bool DescParser::ParseDescriptorLine(const std::string& text) {
    ListDataElement params;
    if (!ParseToList(text, &params, false, nullptr)) return false;
    if (params.mElementVector.empty()) return true;
    if (params.mElementVector[0]->mIsList) return Error("Missing Command");
    return HandleCommand(params);
}

// Feeds the file character by character, dropping comments and carriage returns, and hands each
// command to ParseDescriptorLine at an unquoted ';' (when mCmdSep has CMDSEP_SEMICOLON) and at end
// of file. A command may span lines. False when the file cannot be opened (mError then stays
// empty) or when a command fails.
bool DescParser::LoadDescriptor(const std::string& fileName) {
    mCurrentLineNum = 0;
    mError.clear();
    PakFile* file = PakFOpen(fileName.c_str(), "r");
    if (!file) return false;

    bool atLineStart = true, inComment = false, inSingle = false, inDouble = false, escapePending = false;
    int lineCounter = 0;
    bool failed = false;
    mCurrentLine.clear();

    // mCurrentLineNum is taken at a command's first character, so errors name the line where the
    // command began.
    auto append = [&](char c) {
        if (mCurrentLine.empty()) mCurrentLineNum = lineCounter + 1;
        mCurrentLine += c;
    };
    // Inside quotes a backslash is held until the next character shows whether it escapes a quote;
    // before any other character it is written out unchanged.
    auto appendHeld = [&]() {
        if (escapePending) append('\\');
        escapePending = false;
    };
    // Resets the per-command state after each command; on failure mCurrentLine is kept so the
    // failing command can be reported.
    auto endCommand = [&]() {
        if (!mCurrentLine.empty()) {
            if (!ParseDescriptorLine(mCurrentLine)) {
                failed = true;
                return;
            }
            mCurrentLine.clear();
        }
        atLineStart = true;
        inComment = inSingle = inDouble = escapePending = false;
    };

    for (;;) {
        int c = PakFGetC(file);
        if (c < 0) break;
        // Dropping '\r' makes CRLF files read like LF ones.
        if (c == '\r') continue;
        if (c == '\n') ++lineCounter;
        // Blanks and empty lines are skipped at the start of a line and after a ';', and a '#'
        // found there comments out the rest of that line; a '#' anywhere else is ordinary text.
        if (atLineStart) {
            if (c == ' ' || c == '\t' || c == '\n') continue;
            atLineStart = false;
            if (c == '#') inComment = true;
        }
        // The newline stays in the command as a word separator, since one command may span several
        // lines.
        if (c == '\n') {
            atLineStart = true;
            if (inComment) {
                inComment = false;
                continue;
            }
            appendHeld();
            append('\n');
            continue;
        }
        if (inComment) continue;
        const bool quoted = inSingle || inDouble;
        // Outside quotes the backslash passes straight to ParseToList as an escape; inside quotes
        // two backslashes in a row are passed as two.
        if (c == '\\') {
            if (!quoted) {
                append('\\');
            } else if (!escapePending) {
                escapePending = true;
            } else {
                append('\\');
                append('\\');
                escapePending = false;
            }
            continue;
        }
        // With a backslash held, a quote is written as backslash plus quote without flipping the
        // quote state, so \" inside a double-quoted string does not end it and ParseToList later
        // keeps it as a literal quote.
        if ((c == '\'' && !inDouble) || (c == '"' && !inSingle)) {
            if (escapePending) {
                appendHeld();
            } else if (c == '\'') {
                inSingle = !inSingle;
            } else {
                inDouble = !inDouble;
            }
            append(static_cast<char>(c));
            continue;
        }
        // A ';' inside quotes is part of the string, not a command end.
        if (c == ';' && !quoted && (mCmdSep & CMDSEP_SEMICOLON)) {
            endCommand();
            if (failed) break;
            continue;
        }
        appendHeld();
        append(static_cast<char>(c));
    }
    // A last command without a trailing ';' is still handled; after a failure it is skipped so the
    // failing command's error stands.
    if (!failed) endCommand();

    // Outside LoadDescriptor mCurrentLine and mCurrentLineNum describe no command.
    mCurrentLine.clear();
    mCurrentLineNum = 0;
    PakFClose(file);
    return !failed;
}

namespace {

// Levels of lists in a value: 0 for a word, 1 for a list of words.
int ListDepth(const DataElement* element) {
    // A word adds no level and a list one more than its deepest child: for (a (b)), a gives 0, (b)
    // gives 1, so the result is 2.
    if (!element->mIsList) return 0;
    int deepest = 0;
    for (const DataElement* e : static_cast<const ListDataElement*>(element)->mElementVector)
        deepest = std::max(deepest, ListDepth(e));
    return deepest + 1;
}

// Units of a value (see MAX_VALUE_SIZE), counted no further than just past limit.
size_t ValueSize(const DataElement* element, size_t limit) {
    // A word counts one unit plus one per character, so "abc" is 4; a list counts one plus its
    // children.
    if (!element->mIsList) return 1 + static_cast<const SingleDataElement*>(element)->mString.size();
    size_t size = 1;
    for (const DataElement* e : static_cast<const ListDataElement*>(element)->mElementVector) {
        // Summing stops once past limit, so measuring a huge define stays cheap; the result then
        // only shows that the limit was passed, not the exact size.
        if (size > limit) break;
        size += ValueSize(e, limit - size);
    }
    return size;
}

} // namespace

// The outermost list is level 1 and already counts one unit.
bool DescParser::DereferenceList(const ListDataElement* src, ListDataElement* dest) {
    size_t size = 1;
    return DereferenceList(src, dest, 1, &size);
}

// depth: the level of dest, 1 for the outermost list. A define's list put in place of its name
// adds its own levels, so defines built on defines cannot nest without bound. size: the units
// of the whole result so far, so they cannot grow without bound either.
bool DescParser::DereferenceList(const ListDataElement* src, ListDataElement* dest, int depth, size_t* size) {
    // Nested lists are rebuilt recursively, define names are replaced by a copy of their value,
    // quoted words lose their quotes and other immediates are copied as they are.
    for (const DataElement* e : src->mElementVector) {
        if (e->mIsList) {
            // The depth is checked before recursing, so a too-deep source fails instead of growing
            // the stack.
            if (depth >= MAX_LIST_DEPTH) return Error("List Nesting Too Deep");
            if (++*size > MAX_VALUE_SIZE) return Error("Value Too Large");
            ListDataElement* sub = new ListDataElement();
            dest->mElementVector.push_back(sub);
            if (!DereferenceList(static_cast<const ListDataElement*>(e), sub, depth + 1, size)) return false;
            continue;
        }
        const std::string& word = static_cast<const SingleDataElement*>(e)->mString;
        const DataElement* define = nullptr;
        // Any non-immediate word must name a define; an unknown name fails the whole call.
        if (!IsImmediate(word)) {
            define = GetDefine(word);
            if (!define) return Error("Unable to Dereference \"" + word + "\"");
            // A define's own levels count where it is put: at depth 199 a define holding a list of
            // lists (ListDepth 2) gives 201 and fails.
            if (depth + ListDepth(define) > MAX_LIST_DEPTH) return Error("List Nesting Too Deep");
        }
        *size += ValueSize(define ? define : e, MAX_VALUE_SIZE - std::min(*size, MAX_VALUE_SIZE));
        // The units counted are those of the define's value, not of its name: a name W defined as
        // 640 adds 4, not 2.
        if (*size > MAX_VALUE_SIZE) return Error("Value Too Large");
        // The copied define value is not dereferenced again, so names inside it stay plain words.
        if (define) {
            dest->mElementVector.push_back(define->Duplicate());
        } else if (word[0] == '\'' || word[0] == '"') {
            dest->mElementVector.push_back(new SingleDataElement(Unquote(word)));
        } else {
            dest->mElementVector.push_back(e->Duplicate());
        }
    }
    return true;
}

// mDefinesSize holds the total of all defines; the value being replaced is taken out first, so
// redefining a name is not counted twice. Example: total 100, old value 10, new value 30 gives
// others 90 and a new total of 120.
bool DescParser::SetDefine(const std::string& name, DataElement* value) {
    const std::string key = StringToUpper(name);
    auto it = mDefineMap.find(key);
    const size_t old = it == mDefineMap.end() ? 0 : ValueSize(it->second, MAX_VALUE_SIZE);
    // std::min keeps the unsigned subtraction from wrapping below zero.
    const size_t others = mDefinesSize - std::min(old, mDefinesSize);
    const size_t size = ValueSize(value, MAX_VALUE_SIZE - std::min(others, MAX_VALUE_SIZE));
    if (others + size > MAX_VALUE_SIZE) {
        delete value;
        return Error("Value Too Large");
    }
    if (it != mDefineMap.end()) {
        delete it->second;
        it->second = value;
    } else {
        mDefineMap[key] = value;
    }
    mDefinesSize = others + size;
    return true;
}

// Words are written as stored, quotes included, and lists as bracketed comma-separated items, e.g.
// (a, (b, c)); no define is looked up.
std::string DescParser::DataElementToString(const DataElement* element) {
    if (!element->mIsList) return static_cast<const SingleDataElement*>(element)->mString;
    const auto* list = static_cast<const ListDataElement*>(element);
    std::string result = "(";
    for (size_t i = 0; i < list->mElementVector.size(); ++i) {
        if (i > 0) result += ", ";
        result += DataElementToString(list->mElementVector[i]);
    }
    return result + ")";
}

// A word naming a define that holds a word yields that value unquoted; a word naming no define
// yields itself unquoted, so unknown names pass through as text. Any list, given or defined,
// fails.
bool DescParser::DataToString(const DataElement* source, std::string* out) {
    out->clear();
    if (source->mIsList) return false;
    const std::string& word = static_cast<const SingleDataElement*>(source)->mString;
    if (DataElement* define = GetDefine(word)) {
        if (define->mIsList) return false;
        *out = Unquote(static_cast<const SingleDataElement*>(define)->mString);
        return true;
    }
    *out = Unquote(word);
    return true;
}

// A given list is dereferenced first; a single word must name a define holding a list, whose words
// are taken as stored without dereferencing. Any nested list fails and leaves out empty.
bool DescParser::DataToStringVector(const DataElement* source, StringVector* out) {
    out->clear();
    // The dereferenced copy is local and freed on return, after its strings were copied into out.
    ListDataElement dereferenced;
    const ListDataElement* items;
    if (source->mIsList) {
        if (!DereferenceList(static_cast<const ListDataElement*>(source), &dereferenced)) return false;
        items = &dereferenced;
    } else {
        const std::string& word = static_cast<const SingleDataElement*>(source)->mString;
        DataElement* define = GetDefine(word);
        if (!define) return Error("Unable to Dereference \"" + word + "\"");
        if (!define->mIsList) return false;
        items = static_cast<const ListDataElement*>(define);
    }
    for (const DataElement* e : items->mElementVector) {
        if (e->mIsList) {
            out->clear();
            return false;
        }
        out->push_back(static_cast<const SingleDataElement*>(e)->mString);
    }
    return true;
}

// Assigning an empty list frees whatever out held before. A define's list is copied without
// dereferencing.
bool DescParser::DataToList(const DataElement* source, ListDataElement* out) {
    *out = ListDataElement();
    if (source->mIsList) return DereferenceList(static_cast<const ListDataElement*>(source), out);
    DataElement* define = GetDefine(static_cast<const SingleDataElement*>(source)->mString);
    if (!define || !define->mIsList) return false;
    *out = *static_cast<const ListDataElement*>(define);
    return true;
}

// Each word must convert with StringToInt; on the first that does not, false is returned and out
// keeps the values converted before it.
bool DescParser::DataToIntVector(const DataElement* source, IntVector* out) {
    out->clear();
    StringVector words;
    if (!DataToStringVector(source, &words)) return false;
    for (const std::string& w : words) {
        int value = 0;
        if (!StringToInt(w, &value)) return false;
        out->push_back(value);
    }
    return true;
}

// Works like DataToIntVector, with StringToDouble for each word.
bool DescParser::DataToDoubleVector(const DataElement* source, DoubleVector* out) {
    out->clear();
    StringVector words;
    if (!DataToStringVector(source, &words)) return false;
    for (const std::string& w : words) {
        double value = 0.0;
        if (!StringToDouble(w, &value)) return false;
        out->push_back(value);
    }
    return true;
}

} // namespace Quor
