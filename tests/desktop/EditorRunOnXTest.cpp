// The data editors under Xvfb, reached as a developer reaches them: a profile with the developer
// flag, the main menu's editor buttons, the program in a folder of its own beside the sample
// content with the game data loose in properties/, where SAVE writes. The material editor
// changes material 3 and saves; the quest editor shows a talk target, opens the character editor
// on top, adds a speech line there and saves the quests and characters. Screenshots at still
// moments match the stored pictures; the saved files read back as the tables they came from with
// only the run's change.
#include "editor/DataEditor.h"
#include "game/shell/GameDataLoader.h"
#include "game/shell/GameTables.h"
#include "game/shell/PlayerProfile.h"
#include "game/shell/PopupQuit.h"
#include "resources/XMLParser.h"
#include "tests/desktop/GameOnX.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#if defined(GAME_TOOL) && defined(DEVELOPER_CONTENT_DIR)

namespace {

namespace fs = std::filesystem;
using namespace xdesk;
using Quor::DataEditor;

// The program beside a copy of the developer-layout content, in `folder`; the program's path.
// The program is linked rather than copied where the file system allows it.
std::string MakeGameFolder(const fs::path& folder)
{
    fs::create_directories(folder);
    fs::copy(DEVELOPER_CONTENT_DIR, folder, fs::copy_options::recursive);
    // The list of video adapters trusted with 3-D drawing ships beside the program.
    const fs::path adapters = fs::path(GameFolder()) / "vhw.dat";
    if (fs::exists(adapters))
        fs::copy_file(adapters, folder / "vhw.dat");
    const fs::path program = folder / fs::path(GAME_TOOL).filename();
    std::error_code linked;
    fs::create_hard_link(GAME_TOOL, program, linked);
    if (linked)
        fs::copy_file(GAME_TOOL, program);
    return program.string();
}

// One game-data file read on its own into fresh tables; `log` gets the reader's complaints.
void ReadInto(Quor::GameTables& tables, const fs::path& file, Quor::GameDataLoader::Reader reader,
              std::vector<std::string>& log)
{
    Quor::XMLParser parser;
    Quor::GameDataLoader loader(parser, tables);
    if (!parser.OpenFile(file.string())) {
        log.push_back(file.string() + ": cannot be opened");
        return;
    }
    loader.ReadOpenedFile("properties/" + file.filename().string(), reader);
    log.insert(log.end(), loader.mLog.begin(), loader.mLog.end());
}

// The bytes of every file in the folder but the named ones, by name.
std::map<std::string, std::vector<uint8_t>> FilesBut(const fs::path& folder, const std::set<std::string>& skipped)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (!skipped.count(entry.path().filename().string()))
            files[entry.path().filename().string()] = quortest::ReadFile(entry.path().string());
    return files;
}

// Waits until the editor lists no control of the id and kind (and label, when one is given): a
// panel, field or editor that closed.
bool Closed(GameOnX& game, int id, const std::string& kind, const std::optional<std::string>& label = {})
{
    return Eventually([&] {
        const std::vector<Quor::WidgetWatch::Seen> controls = game.Controls();
        return std::none_of(controls.begin(), controls.end(), [&](const Quor::WidgetWatch::Seen& c) {
            return c.mOwner == "DataEditor" && c.mId == id && c.mKind == kind && (!label || c.mText == *label);
        });
    });
}

// The editors' controls as listed now, one a line: what a failed look did find.
std::string Listed(const GameOnX& game)
{
    std::string listed;
    for (const Quor::WidgetWatch::Seen& c : game.Controls())
        if (c.mOwner == "DataEditor")
            listed += Quor::WidgetWatch::Format(c) + "\n";
    return listed;
}

// Presses the editor's control; the test stops when it is not on the screen.
#define PRESS(game, ...) \
    ASSERT_TRUE((game).Press("DataEditor", __VA_ARGS__)) << #__VA_ARGS__ << " is not on the screen\n" << Listed(game)
// Asserts that the editor's field holds the text.
#define HOLDS(game, id, text) ASSERT_TRUE((game).Holds("DataEditor", id, text)) << Listed(game)

Quor::PlayerProfile Developer()
{
    Quor::PlayerProfile player;
    player.name = "Dev";
    player.DeveloperFlag = true;
    return player;
}

class EditorRunOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_X_TOOLS();
        if (!fs::exists(fs::path(DEVELOPER_CONTENT_DIR) / "properties/DataSource.xml"))
            GTEST_SKIP() << "no developer-layout content in " << DEVELOPER_CONTENT_DIR;
        home = dir.File("run");
        fs::create_directories(home);
        program = MakeGameFolder(dir.Path() / "game");
        properties = dir.Path() / "game/properties";
        WriteProfiles(home, Developer());
    }

    // The main menu with the four editor buttons, then the one with the caption pressed (the
    // `button`th); waits until the editor's frame is listed (the editor loads its pictures and
    // builds its lists first).
    void OpenEditor(GameOnX& game, int button, const std::string& caption)
    {
        Quor::WidgetWatch::Seen control;
        ASSERT_TRUE(game.FindLabelled("MainMenu", kMainMenuEditor + button, caption, control, 300s))
            << game.ErrorOutput();
        EXPECT_EQ(game.Still("desktop/editor/menu.png"), "") << game.ErrorOutput();
        ASSERT_TRUE(game.Press("MainMenu", kMainMenuEditor + button));
        ASSERT_TRUE(game.Find("DataEditor", DataEditor::ID_BACK, control)) << game.ErrorOutput();
    }

    // BACK to the main menu, its quit button and the question's OK.
    void Quit(GameOnX& game)
    {
        PRESS(game, DataEditor::ID_BACK);
        ASSERT_TRUE(game.Gone("DataEditor"));
        Quor::WidgetWatch::Seen control;
        ASSERT_TRUE(game.Find("MainMenu", kMainMenuQuit, control));
        // The menu as the editor's button found it; the pointer left on BACK's place: the hand of
        // the click or the arrow of the menu.
        EXPECT_EQ(game.WaitFor("desktop/editor/menu.png", {{980, 744, 44, 24}, kStartPointer}), "");
        ASSERT_TRUE(game.Press("MainMenu", kMainMenuQuit));
        ASSERT_TRUE(game.Find("PopupQuit", Quor::PopupQuit::ID_OK, control));
        EXPECT_EQ(game.Still("desktop/editor/quit.png"), "");
        ASSERT_TRUE(game.Press("PopupQuit", Quor::PopupQuit::ID_OK));
        EXPECT_EQ(game.WaitForExit(), 0) << game.ErrorOutput();
    }

    quortest::TempDir dir;
    std::string home;
    std::string program;
    fs::path properties;
};

} // namespace

// "Source Editor", "Edit" on material 3, a new name and price "0", OK (the field shows "1"),
// SAVE (the list as read back), BACK, quit: DataSource.xml holds the old table but for material 3,
// and no other file of the folder changed.
TEST_F(EditorRunOnX, MaterialChangedAndSaved)
{
    Quor::GameTables before;
    std::vector<std::string> log;
    ReadInto(before, properties / "DataSource.xml", &Quor::GameDataLoader::LoadSourceData, log);
    ASSERT_TRUE(log.empty()) << log.front();
    ASSERT_TRUE(before.sourceTable.count(3));
    const auto others = FilesBut(properties, {"DataSource.xml"});
    {
        GameOnX game(program, fs::path(program).parent_path().string(), home);
        ASSERT_TRUE(game.Up());
        OpenEditor(game, 0, "Source Editor");
        if (HasFatalFailure())
            return;
        EXPECT_EQ(game.Still("desktop/editor/materials.png"), "") << game.ErrorOutput();

        // "Edit" on the third row, whose id is the material's.
        PRESS(game, 3);
        HOLDS(game, DataEditor::ID_SOURCE_NAME, before.sourceTable[3].Name);
        HOLDS(game, DataEditor::ID_SOURCE_PRICE, std::to_string(before.sourceTable[3].Price));
        EXPECT_EQ(game.Still("desktop/editor/material3.png"), "");
        PRESS(game, DataEditor::ID_SOURCE_NAME, "EditWidget");
        game.Key("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");  // "Kaolin"
        game.Type("Ball Kaolin");
        HOLDS(game, DataEditor::ID_SOURCE_NAME, "Ball Kaolin");
        PRESS(game, DataEditor::ID_SOURCE_PRICE, "EditWidget");
        game.Key("End BackSpace BackSpace BackSpace");
        game.Type("0");
        HOLDS(game, DataEditor::ID_SOURCE_PRICE, "0");
        PRESS(game, DataEditor::ID_SOURCE_OK);
        // A price of 0 is taken as 1. The caret blinks at the start of the price field, which
        // keeps the focus.
        HOLDS(game, DataEditor::ID_SOURCE_PRICE, "1");
        EXPECT_EQ(game.Still("desktop/editor/material3-changed.png", {{504, 110, 2, 18}}), "");

        PRESS(game, DataEditor::ID_SAVE);  // written, read again, nothing open
        ASSERT_TRUE(Closed(game, DataEditor::ID_SOURCE_NAME, "EditWidget"));
        EXPECT_EQ(game.Still("desktop/editor/materials-saved.png"), "") << game.ErrorOutput();
        Quit(game);
    }

    Quor::GameTables after;
    ReadInto(after, properties / "DataSource.xml", &Quor::GameDataLoader::LoadSourceData, log);
    ASSERT_TRUE(log.empty()) << log.front();
    Quor::SourceRecord& changed = before.sourceTable[3];
    changed.Name = "Ball Kaolin";
    changed.Price = 1;
    EXPECT_EQ(after.sourceTable, before.sourceTable);
    EXPECT_EQ(FilesBut(properties, {"DataSource.xml"}), others);
}

