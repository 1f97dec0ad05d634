// Text, number, path and folder helpers.
#include "app/Common.h"

#include "platform/Files.h"
#include "platform/Sys.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Quor {

namespace {

// Stays empty until SetAppDataFolder stores a folder, which it does only when IsVistaOrLater is
// true. GetAppDataFolder returns a copy of it.
std::string gAppDataFolder;

// Holds one cached version answer. asked is set only after a successful query, so after a failed
// query the next call asks the system again.
struct CachedAnswer {
    bool asked = false;
    bool value = false;
};
CachedAnswer gIs9x;
CachedAnswer gIsVista;

bool AskVersion(plat::OSVersion* version)
{
    // The second query, with the flag false, runs only when the first one fails. The result is
    // true when either query fills version.
    return plat::GetOSVersion(version, true) || plat::GetOSVersion(version, false);
}

bool IsSep(char c)
{
    return c == '\\' || c == '/';
}

size_t LastSep(const std::string& path)
{
    return path.find_last_of("\\/");
}

// The longest entity name XMLEntityChar knows ("quot", "apos", "nbsp").
constexpr size_t kLongestEntity = 4;

// The text between the '&'s is copied a run at a time. The ';' that ends an entity is the first
// one after its '&'; it is looked up again only once the text read has passed it, and a name
// longer than any entity's is passed over unread, so decoding stays linear in the text.
template <typename Str>
Str XMLDecode(const Str& text)
{
    Str result;
    const size_t n = text.size();
    size_t amp = text.find('&');
    // A text without any '&' is returned as it is, and no copy is built.
    if (amp == Str::npos)
        return text;
    result.reserve(n);
    size_t copied = 0;
    size_t semi = text.find(';', amp + 1);
    for (; amp != Str::npos; amp = text.find('&', amp + 1)) {
        // This runs when the ';' found for an earlier '&' lies before this '&'. For "&&lt;", the
        // '&' at 0 finds the ';' at 4 and fails as "&lt", and the '&' at 1 then reuses that same
        // ';'.
        if (semi != Str::npos && semi < amp)
            semi = text.find(';', amp + 1);
        if (semi == Str::npos)
            break;
        const size_t length = semi - amp - 1;
        // A name longer than four characters cannot be an entity, so it is skipped and its
        // characters are never copied into name.
        if (length > kLongestEntity)
            continue;
        // name is not terminated: XMLEntityChar compares exactly length characters. An empty name
        // ("&;") matches no entity.
        char name[kLongestEntity];
        bool narrow = true;
        for (size_t k = 0; k < length && narrow; ++k) {
            const auto c = text[amp + 1 + k];
            // A character outside 0 to 127 cannot name an entity. This covers negative values for
            // a signed char and values above 127 in wide text. The '&' is then kept as text.
            narrow = c >= 0 && c <= 127;
            name[k] = static_cast<char>(c);
        }
        const int decoded = narrow ? XMLEntityChar(name, length) : -1;
        if (decoded < 0)
            continue;
        // For "a&lt;b", this appends "a" and the decoded '<', copied becomes 5, and the final
        // append adds "b", giving "a<b".
        result.append(text, copied, amp - copied);
        result += static_cast<typename Str::value_type>(decoded);
        copied = semi + 1;
        // The next '&' is searched for after this entity's ';', so the decoded name is never read
        // again.
        amp = semi;
    }
    result.append(text, copied, n - copied);
    return result;
}

} // namespace

bool IsWindows9x()
{
    if (!gIs9x.asked) {
        plat::OSVersion version;
        if (!AskVersion(&version))
            return false;
        // The answer is stored, and asked set, only after AskVersion has succeeded.
        gIs9x.value = version.platformId == 1;
        gIs9x.asked = true;
    }
    return gIs9x.value;
}

bool IsVistaOrLater()
{
    if (!gIsVista.asked) {
        plat::OSVersion version;
        if (!AskVersion(&version))
            return false;
        gIsVista.value = version.major >= 6;
        gIsVista.asked = true;
    }
    return gIsVista.value;
}

std::string GetAppDataFolder()
{
    return gAppDataFolder;
}

void SetAppDataFolder(const std::string& folder)
{
    // On systems before Vista the folder stays empty, so names built on it land in the current
    // folder. A folder that is set always ends in a separator.
    if (IsVistaOrLater())
        gAppDataFolder = AddTrailingSlash(folder);
}

std::string StringToUpper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string StringToLower(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string ToUpperCopy(const std::string& text)
{
    return StringToUpper(text);
}

std::wstring StringToWString(const std::string& text)
{
    std::wstring result;
    result.reserve(text.size());
    // Each byte becomes the character with the same code, so byte 0xE9 gives L'\xE9'. Multi-byte
    // sequences are not joined.
    for (char c : text)
        result += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return result;
}

std::string WStringToString(const std::wstring& text)
{
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        // The c < 0 test matters where wchar_t is signed.
        if (c < 0 || c > 255)
            return std::string();
        result += static_cast<char>(c);
    }
    return result;
}

