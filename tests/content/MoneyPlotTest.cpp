// The money plot of a campaign walk: the table it reads, the faults it names, the picture it
// draws.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/mkcontent/MoneyPlot.h"
#include "tools/mkcontent/Table.h"

namespace {

// Besides its two rows, the table holds a comment line and a header line, and neither comes back
// as a point.
TEST(MoneyPlot, ReadsTheWalkTableAndNamesABadRow) {
    quortest::TempDir dir;
    const std::string path = dir.File("walk.tsv");
    quortest::WriteFile(path, std::string("# the walk\nquest day money\n5 4 11640\n6 7 11935\n"));
    const std::vector<mkcontent::WalkPoint> points = mkcontent::ReadWalkTable(path);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].quest, 6);
    EXPECT_EQ(points[1].day, 7);
    EXPECT_EQ(points[1].money, 11935);

    // Each bad text must throw a ContentError naming the file and line: a row with too few fields,
    // a row with too many, and a file holding only a comment.
    const struct {
        const char* text;
        const char* says;
    } bad[] = {{"5 4 11640\n6 7\n", "walk.tsv:2: wants QUEST DAY MONEY"},
               {"5 4 11640 9\n", "walk.tsv:1: wants QUEST DAY MONEY"},
               {"# nothing\n", "holds no rows"}};
    for (const auto& b : bad) {
        quortest::WriteFile(path, std::string(b.text));
        try {
            mkcontent::ReadWalkTable(path);
            // ADD_FAILURE marks the case failed but lets the loop go on to the next text.
            ADD_FAILURE() << b.text << " was read";
        } catch (const mkcontent::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
}

TEST(MoneyPlot, DrawsAPngOfTheSizeAsked) {
    const std::vector<uint8_t> png = mkcontent::PlotMoney({{5, 4, 11640}, {6, 7, 11935}, {7, 30, 25000}}, 640, 320);
    // The signature takes 8 bytes and IHDR's length and type take 8 more, so its width sits at
    // byte 16 and its height at byte 20; 24 bytes reach the height's end.
    ASSERT_GT(png.size(), 24u);
    const uint8_t signature[] = {0x89, 'P', 'N', 'G'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
    // PNG stores numbers big-endian, so the four bytes are joined high byte first.
    auto word = [&](size_t at) { return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]; };
    EXPECT_EQ(word(16), 640);  // the header's width and height
    EXPECT_EQ(word(20), 320);
}

// The picture carries the rows it shows as its comment, so that the docs' check can tell it was
// drawn from their table; every chunk stays whole (its CRC right) and IEND last.
TEST(MoneyPlot, KeepsTheRowsDrawnAsItsComment) {
    const std::vector<uint8_t> png = mkcontent::PlotMoney({{5, 4, 11640}, {6, 7, 11935}, {7, 30, 25000}}, 640, 320);
    ASSERT_GT(png.size(), 8u);
    auto word = [&](size_t at) { return uint32_t(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]); };
    std::string comment, last;
    int comments = 0;
    // Past the 8-byte signature, each chunk is a 4-byte length, a 4-byte type, its data and a
    // 4-byte CRC, so the next chunk starts 12 + length bytes on.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = word(at);
        // Stops the test before a chunk whose length runs past the buffer is read.
        ASSERT_LE(at + 12 + length, png.size()) << "a chunk runs past the end at " << at;
        const std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
        // The CRC covers the type and the data, length + 4 bytes starting at at + 4.
        EXPECT_EQ(word(at + 8 + length), uint32_t(crc32(0, png.data() + at + 4, uInt(length + 4)))) << type;
        const std::string data(png.begin() + long(at) + 8, png.begin() + long(at + 8 + length));
        if (type == "tEXt" && data.rfind(std::string("Comment") + '\0', 0) == 0) {
            // The keyword "Comment" is 7 letters plus its NUL, so the text starts at byte 8.
            comment = data.substr(8);
            ++comments;
        }
        last = type;
        at += 12 + length;
    }
    EXPECT_EQ(last, "IEND");
    EXPECT_EQ(comments, 1);
    EXPECT_EQ(comment, "5 4 11640\n6 7 11935\n7 30 25000\n");
}

} // namespace
