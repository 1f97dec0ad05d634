// One game-data reader on arbitrary bytes: read into tables that already hold a record of every
// kind, then read again over its own result, which must come out the same (a reload on
// unchanged files changes nothing). Compiled once for all the game-data targets
// (fuzz/support/GameDataFuzz.cpp): copying and comparing the tables is most of a target's compile.
#pragma once

#include "game/shell/GameDataLoader.h"

#include <cstddef>
#include <cstdint>

namespace quorfuzz {

// Tables that hold a record of every kind.
Quor::GameTables FilledTables();

// Reads the bytes as the file `fileName` with the reader into filled tables, then again over the
// result; aborts when the second reading changes anything.
int FuzzGameDataReader(const uint8_t* data, size_t size, const char* fileName, Quor::GameDataLoader::Reader reader);

} // namespace quorfuzz
