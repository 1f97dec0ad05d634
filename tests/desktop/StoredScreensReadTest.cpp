// The stored screens of the X runs read as a player reads them, by OCR (tesseract): no word on
// any of them is shaped like a resource id, and each main-menu button says what it does. The
// README's screenshots are stored screens of the X runs, kept the same.
#include "tests/desktop/GameOnX.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool HaveTesseract()
{
    return std::system("tesseract --version >/dev/null 2>&1") == 0;
}

// The words tesseract reads on a PNG, or the error it gave.
std::vector<std::string> Read(const std::string& png, const std::string& mode, std::string* error)
{
    const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + png + "' stdout --psm " + mode + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *error = "cannot run tesseract";
        return {};
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        text.append(buffer, n);
    if (pclose(pipe) != 0)
        *error = "tesseract failed on " + png;
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A part of a picture made ready for reading: grey, dark writing on a light ground, three
// times larger.
std::vector<uint32_t> ForReading(const std::vector<uint32_t>& px, int w, int x0, int y0, int cw, int ch)
{
    std::vector<int> grey;
    long sum = 0;
    for (int y = y0; y < y0 + ch; ++y)
        for (int x = x0; x < x0 + cw; ++x) {
            const uint32_t p = px[size_t(y) * size_t(w) + size_t(x)];
            const int v = int(((p >> 16) & 255) * 299 + ((p >> 8) & 255) * 587 + (p & 255) * 114) / 1000;
            grey.push_back(v);
            sum += v;
        }
    const bool darkGround = sum / long(grey.size()) < 128;
    const int scale = 3;
    std::vector<uint32_t> out(size_t(cw * scale) * size_t(ch * scale));
    for (int y = 0; y < ch * scale; ++y)
        for (int x = 0; x < cw * scale; ++x) {
            int v = grey[size_t(y / scale) * size_t(cw) + size_t(x / scale)];
            if (darkGround)
                v = 255 - v;
            out[size_t(y) * size_t(cw * scale) + size_t(x)] = 0xFF000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
        }
    return out;
}

// The picture in black and white: black where it is lighter than 'above' (light writing), or
// darker than 'below' (dark writing), white elsewhere.
std::vector<uint32_t> Binarized(const std::vector<uint32_t>& px, int above, int below)
{
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t p = px[i];
        const int v = int(((p >> 16) & 255) * 299 + ((p >> 8) & 255) * 587 + (p & 255) * 114) / 1000;
        out[i] = (above > 0 ? v >= above : v <= below) ? 0xFF000000u : 0xFFFFFFFFu;
    }
    return out;
}

TEST(StoredScreensRead, NoWordIsAResourceId)
{
    if (!HaveTesseract())
        GTEST_SKIP() << "tesseract is not installed (tools/install-deps.sh installs tesseract-ocr)";
    // The data editor's screens are left out: the editor lists the picture names the game data
    // refers to ("S_3"), as data to edit.
    std::vector<std::string> pictures;
    const fs::path data = fs::path(QUOR_TEST_DATA_DIR);
    for (const fs::path& folder : {data / "desktop", data.parent_path().parent_path() / "docs"})
        if (fs::is_directory(folder))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file() && entry.path().extension() == ".png" &&
                    entry.path().parent_path() != data / "desktop" / "editor")
                    pictures.push_back(entry.path().string());
    std::sort(pictures.begin(), pictures.end());
    ASSERT_GT(pictures.size(), 50u);

    // Upper-case letters and digits joined by '_', such as "GM_BG_IP0" or "TN_DOW".
    // A whole word of capitals and underscores: a label half covered by a moving figure's mask can
    // read as "L_Cilag", which is no id.
    const std::regex id("(^|[^A-Za-z0-9])[A-Z][A-Z0-9]*(_[A-Z0-9]+)+(?![a-z])");
    // Each screen is read twice, for its light writing and for its dark writing.
    quortest::TempDir dir;
    std::mutex lock;
    std::vector<std::string> found, errors;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < pictures.size(); i = next++) {
            std::vector<uint32_t> px;
            int w = 0, h = 0;
            std::string error;
            std::vector<std::string> words;
            if (!quortest::ReadPng(pictures[i], px, w, h))
                error = "cannot read " + pictures[i];
            // What a stored screen left out (clear) reads as neither light nor dark writing.
            for (uint32_t& p : px)
                if (p >> 24 == 0)
                    p = 0xFF808080u;
            for (int light = 0; light < 2 && error.empty(); ++light) {
                const std::string png = dir.File(std::to_string(i) + "-" + std::to_string(light) + ".png");
                if (!quortest::WritePng(png, Binarized(px, light ? 192 : 0, 64), w, h)) {
                    error = "cannot write " + png;
                    break;
                }
                for (const std::string& word : Read(png, "11", &error))
                    words.push_back(word);
            }
            std::lock_guard<std::mutex> guard(lock);
            if (!error.empty())
                errors.push_back(error);
            for (const std::string& word : words) {
                std::smatch match;
                if (std::regex_search(word, match, id))
                    found.push_back(fs::relative(pictures[i], data.parent_path().parent_path()).string() + ": " + word);
            }
        }
    };
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back(work);
    for (std::thread& t : readers)
        t.join();
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::string list;
    for (const std::string& f : found)
        list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << "words shaped like resource ids:" << list;
}

TEST(StoredScreensRead, MainMenuButtonsSayWhatTheyDo)
{
    if (!HaveTesseract())
        GTEST_SKIP() << "tesseract is not installed (tools/install-deps.sh installs tesseract-ocr)";
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(quortest::ReadPng(std::string(QUOR_TEST_DATA_DIR) + "/desktop/menus/main.png", px, w, h));
    ASSERT_EQ(w, 1024);
    // The buttons along the bottom of the main menu, 140 x 100 each, and what each does.
    const struct {
        int x, y;
        const char* words;
    } buttons[] = {{15, 646, "Play"},      {187, 646, "Options"},      {353, 646, "Awards"},
                   {537, 646, "Profiles"}, {695, 646, "High Scores"}, {882, 646, "Quit"}};
    quortest::TempDir dir;
    for (const auto& b : buttons) {
        const std::string png = dir.File(std::string(b.words) + ".png");
        ASSERT_TRUE(quortest::WritePng(png, ForReading(px, w, b.x, b.y, 140, 100), 140 * 3, 100 * 3));
        std::string error;
        std::string read;
        for (const std::string& word : Read(png, "6", &error))
            read += (read.empty() ? "" : " ") + word;
        EXPECT_EQ(error, "");
        EXPECT_EQ(read, b.words) << "the button at " << b.x << ", " << b.y;
    }
}

// The README's screenshots are stored screens, copied when they are made again.
TEST(StoredScreensRead, ReadmeScreenshotsAreTheStoredScreens)
{
    const fs::path data = fs::path(QUOR_TEST_DATA_DIR);
    const fs::path docs = data.parent_path().parent_path() / "docs";
    for (const xdesk::ReadmeShot& shot : xdesk::kReadmeShots)
        EXPECT_EQ(quortest::ReadFile((data / shot.golden).string()), quortest::ReadFile((docs / shot.docs).string()))
            << "docs/" << shot.docs << " is not " << shot.golden;
}

} // namespace
