// The folder of rendered files.
#include "tools/mkcontent/RenderCache.h"

#include <cstdio>
#include <filesystem>

#include "platform/Files.h"
#include "tools/mkcontent/Table.h"

namespace mkcontent {

// Keeps rendered bytes as files in one folder, each named by its table name plus a key hashed from
// the given parts. Get and Put both locate a file through Path, so a changed key simply misses. An
// empty folder turns Get into a miss and Put into nothing.
std::string RenderCache::Key(const std::vector<std::string>& parts) {
    uint64_t h = 1469598103934665603ull;
    for (const std::string& part : parts) {
        for (unsigned char c : part) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull;   // keeps "ab","c" apart from "a","bc"
    }
    char hex[17];
    // Sixteen hex digits plus the terminator exactly fill the 17 bytes.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

std::string RenderCache::Path(const std::string& name, const std::string& key) const {
    std::string flat = name;
    for (char& c : flat)
        if (c == '/') c = '_';
    // For example "music/a.ogg" with key k gives folder/music_a-k.ogg; a name without a dot gets
    // the key at its end.
    const size_t dot = flat.rfind('.');
    return mFolder + "/" + flat.substr(0, dot) + "-" + key + (dot == std::string::npos ? "" : flat.substr(dot));
}

bool RenderCache::Get(const std::string& name, const std::string& key, std::vector<uint8_t>& bytes) const {
    // An empty file read back counts as a miss.
    return !mFolder.empty() && plat::ReadWholeFile(Path(name, key), &bytes) && !bytes.empty();
}

void RenderCache::Put(const std::string& name, const std::string& key, const std::vector<uint8_t>& bytes) const {
    if (mFolder.empty()) return;
    std::error_code ec;
    // Its error is ignored: a folder that cannot be made surfaces as the write failure below.
    std::filesystem::create_directories(mFolder, ec);
    std::string error;
    if (!plat::WriteWholeFile(Path(name, key), bytes.data(), bytes.size(), &error))
        throw ContentError(Path(name, key) + ": " + error);
}

} // namespace mkcontent