std::string CopyString(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::string StringTrim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    // Because end never drops below begin, a text of only spaces gives the empty string.
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

bool StringToInt(const std::string& text, int* value)
{
    *value = 0;
    if (text.empty())
        return false;
    bool negative = text[0] == '-';
    uint32_t result = 0; // 32-bit arithmetic that wraps
    uint32_t radix = 10;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (radix == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (radix == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit >= 0) {
            // The result wraps modulo 2^32. For "0x1F": '0' gives 0, the 'x' at index 1 switches
            // to base 16, then '1' and 'F' give 31.
            result = result * radix + static_cast<uint32_t>(digit);
        } else if ((c == 'x' || c == 'X') && i == 1 && result == 0) {
            radix = 16;
        } else {
            *value = 0;
            return false;
        }
    }
    // 0u - result negates modulo 2^32, so "-2147483648" becomes INT_MIN without signed overflow.
    if (negative)
        result = 0u - result;
    *value = static_cast<int>(result);
    return true;
}

bool StringToDouble(const std::string& text, double* value)
{
    *value = 0.0;
    if (text.empty())
        return false;
    size_t start = text[0] == '-' ? 1 : 0;
    bool point = false;
    bool digits = false;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // The digits are converted as a whole, so that a decimal fraction gives the nearest double
    // ("0.75" is exactly 0.75, "0.1" the same double as the literal 0.1).
    double result = 0.0;
    if (digits)
        std::from_chars(text.data() + start, text.data() + text.size(), result);
    *value = start ? -result : result;
    return true;
}

std::string IntToString(int value)
{
    return StrFormat("%d", value);
}

std::string ListedWithAnd(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

std::string CommaSeparate(int value)
{
    // The value is widened to long long so that negating INT_MIN fits: -2147483648 gives
    // "-2,147,483,648".
    long long magnitude = value;
    if (magnitude < 0)
        magnitude = -magnitude;
    std::string digits = std::to_string(magnitude);
    std::string result;
    result.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0)
        result.push_back('-');
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before digit i when the number of digits left is a multiple of three. With
        // 10 digits, that is before i = 1, 4 and 7.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result.push_back(',');
        result.push_back(digits[i]);
    }
    return result;
}

std::string VFormat(const char* format, va_list args)
{
    const int kFirstLimit = 160;
    const int kMaxTry = 1000000;
    char small[kFirstLimit + 4];
    // Every attempt formats from its own copy of the argument list.
    va_list attempt;
    va_copy(attempt, args);
    // vsnprintf returns the full length even when it truncates, so this one call both formats
    // short text and measures long text.
    int needed = std::vsnprintf(small, kFirstLimit + 1, format, attempt);
    va_end(attempt);
    if (needed < 0)
        return std::string();
    if (needed <= kFirstLimit)
        return std::string(small, static_cast<size_t>(needed));

    int size = kFirstLimit;
    // For needed = 500, size goes from 160 to 320 to 640, and the heap buffer holds 641 bytes. The
    // doubling stops once size reaches kMaxTry, so the largest size is 1,310,720.
    while (needed > size && size < kMaxTry)
        size *= 2;
    std::vector<char> heap(static_cast<size_t>(size) + 1);
    va_copy(attempt, args);
    int written = std::vsnprintf(heap.data(), heap.size(), format, attempt);
    va_end(attempt);
    if (written < 0)
        return std::string();
    // Beyond the largest size the text is cut there.
    return std::string(heap.data(), static_cast<size_t>(written < size ? written : size));
}

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormat(format, args);
    va_end(args);
    return result;
}

int StrFindNoCase(const char* text, const char* pattern)
{
    // An empty text gives -1 even for an empty pattern, while an empty pattern in a non-empty text
    // matches at 0.
    if (!text || !*text || !pattern)
        return -1;
    size_t textLen = std::strlen(text);
    size_t patLen = std::strlen(pattern);
    if (patLen > textLen)
        return -1;
    for (size_t i = 0; i + patLen <= textLen; ++i) {
        size_t k = 0;
        while (k < patLen && std::tolower(static_cast<unsigned char>(text[i + k])) ==
                                 std::tolower(static_cast<unsigned char>(pattern[k])))
            ++k;
        if (k == patLen)
            return static_cast<int>(i);
    }
    return -1;
}

int GetCenteredX(int width)
{
    // The 1024LL keeps the subtraction from overflowing for extreme widths. A width of 200 gives
    // 412; a width above 1024 gives a negative x.
    return static_cast<int>((1024LL - width) / 2);
}

