/*
 * Reads and writes the small text record of a restored profile: a head line, a backup line and one
 * or two save lines. Each fingerprint is written as sixteen lower-case hex digits. Fingerprint
 * hashes a profile's encoded bytes with its slot set to 0 and the current mark off, so the same
 * save matches in any slot.
 */
#include "game/shell/RestoredProfile.h"

#include "game/shell/ProfileFile.h"

#include <algorithm>
#include <cstdio>

namespace Quor {

namespace {

constexpr const char* kHead = "restored profile";

std::string Hex(uint64_t value)
{
    char text[17];
    // Zero-padded so every value is exactly sixteen digits, which ReadHex demands; 17 bytes leave
    // room for the terminator.
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Sixteen lower-case hex digits after the label and a space, nothing else on the line.
bool ReadHex(const std::string& line, const std::string& label, uint64_t* value)
{
    if (line.size() != label.size() + 1 + 16 || line.compare(0, label.size(), label) != 0 || line[label.size()] != ' ')
        return false;
    uint64_t read = 0;
    for (size_t i = label.size() + 1; i < line.size(); ++i) {
        const char c = line[i];
        // Upper-case digits are rejected, so only text in Hex's own form reads back; backup
        // 00000000000000ff gives 255.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        read = read << 4 | uint64_t(digit);
    }
    *value = read;
    return true;
}

} // namespace

uint64_t RestoredProfile::Fingerprint(const PlayerProfile& profile)
{
    // The slot and the current mark are where the save is, not what it is (as SameSave).
    PlayerProfile placed = profile;
    placed.slotIndex = 0;
    uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
    for (uint8_t byte : EncodePlayerProfile(placed, false)) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool RestoredProfile::Holds(uint64_t save) const
{
    return std::find(saves.begin(), saves.end(), save) != saves.end();
}

std::string RestoredProfile::Text() const
{
    std::string text = std::string(kHead) + "\nbackup " + Hex(backup) + "\n";
    for (uint64_t save : saves)
        text += "save " + Hex(save) + "\n";
    return text;
}

bool RestoredProfile::Read(const std::vector<uint8_t>& bytes, RestoredProfile* record)
{
    // A last byte other than a newline means an unfinished line, and the file is refused rather
    // than read in part.
    if (bytes.size() > size_t(kMaxFileSize) || bytes.empty() || bytes.back() != '\n')
        return false;
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t byte : bytes) {
        if (byte == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += char(byte);
        }
    }
    // Three lines at least (head, backup, one save) and at most 2 + kMaxSaves = 4.
    if (lines.size() < 3 || lines.size() > 2 + kMaxSaves || lines[0] != kHead)
        return false;
    RestoredProfile read;
    if (!ReadHex(lines[1], "backup", &read.backup))
        return false;
    for (size_t i = 2; i < lines.size(); ++i) {
        uint64_t save = 0;
        if (!ReadHex(lines[i], "save", &save))
            return false;
        read.saves.push_back(save);
    }
    *record = std::move(read);
    return true;
}

} // namespace Quor
