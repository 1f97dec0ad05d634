// Feeds arbitrary bytes to the reader of a save's record: whatever it takes names only plain names
// of the save's own files, and beside each only files of the shape a save makes.
#include "platform/FileTransaction.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const auto own = [](const std::string& name) { return name == "P0.dat" || name == "P0.dat.bak"; };
    std::vector<plat::FileTransaction::Entry> entries;
    const plat::FileTransaction::Stage stage = plat::FileTransaction::Parse(bytes, "/saves", own, &entries);
    if (stage == plat::FileTransaction::Stage::Foreign && !entries.empty())
        std::abort();
    for (const plat::FileTransaction::Entry& e : entries) {
        if (!own(e.target) || !plat::IsSideFileOf(e.temp, e.target, plat::kNewSuffix) ||
            (!e.aside.empty() && !plat::IsSideFileOf(e.aside, e.target, plat::kKeptSuffix)))
            std::abort();
    }
    return 0;
}
