// The sample game data as the program gets it from the archive the build made: the readers fill
// every table without a log line, the series recipes follow their rules, a new profile is built
// on it, and the program starts on the archive to its main menu and ends cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/shell/GameApp.h"
#include "game/shell/GameDataLoader.h"
#include "resources/PakInterface.h"
#include "resources/XMLParser.h"
#include "tests/game/shell/GameDataFixture.h"
#include "tests/game/shell/GameFixture.h"
#include "tests/support/TestSupport.h"

using namespace Quor;

namespace {

const std::string kArchive = std::string(QUOR_BINARY_DIR) + "/main.pak";

class SampleGameData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PakInterface* pak = GetPakInterface();
        pak->mDecryptPassword = GameApp::kArchivePassword;
        ASSERT_TRUE(pak->AddPakFile(kArchive)) << pak->mError;
    }

    // Reads the nine files from the archive (the work folder holds none of them).
    void SetUp() override
    {
        quortest::RecordingApp app;
        XMLParser parser;
        GameDataLoader loader(parser, mTables, &app);
        ASSERT_TRUE(loader.LoadGameData());
        EXPECT_EQ(loader.mLog, std::vector<std::string>{});
        EXPECT_TRUE(app.mBoxes.empty());
        EXPECT_TRUE(app.mErrorLog.empty());
        EXPECT_TRUE(mTables.readIncomplete.empty());
    }

    GameTables mTables;
};

TEST_F(SampleGameData, ReadersFillEveryTable)
{
    EXPECT_EQ(mTables.sourceTable.size(), 36u);
    EXPECT_EQ(mTables.sourceTable.rbegin()->first, 36);
    EXPECT_EQ(mTables.blueprintTable.size(), 80u);
    EXPECT_EQ(mTables.blueprintTable.rbegin()->first, 80);
    std::set<int32_t> quests;
    for (const auto& [id, quest] : mTables.questTable)
        quests.insert(id);
    std::set<int32_t> campaign;
    for (int32_t id = 1; id <= 37; ++id)
        campaign.insert(id);
    for (int32_t id = 101; id <= 133; ++id)
        campaign.insert(id);
    EXPECT_EQ(quests, campaign);
    EXPECT_EQ(mTables.npcTable.size(), 43u);
    EXPECT_EQ(mTables.countryMapTable.size(), 8u);
    EXPECT_EQ(mTables.countryMapTable.at(7).Name, "USA");
    EXPECT_EQ(mTables.awardTable.size(), 17u);
    EXPECT_EQ(mTables.awardTable.at(16).X, 62 + 150 * 4);
    EXPECT_EQ(mTables.awardTable.at(16).Y, 150 + 160 * 2);
    ASSERT_TRUE(mTables.fxDefs.has_value());
    std::vector<int32_t> effects;
    for (const FXDef& fx : *mTables.fxDefs) {
        effects.push_back(fx.id);
        EXPECT_NE(fx.img, 333) << fx.id;
    }
    EXPECT_EQ(effects, (std::vector<int32_t>{2, 4, 5, 101}));
    EXPECT_EQ(mTables.fxDefs->front().keyframes.size(), 2u);

    const MiniGameTuning& t = mTables.miniGameTuning;
    EXPECT_EQ(t.m1Distance, 800);
    EXPECT_DOUBLE_EQ(t.m3MulSpeed, 0.5);
    EXPECT_DOUBLE_EQ(t.m4LvMax, 5.0);
    EXPECT_DOUBLE_EQ(t.m5TimeDropBowlLvMulti, 0.3);
    EXPECT_DOUBLE_EQ(t.m6Prepare, 3.0);
    EXPECT_EQ(t.gp_fac_jap, 5000);
    EXPECT_EQ(t.gp_fac_usa, 12000);
    EXPECT_EQ(t.credit_fade, 15);
    // Values the games divide by or count down with stay positive at every level.
    for (int level = 1; level <= 5; ++level)
        EXPECT_GT(t.m4BasicSpeed5 - (level - 1) * t.m4LvSpeed - 10, 0) << level;
    for (int level = 1; level <= 3; ++level)
        EXPECT_GT(t.m5TimeDropBowl - level * t.m5TimeDropBowlLvMulti, 0) << level;
}

