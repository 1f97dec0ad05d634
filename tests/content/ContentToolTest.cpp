// The content tool: a fault in a table stops it with a message naming the row, a second run
// makes byte-identical files, and its options decide what stays loose beside the archive. The
// second run is this build's own tool; the other runs over the whole content, which show what the
// options and the sound checks do, take the tool that made the build's content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Names.h"
#include "tools/mkcontent/Table.h"

namespace fs = std::filesystem;

namespace {

const std::string kNames = std::string(CONTENT_SOURCE_DIR) + "/../game/shell/ResourceNames.txt";
// The build's cache of rendered music and sounds: the runs here take the songs the build made
// from it instead of rendering them again.
const std::string kCache = std::string(" --cache '") + QUOR_CONTENT_CACHE + "'";

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = quortest::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Sets one cell of the row whose first cell is 'key' (the column by its header name), adds a
// line at the end (column "+"), or removes the row (value "").
std::string EditTable(const std::string& text, const std::string& key, const std::string& column, const std::string& value) {
    std::istringstream in(text);
    std::vector<std::string> header;
    std::string line, out;
    bool edited = false;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
        if (line.empty() || line[0] == '#') {
            out += line + "\n";
            continue;
        }
        if (header.empty()) {
            header = cells;
            out += line + "\n";
            continue;
        }
        if (cells[0] == key && column != "+") {
            edited = true;
            if (value.empty()) continue;
            for (size_t i = 0; i < header.size(); ++i)
                if (header[i] == column) cells[i] = value;
            line.clear();
            for (size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
        }
        out += line + "\n";
    }
    if (column == "+") {
        out += value + "\n";
        edited = true;
    }
    if (!edited) throw std::runtime_error("no row " + key);
    return out;
}

struct Fault {
    const char* table;
    const char* key;
    const char* column;   // "+" adds the value as a new row; a removed row has value ""
    const char* value;
    std::vector<std::string> expected;  // parts of the message
};

TEST(ContentTool, TableFaultsStopWithTheRowNamed) {
    const Fault faults[] = {
        {"resources.tsv", "FX_C_BIRD", "anim", "-", {"resources.tsv:", "(FX_C_BIRD)", "animates"}},
        {"resources.tsv", "GM_FACTORY_FIRE", "anim", "loop", {"(GM_FACTORY_FIRE)", "two cels"}},
        {"resources.tsv", "GC2_SKY", "width", "1000", {"(GC2_SKY)", "1024"}},
        {"resources.tsv", "FX_C_MISSION_FIN", "cols", "16", {"(FX_C_MISSION_FIN)", "cels"}},
        {"resources.tsv", "GW_BG", "group", "GameReward", {"(GW_BG)", "GameWorldMap"}},
        {"resources.tsv", "MB_A15", "id", "", {"ResourceNames.txt:", "(MB_A15)", "no image row"}},
        {"resources.tsv", "", "+", "XX_EXTRA\tTutor\timage\timages/tutor/xx_extra.png\t10\t10\t-\t-\t-\t-\tnote\t-",
         {"(XX_EXTRA)", "not in the resource-name list"}},
        {"resources.tsv", "", "+", "BTN_OK\tTutor\timage\timages/tutor/other.png\t10\t10\t-\t-\t-\t-\tnote\t-",
         {"(BTN_OK)", "defined twice"}},
        {"resources.tsv", "BTN_OK", "recipe", "shiny", {"(BTN_OK)", "unknown drawing recipe shiny"}},
        {"resources.tsv", "BTN_OK", "recipe", "-", {"resources.tsv:", "(BTN_OK)", "no drawing recipe"}},
        {"resources.tsv", "BTN_OK", "caption", "-", {"(BTN_OK)", "needs a caption"}},
        {"resources.tsv", "BTN_X", "recipe", "icon:spoon", {"(BTN_X)", "unknown icon spoon"}},
        {"resources.tsv", "MH_1", "recipe", "sheet:nowhere", {"(MH_1)", "nowhere.txt"}},
        {"resources.tsv", "MH_2", "recipe", "svg:../resources", {"(MH_2)", "no file"}},
        {"resources.tsv", "GR_BG", "recipe", "panel:60,374,360", {"(GR_BG)", "boxes X,Y,W,H"}},
        {"resources.tsv", "GR_BG", "recipe", "panel:60,374,360,0", {"(GR_BG)", "boxes X,Y,W,H"}},
        {"resources.tsv", "IMG_CURSOR", "recipe", "cursor", {"(IMG_CURSOR)", "unknown cursor"}},
        {"resources.tsv", "BTN_OK_O", "file", "images/init/btn_ok.png", {"share the archive name", "btn_ok.png"}},
        {"resources.tsv", "SE_CLICK", "file", "sounds/click.wav", {"(SE_CLICK)", "without extension"}},
        {"resources.tsv", "IMG_NONE", "recipe", "note", {"(IMG_NONE)", "transparent"}},
        {"resources.tsv", "IMG_CURSOR_HAND", "width", "96", {"(IMG_CURSOR_HAND)", "64 x 64"}},
        {"resources.tsv", "GM_SUP_ITEM_BG", "width", "112", {"(GM_SUP_ITEM_BG)", "109"}},
        {"resources.tsv", "GM_CEL_ITEM_BG", "height", "190", {"(GM_CEL_ITEM_BG)", "sale slot", "280 to 328 px down"}},
        {"resources.tsv", "GM_CEL_ITEM_BG", "recipe", "darkslot:0,6,110,278", {"(GM_CEL_ITEM_BG)", "117 to 120 px right"}},
        {"resources.tsv", "GM_CEL_ITEM_BG", "recipe", "darkslot", {"(GM_CEL_ITEM_BG)", "6 to 10 px down (under the count)"}},
        {"resources.tsv", "TU_BG", "recipe", "darkpanelat:0,10,404,260/1", {"(TU_BG)", "frame 2 to 12 px wide"}},
        {"resources.tsv", "BTN_ADD_O", "width", "33", {"(BTN_ADD_O)", "3 px inside the card GM_SUP_ITEM_BG"}},
        {"resources.tsv", "GM_SUP_ITEM_PRICE", "width", "97", {"(GM_SUP_ITEM_PRICE)", "3 px inside the card GM_SUP_ITEM_BG"}},
        {"files.tsv", "images/mg_2/p7.png", "width", "170", {"files.tsv:", "(images/mg_2/p7.png)", "168"}},
        {"files.tsv", "images/travel/fx_ship.png", "cols", "7", {"(images/travel/fx_ship.png)", "cels"}},
        {"files.tsv", "images/logo/bg.png", "recipe", "backdrop:oak", {"files.tsv:", "(images/logo/bg.png)", "takes nothing"}},
        {"fonts.tsv", "FONT_C_DAY", "id", "", {"(FONT_C_DAY)", "fonts.tsv"}},
        {"sounds.tsv", "SE_CLICK", "recipe", "kazoo", {"sounds.tsv:", "(SE_CLICK)", "unknown recipe"}},
        {"sounds.tsv", "SE_CLICK", "source", "-", {"sounds.tsv:", "(SE_CLICK)", "notation"}},
        {"sounds.tsv", "SE_CLICK", "role", "click", {"sounds.tsv:", "(SE_CLICK)", "role must be interface or -"}},
        {"sounds.tsv", "SE_OVER", "top", "50", {"sounds.tsv:", "(SE_OVER)", "top must be a corner"}},
        {"music.tsv", "music/Jp.ogg", "play", "twice", {"music.tsv:", "(music/Jp.ogg)", "loop or once"}},
        {"music.tsv", "music/Jp.ogg", "min", "30", {"music.tsv:", "(music/Jp.ogg)", "min <= max"}},
        {"music.tsv", "music/Jp.ogg", "source", "music/japan.mid", {"music.tsv:", "(music/Jp.ogg)", ".abc"}},
        {"music.tsv", "music/Jp.ogg", "source", "music/main_menu.abc", {"(music/Jp.ogg)", "music/Main_page.ogg", "tune of its own"}},
        {"music.tsv", "music/RS_1.ogg", "role", "bed", {"music.tsv:", "(music/RS_1.ogg)", "role must be theme or -"}},
        {"music.tsv", "music/RS_1.ogg", "lufs", "-6", {"music.tsv:", "(music/RS_1.ogg)", "-26 to -14 LUFS"}},
        {"particles.tsv", "path", "FX_award_get.psi", "512,700", {"particles.tsv:", "(path)", "two points"}},
        {"groups.tsv", "Mg", "manifest", "properties/res_init.xml", {"groups.tsv:", "(Mg)", "one after another"}},
    };
    for (const Fault& f : faults) {
        quortest::TempDir dir;
        fs::copy(std::string(CONTENT_SOURCE_DIR) + "/art", dir.File("art"), fs::copy_options::recursive);
        for (const char* table : {"groups.tsv", "resources.tsv", "files.tsv", "fonts.tsv",
                                  "sounds.tsv", "music.tsv", "particles.tsv"}) {
            std::string text = ReadText(std::string(CONTENT_SOURCE_DIR) + "/" + table);
            if (std::string(table) == f.table) text = EditTable(text, f.key, f.column, f.value);
            quortest::WriteFile(dir.File(table), text);
        }
        std::string message = "(nothing thrown)";
        try {
            mkcontent::Content content = mkcontent::LoadContent(dir.Path().string());
            mkcontent::CheckAgainstNames(content, mkcontent::LoadResourceNames(kNames), kNames);
        } catch (const mkcontent::ContentError& e) {
            message = e.what();
        }
        for (const std::string& part : f.expected)
            EXPECT_NE(message.find(part), std::string::npos) << f.table << " " << f.key << ": " << message;
    }
}

TEST(ContentTool, UnchangedTablesAgreeWithTheNameList) {
    mkcontent::Content content = mkcontent::LoadContent(CONTENT_SOURCE_DIR);
    EXPECT_NO_THROW(mkcontent::CheckAgainstNames(content, mkcontent::LoadResourceNames(kNames), kNames));
    EXPECT_EQ(content.resources.size(), 775u);
    EXPECT_EQ(content.pictures.size(), 722u + 411u);
    EXPECT_EQ(content.music.size(), 32u);
    EXPECT_EQ(content.particles.size(), 6u);
}

bool SameBytes(const std::string& a, const std::string& b) {
    return quortest::ReadFile(a) == quortest::ReadFile(b);
}

TEST(ContentTool, SecondRunMakesIdenticalFiles) {
    quortest::TempDir dir;
    const std::string out = dir.File("out");
    quortest::ToolRun run = quortest::RunTool(
        MKCONTENT_TOOL, dir, std::string("build '") + CONTENT_SOURCE_DIR + "' '" + kNames + "' '" + out + "' --threads 2" + kCache);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(SameBytes(out + "/main.pak", std::string(QUOR_BINARY_DIR) + "/main.pak"));
    for (const char* psi : {"FX_fireworks.psi", "FX_award_get.psi", "FX_fire.psi", "FX_mini3_fire.psi",
                            "FX_smoke.psi", "FX_upgrade.psi"})
        EXPECT_TRUE(SameBytes(out + "/particle/" + psi, std::string(QUOR_BINARY_DIR) + "/particle/" + psi)) << psi;
    // The archive stays small enough to ship with the program: about 34 MiB today, most of it music.
    EXPECT_LT(fs::file_size(out + "/main.pak"), 40u * 1024 * 1024);

    // The archive tool lists it with the program's password.
    run = quortest::RunTool(PAK_TOOL, dir, "list '" + out + "/main.pak' --password lorvtekmiqazund");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("properties\\res_init.xml\t"), std::string::npos);
    EXPECT_NE(run.out.find("music\\Main_page.ogg\t"), std::string::npos);
    EXPECT_NE(run.out.find("fonts\\FONT_S14.png\t"), std::string::npos);

