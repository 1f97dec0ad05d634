// Feeds arbitrary bytes to the reader of a save's record: whatever it takes names only files of
// the shape a save makes beside the files it names.
#include "platform/FileTransaction.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<plat::FileTransaction::Entry> entries;
    const plat::FileTransaction::Stage stage = plat::FileTransaction::Parse(bytes, ".", [](const std::string& name) { return name == "P0.dat" || name == "P0.dat.bak"; }, &entries);
    if (stage == plat::FileTransaction::Stage::Foreign)
        return 0;
    for (const plat::FileTransaction::Entry& e : entries) {
        const size_t slash = e.target.rfind('/');
        const std::string name = slash == std::string::npos ? e.target : e.target.substr(slash + 1);
        const std::string tempName = e.temp.substr(e.temp.rfind('/') == std::string::npos ? 0 : e.temp.rfind('/') + 1);
        if (e.target.empty() || e.temp.size() > size || !plat::IsSideFileOf(tempName, name, plat::kNewSuffix))
            std::abort();
    }
    return 0;
}
