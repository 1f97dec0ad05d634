// What a test window shows: its area of a display's primary surface, read back through an
// off-screen copy.
#pragma once

#include <cstdint>
#include <vector>

namespace Quor {
class DDInterface;
}

namespace quortest {

// The w x h area of the primary surface under the client area of `window`, as the copy's rows
// (its pitch times h bytes); empty, with the failure recorded, when no copy could be made or read.
std::vector<uint8_t> WindowPixels(Quor::DDInterface& display, uint32_t window, int w, int h);

} // namespace quortest