    // And extracts every file it lists.
    const size_t listed = static_cast<size_t>(std::count(run.out.begin(), run.out.end(), '\n'));
    EXPECT_GT(listed, 1200u);
    run = quortest::RunTool(PAK_TOOL, dir, "extract '" + out + "/main.pak' '" + dir.File("files") +
                                               "' --password lorvtekmiqazund");
    ASSERT_EQ(run.status, 0) << run.out;
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.File("files")))
        files += entry.is_regular_file();
    EXPECT_EQ(files, listed);
    EXPECT_TRUE(SameBytes(dir.File("files") + "/properties/DataTutor.xml", std::string(CONTENT_SOURCE_DIR) + "/properties/DataTutor.xml"));
    EXPECT_EQ(ReadText(dir.File("files") + "/properties/res_tutor.xml").rfind("<?xml version=\"1.0\"?>\n<ResourceManifest>\n", 0), 0u);
}

// The developer layout leaves the game data loose, whether it is the only layout made or a copy
// made beside the player's by the same run.
TEST(ContentTool, DeveloperLayoutLeavesGameDataLoose) {
    quortest::TempDir dir;
    const fs::path source = dir.Path() / "content";
    fs::copy(CONTENT_SOURCE_DIR, source, fs::copy_options::recursive);
    fs::create_directories(source / "properties");
    quortest::WriteFile((source / "properties/DataMG.xml").string(), "<?xml version=\"1.0\"?>\n<DataMG/>\n");
    quortest::WriteFile((source / "properties/DataTutor.xml").string(), "<?xml version=\"1.0\"?>\n<DataTutor/>\n");
    const std::string out = dir.File("out"), copy = dir.File("copy");
    quortest::ToolRun run = quortest::RunTool(
        CONTENT_MAKER_TOOL, dir, "build '" + source.string() + "' '" + kNames + "' '" + out + "' --developer-copy '" + copy +
                                     "' --loose-music --threads 2" + kCache);
    ASSERT_EQ(run.status, 0) << run.out;
    run = quortest::RunTool(CONTENT_MAKER_TOOL, dir, "build '" + source.string() + "' '" + kNames + "' '" + dir.File("dev") +
                                                         "' --developer --threads 2" + kCache);
    ASSERT_EQ(run.status, 0) << run.out;

    struct Layout {
        std::string folder;
        bool developer;
    } layouts[] = {{out, false}, {copy, true}, {dir.File("dev"), true}};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.folder);
        EXPECT_EQ(fs::exists(layout.folder + "/properties/DataMG.xml"), layout.developer);
        EXPECT_FALSE(fs::exists(layout.folder + "/properties/DataTutor.xml"));
        EXPECT_EQ(fs::exists(layout.folder + "/music/RS_1.ogg"), layout.folder != dir.File("dev"));
        EXPECT_TRUE(fs::exists(layout.folder + "/particle"));
        run = quortest::RunTool(PAK_TOOL, dir, "list '" + layout.folder + "/main.pak' --password lorvtekmiqazund");
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out.find("DataMG.xml") == std::string::npos, layout.developer);
        EXPECT_NE(run.out.find("properties\\DataTutor.xml\t"), std::string::npos);
        EXPECT_NE(run.out.find("music\\RS_1.ogg\t"), std::string::npos);
    }
    EXPECT_TRUE(SameBytes(copy + "/properties/DataMG.xml", (source / "properties/DataMG.xml").string()));
}

