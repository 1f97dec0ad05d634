// How a screenshot is held against its stored picture: each channel may stray by a few steps
// (the X server's colour depth, a library's rounding), and a bounded number of pixels may stray
// further; what differs is drawn into a picture of its own beside the run's output. A stored
// picture keeps only the part of the screen its test compares, with its place on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xdesk {

// A rectangle of the screen left out of a comparison.
struct Mask {
    int x, y, w, h;
};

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
// Adds the pixels [first, end) of two pictures of the same size to a comparison, as
// CompareScreens compares them (which is this over the whole picture).
void CompareRun(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, size_t first, size_t end,
                const Tolerance& tolerance, ScreenDifference& d);

// The picture of the difference: the wanted picture dimmed to grey, with the pixels beyond the
// tolerance in red and those within it but not equal in yellow.
std::vector<uint32_t> DifferencePicture(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                                        const Tolerance& tolerance);

// Writes got-, want- and diff- pictures of `name` (`width` pixels a row) into the test's pictures
// folder (quortest::PicturesFolder, kept should the test fail), and says in one line how they
// differ and where the pictures are kept.
std::string ReportDifference(const std::string& name, const std::vector<uint32_t>& got,
                             const std::vector<uint32_t>& want, const Tolerance& tolerance, int width = 1024);

// Sets the masked pixels of a picture `width` pixels wide to `value` (black unless given).
void ApplyMasks(std::vector<uint32_t>& px, const std::vector<Mask>& masks, int width = 1024,
                uint32_t value = 0xFF000000u);

// A pixel of a stored screen that was not stored (its test left it out) is clear: alpha 0.
constexpr uint32_t kNotStored = 0;

// The smallest rectangle of a `width` x `height` screen that holds every pixel the masks leave;
// empty (w and h 0) when they leave none.
Mask KeptPart(const std::vector<Mask>& masks, int width = 1024, int height = 768);

// A stored screen: the part of the screen (within `width` x `height`) at `part`, written as a
// picture of that size with its place as the picture's offset, its pixels opaque but those not
// stored (kNotStored). False when it cannot be written; a reader never meets half a picture.
bool WriteStoredScreen(const std::string& path, const std::vector<uint32_t>& screen, int width, const Mask& part);
// Reads a stored screen back into a whole screen of `width` x `height`: the stored part at its
// place, kNotStored around it; `part` tells where it lies. A picture without an offset is a part
// at 0, 0. False when the file cannot be read or the part does not lie within the screen.
bool ReadStoredScreen(const std::string& path, std::vector<uint32_t>& screen, int width, int height, Mask& part);

// Compares a picture with the stored one at `path` as ReportDifference does, masked, and only
// where the stored one holds pixels; or, when QUOR_UPDATE_GOLDEN is set, stores it there, its
// masked pixels not stored and cut to the part the masks leave (KeptPart): empty when it
// matches, else what differs.
std::string CompareWithStored(const std::string& path, const std::vector<uint32_t>& got, int width,
                              const Tolerance& tolerance = {}, const std::vector<Mask>& masks = {});

} // namespace xdesk