// "Quest Editor", quest 1 and its first target, a talk to character 17 (captions and the speech
// set's placeholder lines), "NPC Editor" on top, character 17, its speech set 1, "Add", OK, BACK
// to the quest editor, SAVE, BACK, quit: the two quest files and the character file hold the old
// tables plus the one "New Des" line; no other file changed.
TEST_F(EditorRunOnX, SpeechLineAddedOverTheQuestEditorAndSaved)
{
    Quor::GameTables before;
    std::vector<std::string> log;
    for (const char* name : {"DataQuest_0.xml", "DataQuest_1.xml"})
        ReadInto(before, properties / name, &Quor::GameDataLoader::LoadQuestData, log);
    ReadInto(before, properties / "DataNPC.xml", &Quor::GameDataLoader::LoadNPCData, log);
    ASSERT_TRUE(log.empty()) << log.front();
    ASSERT_TRUE(before.questTable.count(1));
    ASSERT_TRUE(before.npcTable.count(17) && before.npcTable[17].Speech.count(1));
    const std::set<std::string> written = {"DataQuest_0.xml", "DataQuest_1.xml", "DataNPC.xml"};
    const auto others = FilesBut(properties, written);
    {
        GameOnX game(program, fs::path(program).parent_path().string(), home);
        ASSERT_TRUE(game.Up());
        OpenEditor(game, 3, "Quest Editor");
        if (HasFatalFailure())
            return;
        EXPECT_EQ(game.Still("desktop/editor/quests.png"), "") << game.ErrorOutput();

        ASSERT_TRUE(game.PressLabelled("DataEditor", 1, "1")) << Listed(game);  // quest 1: its button has its id
        PRESS(game, DataEditor::ID_Q_ROW + 0);  // its first target's row
        EXPECT_EQ(game.Still("desktop/editor/quest1-talk.png"), "");

        // "NPC Editor" opens the character editor in slot 12 over the quest editor, whose quest
        // buttons stay listed beneath: character 17 is the button of that id with its name (its
        // first ten letters).
        PRESS(game, DataEditor::ID_Q_NPC_EDITOR);
        const std::string name = before.npcTable[17].Name;
        ASSERT_TRUE(game.PressLabelled("DataEditor", 17, name.substr(0, 10))) << Listed(game);
        // Its speech sets listed, each with its "Edit" (the sets' ids run from 0 for every
        // character: which one is chosen shows in the picture).
        Quor::WidgetWatch::Seen control;
        ASSERT_TRUE(game.Find("DataEditor", DataEditor::ID_NPC_SET + 1, control)) << Listed(game);
        EXPECT_EQ(game.Still("desktop/editor/character17.png"), "");
        PRESS(game, DataEditor::ID_NPC_SET + 1);  // speech set 1's "Edit", on the row of its second line
        HOLDS(game, DataEditor::ID_NPC_FIELD_ID, "1");
        const int lines = static_cast<int>(before.npcTable[17].Speech[1].Des.size());
        HOLDS(game, DataEditor::ID_NPC_FIELD_LINE + lines - 1,
                               before.npcTable[17].Speech[1].Des.back());
        PRESS(game, DataEditor::ID_NPC_ADD);  // the line "New Des" at once
        HOLDS(game, DataEditor::ID_NPC_FIELD_LINE + lines, "New Des");
        EXPECT_EQ(game.Still("desktop/editor/speech1-added.png"), "");
        PRESS(game, DataEditor::ID_NPC_OK);
        ASSERT_TRUE(Closed(game, DataEditor::ID_NPC_FIELD_LINE, "EditWidget"));
        EXPECT_EQ(game.Still("desktop/editor/character17-changed.png"), "");

        // BACK: the quest editor as it was left, the character editor gone.
        PRESS(game, DataEditor::ID_BACK);
        ASSERT_TRUE(Closed(game, 17, "ButtonWidget", name.substr(0, 10)));
        EXPECT_EQ(game.Still("desktop/editor/quest1-talk-changed.png"), "");
        PRESS(game, DataEditor::ID_SAVE);  // three files written, all read again, nothing chosen
        EXPECT_EQ(game.Still("desktop/editor/quests-saved.png"), "") << game.ErrorOutput();
        Quit(game);
    }

    Quor::GameTables after;
    for (const char* name : {"DataQuest_0.xml", "DataQuest_1.xml"})
        ReadInto(after, properties / name, &Quor::GameDataLoader::LoadQuestData, log);
    ReadInto(after, properties / "DataNPC.xml", &Quor::GameDataLoader::LoadNPCData, log);
    ASSERT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(after.questTable, before.questTable);
    before.npcTable[17].Speech[1].Des.push_back("New Des");
    EXPECT_EQ(after.npcTable, before.npcTable);
    EXPECT_EQ(FilesBut(properties, written), others);
}

// The file's own shorthands end with it (the folder's files are compiled a few at a time).
#undef PRESS
#undef HOLDS

#endif