// A recipe's materials are its body materials and its glazes; its colour sources name each of
// them, the body materials with 1001 and the glazes with their stages 1, 2 ... in turn.
TEST_F(SampleGameData, RecipesOfTheSeriesAreMadeWhereTheirMaterialsAreSold)
{
    std::set<int32_t> soldSomewhere;
    for (const auto& [country, map] : mTables.countryMapTable)
        soldSomewhere.insert(map.sourceIds.begin(), map.sourceIds.end());
    for (const auto& [id, bp] : mTables.blueprintTable) {
        SCOPED_TRACE(id);
        int series = (id - 1) / 5;
        EXPECT_EQ(bp.Img, "PD_" + std::to_string(id));
        EXPECT_EQ(bp.Name.rfind(mTables.awardTable.at(series).Name + " ", 0), 0u) << bp.Name;
        EXPECT_GE(bp.materialQty.size(), 2u);
        EXPECT_LE(bp.materialQty.size(), 5u);  // the factory's status shows five
        ASSERT_EQ(bp.colorSources.size(), bp.materialQty.size());
        std::set<int32_t> stages;
        std::vector<int32_t> body;
        for (auto [material, qty] : bp.materialQty) {
            ASSERT_EQ(bp.colorSources.count(material), 1u) << material;
            const int32_t colour = bp.colorSources.at(material);
            EXPECT_GE(qty, 1);
            EXPECT_EQ(soldSomewhere.count(material), 1u) << material;
            if (material <= 21) {
                EXPECT_EQ(colour, 1001) << material;
                body.push_back(material);
            } else {
                EXPECT_LE(material, 36);
                stages.insert(colour);
            }
        }
        EXPECT_GE(body.size(), 1u);
        std::set<int32_t> wanted;
        for (int32_t s = 1; s <= int32_t(bp.materialQty.size() - body.size()); ++s)
            wanted.insert(s);
        EXPECT_EQ(stages, wanted);
        if (id <= 5)
            continue;
        EXPECT_EQ(bp.CountryId, series % 8);
        const auto& sold = mTables.countryMapTable.at(bp.CountryId).sourceIds;
        for (int32_t material : body)
            EXPECT_NE(std::find(sold.begin(), sold.end(), material), sold.end()) << material;
    }
    // The tutorial's product has exactly two materials, the machine's two columns: a body
    // material and a glaze, both sold in England.
    const auto& cup = mTables.blueprintTable.at(4).materialQty;
    EXPECT_EQ(cup.size(), 2u);
    const auto& england = mTables.countryMapTable.at(0).sourceIds;
    for (auto [material, qty] : cup)
        EXPECT_NE(std::find(england.begin(), england.end(), material), england.end()) << material;
}

TEST_F(SampleGameData, NewProfileOpensQuestOneWithItsFactories)
{
    GameApp app;
    static_cast<GameTables&>(app) = mTables;
    app.CreateDefaultProfile("Ann");
    const PlayerProfile& p = app.profiles.back();
    EXPECT_EQ(p.countries.size(), 8u);
    std::set<int32_t> factories;
    for (const auto& [id, factory] : p.factories)
        factories.insert(id);
    EXPECT_EQ(factories, (std::set<int32_t>{0, 2, 5, 7}));
    EXPECT_TRUE(p.factories.at(0).firstFlag);
    EXPECT_EQ(p.production.size(), 4u * 80u);
    ASSERT_EQ(p.quests.size(), 1u);
    const QuestState& quest = p.quests.at(1);
    EXPECT_FALSE(quest.finished);
    EXPECT_EQ(quest.targets, (std::map<int32_t, bool>{{0, false}, {1, false}, {2, false}}));
}

// The program on the archive the build made, as a player's first start: SDL's dummy drivers,
// a fresh data folder (set for every test run), closed once the main menu is up with the
// account popup that asks a first player's name.
class ContentGame : public quortest::FixtureGame {
public:
    using FixtureGame::FixtureGame;
    int mErrorLines = 0;
    void LogScreenError(const std::string& text) override
    {
        ++mErrorLines;
        std::fprintf(stderr, "error log: %s\n", text.c_str());
    }
};

