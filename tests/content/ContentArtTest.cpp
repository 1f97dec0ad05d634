// The content tool's drawing: the four looks of a button, captions that read on their faces,
// and the refusal of an illustration that does not parse or is not the table's size, without
// touching the archive already beside the program.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Text.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Table.h"
#include "tools/mkcontent/Widgets.h"

namespace fs = std::filesystem;

namespace {


std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = quortest::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

mkcontent::Picture Button(const std::string& path) {
    mkcontent::Picture p;
    p.path = path;
    p.width = 112;
    p.height = 40;
    p.recipe = "button";
    p.caption = "OK";
    p.where = "resources.tsv:9 (BTN_OK2)";
    return p;
}

mkcontent::Colour At(const mkcontent::Canvas& c, int x, int y) {
    const mkcontent::Rgba& p = c.At(x, y);
    return mkcontent::Colour{p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0};
}

// The first row from the top whose pixel in the middle column is opaque.
int TopEdge(const mkcontent::Canvas& c) {
    for (int y = 0; y < c.Height(); ++y)
        if (c.At(c.Width() / 2, y).a > 200) return y;
    return -1;
}

TEST(ContentArt, LooksAreReadFromTheName) {
    using mkcontent::Look;
    const std::pair<const char*, Look> cases[] = {
        {"images/init/btn_ok2.png", Look::Normal},      {"images/init/btn_ok2_o.png", Look::Hover},
        {"images/init/btn_ok2_c.png", Look::Pressed},   {"images/game_main/gm_btn_c_d.png", Look::Disabled},
        {"images/menu_main/mm_bg.png", Look::Normal},   {"images/logo/color3_o.png", Look::Hover},
    };
    for (const auto& [path, look] : cases) EXPECT_EQ(mkcontent::LookOf(path), look) << path;
}

TEST(ContentArt, ButtonCaptionsReadOnEveryLookAndPressedMovesDown) {
    const std::string art = std::string(CONTENT_SOURCE_DIR) + "/art";
    const mkcontent::Canvas normal = mkcontent::DrawPicture(Button("images/init/btn_ok2.png"), art);
    for (const char* path : {"images/init/btn_ok2.png", "images/init/btn_ok2_o.png", "images/init/btn_ok2_c.png"}) {
        const mkcontent::Canvas c = mkcontent::DrawPicture(Button(path), art);
        // The face left of the caption, half-way down: the ground the caption is written on.
        const mkcontent::Colour face = At(c, 12, c.Height() / 2);
        EXPECT_GE(mkcontent::Contrast(mkcontent::CaptionInk(mkcontent::LookOf(path)), face), 4.5) << path;
    }
    const mkcontent::Canvas pressed = mkcontent::DrawPicture(Button("images/init/btn_ok2_c.png"), art);
    EXPECT_EQ(TopEdge(pressed), TopEdge(normal) + 1);
}

// Letting go of the fonts while another holder keeps Pango's font map (as its font matching
// does on a thread of its own) leaves the process running; the fonts go with the last holder.
TEST(ContentArt, TheScoresHeadingReadsUnderTheScreensVeil) {
    // The High Scores screen lays black at alpha 128 over its backdrop before anything else:
    // the heading the backdrop carries has to read at 4.5 : 1 under that veil.
    const mkcontent::Content content = mkcontent::LoadContent(CONTENT_SOURCE_DIR);
    const mkcontent::Picture* backdrop = nullptr;
    for (const mkcontent::Picture& pic : content.pictures)
        if (pic.path == "images/menu_score/ms_main_bg.png") backdrop = &pic;
    ASSERT_NE(backdrop, nullptr);
    const mkcontent::Canvas c = mkcontent::DrawPicture(*backdrop, std::string(CONTENT_SOURCE_DIR) + "/art");
    auto veiled = [](mkcontent::Colour k) {
        const double keep = 127.0 / 255.0;
        return mkcontent::Colour{k.r * keep, k.g * keep, k.b * keep, 1.0};
    };
    // The ink: the brightest pixel of the heading's band; the ground: the board left of the words.
    mkcontent::Colour ink{0, 0, 0, 1};
    for (int y = 18; y < 82; ++y)
        for (int x = 300; x < 724; ++x)
            if (mkcontent::Luminance(At(c, x, y)) > mkcontent::Luminance(ink)) ink = At(c, x, y);
    const mkcontent::Colour ground = At(c, 300, 50);
    const double ratio = mkcontent::Contrast(veiled(ink), veiled(ground));
    std::printf("the heading under the veil: %.2f : 1\n", ratio);
    EXPECT_GE(ratio, 4.5);
}

TEST(ContentArt, FontsStillHeldElsewhereAreLetGoWithoutEndingTheProcess) {
    {
        mkcontent::Painter p(80, 20);
        ASSERT_TRUE(p.Text(0, 0, 80, 20, "Tea", mkcontent::TextStyle{}));
    }
    PangoFontMap* map = pango_cairo_font_map_get_default();
    g_object_ref(map);
    mkcontent::Painter::ReleaseFonts();
    EXPECT_NE(pango_cairo_font_map_get_default(), map); // the thread's own map was given up
    g_object_unref(map);

    // A font held on its own, the map gone: what the font keeps of cairo and fontconfig stays.
    {
        mkcontent::Painter p(80, 20);
        ASSERT_TRUE(p.Text(0, 0, 80, 20, "Tea", mkcontent::TextStyle{}));
    }
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans 12");
    PangoFont* font = pango_context_load_font(context, description);
    pango_font_description_free(description);
    g_object_unref(context);
    ASSERT_NE(font, nullptr);
    mkcontent::Painter::ReleaseFonts();
    mkcontent::Painter after(80, 20);
    EXPECT_TRUE(after.Text(0, 0, 80, 20, "Tea", mkcontent::TextStyle{}));
    g_object_unref(font);
}

// The content tool's captions (Pango, over fontconfig) and the program's system fonts (FreeType,
// over fontconfig too) in one process, as the content tests run: the process ends cleanly, with
// the tool's fonts still held at its end.
TEST(ContentArtDeathTest, TheToolsAndTheProgramsFontsEndOneProcessCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            quortest::EndIfHung();
            mkcontent::Painter caption(80, 20);
            const bool drawn = caption.Text(0, 0, 80, 20, "Tea", mkcontent::TextStyle{});
            plat::TextFont* font = plat::CreateTextFont("Arial", 12, false, false, false);
            const bool loaded = plat::TextFontIsValid(font);
            std::fprintf(stderr, "caption %d system font %d\n", int(drawn), int(loaded));
            plat::DestroyTextFont(font);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "caption 1 system font 1");
}

