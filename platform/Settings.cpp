// The settings files. Format: a first line "QuorSettings 1", then one line per value:
// "<name>=<type> <data>", where the name and string data are percent-escaped, a DWORD is
// written in decimal and other types as "hex<type>" with hexadecimal bytes. Any line that does
// not parse makes the whole file count as empty, so a damaged file gives the callers their
// defaults; it is kept as ".bak" when the next change replaces it. Each file is read once and
// kept, and read again only when something else changes it.
#include "platform/Settings.h"

#include "platform/Files.h"
#include "platform/Sys.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace plat {

namespace {

const char kHeader[] = "QuorSettings 1";

std::mutex gSettingsMutex;

struct Value {
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

using ValueMap = std::map<std::string, Value>;

std::string ConfigFolder()
{
    std::string folder = GetEnv("XDG_CONFIG_HOME");
    if (folder.empty()) {
        std::string home = GetEnv("HOME");
        folder = (home.empty() ? std::string(".") : home) + "/.config";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool SplitKeyPath(const std::string& keyPath, std::vector<std::string>* parts)
{
    parts->clear();
    std::string part;
    for (size_t i = 0; i <= keyPath.size(); ++i) {
        if (i == keyPath.size() || keyPath[i] == '\\' || keyPath[i] == '/') {
            if (part.empty() || part == "." || part == "..")
                return false;
            parts->push_back(part);
            part.clear();
        } else {
            part += keyPath[i];
        }
    }
    return !parts->empty();
}

const char kHex[] = "0123456789ABCDEF";

std::string Escape(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c <= 32 || c >= 127 || c == '%' || c == '=') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Unescape(const std::string& text, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        if (text.size() - i < 3)
            return false;
        int high = HexDigit(text[i + 1]);
        int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        *out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

bool ParseNumber(const std::string& text, uint32_t* number)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > 0xFFFFFFFFull)
        return false;
    *number = uint32_t(value);
    return true;
}

bool ParseLine(const std::string& line, SettingRecord* record)
{
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    size_t space = line.find(' ', eq);
    if (space == std::string::npos)
        return false;
    if (!Unescape(line.substr(0, eq), &record->name))
        return false;
    std::string type = line.substr(eq + 1, space - eq - 1);
    std::string data = line.substr(space + 1);
    record->data.clear();
    if (type == "dword") {
        uint32_t number = 0;
        if (!ParseNumber(data, &number))
            return false;
        record->type = SETTING_DWORD;
        for (int i = 0; i < 4; ++i)
            record->data.push_back(uint8_t(number >> (8 * i)));
        return true;
    }
    if (type == "sz") {
        std::string text;
        if (!Unescape(data, &text))
            return false;
        record->type = SETTING_STRING;
        record->data.assign(text.begin(), text.end());
        return true;
    }
    if (type.rfind("hex", 0) == 0) {
        if (!ParseNumber(type.substr(3), &record->type) || data.size() % 2 != 0)
            return false;
        for (size_t i = 0; i < data.size(); i += 2) {
            int high = HexDigit(data[i]);
            int low = HexDigit(data[i + 1]);
            if (high < 0 || low < 0)
                return false;
            record->data.push_back(uint8_t(high * 16 + low));
        }
        return true;
    }
    return false;
}

// What a key's file held when it was last read or written, and how the file stood then: it is
// read again only when something else has replaced or changed it since.
struct KeyFile {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t changed = 0; // ns
    ValueMap values;
    std::string error; // why a file that exists gave no values; empty when it gave them
};

std::map<std::string, KeyFile> gKeyFiles;

void Stamp(const std::string& path, KeyFile* file)
{
    struct stat st;
    file->exists = lstat(path.c_str(), &st) == 0;
    file->device = file->exists ? st.st_dev : 0;
    file->inode = file->exists ? st.st_ino : 0;
    file->size = file->exists ? st.st_size : 0;
    file->changed = file->exists ? int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
}

bool SameStamp(const KeyFile& a, const KeyFile& b)
{
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.changed == b.changed;
}

// The values of a key's file (the one read kept while the file stays as it was); none when it is
// missing, and none with error saying why when it cannot be read or parsed. Call with the lock.
KeyFile& Load(const std::string& path)
{
    KeyFile now;
    Stamp(path, &now);
    auto known = gKeyFiles.find(path);
    if (known != gKeyFiles.end() && SameStamp(known->second, now))
        return known->second;
    KeyFile& file = gKeyFiles[path];
    file = now;
    if (!now.exists)
        return file;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, &bytes, &why, MaxFileSize(FileKind::Settings))) {
        // A name that vanished in between is a missing file; anything else a damaged one.
        if (errno == ENOENT)
            file.exists = false;
        else
            file.error = why;
        return file;
    }
    std::vector<SettingRecord> records;
    if (!ParseSettingsText(std::string(bytes.begin(), bytes.end()), &records)) {
        file.error = path + ": not a settings file";
        return file;
    }
    for (SettingRecord& record : records)
        file.values[record.name] = Value{record.type, std::move(record.data)};
    return file;
}

std::string Serialise(const ValueMap& values);

// Writes the values as the key's file. A file there that gave no values (unreadable, damaged,
// or of another kind) is first moved aside as path + ".bak" (never over an earlier one); when
// it cannot be, nothing is written. Call with the lock.
bool Store(const std::string& path, KeyFile& file, const ValueMap& values, std::string* error)
{
    std::string text = Serialise(values);
    if (int64_t(text.size()) > MaxFileSize(FileKind::Settings)) {
        if (error)
            *error = path + ": the settings would take more than " +
                     std::to_string(MaxFileSize(FileKind::Settings)) + " bytes";
        return false;
    }
    if (file.exists && !file.error.empty()) {
        std::string kept;
        if (!MoveAside(path, ".bak", &kept, error))
            return false;
        DebugOutput(("Settings: " + file.error + "; kept as " + kept + "\n").c_str());
    }
    if (!WriteWholeFile(path, text.data(), text.size(), error)) {
        // What the disk holds now is not known: read it again next time.
        gKeyFiles.erase(path);
        return false;
    }
    file.values = values;
    file.error.clear();
    Stamp(path, &file);
    return true;
}

std::string Serialise(const ValueMap& values)
{
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [name, value] : values) {
        text += Escape(name) + "=";
        if (value.type == SETTING_DWORD && value.data.size() == 4) {
            uint32_t number = uint32_t(value.data[0]) | uint32_t(value.data[1]) << 8 |
                              uint32_t(value.data[2]) << 16 | uint32_t(value.data[3]) << 24;
            text += "dword " + std::to_string(number);
        } else if (value.type == SETTING_STRING) {
            text += "sz " + Escape(std::string(value.data.begin(), value.data.end()));
        } else {
            text += "hex" + std::to_string(value.type) + " ";
            for (uint8_t b : value.data) {
                text += kHex[b >> 4];
                text += kHex[b & 15];
            }
        }
        text += "\n";
    }
    return text;
}