// A song whose notation the converter cannot read, or that asks for an instrument the
// soundfont does not have, stops the build with the notation's file and line, and no archive
// is written.
TEST(ContentTool, BadNotationStopsTheBuildNamingItsLine) {
    struct Case {
        const char* name;
        const char* body;   // the tune's lines after the header
        std::string expected;
    } cases[] = {
        {"a sharp after its note", "C2 D# E2 F2|\n", "japan_theme.abc:9: Unrecognized character: #"},
        {"a bar too long", "C2 D2 E2 F2|G2 A2 B2 c2 d2|\n", "japan_theme.abc:9: Track 0 Bar 1 has 5 time units"},
        {"an instrument out of range", "%%MIDI program 200\nC2 D2 E2 F2|\n", "japan_theme.abc:9: instrument 200 is not in the soundfont"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quortest::TempDir dir;
        const fs::path source = dir.Path() / "content";
        fs::copy(CONTENT_SOURCE_DIR, source, fs::copy_options::recursive);
        quortest::WriteFile((source / "music/japan_theme.abc").string(),
                            std::string("X:1\nT:Broken\nC:a broken tune\nM:4/4\nL:1/8\nQ:1/4=100\nK:C\n%%MIDI program 0\n") + c.body);
        const std::string out = dir.File("out");
        quortest::ToolRun run = quortest::RunTool(
            MKCONTENT_TOOL, dir, "build '" + source.string() + "' '" + kNames + "' '" + out + "' --threads 2" + kCache);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(out + "/main.pak"));
    }
}

