// The save file of a player profile, "P<slot>.dat" in the user's data folder: one bit stream of
// fixed-width fields (least significant bit first), bools as bytes, texts with a 16-bit length
// and doubles as six-decimal texts, then the twelve lists. Encoding, decoding in place, the
// path, and the two hidden account names applied after a profile is read.
#pragma once

#include "game/shell/PlayerProfile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quor {

// Longest list the file holds: counts are 16 bits. A longer list saves its newest entries.
constexpr size_t kMaxProfileListEntries = 65535;
// Most targets one quest keeps in the file.
constexpr size_t kMaxProfileQuestTargets = 31;
// Most units of one material, or pieces of one stock entry, that the file holds (16 bits): the
// supplier and production stop there rather than let a save cut the count.
constexpr int32_t kMaxStoredCount = 65535;

// The bytes of the save file; current marks the profile of the current slot. Values wider than
// their field are clamped to the field's range.
std::vector<uint8_t> EncodePlayerProfile(const PlayerProfile& profile, bool current);

// Reads save-file bytes into the profile: the fields in place, each list emptied and read anew
// (a repeated map key keeps its first entry); gameOverCounter is left alone. Reads past the end
// give zeros, empty texts and empty lists; a list count the file cannot back keeps only the
// entries the file holds whole, and the lists after it read empty. Returns the current-slot
// flag of the file. *fit (when given) says whether the bytes held every field and nothing after
// the last.
enum class ProfileFit { Whole, Short, Overlong };
bool DecodePlayerProfile(const uint8_t* data, size_t size, PlayerProfile& profile, ProfileFit* fit = nullptr);

// The six-decimal text of a double, whatever the process locale.
std::string FormatProfileDouble(double value);

// The two hidden account names change a profile read under them (name compared byte for byte);
// true when one matched.
bool ApplyHiddenAccount(PlayerProfile& profile);
// The hidden names and the names their profiles receive.
extern const char* const kHiddenAccountNames[2];
extern const char* const kHiddenAccountNewNames[2];

// The folder of the five save files (no trailing separator), the file of a slot, and the record
// of a save of several of them (plat::FileTransaction).
std::string PlayerProfileFolder();
std::string PlayerProfilePath(int slot);
std::string PlayerProfileJournalPath();
// Whether a name of that folder is one of the files that record may replace: P0.dat to P4.dat and
// their backups.
bool IsPlayerProfileSaveName(const std::string& name);

// Whether two profiles are one save: the same bytes in the file, wherever the slot.
bool SameSave(const PlayerProfile& a, const PlayerProfile& b);

} // namespace Quor
