#include "tests/desktop/ScreenMatch.h"

#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace xdesk {

namespace fs = std::filesystem;

namespace {

int ChannelDifference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift : {0, 8, 16})
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

// A name fit for a file: letters, digits, '-', '_' and '.', everything else '_'.
std::string FileName(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            c = '_';
    return name;
}

} // namespace

ScreenDifference CompareScreens(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                                const Tolerance& tolerance)
{
    ScreenDifference d;
    if (got.size() != want.size()) {
        d.sizes = false;
        return d;
    }
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i])
            continue;
        const int channel = ChannelDifference(got[i], want[i]);
        d.largest = std::max(d.largest, channel);
        if (channel > tolerance.channel && d.pixels++ == 0)
            d.first = i;
    }
    return d;
}

std::vector<uint32_t> DifferencePicture(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                                        const Tolerance& tolerance)
{
    std::vector<uint32_t> picture(want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const uint32_t w = want[i];
        const uint32_t grey = (((w >> 16) & 0xFF) + ((w >> 8) & 0xFF) + (w & 0xFF)) / 12;
        picture[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
        if (i >= got.size() || got[i] == w)
            continue;
        picture[i] = ChannelDifference(got[i], w) > tolerance.channel ? 0xFFFF0000u : 0xFFFFFF00u;
    }
    return picture;
}

std::string DifferenceFolder()
{
    std::string test = "outside-a-test";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = std::string(info->test_suite_name()) + "." + info->name();
    return (fs::temp_directory_path() / "quortest-screens" / FileName(test)).string();
}

std::string ReportDifference(const std::string& name, const std::vector<uint32_t>& got,
                             const std::vector<uint32_t>& want, const Tolerance& tolerance, int width)
{
    const ScreenDifference d = CompareScreens(got, want, tolerance);
    if (!d.sizes || got.empty())
        return "the screenshot of " + name + " is not of the stored picture's size";
    const int height = int(got.size() / size_t(width));
    const std::string folder = DifferenceFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string base = FileName(fs::path(name).stem().string()) + ".png";
    quortest::WritePng(folder + "/got-" + base, got, width, height);
    quortest::WritePng(folder + "/want-" + base, want, width, height);
    quortest::WritePng(folder + "/diff-" + base, DifferencePicture(got, want, tolerance), width, height);
    const size_t at = std::min(d.first, got.size() - 1);
    char line[300];
    std::snprintf(line, sizeof line,
                  "%zu pixels differ from %s by more than %d a channel (%zu allowed), the first at %zu,%zu: got "
                  "%06x, want %06x",
                  d.pixels, name.c_str(), tolerance.channel, tolerance.pixels, at % size_t(width), at / size_t(width),
                  got[at] & 0xFFFFFFu, want[at] & 0xFFFFFFu);
    return std::string(line) + " (pictures in " + folder + ": got-, want-, diff-" + base + ")";
}

std::string CompareWithStored(const std::string& path, const std::vector<uint32_t>& got, int width,
                              const Tolerance& tolerance)
{
    const int height = int(got.size() / size_t(width));
    if (std::getenv("QUOR_UPDATE_GOLDEN") != nullptr)
        return quortest::CompareWithGolden(path, got, width, height);
    std::vector<uint32_t> want;
    int w = 0, h = 0;
    if (!quortest::ReadPng(path, want, w, h))
        return "cannot read " + path;
    if (w != width || h != height)
        return path + " is " + std::to_string(w) + " x " + std::to_string(h);
    if (CompareScreens(got, want, tolerance).Within(tolerance))
        return "";
    return ReportDifference(path, got, want, tolerance, width);
}

} // namespace xdesk