bool MakeFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos == folder.size() || folder[pos] == '/') {
            std::string path = folder.substr(0, pos);
            if (!IsDirectory(path))
                MakeDirectory(path);
        }
    }
    return IsDirectory(folder);
}

} // namespace

bool ParseSettingsText(const std::string& text, std::vector<SettingRecord>* records)
{
    records->clear();
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            if (line != kHeader)
                return false;
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        SettingRecord record;
        if (!ParseLine(line, &record))
            return false;
        records->push_back(std::move(record));
    }
    return !first;
}

std::string SettingsFilePath(const std::string& keyPath)
{
    std::vector<std::string> parts;
    if (!SplitKeyPath(keyPath, &parts))
        return std::string();
    std::string path = ConfigFolder();
    for (const std::string& part : parts)
        path += "/" + part;
    return path + ".settings";
}

bool SettingsRead(const std::string& keyPath, const std::string& valueName, uint32_t* type,
                  std::vector<uint8_t>* data, std::string* error)
{
    std::string path = SettingsFilePath(keyPath);
    if (path.empty())
        return false;
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    const KeyFile& file = Load(path);
    if (error && !file.error.empty())
        *error = file.error;
    auto it = file.values.find(valueName);
    if (it == file.values.end())
        return false;
    if (type)
        *type = it->second.type;
    if (data)
        *data = it->second.data;
    return true;
}

bool SettingsWrite(const std::string& keyPath, const std::string& valueName, uint32_t type,
                   const void* data, size_t length, std::string* error)
{
    std::string path = SettingsFilePath(keyPath);
    if (path.empty()) {
        if (error)
            *error = "invalid settings key \"" + keyPath + "\"";
        return false;
    }
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    KeyFile& file = Load(path);
    ValueMap values = file.values;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    Value wanted{type, bytes ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>()};
    // A value the file holds already leaves the file as it is: the end of a run writes every
    // setting, mostly unchanged, and each file written waits for the disk.
    if (auto held = values.find(valueName);
        held != values.end() && held->second.type == wanted.type && held->second.data == wanted.data)
        return true;
    values[valueName] = std::move(wanted);
    std::string folder = path.substr(0, path.rfind('/'));
    if (!MakeFolders(folder)) {
        if (error)
            *error = "cannot create the folder " + folder;
        return false;
    }
    return Store(path, file, values, error);
}

bool SettingsErase(const std::string& keyPath, const std::string& valueName)
{
    std::string path = SettingsFilePath(keyPath);
    if (path.empty())
        return false;
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    KeyFile& file = Load(path);
    ValueMap values = file.values;
    if (values.erase(valueName) == 0)
        return false;
    return Store(path, file, values, nullptr);
}

} // namespace plat
