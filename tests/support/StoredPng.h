// Pictures kept in the tree (the tests' stored pictures and the README's screenshots) written as
// small as a PNG reader allows: the smallest of a few lossless encodings, read back by any reader
// pixel for pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quortest {

// The PNG bytes of a picture of 0xAARRGGBB pixels, `w` x `h`: colour-mapped when it has no more
// than 256 different pixels, else true colour (with alpha only when a pixel is not opaque); of
// the row filters tried, the one that compresses best. Its place on a screen (`x`, `y`) goes
// into an oFFs chunk when it is not 0, 0. Empty when libpng cannot write it. The same picture
// gives the same bytes.
std::vector<unsigned char> EncodeStoredPng(const std::vector<uint32_t>& px, int w, int h, int x = 0, int y = 0);

// Writes EncodeStoredPng's bytes to `path`, beside it first and renamed over, so that a reader
// never meets half a picture; false when it cannot.
bool WriteStoredPng(const std::string& path, const std::vector<uint32_t>& px, int w, int h, int x = 0, int y = 0);

} // namespace quortest
