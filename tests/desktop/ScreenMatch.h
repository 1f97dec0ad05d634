// How a screenshot is held against its stored picture: each channel may stray by a few steps
// (the X server's colour depth, a library's rounding), and a bounded number of pixels may stray
// further; what differs is drawn into a picture of its own beside the run's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xdesk {

struct Tolerance {
    int channel = 16;     // the largest difference of red, green or blue that counts as equal
    size_t pixels = 32;   // the pixels that may differ by more
};

// What a comparison found.
struct ScreenDifference {
    size_t pixels = 0;     // pixels beyond the channel tolerance
    size_t first = 0;      // the index of the first of them
    int largest = 0;       // the largest channel difference seen
    bool sizes = true;     // false when the two pictures differ in size
    bool Within(const Tolerance& t) const { return sizes && pixels <= t.pixels; }
};

// Compares two pictures of 0xFFRRGGBB pixels by the tolerance's channel difference.
ScreenDifference CompareScreens(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                                const Tolerance& tolerance);

// The picture of the difference: the wanted picture dimmed to grey, with the pixels beyond the
// tolerance in red and those within it but not equal in yellow.
std::vector<uint32_t> DifferencePicture(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                                        const Tolerance& tolerance);

// The folder where a failed comparison leaves its pictures: below the system's temporary folder,
// one folder per test, kept after the test (its own scratch folder is removed).
std::string DifferenceFolder();

// Writes got-, want- and diff- pictures of `name` (`width` pixels a row) into the difference
// folder, and says in one line how they differ and where the pictures went.
std::string ReportDifference(const std::string& name, const std::vector<uint32_t>& got,
                             const std::vector<uint32_t>& want, const Tolerance& tolerance, int width = 1024);

// Compares a picture with the stored one at `path` as ReportDifference does, or stores it there
// when QUOR_UPDATE_GOLDEN is set: empty when it matches, else what differs.
std::string CompareWithStored(const std::string& path, const std::vector<uint32_t>& got, int width,
                              const Tolerance& tolerance = {});

} // namespace xdesk
