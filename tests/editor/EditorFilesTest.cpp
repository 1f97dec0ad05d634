// The editor's files: the material and blueprint bytes line by line, texts escaped and read back,
// the sample content's tables through a save and a read, the field number parse and the
// base-name rule.
#include "editor/EditorFiles.h"
#include "game/shell/GameDataLoader.h"
#include "resources/XMLParser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Quor;

namespace {

// Reads a file's text with one reader into fresh tables.
GameTables ReadBack(const std::string& path, const std::string& name, GameDataLoader::Reader reader)
{
    // The tables start empty, so everything in them afterwards came from this one file and this
    // one reader. The name handed to ReadOpenedFile need not be the opened path: ReadText opens a
    // temporary file but passes "properties/f.xml".
    GameTables tables;
    XMLParser parser;
    GameDataLoader loader(parser, tables);
    EXPECT_TRUE(parser.OpenFile(path)) << path;
    loader.ReadOpenedFile(name, reader);
    // An empty log is the check that the reader met nothing it reported while reading the file.
    EXPECT_TRUE(loader.mLog.empty()) << loader.mLog.front();
    return tables;
}

GameTables ReadText(const std::string& text, GameDataLoader::Reader reader)
{
    // Each call gets its own temporary folder, so texts read one after another cannot see each
    // other's files.
    quortest::TempDir dir;
    quortest::WriteFile(dir.File("f.xml"), text);
    return ReadBack(dir.File("f.xml"), "properties/f.xml", reader);
}

TEST(EditorFiles, MaterialFileLayout)
{
    std::map<int32_t, SourceRecord> materials;
    // The name holds all four characters the writer escapes. The file below shows them as &quot;,
    // &lt;, &amp; and &gt;.
    materials[12] = {12, "Cobalt \"<&>\" Blue", "S_12", 250};
    materials[3] = {3, "Clay", "S_3", 25};
    // Id 12 is inserted before Id 3, yet 3 is written first: records come out in the map's key
    // order.
    EXPECT_EQ(DataSourceBytes(materials),
              "<?xml version=\"1.0\"?>\n"
              "<DataSource>\n"
              "\t<Source\n\t\tId = \"3\"\n\t\tName = \"Clay\"\n\t\tImg = \"S_3\"\n\t\tPrice = \"25\"\n\t/>\n"
              "\t<Source\n\t\tId = \"12\"\n\t\tName = \"Cobalt &quot;&lt;&amp;&gt;&quot; Blue\"\n"
              "\t\tImg = \"S_12\"\n\t\tPrice = \"250\"\n\t/>\n"
              "</DataSource>\n");
    // An empty table still gives the declaration and an empty root element, so the file stays
    // readable.
    EXPECT_EQ(DataSourceBytes({}), "<?xml version=\"1.0\"?>\n<DataSource>\n</DataSource>\n");

    // Reading the bytes back must undo the escaping and give the very records they were written
    // from.
    GameTables back = ReadText(DataSourceBytes(materials), &GameDataLoader::LoadSourceData);
    EXPECT_EQ(back.sourceTable, materials);
}

TEST(EditorFiles, BlueprintFileLayout)
{
    std::map<int32_t, BlueprintRecord> blueprints;
    // Record 7 has two materials, written as Source lines with Qty, and two colour sources,
    // written as ColorSrc lines with IsColor. Record 2 has neither and so gets no such lines.
    blueprints[7] = {7, "Tea <Set> & \"Cup\"", "PD_7", 2, {{3, 4}, {12, 1}}, {{3, 1}, {12, 0}}};
    blueprints[2] = {2, "Bare", "PD_2", 0, {}, {}};
    EXPECT_EQ(DataBluePrintBytes(blueprints),
              "<?xml version=\"1.0\"?>\n"
              "\n"
              "<DataBluePrint>\n"
              "\n"
              "\t<BluePrint\n\t\tId\t\t\t= \"2\"\n\t\tName\t\t= \"Bare\"\n\t\tImg\t\t\t= \"PD_2\"\n"
              "\t\tCountryId\t= \"0\"\n\t/>\n"
              "\n"
              "\t<BluePrint\n\t\tId\t\t\t= \"7\"\n\t\tName\t\t= \"Tea &lt;Set&gt; &amp; &quot;Cup&quot;\"\n"
              "\t\tImg\t\t\t= \"PD_7\"\n\t\tCountryId\t= \"2\"\n\t/>\n"
              "\t<Source\tBpId = \"7\"\tId = \"3\"\t\tQty = \"4\"\t/>\n"
              "\t<Source\tBpId = \"7\"\tId = \"12\"\t\tQty = \"1\"\t/>\n"
              "\t<ColorSrc\tBpId = \"7\"\tId = \"3\"\t\tIsColor = \"1\"\t/>\n"
              "\t<ColorSrc\tBpId = \"7\"\tId = \"12\"\t\tIsColor = \"0\"\t/>\n"
              "\n"
              "</DataBluePrint>\n");

    GameTables back = ReadText(DataBluePrintBytes(blueprints), &GameDataLoader::LoadBluePrintData);
    EXPECT_EQ(back.blueprintTable, blueprints);
}

TEST(EditorFiles, PruningKeepsOnlyColourSourcesOfOwnMaterials)
{
    std::map<int32_t, BlueprintRecord> blueprints;
    blueprints[1] = {1, "A", "PD_1", 0, {{3, 1}}, {{3, 2}, {22, 1}}};
    blueprints[2] = {2, "B", "PD_2", 0, {}, {{5, 1}}};
    // Blueprint 1 keeps colour source 3, one of its materials, with its value 2, and loses 22.
    // Blueprint 2 has no materials, so its only colour source goes.
    PruneColorSources(blueprints);
    EXPECT_EQ(blueprints[1].colorSources, (std::map<int32_t, int32_t>{{3, 2}}));
    EXPECT_TRUE(blueprints[2].colorSources.empty());
}

// The sample content's material and blueprint files survive a save and a read unchanged.
TEST(EditorFiles, SampleContentRoundTrip)
{
    const std::string folder = std::string(CONTENT_SOURCE_DIR) + "/properties/";
    // The test needs the sample content; without it the test is skipped rather than failed.
    if (!std::filesystem::exists(folder + "DataSource.xml"))
        GTEST_SKIP() << "no sample game data under " << folder;
    quortest::TempDir scratch;

    GameTables sample = ReadBack(folder + "DataSource.xml", "properties/DataSource.xml", &GameDataLoader::LoadSourceData);
    ASSERT_FALSE(sample.sourceTable.empty());
    quortest::WriteFile(scratch.File("s.xml"), DataSourceBytes(sample.sourceTable));
    // Reading back under another name, "s", must still give the same table.
    EXPECT_EQ(ReadBack(scratch.File("s.xml"), "s", &GameDataLoader::LoadSourceData).sourceTable, sample.sourceTable);

    // Whole records: a recipe's colour sources name its own materials (its glazes among them), so
    // the pruning before a SAVE takes nothing away.
    sample = ReadBack(folder + "DataBluePrint.xml", "properties/DataBluePrint.xml", &GameDataLoader::LoadBluePrintData);
    ASSERT_FALSE(sample.blueprintTable.empty());
    std::map<int32_t, BlueprintRecord> pruned = sample.blueprintTable;
    // An unchanged table after pruning shows that no sample recipe names a colour source outside
    // its own materials.
    PruneColorSources(pruned);
    EXPECT_EQ(pruned, sample.blueprintTable);
    quortest::WriteFile(scratch.File("b.xml"), DataBluePrintBytes(sample.blueprintTable));
    EXPECT_EQ(ReadBack(scratch.File("b.xml"), "b", &GameDataLoader::LoadBluePrintData).blueprintTable,
              sample.blueprintTable);
}

TEST(EditorFiles, FieldNumbers)
{
    struct Case {
        const char* text;
        bool parses;
        int32_t value;
    };
    // Decimal and 0x/0X hex both parse within the int32 range, and one past either end fails. A
    // sign with hex, blanks, a bare prefix and trailing characters all fail.
    const Case cases[] = {
        {"0", true, 0},           {"-5", true, -5},          {"0x10", true, 16},
        {"0XaF", true, 175},      {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
        {"0x7FFFFFFF", true, INT32_MAX}, {"2147483648", false, 0}, {"-2147483649", false, 0},
        {"0x80000000", false, 0}, {"99999999999", false, 0}, {"-", false, 0},
        {"0x", false, 0},         {"", false, 0},            {"12a", false, 0},
        {"-0x5", false, 0},       {" 5", false, 0},          {"1-", false, 0},
    };
    for (const Case& c : cases) {
        // The value starts at 77, and every failing case expects 0: a failed parse writes 0.
        int32_t value = 77;
        EXPECT_EQ(ParseFieldInt(c.text, &value), c.parses) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(EditorFiles, BaseNames)
{
    // 34 characters pass under kMaxBaseName while 35 fail, so 34 is the longest accepted base
    // name.
    const std::string longest(34, 'a');
    for (const std::string& good : {std::string("DataSource"), std::string("a"), std::string("x_Y-9"), longest})
        EXPECT_EQ(BaseNameProblem(good, kMaxBaseName), "") << good;
    // Refused: empty, too long, a path separator of either kind, a blank, a dot, and a byte
    // outside ASCII.
    for (const std::string& bad : {std::string(""), longest + "a", std::string("../x"), std::string("a/b"),
                                   std::string("a\\b"), std::string("a b"), std::string("a.b"), std::string("\xe9")})
        EXPECT_NE(BaseNameProblem(bad, kMaxBaseName), "") << bad;
    // The limit is a parameter: with 26, a 27-character name is refused, the same length the quest
    // save refuses.
    EXPECT_NE(BaseNameProblem(std::string(27, 'q'), 26), "");
}

} // namespace
