// Every text the game drew during the runs of the desktop tests, read from the files the text
// recorder wrote (one a test, in the folder QUOR_TEXT_WATCH_CHECK names), must stand out from
// the picture it stands on: 4.5 : 1, 3 : 1 for large text. A text's ground in a run is the last
// one recorded for it (the one it stood on longest); over the runs the worst counts. Prints
// the table of every text: the test that showed it, the text, its colour, its rectangle and the
// ratio. The build's test list runs it once, after every desktop test (they share a fixture that
// empties the folder first); run by hand without QUOR_TEXT_WATCH_CHECK it is skipped.
#include "graphics/TextWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Quor::TextWatch;

struct Row {
    std::string screen;
    TextWatch::Seen seen;
};

// Texts known to be recorded over a ground the player never sees them on, each with its reason:
// listed in the table, not counted. Keep this list short and every entry explained.
struct Known {
    uint32_t color;
    int x, y;
    const char* why;
};
const std::vector<Known> kKnown = {};

const Known* KnownOpen(const TextWatch::Seen& seen)
{
    for (const Known& k : kKnown)
        if (seen.mColor.ToInt() == k.color && seen.mRect.mX == k.x && seen.mRect.mY == k.y)
            return &k;
    return nullptr;
}

} // namespace

TEST(TextContrast, EveryTextTheGameDrewIsReadable)
{
    const char* dir = std::getenv("QUOR_TEXT_WATCH_CHECK");
    if (dir == nullptr)
        GTEST_SKIP() << "QUOR_TEXT_WATCH_CHECK names the folder of the recorded texts";
    ASSERT_TRUE(fs::is_directory(dir)) << "no text was recorded in " << dir
                                       << ": the desktop tests write there and must run first";

    // The worst ground of each text, colour and place, with the test that showed it.
    std::map<std::tuple<std::string, uint32_t, int, int>, Row> worst;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt")
            continue;
        const std::string screen = entry.path().stem().string();
        std::ifstream in(entry.path());
        std::string line;
        std::map<std::tuple<std::string, uint32_t, int, int>, Row> last;
        while (std::getline(in, line)) {
            Row row{screen, {}};
            if (!TextWatch::Parse(line, row.seen)) {
                ADD_FAILURE() << entry.path() << ": not a text record: " << line;
                continue;
            }
            last[std::make_tuple(row.seen.mText, row.seen.mColor.ToInt(), row.seen.mRect.mX, row.seen.mRect.mY)] =
                row;
        }
        for (const auto& [key, row] : last) {
            auto it = worst.find(key);
            if (it == worst.end() || row.seen.mRatio < it->second.seen.mRatio)
                worst[key] = row;
        }
    }
    ASSERT_FALSE(worst.empty()) << "no text was recorded in " << dir;

    std::vector<Row> rows;
    for (const auto& [key, row] : worst)
        rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.seen.mRatio < b.seen.mRatio; });
    int below = 0;
    std::printf("%-44s %-32s %-8s %-19s %6s %5s\n", "screen", "text", "colour", "rectangle", "ratio", "needs");
    for (const Row& r : rows) {
        const double needed = TextWatch::Needed(r.seen.mLarge);
        const bool low = r.seen.mRatio < needed;
        const Known* known = low ? KnownOpen(r.seen) : nullptr;
        below += low && known == nullptr ? 1 : 0;
        const std::string rect = std::to_string(r.seen.mRect.mX) + "," + std::to_string(r.seen.mRect.mY) + " " +
                                 std::to_string(r.seen.mRect.mWidth) + "x" + std::to_string(r.seen.mRect.mHeight);
        std::printf("%-44s %-32.32s %02X%02X%02X   %-19s %6.2f %5.1f%s%s\n", r.screen.c_str(),
                    r.seen.mText.c_str(), r.seen.mColor.GetRed(), r.seen.mColor.GetGreen(),
                    r.seen.mColor.GetBlue(), rect.c_str(), r.seen.mRatio, needed,
                    low ? (known ? "  known: " : "  TOO LOW") : "", known ? known->why : "");
    }
    EXPECT_EQ(below, 0) << below << " of " << rows.size()
                        << " texts stand out too little from the picture under them (table above)";
}
