// Feeds arbitrary bytes to the reader of a damaged slot's record of its profile brought back
// (P<n>.dat.restored): what it takes must write back as the same bytes and read again the same.
#include "game/shell/RestoredProfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    Quor::RestoredProfile record;
    if (!Quor::RestoredProfile::Read(bytes, &record))
        return 0;
    if (record.saves.empty() || record.saves.size() > Quor::RestoredProfile::kMaxSaves)
        std::abort();
    const std::string text = record.Text();
    if (std::vector<uint8_t>(text.begin(), text.end()) != bytes)
        std::abort();
    return 0;
}
