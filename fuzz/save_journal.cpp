// Feeds arbitrary bytes to the reader of a save's record: whatever it takes names only plain names
// of the save's own files, beside the files they lead to only files of the shape a save makes,
// and sums of the bytes only of that shape.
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
        // Sums: none (a record of an older kind), or one of the new bytes and one of the old
        // contents exactly when they were kept, each "<size>-<16 hex digits>".
        const auto summed = [](const std::string& sum) {
            const size_t dash = sum.find('-');
            return dash != std::string::npos && dash > 0 && sum.size() == dash + 17 &&
                   sum.find_first_not_of("0123456789") == dash &&
                   sum.find_first_not_of("0123456789abcdef", dash + 1) == std::string::npos;
        };
        if (!e.newSum.empty() || !e.oldSum.empty())
            if (!summed(e.newSum) || e.aside.empty() != e.oldSum.empty() || (!e.oldSum.empty() && !summed(e.oldSum)))
                std::abort();
    }
    return 0;
}
