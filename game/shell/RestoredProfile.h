// A damaged slot's last good save brought back into a slot and played on: the save its backup
// holds and the latest saves of the profile carried on from it, so that the slot's note knows
// that profile however far it is played (a new profile of the same name is not it). Kept beside
// the slot's kept files as P<n>.dat.restored, a few text lines, read at every start.
#pragma once

#include "game/shell/PlayerProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quor {

struct RestoredProfile {
    // The save the backup held when the profile was brought back.
    uint64_t backup = 0;
    // The saves of the carried profile the file may hold: the last one known on the disk and,
    // while a save is under way, the one being written (so a save cut short loses nothing).
    std::vector<uint64_t> saves;

    // Who a profile's save is: its bytes in the file, whatever its slot; equal saves, equal
    // fingerprints (SameSave).
    static uint64_t Fingerprint(const PlayerProfile& profile);
    // Whether the save with that fingerprint is the carried profile's.
    bool Holds(uint64_t save) const;

    // The record's text, and the record read from one: false, with *record untouched, for any
    // text that is not of that shape.
    std::string Text() const;
    static bool Read(const std::vector<uint8_t>& bytes, RestoredProfile* record);

    // Most saves a record names, and the most bytes of its file.
    static constexpr size_t kMaxSaves = 2;
    static constexpr int64_t kMaxFileSize = 4096;
};

} // namespace Quor