// What a quest's target shows (its SubDes, the only text of it the player sees, in the quest tab
// and the quest's details) states what the target asks: the counts, rates and stars, "in one
// sale", whom to see in which country and place, and that goods or money are handed over when a
// later talk takes them.
TEST_F(SampleGameData, EveryTargetSaysWhatItAsksAndWhere)
{
    const auto has = [](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };
    const auto stars = [](int rating, const char* what) {
        return rating > 1 ? std::to_string(rating) + " stars " + what : std::string();
    };
    const char* const places[] = {"Cellar", "Supplier", "Mission House"};
    int checked = 0;
    for (const auto& [id, quest] : mTables.questTable) {
        std::set<size_t> taken;
        for (size_t i = 0; i < quest.Target.size(); ++i) {
            const QuestEntry& t = quest.Target[i];
            if (t.Type == 5 && t.Prop.size() > 2 && t.Prop[2] > 0 && size_t(t.Prop[2]) < i)
                for (size_t j = size_t(t.Prop[2]); j < i; ++j)
                    taken.insert(j);
        }
        for (size_t i = 0; i < quest.Target.size(); ++i) {
            const QuestEntry& t = quest.Target[i];
            const std::string& text = t.SubDes;
            const std::string label = "quest " + std::to_string(id) + " target " + std::to_string(i) + ": \"" + text + "\"";
            const auto name = [&](int blueprint) { return mTables.blueprintTable.at(blueprint).Name; };
            std::vector<std::string> parts;
            switch (t.Type) {
            case 1:
                parts = {std::to_string(t.Prop[3]) + " ", name(t.Prop[0]), stars(t.Prop[1], "shape"), stars(t.Prop[2], "glaze")};
                break;
            case 2:
                parts = {std::to_string(t.Prop[1]) + " " + mTables.sourceTable.at(t.Prop[0]).Name};
                break;
            case 3:
                parts = {"$" + std::to_string(t.Prop[0])};
                break;
            case 4:
                parts = {name(t.Prop[1]), mTables.countryMapTable.at(t.Prop[0]).Name, std::to_string(t.Prop[2]) + " a day",
                         stars(t.Prop[3], "shape"), stars(t.Prop[4], "glaze")};
                break;
            case 7:
                parts = {std::to_string(t.Prop[3]) + " ", name(t.Prop[0]), "in one sale"};
                break;
            case 5:
                parts = {mTables.npcTable.at(t.Prop[1]).Name, mTables.countryMapTable.at(t.Prop[0] / 10 - 1).Name,
                         places[t.Prop[0] % 10]};
                break;
            default:
                ADD_FAILURE() << label << " is of an unknown kind";
            }
            // Two stars of both read "2 stars shape and glaze".
            if (t.Type == 1 || t.Type == 4) {
                const int r1 = t.Prop[t.Type == 1 ? 1 : 3], r2 = t.Prop[t.Type == 1 ? 2 : 4];
                if (r1 > 1 && r1 == r2) {
                    parts.erase(parts.end() - 2, parts.end());
                    parts.push_back(std::to_string(r1) + " stars shape and glaze");
                }
                if (r1 <= 1) {
                    EXPECT_FALSE(has(text, "stars shape")) << label;
                }
                if (r2 <= 1) {
                    EXPECT_FALSE(has(text, "glaze")) << label;
                }
            }
            for (const std::string& part : parts) {
                EXPECT_TRUE(part.empty() || has(text, part)) << label << " does not say \"" << part << "\"";
            }
            if (t.Type >= 1 && t.Type <= 3) {
                EXPECT_EQ(has(text, " to hand over") || has(text, " to pay at the report"), taken.count(i) == 1) << label;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 200);
}

TEST(SampleContentStartDeathTest, FirstStartReachesTheMainMenuAndEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            quortest::EndIfHung();
            quortest::TempDir dir(quortest::RunDir());
            std::filesystem::copy_file(kArchive, dir.Path() / "main.pak");
            auto* game = new ContentGame(dir.Path().string());
            game->Init();
            bool menu = false;
            bool account = false;
            game->mOnUpdate = [&](quortest::FixtureGame& g) {
                if (g.screens[SCREEN_MAIN_MENU] && !menu) {
                    menu = true;
                    account = g.screens[SCREEN_ACCOUNT] != nullptr;
                    g.Shutdown();
                }
            };
            game->Start();
            std::fprintf(stderr, "menu %d account %d popups %zu errors %d all loaded %d quests %zu\n", int(menu),
                         int(account), game->mPopups.size(), game->mErrorLines,
                         int(game->mCompletedLoadingThreadTasks == game->mNumLoadingThreadTasks &&
                             game->mNumLoadingThreadTasks > 0),
                         game->questTable.size());
            int status = game->exitStatus;
            delete game;
            std::exit(status);
        },
        ::testing::ExitedWithCode(0), "menu 1 account 1 popups 0 errors 0 all loaded 1 quests 70");
}

} // namespace
