// The game-data linter: the sample data with one small fault each, and the message that names
// the file, the line and the rule the fault breaks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/mkcontent/GameData.h"

namespace fs = std::filesystem;

namespace {

const std::string kNames = std::string(CONTENT_SOURCE_DIR) + "/../game/shell/ResourceNames.txt";

std::string ReadText(const fs::path& path) {
    std::vector<uint8_t> bytes = quortest::ReadFile(path.string());
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(const fs::path& path, const std::string& text) {
    quortest::WriteFile(path.string(), std::vector<uint8_t>(text.begin(), text.end()));
}

// The line (1-based) on which text first occurs.
int LineOf(const std::string& file, const std::string& text) {
    size_t at = file.find(text);
    if (at == std::string::npos) return -1;
    return 1 + int(std::count(file.begin(), file.begin() + long(at), '\n'));
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

struct Fault {
    const char* file;   // below the content folder
    const char* from;   // replaced once ("" with to "": the file is removed)
    const char* to;
    const char* rule;
    const char* lineOf;  // the message's line is where this text stands after the edit; "" line 0
    const char* shown = nullptr;  // the file the message names, when not the edited one
    const char* says = "";        // a text the message holds
    const char* from2 = "";       // a second edit of the same file, made after the first
    const char* to2 = "";
};

TEST(GameDataLint, EveryRuleFiresOnItsFault) {
    const Fault faults[] = {
        // read to its end by the program's parser; present
        {"properties/DataNPC.xml", "<Des>Come in, %name, and mind the step.</Des>", "<Des>Come in, <step</Des>", "read", "Come in, <step"},
        {"properties/DataMG.xml", "", "", "read", ""},
        // contiguous ids, speech ids in file order
        {"properties/DataSource.xml", "<Source Id=\"5\"", "<Source Id=\"6\"", "ids", "<Source Id=\"6\" Name=\"Feldspar\""},
        {"properties/DataAward.xml", "<Award Id=\"16\"", "<Award Id=\"17\"", "ids", "<Award Id=\"17\""},
        {"properties/DataNPC.xml", "<Speech Id=\"1\" Type=\"1\">", "<Speech Id=\"2\" Type=\"1\">", "ids", "<Speech Id=\"2\""},
        {"properties/DataTutor.xml", "<Tutor Id=\"31\"", "<Tutor Id=\"30\"", "ids", "<Tutor Id=\"30\" Next=\"38\""},
        // numbered pictures of the right kind
        {"properties/DataSource.xml", "Img=\"S_4\"", "Img=\"PD_4\"", "image", "Img=\"PD_4\""},
        {"properties/DataAward.xml", "Img=\"MA_A3\"", "Img=\"MA_LIGHT\"", "image", "Img=\"MA_LIGHT\""},
        {"properties/FXData.xml", "img=\"FX_C_BIRD\"", "img=\"FX_C_BIRD2\"", "image", "img=\"FX_C_BIRD2\""},
        // recipe sizes, body materials, glaze ranges
        {"properties/DataBluePrint.xml", "<ColorSrc BpId=\"1\" Id=\"22\" IsColor=\"1\"/>", "<ColorSrc BpId=\"1\" Id=\"22\" IsColor=\"4\"/>",
         "recipe", "<BluePrint Id=\"1\""},
        {"properties/DataBluePrint.xml", "<Source BpId=\"4\" Id=\"1\" Qty=\"1\"/>", "", "recipe", "<BluePrint Id=\"4\""},
        {"properties/DataBluePrint.xml", "<Source BpId=\"2\" Id=\"2\" Qty=\"2\"/>", "<Source BpId=\"2\" Id=\"23\" Qty=\"2\"/>",
         "recipe", "<BluePrint Id=\"2\""},
        {"properties/DataBluePrint.xml", "<Source BpId=\"5\" Id=\"1\" Qty=\"2\"/>", "<Source BpId=\"6\" Id=\"1\" Qty=\"2\"/>",
         "recipe", "<Source BpId=\"6\""},
        // every material with its colour source, every colour source a material's: glazes are
        // materials of their recipe, the body materials marked 1001
        {"properties/DataBluePrint.xml", "  <ColorSrc BpId=\"2\" Id=\"25\" IsColor=\"2\"/>\n", "", "recipe", "<BluePrint Id=\"2\"",
         nullptr, "recipe 2 has no colour source for its material 25"},
        {"properties/DataBluePrint.xml", "  <Source BpId=\"2\" Id=\"22\" Qty=\"1\"/>\n", "", "recipe", "<BluePrint Id=\"2\"",
         nullptr, "recipe 2 has a colour source for 22, which is no material of the recipe"},
        {"properties/DataBluePrint.xml", "<ColorSrc BpId=\"1\" Id=\"7\" IsColor=\"1001\"/>", "<ColorSrc BpId=\"1\" Id=\"7\" IsColor=\"0\"/>",
         "recipe", "<BluePrint Id=\"1\"", nullptr, "recipe 1 gives its body material 7 IsColor 0"},
        {"properties/DataBluePrint.xml", "  <Source BpId=\"3\" Id=\"3\" Qty=\"1\"/>\n",
         "  <Source BpId=\"3\" Id=\"3\" Qty=\"1\"/>\n  <Source BpId=\"3\" Id=\"1\" Qty=\"1\"/>\n  <ColorSrc BpId=\"3\" Id=\"1\" IsColor=\"1001\"/>\n",
         "recipe", "<BluePrint Id=\"3\"", nullptr, "recipe 3 has 6 materials"},
        {"series.tsv", "3\tLotus\t24,29,30", "3\tLotus\t24,29,12", "recipe", "", "properties/DataBluePrint.xml"},
        // each recipe its own: a piece of the same shape and materials as another
        {"series.tsv", "9\tBavaria\t27,25", "9\tBavaria\t27,25,22", "recipe", "", nullptr,
         "recipe 48 (Bavaria Cup) has the materials of recipe 8 (Rhine Cup)"},
        // every material sold somewhere
        {"properties/DataCountryMap.xml", "  <Source Id=\"36\"/>\n", "", "sold", "<Source Id=\"36\"", "properties/DataSource.xml"},
        // a listed character with only plain speeches in every slot
        {"properties/DataNPC.xml", "<Speech Id=\"2\" Type=\"1\">", "<Speech Id=\"2\" Type=\"2\">", "slot", "<Speech Id=\"2\" Type=\"2\">"},
        {"properties/DataCountryMap.xml", "<Npc Rid=\"2\" Nid=\"4\"/>", "<Npc Rid=\"1\" Nid=\"4\"/>", "slot", "<CountryMap Id=\"3\""},
        // small talk in pages: the first page's Cancel reads as if a quest followed
        {"properties/DataNPC.xml", "<Speech Id=\"2\" Type=\"1\">\n    <Des>Come in, %name, and mind the step.</Des>",
         "<Speech Id=\"2\" Type=\"1\">\n    <Des>Come in, %name.</Des>\n    <Des>Mind the step.</Des>", "slot",
         "<Speech Id=\"2\" Type=\"1\">\n    <Des>Come in, %name.</Des>", nullptr, "character 9 is listed for slot 1 of country 0, where idle talk may pick this speech of 2 lines"},
        // two places of a country share a person only where the quests put that person at both
        {"properties/DataCountryMap.xml", "<Npc Rid=\"0\" Nid=\"40\"/>", "<Npc Rid=\"0\" Nid=\"9\"/>", "places",
         "<CountryMap Id=\"0\"", nullptr, "cellar and supplier both hold Tom Barrow"},
        // talk targets: Props and speeches
        {"properties/DataQuest_0.xml", "<Prop>12</Prop><Prop>17</Prop><Prop>-1</Prop><Prop>0</Prop><Prop>1</Prop><Prop>2</Prop>",
         "<Prop>12</Prop><Prop>17</Prop><Prop>-1</Prop><Prop>0</Prop><Prop>1</Prop><Prop>99</Prop>", "talk", "<Prop>99</Prop>"},
        {"properties/DataQuest_0.xml", "<Prop>12</Prop><Prop>17</Prop><Prop>1</Prop><Prop>3</Prop><Prop>4</Prop><Prop>5</Prop>",
         "<Prop>12</Prop><Prop>17</Prop><Prop>1</Prop><Prop>3</Prop><Prop>4</Prop>", "talk", "<Prop>3</Prop><Prop>4</Prop></Target>"},
        {"properties/DataQuest_1.xml", "<Prop>42</Prop><Prop>31</Prop><Prop>-1</Prop>", "<Prop>92</Prop><Prop>31</Prop><Prop>-1</Prop>",
         "talk", "<Prop>92</Prop>"},
        // reward selectors
        {"properties/DataQuest_0.xml", "Des=\"$1000\"><Prop>0</Prop>", "Des=\"$1000\"><Prop>1</Prop>", "reward", "Des=\"$1000\"><Prop>1"},
        // quest 1, effects, tuning
        {"properties/DataQuest_0.xml", "<Data Id=\"1\" ", "<Data Id=\"9\" ", "quest1", ""},
        {"properties/FXData.xml", "<FX id=\"5\"", "<FX id=\"6\"", "effect", ""},
        {"properties/DataMG.xml", " m6Chance=\"3\"", "", "tuning", "credit_fade"},
        // the tutorial: attributes, targets, step 39
        {"properties/DataTutor.xml", "<Tutor Id=\"4\" Next=\"5\" Type=\"2\" Pass=\"55502\"", "<Tutor Id=\"4\" Type=\"2\" Pass=\"55502\"",
         "tutor", "<Tutor Id=\"4\""},
        {"properties/DataTutor.xml", "<Tutor Id=\"46\" Next=\"47\"", "<Tutor Id=\"46\" Next=\"147\"", "tutor", "<Tutor Id=\"46\""},
        {"properties/DataTutor.xml", "<Tutor Id=\"610\"", "<Tutor Id=\"613\"", "tutor", "Action=\"608\""},
        {"properties/DataTutor.xml", "<Tutor Id=\"39\" Next=\"36\" Type=\"1\" Pass=\"999\"",
         "<Tutor Id=\"39\" Next=\"36\" Type=\"1\" Pass=\"10001\"", "tutor", "<Tutor Id=\"39\""},
        // a place the text asks for outside the open rectangle, a rectangle beyond the screen
        {"properties/DataTutor.xml", "X=\"60\" Y=\"330\" W=\"160\" H=\"140\"", "X=\"60\" Y=\"330\" W=\"150\" H=\"140\"",
         "tutor-place", "W=\"150\""},
        {"properties/DataTutor.xml", "Pass=\"55502\" Des=\"In the cellar you sell the dinnerware in your stock.\" Time=\"0\" X=\"0\" Y=\"0\" W=\"0\"",
         "Pass=\"55502\" Des=\"In the cellar you sell the dinnerware in your stock.\" Time=\"0\" X=\"1000\" Y=\"0\" W=\"30\"",
         "tutor-place", "X=\"1000\""},
        {"properties/DataTutor.xml", "<Tutor Id=\"0\"", "<Tutor Id=\"2000\"", "tutor", ""},
        // step texts as the frame writes them, in blocks: words after the emphasis, an emphasis
        // written as a caption under the words
        {"properties/DataTutor.xml", "Des=\"Click the %Travel office&amp;\"", "Des=\"Click the %Travel&amp; office\"", "tutor-text",
         "%Travel&amp; office", nullptr, "step 92 goes on after its emphasis with \" office\""},
        {"properties/DataTutor.xml", "Des=\"Click a piece of the %lowest row&amp;\"", "Des=\"Click a piece of the lowest row: %piece&amp;\"",
         "tutor-text", "row: %piece", nullptr, "step 504 puts its emphasis after a colon"},
        // the traps: a tutorial that never ends, one that ends through action 99999, a
        // tutorial-step reward while the tutorial can still run
        {"properties/DataTutor.xml", "Next=\"-999\"", "Next=\"3\"", "tutor-end", "<Tutor Id=\"1001\""},
        {"properties/DataTutor.xml", "Img=\"10009\" ImgX=\"0\" ImgY=\"184\" Action=\"0\"", "Img=\"10009\" ImgX=\"0\" ImgY=\"184\" Action=\"99999\"",
         "tutor-end", "Action=\"99999\""},
        {"properties/DataQuest_0.xml", "<Reward Type=\"3\" Des=\"10 Iron Red\">", "<Reward Type=\"8\" Des=\"10 Iron Red\">",
         "tutor-reward", "Type=\"8\""},
        // pages a reward opens after the tutorial: a step that is missing, pages that never end,
        // one below 1000 (Skip All), one that waits for another screen, later rewards of the set
        // that are never paid; and a campaign without such a reward
        {"properties/DataQuest_1.xml", "<Prop>1</Prop><Prop>1100</Prop>", "<Prop>1</Prop><Prop>1200</Prop>", "tutor-reward",
         "Type=\"8\"", nullptr, "leads to tutorial step 1200, which DataTutor.xml does not have"},
        {"properties/DataTutor.xml", "<Tutor Id=\"1101\" Next=\"-999\"", "<Tutor Id=\"1101\" Next=\"1100\"", "tutor-reward",
         "Type=\"8\"", "properties/DataQuest_1.xml", "leads to tutorial step 1100 again: its pages never end"},
        {"properties/DataTutor.xml", "<Tutor Id=\"1101\" Next=\"-999\"", "<Tutor Id=\"1101\" Next=\"96\"", "tutor-reward",
         "Type=\"8\"", "properties/DataQuest_1.xml", "leads to tutorial step 96, below 1000"},
        {"properties/DataTutor.xml", "<Tutor Id=\"1101\" Next=\"-999\" Type=\"2\" Pass=\"55502\"",
         "<Tutor Id=\"1101\" Next=\"-999\" Type=\"2\" Pass=\"4\"", "tutor-reward", "Type=\"8\"", "properties/DataQuest_1.xml",
         "step 1101, which waits for event 4 of another screen"},
        {"properties/DataQuest_1.xml", "<Prop>1</Prop><Prop>1100</Prop></Reward>",
         "<Prop>1</Prop><Prop>1100</Prop></Reward>\n  <Reward Type=\"1\" Des=\"$100\"><Prop>1</Prop><Prop>100</Prop></Reward>",
         "tutor-reward", "Type=\"8\"", nullptr, "followed by a reward of Type 1 for the same target, which is never paid"},
        {"properties/DataQuest_1.xml", "<Reward Type=\"8\"", "<Reward Type=\"1\"", "reach", "", "properties/DataQuest_0.xml",
         "no quest gives a reward of Type 8 (tutorial step)"},
        // the campaign: references that dangle, a step whose speech cannot hand it in, quests that
        // wait on each other, a quest never unlocked, a target that cannot be met when it is
        // reached, something the whole campaign never gives
        {"properties/DataQuest_0.xml", "Des=\"Recipe: Thames Plate\"><Prop>41</Prop>", "Des=\"Recipe: Thames Plate\"><Prop>99</Prop>",
         "ref", "<Prop>99</Prop>", nullptr, "names recipe 99, which does not exist"},
        {"properties/DataQuest_0.xml", "Des=\"Deliver 40 White Clay\" SubDes=\"Have 40 White Clay to hand over\"><Prop>1</Prop>",
         "Des=\"Deliver 40 White Clay\" SubDes=\"Have 40 White Clay to hand over\"><Prop>37</Prop>", "ref", "<Prop>37</Prop>", nullptr, "names material 37"},
        {"properties/DataQuest_0.xml", "Des=\"Travel to France\"><Prop>2</Prop><Prop>4</Prop>", "Des=\"Travel to France\"><Prop>2</Prop><Prop>8</Prop>",
         "ref", "Travel to France\"><Prop>2</Prop><Prop>8", nullptr, "names country 8"},
        {"properties/DataQuest_0.xml", "Des=\"Quest done: The road to Master Potter\"><Prop>6</Prop>",
         "Des=\"Quest done: The road to Master Potter\"><Prop>500</Prop>", "ref", "<Prop>500</Prop></PreQuest>", nullptr, "names quest 500"},
        {"properties/DataNPC.xml", "<Speech Id=\"9\" Type=\"2\">\n    <Des>Fifteen fine cups!", "<Speech Id=\"9\" Type=\"1\">\n    <Des>Fifteen fine cups!",
         "hand-in", "Des=\"Report to Old Sam\"", "properties/DataQuest_0.xml", "quest 7 target 2 is handed in through speech 9 of character 19"},
        {"properties/DataQuest_0.xml", "Des=\"Plates for Old Sam\"/>\n  <PreQuest Type=\"1\" Des=\"Quest done: A letter for Germany\"><Prop>4</Prop>",
         "Des=\"Plates for Old Sam\"/>\n  <PreQuest Type=\"1\" Des=\"Quest done: A letter for Germany\"><Prop>13</Prop>",
         "cycle", "Des=\"Quest done: Plates for Old Sam\"", nullptr, "quests 5, 13, 12, 11, 10, 9, 8, 7, 6 wait on each other"},
        {"properties/DataQuest_0.xml", "Des=\"Cobalt Blue in your storeroom\"><Prop>23</Prop>", "Des=\"Cobalt Blue in your storeroom\"><Prop>36</Prop>",
         "unlock", "<Prop>36</Prop>", nullptr, "quest 9 is never unlocked: its PreQuest 1 (Type 6) never holds"},
        {"properties/DataQuest_0.xml", "Des=\"Sell 20 Rhine Plates in one sale\" SubDes=\"Sell 20 Rhine Plates in one sale\"><Prop>6</Prop>",
         "Des=\"Sell 20 Rhine Plates in one sale\" SubDes=\"Sell 20 Rhine Plates in one sale\"><Prop>7</Prop>", "target", "Des=\"Sell 20 Rhine Plates",
         nullptr, "quest 14 target 1 can never be met: recipe 7 is not owned by then"},
        {"properties/DataQuest_0.xml", "<Prop>22</Prop><Prop>18</Prop><Prop>1</Prop>", "<Prop>52</Prop><Prop>18</Prop><Prop>1</Prop>",
         "target", "<Prop>52</Prop>", nullptr, "is a talk at the mission house of France, which is not released by then"},
        {"properties/DataQuest_1.xml", "<Prop>7</Prop><Prop>78</Prop><Prop>8</Prop>", "<Prop>7</Prop><Prop>78</Prop><Prop>30</Prop>",
         "target", "<Prop>78</Prop><Prop>30</Prop>", nullptr, "a rate of 30"},
        {"properties/DataQuest_1.xml", "<Reward Type=\"6\" Des=\"Award: Master Potter\">", "<Reward Type=\"1\" Des=\"Award: Master Potter\">",
         "reach", "", "properties/DataQuest_0.xml", "award 16 is never earned"},
        // goods given by rewards count with their quantities: five vases are not the ten a later
        // quest waits for when their recipe is not owned
        {"properties/DataQuest_0.xml", "Des=\"10 Sunrise Vases\"><Prop>2</Prop><Prop>5</Prop><Prop>1</Prop><Prop>1</Prop><Prop>10</Prop>",
         "Des=\"5 Sunrise Vases\"><Prop>2</Prop><Prop>5</Prop><Prop>1</Prop><Prop>1</Prop><Prop>5</Prop>", "unlock",
         "Des=\"10 Sunrise Vases in your stock\"", nullptr,
         "quest 11 is never unlocked: its PreQuest 1 (Type 5) never holds, recipe 5 is not owned by then (the pieces given by rewards are too few",
         "  <Reward Type=\"4\" Des=\"Recipe: Sunrise Vase\"><Prop>2</Prop><Prop>5</Prop></Reward>\n", ""},
        // money: a payment beyond what the start and the rewards bring by then; one that only
        // the played tutorial's rewards would cover fails after "Skip All"
        {"properties/DataQuest_0.xml", "Des=\"Pay $2500\" SubDes=\"Have $2500 to pay at the report\"><Prop>2500</Prop>",
         "Des=\"Pay $250000\" SubDes=\"Have $250000 to pay at the report\"><Prop>250000</Prop>", "target", "Des=\"Pay $250000\"", nullptr,
         "quest 15 target 2 can never be met: it asks for $250000, and the quests have brought the player $"},
        {"properties/DataQuest_0.xml", "Des=\"Pay $2500\" SubDes=\"Have $2500 to pay at the report\"><Prop>2500</Prop>",
         "Des=\"Pay $50000\" SubDes=\"Have $50000 to pay at the report\"><Prop>50000</Prop>", "target", "Des=\"Pay $50000\"", nullptr,
         "after Skip All, quest 15 target 2 can never be met: it asks for $50000",
         "<Reward Type=\"1\" Des=\"$1000\"><Prop>1</Prop><Prop>1000</Prop>", "<Reward Type=\"1\" Des=\"$100000\"><Prop>1</Prop><Prop>100000</Prop>"},
        // a quest's text names the goods its Props ask for or give
        {"properties/DataQuest_0.xml", "Des=\"Deliver 15 Sunrise Cups\"", "Des=\"Deliver 15 Sunrise Teapots\"", "goods",
         "Deliver 15 Sunrise Teapots", nullptr, "does not name Sunrise Cup"},
        {"properties/DataQuest_0.xml", "Des=\"20 Iron Red\"", "Des=\"20 Cobalt Blue\"", "goods", "Des=\"20 Cobalt Blue\"", nullptr,
         "does not name Iron Red"},
        // a quest's texts say what its data ask: the giver's name and place, each amount, the
        // stars and the rate
        {"properties/DataQuest_0.xml", "<Prop>20</Prop><Prop>27</Prop><Prop>-1</Prop>", "<Prop>10</Prop><Prop>27</Prop><Prop>-1</Prop>",
         "quest-text", "<Prop>10</Prop><Prop>27</Prop><Prop>-1</Prop>", nullptr,
         "quest 16 target 0 SubDes \"Talk to Greta Vogel: Germany, Cellar\": it does not end in \"England, Cellar\""},
        {"properties/DataQuest_0.xml", "<Prop>20</Prop><Prop>27</Prop><Prop>-1</Prop>", "<Prop>20</Prop><Prop>28</Prop><Prop>-1</Prop>",
         "quest-text", "<Prop>20</Prop><Prop>28</Prop><Prop>-1</Prop>", nullptr, "does not name"},
        {"properties/DataQuest_0.xml", "SubDes=\"Have 10 Sunrise Plates to hand over\"><Prop>1</Prop><Prop>1</Prop><Prop>1</Prop><Prop>10</Prop>",
         "SubDes=\"Have 10 Sunrise Plates to hand over\"><Prop>1</Prop><Prop>1</Prop><Prop>1</Prop><Prop>13</Prop>", "quest-text",
         "SubDes=\"Have 10 Sunrise Plates to hand over\"><Prop>1</Prop><Prop>1</Prop><Prop>1</Prop><Prop>13</Prop>", nullptr,
         "quest 5 target 1 Des \"Deliver 10 Sunrise Plates\": it says 10 Sunrise Plate, the data ask 13"},
        {"properties/DataQuest_0.xml", "<Prop>0</Prop><Prop>41</Prop><Prop>5</Prop><Prop>1</Prop><Prop>2</Prop>",
         "<Prop>0</Prop><Prop>41</Prop><Prop>5</Prop><Prop>1</Prop><Prop>3</Prop>", "quest-text",
         "<Prop>0</Prop><Prop>41</Prop><Prop>5</Prop><Prop>1</Prop><Prop>3</Prop>", nullptr, "glaze of 2 stars named, 3 asked"},
        {"properties/DataQuest_0.xml", "<Prop>0</Prop><Prop>41</Prop><Prop>5</Prop>", "<Prop>0</Prop><Prop>41</Prop><Prop>7</Prop>",
         "quest-text", "<Prop>0</Prop><Prop>41</Prop><Prop>7</Prop>", nullptr, "it says 5 a day, the data ask 7 a day"},
        {"properties/DataQuest_0.xml", "Des=\"Pay $2500\" SubDes=\"Have $2500 to pay at the report\"><Prop>2500</Prop>",
         "Des=\"Pay $2500\" SubDes=\"Have $2500 to pay at the report\"><Prop>2600</Prop>", "quest-text", "<Prop>2600</Prop>", nullptr,
         "it does not say $2600"},
        // a quest that can never be offered; a target beyond the money model
        {"properties/DataQuest_0.xml", "<PreQuest Type=\"2\" Des=\"Day 3\"><Prop>3</Prop>",
         "<PreQuest Type=\"2\" Des=\"Day 9999\"><Prop>9999</Prop>", "unlock", "Des=\"Day 9999\"", nullptr,
         "quest 13 is never unlocked: its PreQuest 1 (Type 2) never holds, it waits for day 9999"},
        {"properties/DataQuest_0.xml",
         "Des=\"Sell 20 Rhine Plates in one sale\" SubDes=\"Sell 20 Rhine Plates in one sale\"><Prop>6</Prop><Prop>1</Prop><Prop>1</Prop><Prop>20</Prop>",
         "Des=\"Sell 2000 Rhine Plates in one sale\" SubDes=\"Sell 2000 Rhine Plates in one sale\"><Prop>6</Prop><Prop>1</Prop><Prop>1</Prop><Prop>2000</Prop>",
         "target", "Sell 2000 Rhine Plates", nullptr, "quest 14 target 1 can never be met: a sale of 2000 pieces of recipe 6 need materials for $"},
        // what the tutorial says the train costs
        {"properties/DataTutor.xml", "keeping $150 for the train", "keeping $100 for the train", "tutor", "keeping $100 for the train",
         nullptr, "but a train ticket costs $150"},
        // the step that keeps a ticket back: a step of the script, a means of transport with a ticket
        {"properties/DataTutor.xml", "<KeepTicket Step=\"67\"", "<KeepTicket Step=\"167\"", "tutor", "<KeepTicket", nullptr,
         "KeepTicket names step 167, which is missing"},
        {"properties/DataTutor.xml", "<KeepTicket Step=\"67\" Travel=\"1\"", "<KeepTicket Step=\"67\" Travel=\"3\"", "tutor",
         "<KeepTicket", nullptr, "KeepTicket names travel mode 3, which has no ticket"},
        // a quest that asks for stars: its giver says what earns them when it is taken on, with
        // the scores the mini-game rates by
        {"properties/DataNPC.xml", "    <Des>Shape stars: 2 puzzles solved in time give one, 5 two, 9 three.</Des>\n", "", "star-rule",
         "Des=\"Talk to Mr. Hartley\" SubDes=\"Talk to Mr. Hartley: England, Mission House\"><Prop>12</Prop><Prop>17</Prop><Prop>-1</Prop><Prop>26</Prop>",
         "properties/DataQuest_0.xml", "quest 9 asks for shape stars, but its giver's words"},
        {"properties/DataNPC.xml", "<Des>Shape stars: 2 puzzles solved in time give one, 5 two, 9 three.</Des>",
         "<Des>Shape stars: 2 puzzles solved in time give one, 4 two, 9 three.</Des>", "star-rule", "<Speech Id=\"27\" Type=\"1\">",
         nullptr, "but Refine Shaping gives 2 stars at 5"},
        {"properties/DataMG.xml", "m5Lv2Pass=\"4\"", "m5Lv2Pass=\"5\"", "star-rule",
         "Des=\"Produce Thames Plates, 5 a day, glaze 2 stars.", "properties/DataQuest_0.xml",
         "but Glaze Selection gives 2 stars at 5"},
        // the help pictures' tickets and star scores, as the game charges and rates
        {"art/help2.txt", "$150 by train", "$160 by train", "help", "$160 by train", nullptr,
         "but the travel office charges $150 for the train"},
        {"art/help2.txt", "$350 by ship for five", "$350 by ship for four", "help", "$350 by ship for four", nullptr,
         "but the ship takes 5 days"},
        {"art/help2.txt", "$1000 by plane for two days, ", "", "help", "", nullptr, "names no ticket for the plane"},
        {"art/help3.txt", "5 give two, all 9 three", "6 give two, all 9 three", "help", "6 give two, all 9 three", nullptr,
         "but Refine Shaping gives 2 stars at 5"},
        {"properties/DataMG.xml", "m5Lv1Pass=\"2\"", "m5Lv1Pass=\"3\"", "help", "Glaze Selection: 2 pieces", "art/help3.txt",
         "but Glaze Selection gives 1 star at 3"},
        {"art/help3.txt", "Refine Shaping: 2", "Refine Shaping, 2", "help", "", nullptr, "states no star scores of Refine Shaping"},
        {"art/help2.txt", "", "", "help", "", nullptr, "cannot be opened"},
        // a lesson's rule said in words of its own: a number changed in the words alone, or in
        // the data alone, and a rule the player cannot do without left unsaid
        {"properties/DataTutor.xml", "every four raise the level", "every two raise the level", "lesson", "every two raise", nullptr,
         "step 508 says \"every two raise the level\", but the Production Machine raises the level after 4 rows in order"},
        {"properties/DataMG.xml", "m4LvUpQty=\"4\"", "m4LvUpQty=\"3\"", "lesson", "every four raise", "properties/DataTutor.xml",
         "step 508 says \"every four raise the level\", but the Production Machine raises the level after 3 rows in order"},
        {"art/help1.txt", "shows its glaze for 3 seconds", "shows its glaze for 5 seconds", "lesson", "for 5 seconds", nullptr,
         "but Glaze Selection's bowls show their glazes for 3 s before the covers drop"},
        {"properties/DataMG.xml", "m6Prepare=\"3.0\"", "m6Prepare=\"2.0\"", "lesson", "for 3 seconds", "art/help1.txt",
         "says \"shows its glaze for 3 seconds\", but Glaze Selection's bowls show their glazes for 2 s"},
        {"art/help1.txt", "each bowl shows its glaze for 3 seconds", "each bowl shows its glaze a while", "lesson", "", nullptr,
         "states nowhere that Glaze Selection's bowls show their glazes for 3 s before the covers drop"},
        {"art/help3.txt", "your three chances", "your four chances", "lesson", "your four chances", nullptr,
         "but Glaze Selection gives 3 chances"},
        {"art/help3.txt", "before your three chances are gone", "before your chances are gone", "lesson", "", nullptr,
         "states nowhere that Glaze Selection gives 3 chances"},
        // a reward's lines give what its Props pay: its text and the words of the talk that pays it
        {"properties/DataQuest_0.xml", "Des=\"10 Sunrise Vases\"><Prop>2</Prop><Prop>5</Prop><Prop>1</Prop><Prop>1</Prop><Prop>10</Prop>",
         "Des=\"10 Sunrise Vases\"><Prop>2</Prop><Prop>5</Prop><Prop>1</Prop><Prop>1</Prop><Prop>12</Prop>", "reward-text",
         "Des=\"10 Sunrise Vases\"", nullptr, "quest 10 reward 1 (Type 2): its text \"10 Sunrise Vases\": it says 10 Sunrise Vase, the data ask 12"},
        {"properties/DataNPC.xml", "I had ten Sunrise Vases made", "I had one Sunrise Vase made", "reward-text", "Des=\"10 Sunrise Vases\"",
         "properties/DataQuest_0.xml", "speech 4 of character 22, said at the talk that pays it, says \"one Sunrise Vase\", but it pays 10"},
        {"properties/DataQuest_0.xml", "Des=\"20 Iron Red\"><Prop>2</Prop><Prop>25</Prop><Prop>20</Prop>",
         "Des=\"20 Iron Red\"><Prop>2</Prop><Prop>25</Prop><Prop>2</Prop>", "reward-text", "Des=\"20 Iron Red\"", nullptr,
         "it says 20 Iron Red, the data ask 2"},
        {"properties/DataQuest_0.xml", "Des=\"$1500\"><Prop>2</Prop><Prop>1500</Prop>", "Des=\"$1500\"><Prop>2</Prop><Prop>1600</Prop>",
         "reward-text", "<Prop>1600</Prop>", nullptr, "its text \"$1500\" does not say $1600"},
        // the steps the code names (TutorialSteps.h): there, reached, and the bowl steps passed by
        // their own event
        {"properties/DataTutor.xml", "<Tutor Id=\"83\" Next=\"84\"", "<Tutor Id=\"183\" Next=\"84\"", "tutor-steps", "", nullptr,
         "step 83, the help page's step (TutorialSteps.h), is missing"},
        {"properties/DataTutor.xml", "<Tutor Id=\"507\" Next=\"508\"", "<Tutor Id=\"507\" Next=\"509\"", "tutor-steps", "<Tutor Id=\"508\"",
         nullptr, "step 508, the step the Production Machine's tenth row waits for (TutorialSteps.h), is never reached from step 0"},
        {"properties/DataTutor.xml", "<Tutor Id=\"706\" Next=\"707\" Type=\"1\" Pass=\"706\"", "<Tutor Id=\"706\" Next=\"707\" Type=\"1\" Pass=\"707\"",
         "tutor-steps", "<Tutor Id=\"706\"", nullptr, "step 706 waits for event 707, but the lesson passes it with event 706"},
        // a typing step's words say the digit it passes on; braces only at the start, closed
        {"properties/DataTutor.xml", "the first material, and type %5&amp;", "the first material, and type %6&amp;", "tutor-text",
         "type %6&amp;", nullptr, "step 40 says \"type %6&\", but it passes on the digit 5 typed (Pass 70005)"},
        {"properties/DataTutor.xml", "the first material, and type %5&amp;", "the first material, and fill in %five&amp;", "tutor-text",
         "fill in %five", nullptr, "step 40 passes on the digit 5 typed, but its words do not say what to type"},
        {"properties/DataTutor.xml", "{If your bonus still shows, take it with OK first. Then }click the help",
         "{If your bonus still shows, take it with OK first. Then click the help", "tutor-text", "Then click the help", nullptr,
         "step 82 opens a brace that is never closed"},
        {"properties/DataTutor.xml", "Then }click the help button", "Then }click the {help} button", "tutor-text", "the {help} button", nullptr,
         "step 82 has more than one pair of braces"},
        {"properties/DataTutor.xml", "{If your bonus still shows, take it with OK first. Then }start", "If your bonus still shows, take it with OK first. Then }start",
         "tutor-text", "Then }start", nullptr, "step 612 has a brace that does not open its text"},
        // Glaze Selection shows its glazes long enough to be seen
        {"properties/DataMG.xml", "m6Prepare=\"3.0\"", "m6Prepare=\"0.01\"", "tuning", "credit_fade=", nullptr, "m6Prepare=\"0.01\""},
        // what skipping the tutorial grants
        {"properties/DataQuest_0.xml", "Des=\"Mini-game: Glaze Selection\"><Prop>0</Prop><Prop>2</Prop>",
         "Des=\"Mini-game: Glaze Selection\"><Prop>0</Prop><Prop>1</Prop>", "skip", "<Data Id=\"1\""},
        {"properties/DataCountryMap.xml", "<Source Id=\"1\"/>\n  <Source Id=\"7\"/>", "<Source Id=\"7\"/>\n  <Source Id=\"1\"/>", "skip",
         "<CountryMap Id=\"0\""},
    };
    quortest::TempDir dir;
    const fs::path content = dir.Path() / "content";
    // Each fault is made on a fresh copy of the files the linter reads, the same copy every time:
    // found clean once, before any fault.
    auto copy = [&content] {
        fs::remove_all(content);
        fs::create_directories(content);
        fs::copy(fs::path(CONTENT_SOURCE_DIR) / "properties", content / "properties");
        fs::copy_file(fs::path(CONTENT_SOURCE_DIR) / "series.tsv", content / "series.tsv");
        fs::copy_file(fs::path(CONTENT_SOURCE_DIR) / "resources.tsv", content / "resources.tsv");
        fs::create_directories(content / "art");
        for (const char* help : {"help1.txt", "help2.txt", "help3.txt"})
            fs::copy_file(fs::path(CONTENT_SOURCE_DIR) / "art" / help, content / "art" / help);
    };
    copy();
    ASSERT_EQ(Joined(mkcontent::LintGameData(content.string(), kNames)), "");
    for (const Fault& fault : faults) {
        SCOPED_TRACE(std::string(fault.file) + ": " + fault.from + " -> " + fault.to);
        copy();

        const fs::path path = content / fault.file;
        std::string text = ReadText(path);
        if (*fault.from) {
            size_t at = text.find(fault.from);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, std::string(fault.from).size(), fault.to);
            if (*fault.from2) {
                at = text.find(fault.from2);
                ASSERT_NE(at, std::string::npos);
                text.replace(at, std::string(fault.from2).size(), fault.to2);
            }
            WriteText(path, text);
        } else {
            fs::remove(path);
        }
        const std::string shown = fault.shown ? fault.shown : fault.file;
        int line = *fault.lineOf ? LineOf(ReadText(content / shown), fault.lineOf) : 0;
        ASSERT_NE(line, -1);
        const std::string expected = shown + ":" + std::to_string(line) + ": [" + fault.rule + "] ";
        std::vector<std::string> messages = mkcontent::LintGameData(content.string(), kNames);
        bool found = std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.compare(0, expected.size(), expected) == 0 && m.find(fault.says) != std::string::npos;
        });
        EXPECT_TRUE(found) << "wanted " << expected << fault.says << "\ngot:\n" << Joined(messages);
    }
}

} // namespace

namespace {

TEST(GameDataLint, SampleFilesArePlainAsciiWithLineFeeds) {
    for (const auto& entry : fs::directory_iterator(fs::path(CONTENT_SOURCE_DIR) / "properties")) {
        const std::string text = ReadText(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(text.rfind("<?xml", 0), 0u);  // nothing, not even a byte-order mark, before it
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && (c >= ' ' || c == '\n'); }));
        EXPECT_EQ(text.back(), '\n');
    }
}

} // namespace