// An effect cut at its row's length while it still sounds stops the build, naming the row: the
// player would hear a click where its ring should die away.
TEST(ContentTool, AnEffectCutWhileItSoundsStopsTheBuild) {
    quortest::TempDir dir;
    const fs::path source = dir.Path() / "content";
    fs::copy(CONTENT_SOURCE_DIR, source, fs::copy_options::recursive);
    const std::string table = (source / "sounds.tsv").string();
    quortest::WriteFile(table, EditTable(ReadText(table), "SE_MIS_FIN", "ms", "400"));
    const std::string out = dir.File("out");
    quortest::ToolRun run = quortest::RunTool(
        MKCONTENT_TOOL, dir, "build '" + source.string() + "' '" + kNames + "' '" + out + "' --threads 2" + kCache);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find("(SE_MIS_FIN): ends while it still sounds"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(out + "/main.pak"));
}

// An interface sound made as the clicks were before their highs were rolled off and their level
// set under the music (the tick at the effects' -20 LUFS, its top as the recipe makes it) stops
// the build, naming the row and the band it stands over the country themes in.
TEST(ContentTool, AnInterfaceSoundOverTheMusicStopsTheBuild) {
    quortest::TempDir dir;
    const fs::path source = dir.Path() / "content";
    fs::copy(CONTENT_SOURCE_DIR, source, fs::copy_options::recursive);
    const std::string table = (source / "sounds.tsv").string();
    quortest::WriteFile(table, EditTable(EditTable(ReadText(table), "SE_UI_OVER", "lufs", "-"), "SE_UI_OVER", "top", "-"));
    const std::string out = dir.File("out");
    quortest::ToolRun run = quortest::RunTool(
        CONTENT_MAKER_TOOL, dir, "build '" + source.string() + "' '" + kNames + "' '" + out + "' --threads 2" + kCache);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find("(SE_UI_OVER): its loudest 400 ms stands over the country themes' music"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("8000 Hz by"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("(SE_OVER)"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(out + "/main.pak"));
}

} // namespace
