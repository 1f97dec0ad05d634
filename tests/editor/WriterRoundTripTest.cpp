// Every table the data editor writes, filled with texts that a careless writer or reader gets
// wrong, goes through SAVE and the game's own reread and comes back unchanged.
#include "editor/QuestFiles.h"
#include "tests/editor/EditorFixture.h"

using namespace Quor;

namespace {

// A '/' ending the last attribute of an element once closed the element early; the others are
// the markup characters, entity look-alikes, blanks at the ends and a long text.
const std::vector<std::string> kHostileTexts = {
    "Gold/", "/", "a > b", "<Quest>", "</Reward>", "Salt & Pepper", "&amp;", "&cr;", "Say \"hi\"", "it's",
    "x;y&;", " lead", "trail ", "  both  ", std::string(999, 'w') + "/",
};

// Speech lines are text between tags, whose blanks the reader folds: SAVE refuses such a line
// (see CharacterTablesThatWouldReadBackChanged), so the lines take the texts without them.
bool HasFoldedBlanks(const std::string& text)
{
    return text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string::npos;
}

QuestEntry Entry(int32_t type, const std::string& des, const std::string& subDes, std::vector<int32_t> props)
{
    QuestEntry e(type, des, subDes);
    e.Prop = std::move(props);
    return e;
}

class WriterRoundTripTest : public quortest::EditorTest {
protected:
    // SAVE in the mode under its own base name; the reread that follows fills the tables from the
    // files just written.
    void Save(int mode)
    {
        DataEditor* editor = Open(mode);
        ASSERT_NE(editor, nullptr);
        Click(editor->mSaveButton);
        EXPECT_TRUE(app->mBoxes.empty()) << app->mBoxes.front().text;
        EXPECT_TRUE(app->readIncomplete.empty()) << *app->readIncomplete.begin();
        app->RemoveScreen(SCREEN_EDITOR);
        app->ProcessSafeDeletes();
    }
};

TEST_F(WriterRoundTripTest, HostileTextsReadBackUnchanged)
{
    std::map<int32_t, SourceRecord> materials;
    std::map<int32_t, BlueprintRecord> blueprints;
    std::map<int32_t, QuestRecord> quests;
    std::map<int32_t, NpcRecord> npcs;
    int32_t id = 0;
    for (const std::string& text : kHostileTexts) {
        ++id;
        materials[id] = {id, text, text, id * 10};
        blueprints[id] = {id, text, text, id % 8, {{1, 2}, {22, 1}}, {{1, 1001}, {22, 1}}};
        // Ids on both sides of 100: the two quest files.
        QuestRecord q;
        q.Id = id * 20;
        q.CountryId = id % 8;
        q.Weight = id;
        q.Des = text;
        q.PreQuest.push_back(Entry(1, text, "", {id}));
        q.Reward.push_back(Entry(1, text, "", {0, 500}));
        q.Target.push_back(Entry(5, text, text, {12, 17, -1, 0, 1, 2}));
        quests[q.Id] = q;
        NpcRecord npc{id, text, text, {}};
        const std::string line = HasFoldedBlanks(text) ? "Hi" : text;
        npc.Speech[0] = {0, 1, {line, "%name, " + line}};
        npcs[id] = npc;
    }
    ASSERT_GT(quests.rbegin()->first, kLastQuestOfFirstFile);

    app->sourceTable = materials;
    Save(EDITOR_MATERIALS);
    EXPECT_EQ(app->sourceTable, materials);

    app->blueprintTable = blueprints;
    Save(EDITOR_BLUEPRINTS);
    EXPECT_EQ(app->blueprintTable, blueprints);

    app->questTable = quests;
    app->npcTable = npcs;
    Save(EDITOR_QUESTS);
    EXPECT_EQ(app->questTable, quests);
    EXPECT_EQ(app->npcTable, npcs);

    // The character mode's own file.
    npcs[1].Name = "Ann/";
    app->npcTable = npcs;
    Save(EDITOR_CHARACTERS);
    EXPECT_EQ(app->npcTable, npcs);

    // A second SAVE of the same tables is not refused and writes the same bytes.
    const std::string before = Read("DataQuest_1.xml");
    Save(EDITOR_QUESTS);
    EXPECT_EQ(Read("DataQuest_1.xml"), before);
    EXPECT_EQ(app->questTable, quests);
    EXPECT_TRUE(app->mErrorLog.empty()) << app->mErrorLog.front();
}

} // namespace
