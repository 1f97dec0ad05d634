// Feeds arbitrary bytes to the reader of a save's record: whatever it takes names only plain names
// of the save's own files, and beside the files they lead to only files of the shape a save makes.
#include "platform/FileTransaction.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
        // Beside the file the target leads to (through a link, maybe): names of that shape only.
        const auto shaped = [](const std::string& name, const char* suffix) {
            const size_t tail = 7 + std::strlen(suffix);
            return name.size() >= 2 + tail && name[0] == '.' && name.find('/') == std::string::npos &&
                   plat::IsSideFileOf(name, name.substr(1, name.size() - 1 - tail), suffix);
        };
        if (!own(e.target) || !shaped(e.temp, plat::kNewSuffix) || (!e.aside.empty() && !shaped(e.aside, plat::kKeptSuffix)))
            std::abort();
    }
    return 0;
}
