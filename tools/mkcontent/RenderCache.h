// Rendered music and sounds kept between builds: each file under a key made from everything
// that decides its bytes (its notation, the render settings, the soundfont), so that a piece is
// rendered again only when one of those changed. Several builds may share one folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkcontent {

class RenderCache {
public:
    // An empty folder keeps nothing: every Get misses and Put does nothing.
    explicit RenderCache(std::string folder) : mFolder(std::move(folder)) {}

    // A 64-bit FNV-1a hash of the parts, as 16 hex digits.
    static std::string Key(const std::vector<std::string>& parts);

    bool Get(const std::string& name, const std::string& key, std::vector<uint8_t>& bytes) const;
    // Written whole under a temporary name and renamed into place; a failure throws ContentError.
    void Put(const std::string& name, const std::string& key, const std::vector<uint8_t>& bytes) const;

private:
    std::string Path(const std::string& name, const std::string& key) const;
    std::string mFolder;
};

} // namespace mkcontent