std::string ResolveRelativePath(const std::string& relative, const std::string& base)
{
    // A relative path with a drive letter is returned unchanged, with its separators untouched.
    if (relative.size() >= 2 && relative[1] == ':')
        return relative;
    // Backslashes win if either path holds one, and every separator in the result is changed to
    // the chosen one.
    bool backslash = relative.find('\\') != std::string::npos ||
                     base.find('\\') != std::string::npos;
    const char sep = backslash ? '\\' : '/';

    std::string drive;
    std::string work = base;
    // The drive is split off so that climbing with ".." can never remove it.
    if (work.size() >= 2 && work[1] == ':') {
        drive = work.substr(0, 2);
        work = work.substr(2);
    }
    if (!work.empty() && !IsSep(work.back()))
        work += sep;

    std::string rest = relative;
    // For base "C:\games\x" and relative "..\data\a.png": ".." turns the work path "\games\x\"
    // into "\games\", "data" gives "\games\data\", and the result is "C:\games\data\a.png". Once
    // the work path is empty, any further ".." stays in rest.
    while (!work.empty()) {
        size_t cut = rest.find_first_of("\\/");
        if (cut == std::string::npos)
            break;
        std::string component = rest.substr(0, cut);
        rest = rest.substr(cut + 1);
        if (component == "..") {
            // The work path ends in a separator; its last component starts after the
            // separator before that one.
            size_t start = 0;
            if (work.size() >= 2) {
                size_t prev = work.find_last_of("\\/", work.size() - 2);
                if (prev != std::string::npos)
                    start = prev + 1;
            }
            // When the work path already ends in "..", as with base "..", one more ".." is
            // appended instead of erased.
            if (work.compare(start, work.size() - 1 - start, "..") == 0 &&
                work.size() - 1 - start == 2) {
                work += "..";
                work += sep;
            } else {
                work.erase(start);
            }
        } else if (component.empty()) {
            // A relative path that begins with a separator starts from the root of the base's
            // drive.
            work = std::string(1, sep);
            break;
        } else if (component == ".") {
            // stays where it is
        } else {
            work += component;
            work += sep;
            // Only the leading "..", "." and empty components are resolved. Everything after the
            // first ordinary component is appended as it stands.
            break;
        }
    }

    std::string result = drive + work + rest;
    const char other = sep == '/' ? '\\' : '/';
    for (char& c : result)
        if (c == other)
            c = sep;
    return result;
}

std::string GetFileNameWithoutExt(const std::string& path)
{
    size_t sep = LastSep(path);
    size_t dot = path.rfind('.');
    size_t start = sep == std::string::npos ? 0 : sep + 1;
    // The dot counts only after the last separator: "dir.v2\file" gives "file", and "a\b.tar.gz"
    // gives "b.tar".
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        return path.substr(start, dot - start);
    return path.substr(start);
}

std::string GetFileDir(const std::string& path)
{
    size_t sep = LastSep(path);
    // "C:\x\y.txt" gives "C:\x"; a path with no separator gives the empty string.
    return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSep(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path)
{
    if (path.empty() || IsSep(path.back()))
        return path;
    // A backslash is added even to a path written with '/': "a/b" gives "a/b\".
    return path + '\\';
}

void CreateDirectories(const std::string& path)
{
    // Each prefix before a separator is made in order. "a\b\c" makes "a", then "a\b", then
    // "a\b\c". The i > 0 test skips the empty prefix before a leading separator.
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSep(path[i]) && i > 0)
            plat::MakeDirectory(path.substr(0, i));
    plat::MakeDirectory(path);
}

bool DeleteTree(const std::string& folder)
{
    // Folder names shorter than two characters, such as "" or "\", are refused.
    if (folder.size() < 2)
        return false;
    std::string dir = folder;
    if (!IsSep(dir.back()))
        dir += '\\';
    if (!plat::IsDirectory(dir))
        return false;
    bool ok = true;
    for (const plat::FindData& entry : plat::FindFiles(dir + "*.*")) {
        // A link is removed as a link; what it points to is left alone.
        if (entry.isDirectory && !entry.isLink) {
            // A failure is recorded in ok, but the remaining entries are still deleted.
            if (!DeleteTree(dir + entry.name))
                ok = false;
        } else if (!plat::DeleteFile(dir + entry.name)) {
            ok = false;
        }
    }
    // The folder itself is removed only after its contents, using the name as it was passed in.
    if (!plat::RemoveDirectory(folder))
        ok = false;
    return ok;
}

int64_t GetFileDate(const std::string& path)
{
    std::vector<plat::FindData> found = plat::FindFiles(path);
    // Only the first match counts, so a pattern with wildcards gives the date of the first file
    // found.
    if (found.empty())
        return 0;
    return (found.front().writeTime - 116444736000000000LL) / 10000000LL;
}

int XMLEntityChar(const char* name, size_t length)
{
    static const struct {
        const char* name;
        char value;
    } kEntities[] = {{"lt", '<'},    {"amp", '&'},  {"gt", '>'}, {"quot", '"'},
                     {"apos", '\''}, {"nbsp", ' '}, {"cr", '\n'}};
    // The lengths are compared first, so name need not be terminated. ("lt", 2) gives '<'; ("l",
    // 1) gives -1.
    for (const auto& entity : kEntities)
        if (std::strlen(entity.name) == length && std::memcmp(entity.name, name, length) == 0)
            return entity.value;
    return -1;
}

std::string XMLDecodeString(const std::string& text)
{
    // The narrow and wide decoders share the XMLDecode template, so both follow the same rules.
    return XMLDecode(text);
}

std::wstring XMLDecodeWString(const std::wstring& text)
{
    return XMLDecode(text);
}

} // namespace Quor