TEST(ContentArt, IllustrationsThatDoNotParseOrFitAreRefused) {
    quortest::TempDir dir;
    quortest::WriteFile(dir.File("broken.svg"), "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect");
    quortest::WriteFile(dir.File("wide.svg"), "<svg xmlns='http://www.w3.org/2000/svg' width='30px' height='10px'/>");
    quortest::WriteFile(dir.File("red.svg"), "<svg xmlns='http://www.w3.org/2000/svg' width='20px' height='10px'>"
                                             "<rect width='20' height='10' fill='#ff0000'/></svg>");
    mkcontent::Picture p;
    p.path = "images/x/red.png";
    p.width = 20;
    p.height = 10;
    p.where = "files.tsv:7 (images/x/red.png)";
    const std::pair<const char*, const char*> faults[] = {{"svg:broken", "does not parse"}, {"svg:wide", "30 x 10"},
                                                           {"svg:absent", "no file"}, {"lacquer", "unknown drawing recipe"}};
    for (const auto& [recipe, reason] : faults) {
        p.recipe = recipe;
        std::string message = "(nothing thrown)";
        try {
            mkcontent::DrawPicture(p, dir.Path().string());
        } catch (const mkcontent::ContentError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("files.tsv:7 (images/x/red.png)"), std::string::npos) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
    p.recipe = "svg:red";
    const mkcontent::Canvas red = mkcontent::DrawPicture(p, dir.Path().string());
    EXPECT_EQ(red.At(10, 5).r, 255);
    EXPECT_EQ(red.At(10, 5).g, 0);
    EXPECT_EQ(red.At(10, 5).a, 255);
}

TEST(ContentArt, AFailedDrawingLeavesTheArchiveAsItWas) {
    quortest::TempDir dir;
    const fs::path source = dir.Path() / "content";
    fs::copy(CONTENT_SOURCE_DIR, source, fs::copy_options::recursive);
    quortest::WriteFile((source / "art/broken.svg").string(), "<svg xmlns='http://www.w3.org/2000/svg'><g>");
    std::string table = ReadText((source / "resources.tsv").string());
    const size_t row = table.find("\nMH_1\t");
    ASSERT_NE(row, std::string::npos);
    table.replace(table.find("sheet:help1", row), 11, "svg:broken");
    quortest::WriteFile((source / "resources.tsv").string(), table);
    const std::string out = dir.File("out");
    fs::create_directories(out);
    quortest::WriteFile(out + "/main.pak", "the archive of an earlier build");

    // The songs come from the build's cache, so that the run reaches the broken picture soon.
    quortest::ToolRun run = quortest::RunTool(
        MKCONTENT_TOOL, dir, "build '" + source.string() + "' '" + std::string(CONTENT_SOURCE_DIR) +
                                 "/../game/shell/ResourceNames.txt' '" + out + "' --threads 2 --cache '" +
                                 QUOR_CONTENT_CACHE + "'");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find("resources.tsv:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(MH_1)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("does not parse"), std::string::npos) << run.out;
    EXPECT_EQ(ReadText(out + "/main.pak"), "the archive of an earlier build");
}

} // namespace

// Pango's font matching runs on a thread of its own, which may still hold fonts when a test
// program ends: letting go of cairo's static data then would give up the process, and what
// fontconfig keeps for the fonts is memory the leak checker cannot see from here. That
// library's allocations are not these tests' to answer for.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
