// The stored screens of the X runs read as a player reads them, by OCR (tesseract): no word on
// any of them is shaped like a resource id, and each main-menu button says what it does. The
// README's screenshots are stored screens of the X runs, kept the same.
#include "tests/desktop/GameOnX.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// What tesseract prints for the pictures whose paths the file `list` holds, one per line, or the
// error it gave.
std::string Run(const std::string& list, const std::string& mode, std::string* error)
{
    const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + list + "' stdout --psm " + mode + " 2>/dev/null";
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
        *error = "tesseract failed on " + list;
    return text;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The words tesseract reads on each of the PNGs, in their order, through one run of it (its start,
// loading the language, costs as much as reading a screen); the error it gave, if any.
std::vector<std::vector<std::string>> Read(const std::vector<std::string>& pngs, const std::string& list,
                                           const std::string& mode, std::string* error)
{
    {
        std::ofstream out(list, std::ios::trunc);
        for (const std::string& png : pngs)
            out << png << '\n';
        if (!out.good()) {
            *error = "cannot write " + list;
            return {};
        }
    }
    // The text of each picture is set apart from the next one's by a form feed.
    const std::string text = Run(list, mode, error);
    std::vector<std::vector<std::string>> out;
    for (size_t from = 0;;) {
        const size_t feed = text.find('\f', from);
        out.push_back(Words(text.substr(from, feed == std::string::npos ? std::string::npos : feed - from)));
        if (feed == std::string::npos)
            break;
        from = feed + 1;
    }
    if (error->empty() && out.size() != pngs.size())
        *error = "tesseract read " + std::to_string(out.size()) + " pictures of the " + std::to_string(pngs.size()) + " in " + list;
    return out;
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
    // Each screen is read twice, for its light writing and for its dark writing, by readers that
    // each take every fourth screen.
    constexpr size_t kReaders = 4;
    quortest::TempDir dir;
    std::mutex lock;
    std::vector<std::string> found, errors;
    auto work = [&](size_t reader) {
        std::vector<size_t> read;
        std::vector<std::string> pngs;
        std::string error;
        for (size_t i = reader; i < pictures.size() && error.empty(); i += kReaders) {
            std::vector<uint32_t> px;
            int w = 0, h = 0;
            if (!quortest::ReadPng(pictures[i], px, w, h)) {
                error = "cannot read " + pictures[i];
                break;
            }
            // What a stored screen left out (clear) reads as neither light nor dark writing.
            for (uint32_t& p : px)
                if (p >> 24 == 0)
                    p = 0xFF808080u;
            for (int light = 0; light < 2; ++light) {
                const std::string png = dir.File(std::to_string(i) + "-" + std::to_string(light) + ".png");
                if (!quortest::WritePng(png, Binarized(px, light ? 192 : 0, 64), w, h)) {
                    error = "cannot write " + png;
                    break;
                }
                read.push_back(i);
                pngs.push_back(png);
            }
        }
        std::vector<std::vector<std::string>> words;
        if (error.empty() && !pngs.empty())
            words = Read(pngs, dir.File("list-" + std::to_string(reader) + ".txt"), "11", &error);
        std::lock_guard<std::mutex> guard(lock);
        if (!error.empty()) {
            errors.push_back(error);
            return;
        }
        for (size_t k = 0; k < words.size(); ++k)
            for (const std::string& word : words[k]) {
                std::smatch match;
                if (std::regex_search(word, match, id))
                    found.push_back(fs::relative(pictures[read[k]], data.parent_path().parent_path()).string() + ": " + word);
            }
    };
    std::vector<std::thread> readers;
    for (size_t t = 0; t < kReaders; ++t)
        readers.emplace_back(work, t);
    for (std::thread& t : readers)
        t.join();
    std::sort(found.begin(), found.end());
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
    std::vector<std::string> pngs;
    for (const auto& b : buttons) {
        pngs.push_back(dir.File(std::string(b.words) + ".png"));
        ASSERT_TRUE(quortest::WritePng(pngs.back(), ForReading(px, w, b.x, b.y, 140, 100), 140 * 3, 100 * 3));
    }
    std::string error;
    const std::vector<std::vector<std::string>> words = Read(pngs, dir.File("list.txt"), "6", &error);
    ASSERT_EQ(error, "");
    for (size_t i = 0; i < std::size(buttons); ++i) {
        std::string read;
        for (const std::string& word : words[i])
            read += (read.empty() ? "" : " ") + word;
        EXPECT_EQ(read, buttons[i].words) << "the button at " << buttons[i].x << ", " << buttons[i].y;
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
