// The game data: reading it with the program's parser, the series recipes and the lint.
#include "tools/mkcontent/GameData.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/Common.h"
#include "game/minigames/ShapeStars.h"
#include "game/quests/TutorialQuests.h"
#include "game/quests/TutorialSteps.h"
#include "game/world/TravelTicket.h"
#include "resources/XMLParser.h"
#include "tools/mkcontent/CampaignProof.h"
#include "tools/mkcontent/QuestTexts.h"

#include <cstdlib>
#include "tools/mkcontent/Names.h"
#include "tools/mkcontent/Table.h"

namespace mkcontent {

// Looks up an attribute by name and returns a pointer into the item's own map, or null when it is
// absent, so a missing attribute can be told apart from an empty one.
const std::string* XmlItem::Find(const std::string& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}

// Reads an attribute as an integer through the program's own converter. An absent attribute reads
// 0, so checks that must know it is absent call Find first.
int XmlItem::Int(const std::string& name) const {
    int value = 0;
    if (const std::string* text = Find(name)) Quor::StringToInt(*text, &value);
    return value;
}

// Reads a whole XML file with the game's parser and keeps only start tags and text, in document
// order. The result records a failed open and a parse error separately. A file that opened but
// then failed still holds every item read before the parser stopped, and the linter reports the
// two cases differently.
XmlFile ReadXmlFile(const std::string& path, const std::string& name) {
    XmlFile file;
    file.name = name;
    Quor::XMLParser parser;
    if (!parser.OpenFile(path)) {
        file.error = parser.GetErrorText();
        return file;
    }
    file.opened = true;
    Quor::XMLElement e;
    while (parser.NextElement(&e)) {
        // End tags and other element kinds are dropped. Consumers rely on each item's section path
        // and on the order of start tags to know what a Source or a text belongs to.
        if (e.mType != Quor::XMLElement::TYPE_START && e.mType != Quor::XMLElement::TYPE_TEXT) continue;
        XmlItem item;
        // The parser's current line after reading the element; messages cite it.
        item.line = parser.GetCurrentLineNum();
        item.isText = e.mType == Quor::XMLElement::TYPE_TEXT;
        item.section = e.mSection;
        item.value = e.mValue;
        item.attributes = e.mAttributes;
        file.items.push_back(std::move(item));
    }
    // A failure partway through leaves the items already pushed; errorLine marks where reading
    // stopped.
    if (parser.HasFailed()) {
        file.error = parser.GetErrorText();
        file.errorLine = parser.GetCurrentLineNum();
    }
    return file;
}

namespace {

// Shape names in the order k = 0..4 that recipe ids use: within a series, id offset k + 1 is
// kShapes[k].
const char* const kShapes[] = {"Plate", "Bowl", "Cup", "Teapot", "Vase"};
// Body materials and glazes of each shape: at most five materials in all, the places the
// factory's status shows for a recipe.
constexpr size_t kShapeMaterials[] = {2, 3, 2, 2, 3};
// The glaze stages of each shape, paired by index with kShapeMaterials and kShapes.
constexpr size_t kShapeGlazes[] = {1, 2, 1, 3, 2};
constexpr size_t kMostMaterials = 5;
// Compile-time check that each shape's body count plus glaze count stays within kMostMaterials.
// Bowl (3 + 2) and Teapot (2 + 3) meet the limit exactly, so raising any entry stops the build
// instead of producing a recipe the factory cannot show.
constexpr bool FitsTheFactory() {
    for (size_t k = 0; k < std::size(kShapeMaterials); ++k)
        if (kShapeMaterials[k] + kShapeGlazes[k] > kMostMaterials) return false;
    return true;
}
static_assert(FitsTheFactory());

constexpr int kLastBody = 21;  // materials 1-21 are body materials, 22-36 glazes
constexpr int kFirstGlaze = 22, kLastGlaze = 36;

// Material ids fall into two ranges, 1-21 body and 22-36 glazes. An id outside both is neither,
// and the recipe checks then count it as no body and no glaze.
bool IsBody(int id) { return id >= 1 && id <= kLastBody; }
bool IsGlaze(int id) { return id >= kFirstGlaze && id <= kLastGlaze; }

// Splits a comma-separated cell into integers and reports through the table's Fail each part that
// does not convert. An empty cell yields no parts and so an empty vector, which callers treat as
// their own error. "22,,30" gives an empty middle part, which is reported as not a number.
std::vector<int> SplitInts(const Table& table, const Table::Row& row, const std::string& column) {
    std::vector<int> values;
    std::stringstream in(table.Cell(row, column));
    for (std::string part; std::getline(in, part, ',');) {
        int value = 0;
        if (!Quor::StringToInt(part, &value)) table.Fail(row, "column " + column + " holds \"" + part + "\", not a number");
        values.push_back(value);
    }
    return values;
}

// The materials each country's supplier sells, in slot order.
std::map<int, std::vector<int>> SoldMaterials(const XmlFile& countries) {
    // Keys are the ids of CountryMap tags. Each Source after a CountryMap is appended to that
    // country's list in file order. Sources before the first CountryMap are skipped, because
    // country is still -1.
    std::map<int, std::vector<int>> sold;
    int country = -1;
    for (const XmlItem& e : countries.items) {
        if (e.isText || e.section != "DataCountryMap") continue;
        if (e.value == "CountryMap") country = e.Int("Id");
        else if (e.value == "Source" && country >= 0) sold[country].push_back(e.Int("Id"));
    }
    return sold;
}

} // namespace

// Builds the generated recipes from series.tsv and the country map: fifteen series of five, one
// recipe per shape. Row n must carry series n. Series s is made in country s % 8 and gives recipes
// 5s+1 to 5s+5. Body materials come from what that country's supplier sells, glazes from the row's
// glazes column.
std::vector<Recipe> SeriesRecipes(const std::string& contentDir) {
    const std::string mapName = "properties/DataCountryMap.xml";
    XmlFile countries = ReadXmlFile(contentDir + "/" + mapName, mapName);
    // The map must both open and parse to its end; a partial read would leave some suppliers
    // empty.
    if (!countries.opened || !countries.error.empty())
        throw ContentError(contentDir + "/" + mapName + ": cannot be read: " + countries.error);
    std::map<int, std::vector<int>> sold = SoldMaterials(countries);

    Table table = Table::Load(contentDir + "/series.tsv");
    std::vector<Recipe> recipes;
    // Each row must hold the next series number, starting at 1; expected also counts the rows.
    int expected = 1;
    for (const Table::Row& row : table.Rows()) {
        int series = table.Int(row, "series", -1);
        if (series != expected) table.Fail(row, "series " + std::to_string(expected) + " comes next");
        ++expected;
        // Series 1-7 go to countries 1-7, series 8 to country 0, and series 9-15 to countries 1-7
        // again; series 10 gives country 2.
        int country = series % 8;
        std::vector<int> body;
        // sold[country] inserts an empty list for a country without Sources, which then fails the
        // two-body check below.
        for (int id : sold[country])
            if (IsBody(id)) body.push_back(id);
        if (body.size() < 2)
            table.Fail(row, "country " + std::to_string(country) + " sells fewer than two body materials");
        std::vector<int> glazes = SplitInts(table, row, "glazes");
        if (glazes.empty() || glazes.size() > 3) table.Fail(row, "needs one to three glazes");
        for (int id : glazes)
            if (!IsGlaze(id)) table.Fail(row, "glaze " + std::to_string(id) + " is not one of 22-36");
        // One recipe per shape: series 3 yields id 16 (Plate) through id 20 (Vase).
        for (size_t k = 0; k < 5; ++k) {
            Recipe r;
            r.id = series * 5 + int(k) + 1;
            r.name = table.Cell(row, "name") + " " + kShapes[k];
            r.img = "PD_" + std::to_string(r.id);
            r.country = country;
            // A shape takes as many bodies as it wants or as the country sells, whichever is
            // fewer. The rotation by k makes the shapes of one series start on different bodies.
            // With bodies {3, 5, 9}, the Bowl (k = 1, three bodies) takes 5 with quantity 2, then
            // 9, then 3.
            size_t materials = std::min(kShapeMaterials[k], body.size());
            for (size_t i = 0; i < materials; ++i) {
                // The first body of each recipe gets quantity 2 and the rest 1. Each body also
                // gets a colour source of kBodyColour, which Recipe() in the linter requires.
                r.materials.push_back({body[(k + i) % body.size()], i == 0 ? 2 : 1});
                r.colours.push_back({r.materials.back().first, kBodyColour});
            }
            // Glaze stages rotate the same way and are numbered from 1. With glazes {22, 30, 31},
            // the Bowl (k = 1, two stages) gets 30 at stage 1 and 31 at stage 2. A row with one
            // glaze gives every shape that glaze at stage 1 only.
            size_t stages = std::min(kShapeGlazes[k], glazes.size());
            for (size_t j = 0; j < stages; ++j) {
                r.materials.push_back({glazes[(k + j) % glazes.size()], 1});
                r.colours.push_back({r.materials.back().first, int(j) + 1});
            }
            recipes.push_back(std::move(r));
        }
    }
    // After the loop, expected is the row count plus one, so 16 means exactly fifteen rows; the
    // check above numbered them 1-15.
    if (expected != 16) throw ContentError(contentDir + "/series.tsv: needs the series 1-15");
    return recipes;
}

// Inserts the generated recipes into the hand-written blueprint text just before its last closing
// root tag and keeps all other text. Each recipe becomes a BluePrint line followed by its Source
// lines (id, quantity) and then its ColorSrc lines (id, stage). This is the order the linter's
// Recipes() expects, since it attaches children to the BluePrint just before them.
std::string MergeRecipes(const std::string& handWritten, const std::vector<Recipe>& recipes) {
    const std::string closing = "</DataBluePrint>";
    // rfind takes the last closing tag, so everything before it, including any earlier copy of the
    // tag, stays in front of the added lines.
    size_t at = handWritten.rfind(closing);
    if (at == std::string::npos) throw ContentError("properties/DataBluePrint.xml: has no " + closing);
    std::string added = "  <!-- Made by the content tool from series.tsv. -->\n";
    for (const Recipe& r : recipes) {
        added += "  <BluePrint Id=\"" + std::to_string(r.id) + "\" Name=\"" + r.name + "\" Img=\"" + r.img +
                 "\" CountryId=\"" + std::to_string(r.country) + "\"/>\n";
        for (auto [id, qty] : r.materials)
            added += "  <Source BpId=\"" + std::to_string(r.id) + "\" Id=\"" + std::to_string(id) + "\" Qty=\"" +
                     std::to_string(qty) + "\"/>\n";
        for (auto [id, stage] : r.colours)
            added += "  <ColorSrc BpId=\"" + std::to_string(r.id) + "\" Id=\"" + std::to_string(id) +
                     "\" IsColor=\"" + std::to_string(stage) + "\"/>\n";
    }
    // The closing tag and whatever follows it come after the inserted lines.
    return handWritten.substr(0, at) + added + handWritten.substr(at);
}

namespace {

// The files Run reads into mFiles from properties/; later checks look them up by these bare names.
const char* const kDataFiles[] = {"FXData.xml",      "DataSource.xml",     "DataBluePrint.xml",
                                   "DataQuest_0.xml", "DataQuest_1.xml",    "DataNPC.xml",
                                   "DataCountryMap.xml", "DataAward.xml",   "DataMG.xml",
                                   "DataTutor.xml"};

// The attributes the single MG record of DataMG.xml must carry; an absent one would read 0 through
// Int.
const char* const kTuning[] = {
    "m1BasicSpeed1", "m1BasicSpeed2", "m1BasicSpeed3", "m1Distance", "m1Time", "m1TimeDeduct", "m1Lv1Pass",
    "m1Lv2Pass", "m1Lv3Pass", "m2Time", "m2BonusMulti", "m3BasicSpeed", "m3MulSpeed", "m3Time", "m3Lv1Pass",
    "m3Lv2Pass", "m4LvMax", "m4LvStart", "m4LvUpQty", "m4BasicSpeed2", "m4BasicSpeed3", "m4BasicSpeed4",
    "m4BasicSpeed5", "m4LvSpeed", "m5Time", "m5TimeDeduct", "m5Lv1Pass", "m5Lv2Pass", "m5Lv3Pass",
    "m5TimeDropBowl", "m5TimeDropBowlLvMulti", "m5SrcLvMulti", "m5SrcNumAdd1", "m5SrcNumAdd2", "m5SrcNumAdd3",
    "m6Prepare", "m6Chance", "gp_fac_jap", "gp_fac_chi", "gp_fac_usa", "credit_fade"};
// Pins the list's length, so adding or dropping a name also means changing this count.
static_assert(std::size(kTuning) == 41);

// The attributes each Tutor step must carry.
const char* const kTutorAttributes[] = {"Id", "Next", "Type", "Pass", "Des", "Time", "X",
                                        "Y",  "W",    "H",    "Img",  "ImgX", "ImgY", "Action"};

// The Next value that ends the tutorial. Walks stop on it, and at least one step reached from step
// 0 must use it.
constexpr int kTutorEnd = -999;
// The events the tutorial frame passes itself: the page's catcher, its next button, its timer.
namespace TutorEvent {
// Only passes in this range let a reward's tutorial pages go on without another screen;
// TutorialReward accepts no others.
constexpr int kCatcher = 55501, kNext = 55502, kTimer = 55503;
// A typing step's Pass: this + the digit typed.
constexpr int kTyped = 70000;
}
// Messages about this file keep its bare name, while the data files get properties/ in front.
const char* const kSeriesTable = "series.tsv";
// Seconds a person needs to take in what a piece of a mini-game shows.
constexpr double kGlazeLook = 0.25;
// What the travel office charges for a train ticket: the tutorial's texts name it. The game's own
// definition, so that the texts and the fare cannot part.
constexpr int kTrainTicket = Quor::TravelTicket(Quor::WorldTravel::MODE_TRAIN);

using Speech = CampaignProof::Speech;
using Entry = CampaignProof::Entry;
using Quest = CampaignProof::Quest;
// A character from DataNPC.xml: the line of its Data tag, its speeches with their Type and line
// count, and its name. Places are compared by this name.
struct Character {
    int line = 0;
    std::vector<Speech> speeches;  // by Id (ids run 0, 1, 2 ... in file order)
    std::string name;
};
// A country from DataCountryMap.xml: its Npc slots as (slot, character) pairs and its supplier's
// Source ids in file order.
struct Country {
    int line = 0;
    std::vector<std::pair<int, int>> slots;  // slot, character
    std::vector<int> sources;
    bool factory = false;  // a factory place (Pos Type 4)
};
// A tutorial step's Next, Pass and Action, which are enough to walk the script and check what each
// step waits for.
struct Step {
    int line = 0;
    int next = 0, pass = 0, action = 0;
};

// Reads the data files once, runs each rule over them and collects messages of the form
// "path:line: [rule] text". Later checks read the maps that earlier ones fill.
class Linter {
public:
    // Only image resources with an id of 0 or more count as numbered pictures for Image().
    Linter(const std::string& dir, const std::string& namesFile) : mDir(dir) {
        for (const ResourceName& n : LoadResourceNames(namesFile))
            if (n.id >= 0 && n.kind == Kind::Image) mNumbered.insert(n.name);
    }

    // The order is needed. Materials fills mMaterials for Recipes and Countries. Countries and
    // Characters fill what Slots, TalkTargets, PeopleOfThePlaces and TextsAgree read. Tuning sets
    // the glaze star scores for StarRules and HelpPictures. Tutorial fills mSteps before Rewards
    // walks the rewards' pages. Quests comes before every quest rule.
    std::vector<std::string> Run() {
        for (const char* name : kDataFiles) Read(name);
        Materials();
        Recipes();
        Countries();
        Characters();
        Quests();
        Awards();
        Effects();
        Tuning();
        Tutorial();
        TutorialPlaces();
        Slots();
        TalkTargets();
        PeopleOfThePlaces();
        Rewards();
        GoodsNamed();
        TextsAgree();
        StarRules();
        HelpPictures();
        LessonRules();
        SkipMatchesTheTutorial();
        Campaign();
        return mMessages;
    }

private:
    void Report(const std::string& file, int line, const std::string& rule, const std::string& text) {
        const std::string path = file == kSeriesTable || file.find('/') != std::string::npos ? file : "properties/" + file;
        mMessages.push_back(path + ":" + std::to_string(line) + ": [" + rule + "] " + text);
    }

    // The file is stored even when it failed to open, so later checks find an empty item list and
    // check nothing from it.
    void Read(const std::string& name) {
        XmlFile file = ReadXmlFile(mDir + "/properties/" + name, "properties/" + name);
        if (!file.opened) Report(name, 0, "read", "cannot be opened: " + file.error);
        else if (!file.error.empty())
            Report(name, file.errorLine, "read", "the parser stops here (" + file.error + "); the rest is not read");
        mFiles[name] = std::move(file);
    }

    // The start tags directly inside root (root "" for files without one).
    std::vector<const XmlItem*> Tags(const std::string& file, const std::string& section, const std::string& tag) {
        // mFiles[file] creates an empty entry for a file never read, which gives no tags. A
        // section equal to the root means the tags sit directly under it.
        std::vector<const XmlItem*> found;
        for (const XmlItem& e : mFiles[file].items)
            if (!e.isText && e.section == section && e.value == tag) found.push_back(&e);
        return found;
    }

    // The attribute must start with prefix and be a known numbered image. A missing attribute is
    // checked as "" and so is reported. With an empty prefix, only the name lookup counts.
    void Image(const std::string& file, const XmlItem& e, const char* attribute, const std::string& prefix) {
        const std::string* img = e.Find(attribute);
        std::string name = img ? *img : "";
        if (name.compare(0, prefix.size(), prefix) != 0 || !mNumbered.count(name))
            Report(file, e.line, "image", std::string(attribute) + " \"" + name + "\" is no numbered picture " + prefix + "<n>");
    }

    // Ids from first on without gaps or repeats; returns the records by Id.
    std::map<int, const XmlItem*> Contiguous(const std::string& file, const std::vector<const XmlItem*>& records,
                                             const char* attribute, int first, const std::string& what) {
        // Checks ids against a running expected value. A repeat is reported and not stored again.
        // Ids 1, 2, 2, 4 report only the repeated 2, because the repeat also moves expected on to
        // 4.
        std::map<int, const XmlItem*> byId;
        int expected = first;
        for (const XmlItem* e : records) {
            int id = e->Int(attribute);
            if (!byId.emplace(id, e).second) Report(file, e->line, "ids", what + " " + std::to_string(id) + " is repeated");
            else if (id != expected)
                Report(file, e->line, "ids", what + " " + std::to_string(id) + " where " + std::to_string(expected) + " comes next");
            // Taking the max keeps expected from going back after a lower id, so 1, 5, 2 reports
            // both 5 (where 2 comes next) and 2 (where 6 comes next).
            expected = std::max(expected, id) + 1;
        }
        return byId;
    }

    // Material ids must run from 1 and each needs an S_ picture. mMaterials maps each id to its
    // record, which later checks read for names and prices.
    void Materials() {
        auto records = Tags("DataSource.xml", "DataSource", "Source");
        mMaterials = Contiguous("DataSource.xml", records, "Id", 1, "material");
        for (const XmlItem* e : records) Image("DataSource.xml", *e, "Img", "S_");
    }

    // Checks one recipe, from the blueprint file or the series table. It requires an id of 1-80
    // and a country of 0-7. Each material must be known, with a quantity of at least 1 and a
    // colour source. Bodies must use kBodyColour and glazes stages 1-3. A recipe may hold at most
    // kMostMaterials materials, with at least one body and one to three glazes.
    void Recipe(const std::string& file, const mkcontent::Recipe& r, int line) {
        auto where = [&](const std::string& text) { Report(file, line, "recipe", "recipe " + std::to_string(r.id) + " " + text); };
        if (r.id < 1 || r.id > 80) where("has an Id outside 1-80");
        if (r.country < 0 || r.country > 7) where("is made in country " + std::to_string(r.country) + ", not one of 0-7");
        int bodies = 0, glazes = 0;
        // Colour sources by material id; when one id appears twice, the map keeps its first entry.
        std::map<int, int> colours(r.colours.begin(), r.colours.end());
        for (auto [id, qty] : r.materials) {
            if (!mMaterials.count(id) || qty < 1)
                where("uses material " + std::to_string(id) + " x " + std::to_string(qty) + ", not a material of at least 1");
            auto colour = colours.find(id);
            if (colour == colours.end()) {
                where("has no colour source for its material " + std::to_string(id));
                // A material without a colour source is counted as neither body nor glaze, so one
                // missing source can also set off the body or glaze count message.
                continue;
            }
            if (IsBody(id)) ++bodies;
            if (IsGlaze(id)) ++glazes;
            if (IsBody(id) && colour->second != kBodyColour)
                where("gives its body material " + std::to_string(id) + " IsColor " + std::to_string(colour->second) +
                      ", not " + std::to_string(kBodyColour));
            if (IsGlaze(id) && (colour->second < 1 || colour->second > 3))
                where("has glaze " + std::to_string(id) + " at stage " + std::to_string(colour->second) + ", not 1-3");
        }
        // The reverse check: a colour source for an id that is not among the recipe's materials.
        for (auto [id, colour] : r.colours)
            if (std::none_of(r.materials.begin(), r.materials.end(), [id = id](const auto& m) { return m.first == id; }))
                where("has a colour source for " + std::to_string(id) + ", which is no material of the recipe");
        if (r.materials.size() > kMostMaterials)
            where("has " + std::to_string(r.materials.size()) + " materials; the factory shows " + std::to_string(kMostMaterials));
        if (bodies < 1) where("needs a body material");
        if (glazes < 1 || glazes > 3) where("needs 1-3 glazes, has " + std::to_string(glazes));
    }

    // Rebuilds each recipe from its BluePrint tag and the Source and ColorSrc tags after it. It
    // then adds the series recipes and checks ids and repeated materials over both.
    void Recipes() {
        const std::string file = "DataBluePrint.xml";
        std::vector<mkcontent::Recipe> recipes;
        std::vector<const XmlItem*> heads;
        for (const XmlItem& e : mFiles[file].items) {
            if (e.isText || e.section != "DataBluePrint") continue;
            if (e.value == "BluePrint") {
                mkcontent::Recipe r;
                r.id = e.Int("Id");
                r.name = e.Find("Name") ? *e.Find("Name") : "";
                r.img = e.Find("Img") ? *e.Find("Img") : "";
                r.country = e.Int("CountryId");
                recipes.push_back(r);
                heads.push_back(&e);
                Image(file, e, "Img", "PD_");
            } else if (e.value == "Source" || e.value == "ColorSrc") {
                // A child must follow its own BluePrint. One naming another recipe's id is
                // reported and attached to no recipe.
                if (recipes.empty() || recipes.back().id != e.Int("BpId")) {
                    Report(file, e.line, "recipe", "<" + e.value + "> of recipe " + std::to_string(e.Int("BpId")) +
                                                       " does not follow that recipe's <BluePrint>");
                    continue;
                }
                if (e.value == "Source") recipes.back().materials.push_back({e.Int("Id"), e.Int("Qty")});
                else recipes.back().colours.push_back({e.Int("Id"), e.Int("IsColor")});
            }
        }
        // heads[i] is the BluePrint tag of recipes[i]; the two vectors grow together above.
        for (size_t i = 0; i < recipes.size(); ++i) Recipe(file, recipes[i], heads[i]->line);
        for (const mkcontent::Recipe& r : recipes) mRecipes[r.id] = r;
        // The series table's recipes follow the hand-written ones.
        std::vector<mkcontent::Recipe> series;
        // A series table that cannot be turned into recipes becomes one message here, and the lint
        // goes on.
        try {
            series = SeriesRecipes(mDir);
        } catch (const ContentError& error) {
            Report(file, 0, "recipe", std::string("the series recipes cannot be made: ") + error.what());
        }
        std::vector<XmlItem> seriesHeads;
        for (const mkcontent::Recipe& r : series) {
            Recipe(kSeriesTable, r, 0);
            mRecipes[r.id] = r;
            XmlItem head;
            head.attributes = {{"Id", std::to_string(r.id)}};
            seriesHeads.push_back(head);
        }
        // Pointers are taken only after seriesHeads has stopped growing; taken while it was still
        // pushing, they could point into storage the vector has since reallocated.
        for (const XmlItem& h : seriesHeads) heads.push_back(&h);
        // Hand-written recipes come first, so with series 1 at ids 6-10 the file must hold recipes
        // 1-5.
        Contiguous(file, heads, "Id", 1, "recipe");
        // Each recipe its own: two pieces of one shape (ids run Plate, Bowl, Cup, Teapot, Vase in
        // each series of five) made of the same materials would be one piece under two names,
        // whatever their pages say of them.
        std::map<std::pair<int, std::vector<std::pair<int, int>>>, int> seen;
        // The key is the shape index (id - 1) % 5 together with the sorted (material, quantity)
        // pairs. Recipes 6 and 11 are both Plates (index 0). If they use the same materials and
        // quantities, 11 is reported against 6, because mRecipes runs in id order and the first id
        // keeps the key.
        for (const auto& [id, r] : mRecipes) {
            std::vector<std::pair<int, int>> materials = r.materials;
            std::sort(materials.begin(), materials.end());
            auto [first, added] = seen.emplace(std::pair{(id - 1) % 5, materials}, id);
            if (!added) {
                // A recipe that is not among the hand-written ones came from the series table, so
                // the message names that table.
                const bool series = std::none_of(recipes.begin(), recipes.end(), [id = id](const auto& h) { return h.id == id; });
                Report(series ? kSeriesTable : file, 0, "recipe",
                       "recipe " + std::to_string(id) + " (" + r.name + ") has the materials of recipe " +
                           std::to_string(first->second) + " (" + mRecipes[first->second].name + ")");
            }
        }
    }

    // Collects each country's slots, supplier sources and factory flag from the tags that follow
    // its CountryMap; tags before the first CountryMap are skipped. Country names go to mNames for
    // the quest text checks.
    void Countries() {
        const std::string file = "DataCountryMap.xml";
        std::vector<const XmlItem*> records;
        for (const XmlItem& e : mFiles[file].items) {
            if (e.isText || e.section != "DataCountryMap") continue;
            if (e.value == "CountryMap") {
                records.push_back(&e);
                // Country{line, {}, {}} leaves factory false until a Pos of Type 4 follows.
                mCountries[e.Int("Id")] = Country{e.line, {}, {}};
                if (const std::string* name = e.Find("Name")) mNames.countries[e.Int("Id")] = *name;
            } else if (!records.empty() && e.value == "Npc") {
                mCountries[records.back()->Int("Id")].slots.push_back({e.Int("Rid"), e.Int("Nid")});
            } else if (!records.empty() && e.value == "Source") {
                mCountries[records.back()->Int("Id")].sources.push_back(e.Int("Id"));
            } else if (!records.empty() && e.value == "Pos" && e.Int("Type") == 4) {
                mCountries[records.back()->Int("Id")].factory = true;
            }
        }
        // Country ids must run from 0.
        Contiguous(file, records, "Id", 0, "country");
        // Each material of DataSource.xml must be sold by some country's supplier.
        std::set<int> sold;
        for (auto& [id, c] : mCountries) sold.insert(c.sources.begin(), c.sources.end());
        for (auto& [id, e] : mMaterials)
            if (!sold.count(id)) Report("DataSource.xml", e->line, "sold", "material " + std::to_string(id) + " is sold in no country");
    }

    // Gathers characters, their speeches and each speech's text. The slot, talk-target, star-rule,
    // lesson and quest-text checks all read these.
    void Characters() {
        const std::string file = "DataNPC.xml";
        int current = 0;
        for (const XmlItem& e : mFiles[file].items) {
            // A line belongs to the speech whose id is the count of speeches so far, less one.
            if (e.isText && e.section == "NPC/Speech/Des" && mCharacters.count(current) && !mCharacters[current].speeches.empty()) {
                ++mCharacters[current].speeches.back().lines;
                // Texts are keyed by (character, speech index) and joined line by line with
                // newlines. The counted lines feed the one-line rule in Slots.
                mSpeechTexts[{current, int(mCharacters[current].speeches.size()) - 1}] += e.value + "\n";
            }
            if (e.isText || e.section != "NPC") continue;
            if (e.value == "Data") {
                current = e.Int("Id");
                if (mCharacters.count(current)) Report(file, e.line, "ids", "character " + std::to_string(current) + " is repeated");
                const std::string* name = e.Find("Name");
                // A repeated character is reported and then replaced in mCharacters, so the
                // speeches read for its earlier record are dropped there.
                mCharacters[current] = Character{e.line, {}, name ? *name : ""};
                if (name) mNames.characters[current] = *name;
                Image(file, e, "Img", "NPC_");
            } else if (e.value == "Speech" && mCharacters.count(current)) {
                auto& speeches = mCharacters[current].speeches;
                // A speech id must equal the speech's position. The speech is kept either way, so
                // later lookups by id go by position.
                if (e.Int("Id") != int(speeches.size()))
                    Report(file, e.line, "ids", "speech " + std::to_string(e.Int("Id")) + " of character " +
                                                    std::to_string(current) + " where " + std::to_string(speeches.size()) + " comes next");
                speeches.push_back({e.line, e.Int("Type"), 0});
            }
        }
    }

    // Reads both quest files into one map by quest id. A quest whose id was already read is
    // reported; its line and file replace the earlier ones, and its entries are appended to the
    // same record.
    void Quests() {
        for (const char* file : {"DataQuest_0.xml", "DataQuest_1.xml"}) {
            Quest* quest = nullptr;
            Entry* entry = nullptr;
            for (const XmlItem& e : mFiles[file].items) {
                if (e.isText) {
                    // Prop texts, found under a section ending in /Prop, are added in order to the
                    // latest PreQuest, Reward or Target.
                    if (entry && e.section.size() > 5 && e.section.compare(e.section.size() - 5, 5, "/Prop") == 0) {
                        int value = 0;
                        Quor::StringToInt(e.value, &value);
                        entry->props.push_back(value);
                    }
                    continue;
                }
                if (e.section != "Quest") continue;
                if (e.value == "Data") {
                    int id = e.Int("Id");
                    if (mQuests.count(id)) Report(file, e.line, "ids", "quest " + std::to_string(id) + " is repeated");
                    quest = &mQuests[id];
                    quest->line = e.line;
                    quest->file = file;
                    // A new quest clears entry, so Props that follow cannot spill into the
                    // previous quest's last entry.
                    entry = nullptr;
                } else if (quest && (e.value == "PreQuest" || e.value == "Reward" || e.value == "Target")) {
                    // Chooses the list the entry joins; entry then points at the new element for
                    // the Props that follow.
                    auto& list = e.value == "PreQuest" ? quest->pre : e.value == "Reward" ? quest->rewards : quest->targets;
                    const std::string* des = e.Find("Des");
                    const std::string* subDes = e.Find("SubDes");
                    list.push_back({e.line, e.Int("Type"), {}, des ? *des : std::string(), subDes ? *subDes : std::string()});
                    entry = &list.back();
                }
            }
        }
        if (!mQuests.count(1)) Report("DataQuest_0.xml", 0, "quest1", "quest 1, which every new player starts with, is missing");
    }

    // Award ids run from 0 and each needs an MA_A picture; the id set goes to the campaign check.
    void Awards() {
        auto records = Tags("DataAward.xml", "DataAward", "Award");
        Contiguous("DataAward.xml", records, "Id", 0, "award");
        for (const XmlItem* e : records) mAwards.insert(e->Int("Id"));
        for (const XmlItem* e : records) Image("DataAward.xml", *e, "Img", "MA_A");
    }

    void Effects() {
        auto records = Tags("FXData.xml", "FXData", "FX");
        // The effects the game needs by id. This file spells its attributes id and img in lower
        // case.
        for (int id : {2, 4, 5, 101}) {
            auto it = std::find_if(records.begin(), records.end(), [&](const XmlItem* e) { return e->Int("id") == id; });
            if (it == records.end()) Report("FXData.xml", 0, "effect", "effect " + std::to_string(id) + " is missing");
        }
        // With an empty prefix, each effect's img only has to be a numbered picture.
        for (const XmlItem* e : records) Image("FXData.xml", *e, "img", "");
    }

    // Checks the single MG record and takes from it the values later checks compare against: the
    // factory price of each country and Glaze Selection's star scores. With several MG records,
    // each one overwrites these values in turn.
    void Tuning() {
        auto records = Tags("DataMG.xml", "DataMG", "MG");
        if (records.size() != 1) Report("DataMG.xml", 0, "tuning", "needs exactly one <MG>, has " + std::to_string(records.size()));
        for (const XmlItem* e : records) {
            for (const char* name : kTuning)
                if (!e->Find(name)) Report("DataMG.xml", e->line, "tuning", std::string("attribute ") + name + " is missing (it would read 0)");
            // Glaze Selection shows each glaze before its cover drops: long enough for a person to
            // take it in, or the game is a guess.
            if (const std::string* prepare = e->Find("m6Prepare"); prepare && std::strtod(prepare->c_str(), nullptr) < kGlazeLook)
                Report("DataMG.xml", e->line, "tuning", "m6Prepare=\"" + *prepare + "\" shows each glaze of Glaze Selection for less than the " +
                                                            std::to_string(kGlazeLook).substr(0, 4) + " s a person needs to see it");
            // What the factories abroad cost, as the factory screen asks it.
            for (auto [country, name] : {std::pair{2, "gp_fac_jap"}, {5, "gp_fac_chi"}, {7, "gp_fac_usa"}})
                if (e->Find(name)) mFactoryPrices[country] = e->Int(name);
            // The pieces glazed at which Glaze Selection gives one, two and three stars.
            int level = 0;
            // m5Lv1Pass to m5Lv3Pass fill mGlazeStarScores[0..2]. A missing one gives 0, and
            // StarRules and HelpPictures then compare against that 0.
            for (const char* name : {"m5Lv1Pass", "m5Lv2Pass", "m5Lv3Pass"})
                mGlazeStarScores[level++] = e->Find(name) ? e->Int(name) : 0;
        }
    }

    // The frame writes a step's text as blocks, one below the other: the plain words, then the
    // emphasised ("%...&") name of what to click. So the emphasis ends the text: words after it
    // stand on lines of their own ("to" / "swap" / "them"). And it ends the sentence the words
    // began ("click the" / "Mission House"): after a colon it is a caption under them ("Click a
    // piece of the lowest row:" / "piece").
    void StepText(const std::string& file, int line, int id, std::string des) {
        // Works on its own copy of Des, since %name is rewritten below.
        const std::string step = "step " + std::to_string(id);
        // The words said only while a lesson's bonus shows: one pair of braces, at the start.
        const size_t brace = des.find_first_of("{}");
        // At most one pair of braces is allowed, opening at position 0. "{Well done!} Click..."
        // passes. "Click {here}" is reported for its brace at 6, and "{a}{b}" for its second pair.
        if (brace != std::string::npos) {
            const size_t close = des.find('}');
            if (brace != 0 || des[0] != '{')
                Report(file, line, "tutor-text", step + " has a brace that does not open its text: the player would read \"" +
                                                     std::string(1, des[brace]) + "\"");
            else if (close == std::string::npos)
                Report(file, line, "tutor-text", step + " opens a brace that is never closed: the player would read \"{\"");
            else if (des.find_first_of("{}", 1) != close || des.find_first_of("{}", close + 1) != std::string::npos)
                Report(file, line, "tutor-text", step + " has more than one pair of braces, or one inside another: the player "
                                                     "would read a brace");
        }
        // %name is a placeholder, not emphasis. Each one becomes "Name" so that its % is not taken
        // as the start of the emphasis. Searching again from at + 4 skips the four letters just
        // written.
        for (size_t at = des.find("%name"); at != std::string::npos; at = des.find("%name", at + 4)) des.replace(at, 5, "Name");
        const size_t open = des.find('%');
        if (open == std::string::npos) return;
        // Words after the closing & are reported. An emphasis that is never closed is not judged
        // here.
        const size_t close = des.find('&', open);
        if (close != std::string::npos && close + 1 < des.size())
            Report(file, line, "tutor-text", step + " goes on after its emphasis with \"" + des.substr(close + 1) +
                                                 "\", which the frame writes on a line of its own");
        // Finds the last non-space before the %: "the lowest row: %piece&" finds ':'. The open > 0
        // test leaves out an emphasis at the very start.
        const size_t last = des.find_last_not_of(' ', open == 0 ? std::string::npos : open - 1);
        if (open > 0 && last != std::string::npos && des[last] == ':')
            Report(file, line, "tutor-text", step + " puts its emphasis after a colon, where the frame writes it as a caption "
                                                 "under the words: let the words lead into it");
    }

    // A typing step passes on one digit (its Pass, the typed event + the digit); its words say to
    // type that digit ("type %5&", "type five").
    void TypedWords(const std::string& file, int line, int id, const std::string& des, int digit) {
        // Finds "type", then an optional %, then a word or a number, ignoring case. Only the first
        // match is judged.
        static const std::regex typed(R"(\btype %?([A-Za-z]+|\d+)&?)", std::regex::icase);
        static const char* const kWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
        const std::string step = "step " + std::to_string(id);
        std::smatch m;
        if (!std::regex_search(des, m, typed)) {
            Report(file, line, "tutor-text", step + " passes on the digit " + std::to_string(digit) +
                                                 " typed, but its words do not say what to type (\"type " + std::to_string(digit) + "\")");
            return;
        }
        std::string said = m[1];
        std::transform(said.begin(), said.end(), said.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // digit is 0-9 here, since Tutorial calls this only for Pass values kTyped to kTyped + 9.
        // Pass 70005 gives 5: "type %5&" and "Type five" pass, while "type six" is reported.
        if (said != std::to_string(digit) && said != kWords[digit])
            Report(file, line, "tutor-text", step + " says \"" + m.str() + "\", but it passes on the digit " +
                                                 std::to_string(digit) + " typed (Pass " + std::to_string(TutorEvent::kTyped + digit) + ")");
    }

    // Checks each Tutor step's attributes and texts and builds mSteps. It then walks the script
    // from step 0 for missing steps, loops and paths without an end, and hands the set of reached
    // steps to CodeSteps.
    void Tutorial() {
        const std::string file = "DataTutor.xml";
        for (const XmlItem* e : Tags(file, "DataTutor", "Tutor")) {
            for (const char* name : kTutorAttributes)
                if (!e->Find(name)) Report(file, e->line, "tutor", std::string("attribute ") + name + " is missing (it would read 0)");
            int id = e->Int("Id");
            // A "$N for the train" in a step's words must name the fare the travel office charges.
            // The plain substring test lets most steps skip the regex.
            static const std::regex ticket(R"(\$(\d+) for the train)");
            std::smatch m;
            if (const std::string* des = e->Find("Des");
                des && des->find(" for the train") != std::string::npos && std::regex_search(*des, m, ticket) && std::stoi(m[1]) != kTrainTicket)
                Report(file, e->line, "tutor", "step " + std::to_string(id) + " says \"" + m.str() + "\", but a train ticket costs $" +
                                                   std::to_string(kTrainTicket));
            if (const std::string* des = e->Find("Des")) StepText(file, e->line, id, *des);
            // A Pass from kTyped to kTyped + 9 marks a typing step; its digit is Pass minus
            // kTyped.
            if (const std::string* des = e->Find("Des"); des && e->Int("Pass") >= TutorEvent::kTyped && e->Int("Pass") <= TutorEvent::kTyped + 9)
                TypedWords(file, e->line, id, *des, e->Int("Pass") - TutorEvent::kTyped);
            // Of two steps with one id, the first is kept.
            if (!mSteps.emplace(id, Step{e->line, e->Int("Next"), e->Int("Pass"), e->Int("Action")}).second)
                Report(file, e->line, "ids", "step " + std::to_string(id) + " is repeated");
        }
        // Without step 0 nothing can be walked, so the rest is skipped.
        if (!mSteps.count(0)) {
            Report(file, 0, "tutor", "step 0, where every tutorial starts, is missing");
            return;
        }
        // The steps that keep a ticket back: a step of the script, and a means of transport the
        // travel office sells tickets for.
        for (const XmlItem* e : Tags(file, "DataTutor", "KeepTicket")) {
            if (!mSteps.count(e->Int("Step")))
                Report(file, e->line, "tutor", "KeepTicket names step " + std::to_string(e->Int("Step")) + ", which is missing");
            // A TravelTicket of 0 or less means the mode has no ticket.
            if (Quor::TravelTicket(e->Int("Travel")) <= 0)
                Report(file, e->line, "tutor", "KeepTicket names travel mode " + std::to_string(e->Int("Travel")) +
                                                   ", which has no ticket (1 train, 5 ship, 2 plane)");
        }
        if (auto it = mSteps.find(39); it != mSteps.end() && it->second.pass == 10001)
            Report(file, it->second.line, "tutor", "step 39 waits for 10001, which the cellar's SELL button passes at step 38 already");
        // Walk the script from step 0 along Next and the branches of actions 608 and 702.
        std::set<int> seen;
        // path holds the steps on the current route, so a step that leads back into it can be
        // spotted; seen keeps each step from being walked twice. Step 0 is on the path but is
        // never put in seen.
        std::vector<int> path{0};
        std::function<void(int)> walk = [&](int id) {
            // walk is only called with ids already found in mSteps.
            const Step& step = mSteps[id];
            std::vector<int> nexts{step.next};
            namespace steps = Quor::TutorialSteps;
            // Actions 608 and 702 branch to the mini-game's result pages instead of Next, and the
            // step's own Next is then not followed.
            if (step.action == 608) nexts.assign(std::begin(steps::kShapingResults), std::end(steps::kShapingResults));
            if (step.action == 702) nexts.assign(std::begin(steps::kGlazingResults), std::end(steps::kGlazingResults));
            if (step.action == 99999)
                Report(file, step.line, "tutor-end", "action 99999 leaves the tutorial unfinished in the saved game; end with Next -999");
            for (int next : nexts) {
                // -999 ends a branch without a lookup.
                if (next == kTutorEnd) continue;
                if (!mSteps.count(next)) {
                    Report(file, step.line, "tutor", "step " + std::to_string(id) + " goes on to step " + std::to_string(next) + ", which is missing");
                    continue;
                }
                // A next that is already on the current path closes a loop. One that is only in
                // seen was reached by another route and is not a loop.
                if (std::find(path.begin(), path.end(), next) != path.end()) {
                    Report(file, step.line, "tutor-end", "step " + std::to_string(id) + " leads back to step " +
                                                              std::to_string(next) + ": the tutorial never ends");
                    continue;
                }
                if (!seen.insert(next).second) continue;
                path.push_back(next);
                walk(next);
                path.pop_back();
            }
        };
        walk(0);
        // Some reached step, or step 0, must have Next -999. A branch step's Next counts here too,
        // even though the walk follows its results instead.
        bool ends = std::any_of(mSteps.begin(), mSteps.end(), [&](const auto& s) {
            return (s.first == 0 || seen.count(s.first)) && s.second.next == kTutorEnd;
        });
        if (!ends) Report(file, 0, "tutor-end", "no step reached from step 0 ends the tutorial with Next -999");
        CodeSteps(seen);
    }

    // The steps the code acts on by their ids (TutorialSteps.h) are steps the script plays: each
    // is there and reached from step 0, and the bowl steps are passed by the event of their own id.
    void CodeSteps(const std::set<int>& reached) {
        // Each named id must be in mSteps and in the set that Tutorial's walk reached.
        const std::string file = "DataTutor.xml";
        namespace steps = Quor::TutorialSteps;
        const std::pair<int, const char*> named[] = {
            {steps::kSellTen, "the first sale, of ten pieces"},
            {steps::kWithoutMenu[0], "a step without the Menu"},
            {steps::kWithoutMenu[1], "a step without the Menu"},
            {steps::kHelpOpen, "the help page's step"},
            {steps::kMachineLesson, "the Production Machine's lesson"},
            {steps::kShapingLesson, "Refine Shaping's lesson"},
            {steps::kGlazingLesson, "Glaze Selection's lesson"},
            {steps::kMachineWait, "the step the Production Machine's tenth row waits for"},
            {steps::kOpenBowl, "the step that opens a covered bowl"},
            {steps::kOpenBowlAgain, "the step that opens another covered bowl"},
            {steps::kShapingResults[0], "the page of one shaping star"},
            {steps::kShapingResults[1], "the page of two shaping stars"},
            {steps::kShapingResults[2], "the page of three shaping stars"},
            {steps::kGlazingResults[0], "the page of one glazing star"},
            {steps::kGlazingResults[1], "the page of two glazing stars"},
            {steps::kGlazingResults[2], "the page of three glazing stars"},
        };
        for (auto [id, what] : named) {
            const std::string step = "step " + std::to_string(id) + ", " + what + " (TutorialSteps.h),";
            if (!mSteps.count(id))
                Report(file, 0, "tutor-steps", step + " is missing");
            else if (!reached.count(id))
                Report(file, mSteps[id].line, "tutor-steps", step + " is never reached from step 0");
        }
        // The two bowl steps must wait for an event equal to their own id.
        for (int id : {steps::kOpenBowl, steps::kOpenBowlAgain})
            if (mSteps.count(id) && mSteps[id].pass != id)
                Report(file, mSteps[id].line, "tutor-steps", "step " + std::to_string(id) + " waits for event " +
                                                                  std::to_string(mSteps[id].pass) + ", but the lesson passes it with event " +
                                                                  std::to_string(id) + " as the bowl opens");
    }

    // A step whose text names a place of the country screen ("%cellar&") and passes on that
    // place's button must leave the button open. The script is followed from step 0 along Next
    // (the first branch of a mini-game's result), in the country the player stands in: England
    // first, then the country whose name a step names and whose world-map button passes it.
    // The buttons' places come from DataCountryMap.xml, their sizes from resources.tsv; without
    // that table only the screen's edges are checked.
    void TutorialPlaces() {
        const std::string file = "DataTutor.xml";
        // A step's open rectangle must fit a 1024 x 768 screen. 64-bit values keep x + w and the
        // button sums from overflowing int.
        constexpr int64_t kScreenW = 1024, kScreenH = 768;
        // The index is both the place's Pos Type and the step's Pass: Pass 0 with "%Cellar&"
        // checks the cellar button.
        const char* const places[] = {"cellar", "supplier", "mission house", "travel office", "factory"};
        const char* const pictures[] = {"CELLAR", "SUPPLIER", "MISSION", "TRAVEL", "FACTORY"};
        std::map<std::string, std::pair<int, int>> sizes;
        // resources.tsv may be absent. A load that throws ContentError leaves sizes empty, and
        // every button check below is then skipped.
        try {
            const Table table = Table::Load(mDir + "/resources.tsv");
            for (const Table::Row& row : table.Rows())
                sizes[table.Cell(row, "id")] = {table.Int(row, "width", 0), table.Int(row, "height", 0)};
        } catch (const ContentError&) {
        }
        std::map<int, std::string> countryNames;
        std::map<std::pair<int, int>, std::pair<int, int>> placeAt;  // (country, place) -> x, y
        int country = -1;
        for (const XmlItem& e : mFiles["DataCountryMap.xml"].items) {
            if (e.isText || e.section != "DataCountryMap") continue;
            if (e.value == "CountryMap") {
                country = e.Int("Id");
                if (const std::string* name = e.Find("Name")) countryNames[country] = *name;
            } else if (e.value == "Pos" && country >= 0) {
                // Maps (country, Pos Type) to that place's x and y.
                placeAt[{country, e.Int("Type")}] = {e.Int("x"), e.Int("y")};
            }
        }
        std::map<int, const XmlItem*> steps;
        for (const XmlItem* e : Tags(file, "DataTutor", "Tutor")) steps.emplace(e->Int("Id"), e);
        // The player starts in country 0.
        country = 0;
        std::set<int> seen;
        // Follows the script until a step is missing, Next -999 included, or comes round again.
        for (int id = 0; steps.count(id) && seen.insert(id).second;) {
            const XmlItem& e = *steps[id];
            const int64_t x = e.Int("X"), y = e.Int("Y"), w = e.Int("W"), h = e.Int("H");
            // Only steps with a positive width open a rectangle, and that rectangle must lie
            // inside the screen.
            if (w > 0 && (x < 0 || y < 0 || x + w > kScreenW || y + h > kScreenH))
                Report(file, e.line, "tutor-place", "step " + std::to_string(id) + "'s open rectangle reaches beyond the 1024 x 768 screen");
            const std::string* des = e.Find("Des");
            const int pass = e.Int("Pass");
            // Each %...& emphasis in the words is checked in turn.
            for (size_t at = des ? des->find('%') : std::string::npos; at != std::string::npos; at = des->find('%', at + 1)) {
                const size_t end = des->find('&', at);
                if (end == std::string::npos) break;
                std::string named = des->substr(at + 1, end - at - 1);
                // Naming a country whose id equals the step's Pass moves the player there, for
                // this step and the ones after it.
                for (const auto& [c, name] : countryNames)
                    if (named == name && pass == c) country = c;
                std::transform(named.begin(), named.end(), named.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
                // Only an emphasis that names the place selected by Pass is checked, such as
                // "%Supplier&" with Pass 1.
                if (pass < 0 || pass >= int(std::size(places)) || named != places[pass]) continue;
                const auto where = placeAt.find({country, pass});
                // The button's size is looked up in resources.tsv as GC<country>_BTN_<picture>;
                // country 2's supplier is GC2_BTN_SUPPLIER.
                const auto size = sizes.find("GC" + std::to_string(country) + "_BTN_" + pictures[pass]);
                if (where == placeAt.end() || size == sizes.end()) continue;
                const int64_t bx = where->second.first, by = where->second.second;
                const int64_t bw = size->second.first, bh = size->second.second;
                // The button must lie wholly inside the open rectangle. A step that opens no
                // rectangle (w of 0 or less) is reported outright.
                if (w <= 0 || bx < x || by < y || bx + bw > x + w || by + bh > y + h)
                    Report(file, e.line, "tutor-place", "step " + std::to_string(id) + " asks for the " + places[pass] + ", whose button at (" +
                                                            std::to_string(bx) + ", " + std::to_string(by) + ", " + std::to_string(bw) + ", " +
                                                            std::to_string(bh) + ") lies outside its open rectangle");
            }
            const int action = e.Int("Action");
            id = action == 608 ? 609 : action == 702 ? 709 : e.Int("Next");
        }
    }

    // Each country needs a character in each of slots 0-2. A listed character's speeches are
    // checked only once, under the first country and slot that list it: each must be of Type 1 and
    // one line long.
    void Slots() {
        std::set<int> checked;  // characters whose speeches have been looked at
        for (const auto& [id, country] : mCountries) {
            for (int slot = 0; slot <= 2; ++slot) {
                bool found = false;
                for (auto [s, character] : country.slots) {
                    if (s != slot) continue;
                    auto it = mCharacters.find(character);
                    if (it == mCharacters.end()) {
                        Report("DataCountryMap.xml", country.line, "slot", "slot " + std::to_string(slot) + " lists character " +
                                                                               std::to_string(character) + ", who is missing");
                        continue;
                    }
                    if (checked.insert(character).second)
                        for (const Speech& speech : it->second.speeches) {
                            // Type is tested first, so a speech of another Type with many lines
                            // gets only the Type message.
                            if (speech.type != 1)
                                Report("DataNPC.xml", speech.line, "slot", "character " + std::to_string(character) +
                                       " is listed for slot " + std::to_string(slot) + " of country " + std::to_string(id) +
                                       ", where idle talk may pick this speech of Type " + std::to_string(speech.type) +
                                       "; listed characters speak only Type 1");
                            // A speech of two lines pages with Next beside Cancel, as a quest's
                            // offer does; small talk that leads to no quest is said in one line,
                            // closed with OK.
                            else if (speech.lines > 1)
                                Report("DataNPC.xml", speech.line, "slot", "character " + std::to_string(character) +
                                       " is listed for slot " + std::to_string(slot) + " of country " + std::to_string(id) +
                                       ", where idle talk may pick this speech of " + std::to_string(speech.lines) +
                                       " lines: its first page would offer Cancel as if a quest followed; say small talk in one line");
                        }
                    // found is set only for a character that exists. A slot that lists only
                    // missing characters therefore also gets the no-character message.
                    found = true;
                }
                if (!found)
                    Report("DataCountryMap.xml", country.line, "slot", "country " + std::to_string(id) + " lists no character for slot " + std::to_string(slot));
            }
        }
    }

    // The Type-5 targets of a quest, by index.
    static std::vector<size_t> TalkTargets(const Quest& quest) {
        // The indices into quest.targets, in order, of the targets of Type 5.
        std::vector<size_t> talks;
        for (size_t i = 0; i < quest.targets.size(); ++i)
            if (quest.targets[i].type == 5) talks.push_back(i);
        return talks;
    }

    // Two places of a country share the person of their small talk only where the quests put
    // that same person at both: otherwise the player meets, say, the supplier's keeper in the
    // cellar as well, where the quests have someone else.
    void PeopleOfThePlaces() {
        // Place names of slots 0-2, used in messages.
        static const char* const kPlaces[] = {"cellar", "supplier", "mission house"};
        // Keyed by the place code in a talk target's Props[0]: 10 is country 0's slot 0.
        std::map<int, std::set<std::string>> questsPut;  // place (country and slot) -> names
        for (const auto& [id, quest] : mQuests)
            for (size_t n : TalkTargets(quest)) {
                const Entry& t = quest.targets[n];
                // A target with fewer than two Props names no person and is skipped here;
                // TalkTargets() reports it.
                if (t.props.size() < 2) continue;
                if (auto character = mCharacters.find(t.props[1]); character != mCharacters.end())
                    questsPut[t.props[0]].insert(character->second.name);
            }
        for (const auto& [id, country] : mCountries) {
            std::map<int, std::set<std::string>> talks;  // slot -> names
            for (auto [slot, character] : country.slots)
                if (auto it = mCharacters.find(character); it != mCharacters.end() && slot >= 0 && slot <= 2)
                    talks[slot].insert(it->second.name);
            for (int a = 0; a <= 2; ++a)
                for (int b = a + 1; b <= 2; ++b)
                    for (const std::string& name : talks[a]) {
                        if (!talks[b].count(name)) continue;
                        // The place code is (country + 1) * 10 + slot: country 3's cellar and
                        // mission house are 40 and 42.
                        const int placeA = (id + 1) * 10 + a, placeB = (id + 1) * 10 + b;
                        // A shared person is allowed only if the quests put that person at both
                        // places.
                        if (questsPut[placeA].count(name) && questsPut[placeB].count(name)) continue;
                        Report("DataCountryMap.xml", country.line, "places",
                               "country " + std::to_string(id) + "'s " + kPlaces[a] + " and " + kPlaces[b] + " both hold " + name +
                                   " for small talk, whom the quests do not put at both");
                    }
        }
    }

    // Checks each talk target's Props: [0] a place, [1] a character, and [3] onwards speech ids of
    // that character.
    void TalkTargets() {
        for (const auto& [id, quest] : mQuests) {
            const std::string& file = quest.file;
            std::vector<size_t> talks = TalkTargets(quest);
            for (size_t n = 0; n < talks.size(); ++n) {
                const Entry& t = quest.targets[talks[n]];
                // A target is middle when its index is not 0 and it is not the last talk target.
                // With talk targets at indices 0, 2 and 3, targets 0 and 3 want six Props and
                // target 2 wants seven.
                bool middle = talks[n] != 0 && n + 1 != talks.size();
                size_t wanted = middle ? 7 : 6;
                std::string what = "quest " + std::to_string(id) + " target " + std::to_string(talks[n]);
                if (t.props.size() != wanted) {
                    Report(file, t.line, "talk", what + " has " + std::to_string(t.props.size()) + " Props, a " +
                                                     (middle ? "middle" : "first or last") + " talk target has " + std::to_string(wanted));
                    // Fewer than six Props are too few for the checks below. Too many are reported
                    // and still checked.
                    if (t.props.size() < 6) continue;
                }
                // Place 42 decodes to country 3, slot 2. Place 7 decodes to country -1, which is
                // no country.
                int place = t.props[0], country = place / 10 - 1, slot = place % 10;
                if (!mCountries.count(country) || slot > 2)
                    Report(file, t.line, "talk", what + " names place " + std::to_string(place) + ", no slot 0-2 of a country");
                auto character = mCharacters.find(t.props[1]);
                if (character == mCharacters.end()) {
                    Report(file, t.line, "talk", what + " names character " + std::to_string(t.props[1]) + ", who is missing");
                    continue;
                }
                // Props from index 3 on are speech ids. Index 2 is not checked here.
                for (size_t p = 3; p < t.props.size(); ++p)
                    if (t.props[p] < 0 || size_t(t.props[p]) >= character->second.speeches.size())
                        Report(file, t.line, "talk", what + " Prop " + std::to_string(p) + " names speech " + std::to_string(t.props[p]) +
                                                         ", which character " + std::to_string(t.props[1]) + " does not have");
            }
        }
    }

    // Quests that can be handed in only after quest 4, the tutorial's last one, is finished.
    bool AfterTutorial(int id, std::set<int>& visiting) {
        // Follows Type 1 PreQuests, whose Props[0] is the quest required, back towards quest 4.
        // Quest 7 needing 5, which needs 4, counts as after the tutorial. visiting stops at loops
        // and at quests already visited, returning false there.
        if (id == 4) return true;
        if (!mQuests.count(id) || !visiting.insert(id).second) return false;
        for (const Entry& pre : mQuests[id].pre)
            if (pre.type == 1 && !pre.props.empty() && AfterTutorial(pre.props[0], visiting)) return true;
        return false;
    }

    // Each reward must name, in Props[0], a talk target of its quest, the one it is paid at. A
    // Type 8 reward starts tutorial step Props[1]. It is allowed only on quests that require quest
    // 4, and never on quest 4 itself.
    void Rewards() {
        for (const auto& [id, quest] : mQuests) {
            std::vector<size_t> talks = TalkTargets(quest);
            for (const Entry& r : quest.rewards) {
                std::string what = "quest " + std::to_string(id) + " reward of Type " + std::to_string(r.type);
                bool paid = !r.props.empty() && r.props[0] >= 0 &&
                            std::find(talks.begin(), talks.end(), size_t(r.props[0])) != talks.end();
                if (!paid)
                    Report(quest.file, r.line, "reward", what + " names target " + (r.props.empty() ? "none" : std::to_string(r.props[0])) +
                                                                  ", not a talk target");
                // A fresh set for each reward, since AfterTutorial leaves the ids it visited in
                // it.
                std::set<int> visiting;
                if (r.type == 8 && (id == 4 || !AfterTutorial(id, visiting)))
                    Report(quest.file, r.line, "tutor-reward", what + " starts a tutorial step, but the quest can be handed in while the "
                                                                   "tutorial runs: a second tutorial frame would open");
                if (r.type == 8 && r.props.size() >= 2) TutorialReward(quest, r, what);
            }
        }
    }

    // The pages a reward opens after the tutorial show over whatever screen the hand-in left: each
    // must be paged on with the frame's own buttons or timer, and the last must end the tutorial
    // again. None may lie below step 1000, where a page with the guide's picture offers Skip All,
    // which would give the skip's money and goods a second time. The reward ends its set: entries
    // after it are neither shown nor paid.
    void TutorialReward(const Quest& quest, const Entry& r, const std::string& what) {
        // Both entries lie in quest.rewards, so &e > &r means e comes later in the list. This
        // finds a later reward paid at the same target.
        auto later = std::find_if(quest.rewards.begin(), quest.rewards.end(), [&](const Entry& e) {
            return &e > &r && !e.props.empty() && e.props[0] == r.props[0];
        });
        if (later != quest.rewards.end())
            Report(quest.file, r.line, "tutor-reward", what + " is followed by a reward of Type " + std::to_string(later->type) +
                                                           " for the same target, which is never paid: the tutorial step ends the set");
        std::set<int> seen;
        // Follows the reward's pages along Next from Props[1] until -999. Each page must exist,
        // appear once, lie at 1000 or above and wait for 55501-55503. The first three failures
        // stop the walk; a wrong Pass is reported and the walk goes on.
        for (int id = r.props[1]; id != kTutorEnd; id = mSteps[id].next) {
            const std::string step = "step " + std::to_string(id);
            if (!mSteps.count(id)) {
                Report(quest.file, r.line, "tutor-reward", what + " leads to tutorial " + step + ", which DataTutor.xml does not have");
                return;
            }
            if (!seen.insert(id).second) {
                Report(quest.file, r.line, "tutor-reward", what + " leads to tutorial " + step + " again: its pages never end");
                return;
            }
            if (id < 1000) {
                Report(quest.file, r.line, "tutor-reward", what + " leads to tutorial " + step + ", below 1000, where Skip All would give "
                                                               "the skip's money and goods again; a reward's pages lie at 1000 or above");
                return;
            }
            const int pass = mSteps[id].pass;
            if (pass != TutorEvent::kCatcher && pass != TutorEvent::kNext && pass != TutorEvent::kTimer)
                Report(quest.file, r.line, "tutor-reward", what + " leads to tutorial " + step + ", which waits for event " +
                                                               std::to_string(pass) + " of another screen; a reward's pages "
                                                               "go on with the frame's own buttons or timer (55501-55503)");
        }
    }

    // A target's or reward's text names the dinnerware or material its Props ask for or give, as
    // the screens name it: the player follows the text, never the numbers.
    void GoodsNamed() {
        // A recipe's or material's name by id, or "" when the id is unknown; check() then skips
        // it.
        auto recipe = [&](int id) {
            auto r = mRecipes.find(id);
            return r == mRecipes.end() ? std::string() : r->second.name;
        };
        auto material = [&](int id) {
            auto m = mMaterials.find(id);
            const std::string* name = m == mMaterials.end() ? nullptr : m->second->Find("Name");
            return name ? *name : std::string();
        };
        for (const auto& [id, quest] : mQuests) {
            // Reports when a known name is not a substring of the entry's Des. Target Type 1 or 7
            // names recipe Props[0], Type 4 recipe Props[1] and Type 2 material Props[0]. Reward
            // Types 2 and 4 name recipe Props[1], and Type 3 names material Props[1].
            auto check = [&, id = id, &quest = quest](const Entry& e, const char* what, const std::string& name) {
                if (!name.empty() && e.des.find(name) == std::string::npos)
                    Report(quest.file, e.line, "goods", "quest " + std::to_string(id) + " " + what + " \"" + e.des +
                                                            "\" does not name " + name + ", which its Props ask for");
            };
            for (const Entry& t : quest.targets) {
                if ((t.type == 1 || t.type == 7) && !t.props.empty()) check(t, "target", recipe(t.props[0]));
                if (t.type == 4 && t.props.size() > 1) check(t, "target", recipe(t.props[1]));
                if (t.type == 2 && !t.props.empty()) check(t, "target", material(t.props[0]));
            }
            for (const Entry& r : quest.rewards) {
                if ((r.type == 2 || r.type == 4) && r.props.size() > 1) check(r, "reward", recipe(r.props[1]));
                if (r.type == 3 && r.props.size() > 1) check(r, "reward", material(r.props[1]));
            }
        }
    }

    // Each quest's texts say what its data ask (QuestTexts).
    void TextsAgree() {
        // Fills the remaining names; Countries() and Characters() have already set the country and
        // character names.
        mNames.words = mSpeechTexts;
        for (const auto& [id, r] : mRecipes) mNames.recipes[id] = r.name;
        for (const auto& [id, m] : mMaterials)
            if (const std::string* name = m->Find("Name")) mNames.materials[id] = *name;
        // QuestTexts' messages go through Report like the linter's own.
        for (const CampaignProof::Message& m : QuestTexts(mQuests, mNames).Run()) Report(m.file, m.line, m.rule, m.text);
    }

    // Where a quest asks for stars, the one who gives it says what earns them when it is taken on
    // (the words of its first talk); and every saying of that rule, in a quest's hint or in
    // someone's words, gives the scores the mini-game rates by.
    void StarRules() {
        // Captures the kind and three scores: "Glaze stars: 4 pieces give one, 6 two, 9 three"
        // gives Glaze, 4, 6 and 9.
        static const std::regex rule(R"((Shape|Glaze) stars: (\d+) [^,.]* give one, (\d+) two, (\d+) three)");
        auto check = [&](const std::string& file, int line, const std::string& what, const std::string& text) {
            // Texts without " stars: " skip the regex.
            if (text.find(" stars: ") == std::string::npos) return;  // no saying of the rule
            for (auto it = std::sregex_iterator(text.begin(), text.end(), rule); it != std::sregex_iterator(); ++it) {
                const bool shape = (*it)[1] == "Shape";
                // Shape scores come from the game's own definition and glaze scores from
                // DataMG.xml, as read by Tuning().
                const int* scores = shape ? Quor::kShapeStarScores : mGlazeStarScores;
                for (int level = 0; level < 3; ++level)
                    if (std::stoi((*it)[2 + level]) != scores[level]) {
                        Report(file, line, "star-rule", what + " says \"" + it->str() + "\", but " +
                                                            (shape ? "Refine Shaping" : "Glaze Selection") + " gives " +
                                                            std::to_string(level + 1) + (level ? " stars" : " star") + " at " +
                                                            std::to_string(scores[level]));
                        // One message per saying, for its first wrong score.
                        break;
                    }
            }
        };
        for (const auto& [key, text] : mSpeechTexts) {
            auto c = mCharacters.find(key.first);
            // The line of the speech's tag, or 0 when it cannot be found.
            const int line = c == mCharacters.end() || size_t(key.second) >= c->second.speeches.size()
                                 ? 0
                                 : c->second.speeches[size_t(key.second)].line;
            check("DataNPC.xml", line, "speech " + std::to_string(key.second) + " of character " + std::to_string(key.first), text);
        }
        for (const auto& [id, quest] : mQuests) {
            bool shape = false, glaze = false;
            for (const Entry& t : quest.targets) {
                check(quest.file, t.line, "quest " + std::to_string(id) + " target \"" + t.subDes + "\"", t.des);
                // Star counts sit at Props[1] and [2] of a Type 1 target and at Props[3] and [4]
                // of a Type 4 target. Asking for two or more stars of a kind means the rule must
                // be said.
                const size_t at = t.type == 1 ? 1 : t.type == 4 ? 3 : 0;
                if (at != 0 && t.props.size() > at + 1) {
                    shape = shape || t.props[at] >= 2;
                    glaze = glaze || t.props[at + 1] >= 2;
                }
            }
            // The first talk target stands for taking the quest on. Its character's speeches from
            // Props[3] on are joined and searched.
            auto talk = std::find_if(quest.targets.begin(), quest.targets.end(), [](const Entry& t) { return t.type == 5; });
            if (!(shape || glaze) || talk == quest.targets.end() || talk->props.size() < 4)
                continue;
            std::string words;
            for (size_t p = 3; p < talk->props.size(); ++p)
                if (auto it = mSpeechTexts.find({talk->props[1], talk->props[p]}); it != mSpeechTexts.end())
                    words += it->second;
            for (auto [asked, kind] : {std::pair{shape, "Shape"}, {glaze, "Glaze"}})
                if (asked && words.find(std::string(kind) + " stars: ") == std::string::npos)
                    Report(quest.file, talk->line, "star-rule",
                           "quest " + std::to_string(id) + " asks for " + (kind[0] == 'S' ? "shape" : "glaze") +
                               " stars, but its giver's words when it is taken on do not say what earns them (\"" + kind +
                               " stars: ...\")");
        }
    }

    // The quests make a campaign from a new profile to its end (CampaignProof).
    void Campaign() {
        // Copies the linter's maps into CampaignProof's input: recipe materials without their
        // quantities, each country's sources and factory, speeches, material ids, awards and
        // factory prices.
        CampaignProof::Data data;
        data.quests = mQuests;
        for (const auto& [id, r] : mRecipes)
            for (auto [material, qty] : r.materials) data.recipes[id].push_back(material);
        for (const auto& [id, c] : mCountries) {
            data.sold[id] = c.sources;
            if (c.factory) data.factories.insert(id);
        }
        for (const auto& [id, c] : mCharacters) data.speeches[id] = c.speeches;
        for (const auto& [id, e] : mMaterials) data.materials.insert(id);
        // What the materials of one piece cost at the suppliers' prices.
        for (const auto& [id, r] : mRecipes)
            for (auto [material, qty] : r.materials)
                if (auto m = mMaterials.find(material); m != mMaterials.end()) data.pieceCosts[id] += qty * m->second->Int("Price");
        data.awards = mAwards;
        data.factoryPrices = mFactoryPrices;
        // The number of distinct country ids read.
        data.countries = int(mCountries.size());
        for (const CampaignProof::Message& m : CampaignProof(data).Run()) Report(m.file, m.line, m.rule, m.text);
    }

    // The help pictures state two rules in words of their own, painted from their text files: the
    // travel office's tickets and days (help2) and the scores of the star rules (help3). Each is
    // checked against the definitions the game reads, and each must be stated.
    void HelpPictures() {
        // Reads a text file under the content directory into lines. A missing file is reported and
        // gives no lines, which turns off the must-be-stated checks below.
        auto lines = [&](const std::string& name) {
            std::vector<std::string> out;
            std::ifstream in(mDir + "/" + name);
            if (!in) Report(name, 0, "help", "cannot be opened");
            for (std::string line; std::getline(in, line);) out.push_back(line);
            return out;
        };
        const std::string tickets = "art/help2.txt";
        // "$N by ship for five days" captures the price, the mode and the word for the day count.
        static const std::regex ticket(R"(\$(\d+) by (train|plane|ship) for (a|one|two|three|four|five|six|seven)\b)");
        const std::map<std::string, int> modes{{"train", Quor::WorldTravel::MODE_TRAIN}, {"plane", Quor::WorldTravel::MODE_PLANE},
                                               {"ship", Quor::WorldTravel::MODE_SHIP}};
        const std::map<std::string, int> counts{{"a", 1}, {"one", 1}, {"two", 2}, {"three", 3}, {"four", 4}, {"five", 5}, {"six", 6}, {"seven", 7}};
        std::set<std::string> named;
        const std::vector<std::string> help2 = lines(tickets);
        for (size_t n = 0; n < help2.size(); ++n) {
            if (help2[n].find('$') == std::string::npos) continue;  // names no ticket
            for (auto it = std::sregex_iterator(help2[n].begin(), help2[n].end(), ticket); it != std::sregex_iterator(); ++it) {
                // at() finds every key, since the regex admits only the map's modes and words.
                const int mode = modes.at((*it)[2]);
                named.insert((*it)[2]);
                if (std::stoi((*it)[1]) != Quor::TravelTicket(mode))
                    Report(tickets, int(n + 1), "help", "says \"" + it->str() + "\", but the travel office charges $" +
                                                          std::to_string(Quor::TravelTicket(mode)) + " for the " + std::string((*it)[2]));
                // The day count must equal the mode's value: "two" fits the plane only if
                // MODE_PLANE is 2.
                if (counts.at((*it)[3]) != mode)
                    Report(tickets, int(n + 1), "help", "says \"" + it->str() + "\", but the " + std::string((*it)[2]) + " takes " +
                                                          std::to_string(mode) + (mode == 1 ? " day" : " days"));
            }
        }
        // Each mode must be named at least once.
        if (!help2.empty())
            for (const auto& [name, mode] : modes)
                if (!named.count(name))
                    Report(tickets, 0, "help", "names no ticket for the " + name + " (\"$" + std::to_string(Quor::TravelTicket(mode)) +
                                                   " by " + name + " for ...\")");
        const std::string stars = "art/help3.txt";
        // "Refine Shaping: 3 pieces give one star, 5 give two, all 8 three" captures the game,
        // then 3, 5 and 8.
        static const std::regex rule(R"((Refine Shaping|Glaze Selection): (\d+) [^,.]* give one star, (\d+) give two, (?:all )?(\d+) three)");
        std::set<std::string> stated;
        const std::vector<std::string> help3 = lines(stars);
        for (size_t n = 0; n < help3.size(); ++n) {
            if (help3[n].find(" give one star, ") == std::string::npos) continue;  // states no scores
            for (auto it = std::sregex_iterator(help3[n].begin(), help3[n].end(), rule); it != std::sregex_iterator(); ++it) {
                const bool shape = (*it)[1] == "Refine Shaping";
                stated.insert((*it)[1]);
                const int* scores = shape ? Quor::kShapeStarScores : mGlazeStarScores;
                for (int level = 0; level < 3; ++level)
                    if (std::stoi((*it)[2 + level]) != scores[level]) {
                        Report(stars, int(n + 1), "help", "says \"" + it->str() + "\", but " + std::string((*it)[1]) + " gives " +
                                                            std::to_string(level + 1) + (level ? " stars" : " star") + " at " +
                                                            std::to_string(scores[level]));
                        break;
                    }
            }
        }
        if (!help3.empty())
            for (const char* game : {"Refine Shaping", "Glaze Selection"})
                if (!stated.count(game))
                    Report(stars, 0, "help", std::string("states no star scores of ") + game + " (\"" + game +
                                                 ": N ... give one star, N give two, N three\")");
    }

    // The lessons (the tutorial's steps, the people's words, the help pages) teach the mini-games'
    // rules with numbers of their own: the rows in order that raise the Production Machine's
    // level, the seconds Glaze Selection's bowls show their glazes before the covers drop, its
    // chances. Each number is checked against the tuning the game plays by, and the rules a
    // player cannot do without must be stated where the player learns them.
    void LessonRules() {
        auto tuning = Tags("DataMG.xml", "DataMG", "MG");
        // With other than one MG, Tuning() has already reported it.
        if (tuning.size() != 1) return;  // reported by Tuning()
        const XmlItem& mg = *tuning[0];
        // Missing attributes read 0.
        auto value = [&](const char* name) {
            const std::string* text = mg.Find(name);
            return text ? std::strtod(text->c_str(), nullptr) : 0.0;
        };
        // A rule is the regex whose first group is the number said, a word every saying contains,
        // the tuning attribute, a sentence saying what the data make of it, and the files that
        // must state it.
        struct Rule {
            const std::regex& words;
            const char* word;  // every saying of the rule holds it: the texts without it are skipped
            const char* attribute;
            std::string says;              // what the data make of it, given the value
            std::vector<std::string> in;   // files that must state it
        };
        // Uses the stream's default formatting, so 5 prints as "5" and 1.5 as "1.5".
        auto number = [](double v) {
            std::ostringstream out;
            out << v;
            return out.str();
        };
        const double rows = value("m4LvUpQty"), show = value("m6Prepare"), chances = value("m6Chance");
        // "every five rows in order raises the level" captures "five".
        static const std::regex kRows(R"(every (\w+(?:\.\d+)?) (?:rows )?(?:in order )?raises? the level)");
        static const std::regex kShow(R"(shows? (?:its|their) glazes? for (\w+(?:\.\d+)?) seconds?)");
        static const std::regex kChances(R"((\w+) chances)");
        const Rule rules[] = {
            {kRows, " the level", "m4LvUpQty", "the Production Machine raises the level after " + number(rows) + " rows in order",
             {"DataTutor.xml"}},
            {kShow, " second", "m6Prepare", "Glaze Selection's bowls show their glazes for " + number(show) + " s before the covers drop",
             {"DataTutor.xml", "art/help1.txt"}},
            {kChances, " chances", "m6Chance", "Glaze Selection gives " + number(chances) + " chances", {"art/help3.txt"}},
        };
        // The texts a player reads: file, line, what it is, the words.
        struct Text {
            std::string file;
            int line;
            std::string what, words;
        };
        // Every text a player reads, from tutorial steps, speeches and the two help pages; each
        // text is checked against each rule.
        std::vector<Text> texts;
        for (const XmlItem* e : Tags("DataTutor.xml", "DataTutor", "Tutor"))
            if (const std::string* des = e->Find("Des"))
                texts.push_back({"DataTutor.xml", e->line, "step " + std::to_string(e->Int("Id")), *des});
        for (const auto& [key, words] : mSpeechTexts) {
            auto c = mCharacters.find(key.first);
            const int line = c == mCharacters.end() || size_t(key.second) >= c->second.speeches.size()
                                 ? 0
                                 : c->second.speeches[size_t(key.second)].line;
            texts.push_back({"DataNPC.xml", line,
                             "speech " + std::to_string(key.second) + " of character " + std::to_string(key.first), words});
        }
        for (const char* help : {"art/help1.txt", "art/help3.txt"}) {
            std::ifstream in(mDir + "/" + help);
            // A help page that cannot be opened is reported and adds no lines, and so counts as
            // stating none of its rules.
            if (!in) Report(help, 0, "lesson", "cannot be opened");
            int n = 0;
            for (std::string line; std::getline(in, line);) texts.push_back({help, ++n, "the help page", line});
        }
        static const std::map<std::string, double> kWords{{"a", 1},    {"one", 1},   {"two", 2},   {"three", 3}, {"four", 4},
                                                          {"five", 5}, {"six", 6},   {"seven", 7}, {"eight", 8}, {"nine", 9},
                                                          {"ten", 10}, {"eleven", 11}, {"twelve", 12}};
        // Reads a number word up to twelve, or a numeral that strtod consumes whole: "1.5" reads
        // 1.5, while "5s" and "remaining" fail.
        auto read = [](const std::string& word, double* out) {
            std::string lower = word;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            // The comma expression stores the value, then returns true.
            if (auto it = kWords.find(lower); it != kWords.end()) return *out = it->second, true;
            char* end = nullptr;
            *out = std::strtod(word.c_str(), &end);
            return !word.empty() && end == word.c_str() + word.size();
        };
        for (const Rule& rule : rules) {
            std::set<std::string> stated;
            for (const Text& t : texts) {
                if (t.words.find(rule.word) == std::string::npos) continue;
                for (auto it = std::sregex_iterator(t.words.begin(), t.words.end(), rule.words); it != std::sregex_iterator(); ++it) {
                    double said = 0.0;
                    if (!read((*it)[1], &said)) continue;  // "remaining chances": no number said
                    stated.insert(t.file);
                    // The comparison is exact: "0.5" said against an m6Prepare of 0.50 matches.
                    if (said != value(rule.attribute))
                        Report(t.file, t.line, "lesson", t.what + " says \"" + it->str() + "\", but " + rule.says + " (" +
                                                             rule.attribute + " in DataMG.xml)");
                }
            }
            // Each file a rule must appear in needs one readable saying. A wrong number still
            // counts as stated, since it was reported above.
            for (const std::string& file : rule.in)
                if (!stated.count(file))
                    Report(file, 0, "lesson", "states nowhere that " + rule.says + " (" + rule.attribute + ")");
        }
    }

    // Skipping the tutorial grants recipes 1-4, Germany, both mini-games, materials 1, 7 and 25
    // and finishes the tutorial's quests; playing it must end in the same state.
    void SkipMatchesTheTutorial() {
        // Holds (reward Type, Props[1]) pairs, seeded with recipe 1 as Type 4.
        std::set<std::pair<int, int>> granted{{4, 1}};  // every new player owns recipe 1
        for (int id : Quor::kTutorialQuests) {
            if (!mQuests.count(id)) {
                Report("DataQuest_0.xml", 0, "skip", "tutorial quest " + std::to_string(id) + " is missing");
                continue;
            }
            for (const Entry& r : mQuests[id].rewards)
                if (r.props.size() >= 2) granted.insert({r.type, r.props[1]});
        }
        // Read together with names[]: Type 4 is a recipe, 5 a country, 9 a mini-game and 3 a
        // material, each by Props[1].
        const std::pair<int, int> wanted[] = {{4, 2}, {4, 3}, {4, 4}, {5, 1}, {9, 1}, {9, 2}, {3, 25}};
        const char* names[] = {"recipe 2", "recipe 3", "recipe 4", "Germany", "mini-game 1", "mini-game 2", "material 25"};
        // The message cites the first tutorial quest's line, or 0 when that quest is missing.
        for (size_t i = 0; i < std::size(wanted); ++i)
            if (!granted.count(wanted[i]))
                Report("DataQuest_0.xml", mQuests.count(Quor::kTutorialQuests[0]) ? mQuests[Quor::kTutorialQuests[0]].line : 0, "skip",
                       std::string("the rewards of the tutorial's quests never give ") + names[i] + ", which skipping the tutorial gives");
        // The tutorial buys material 1 in the supplier's slot 0, the glaze 25 in slot 5 and, later,
        // material 7 in slot 1.
        const std::pair<size_t, int> bought[] = {{0, 1}, {1, 7}, {5, 25}};
        // England is country 0. Each (slot, material) pair must sit at that index of its Source
        // list.
        auto england = mCountries.find(0);
        const bool sells = england != mCountries.end() && std::all_of(std::begin(bought), std::end(bought), [&](auto b) {
            return b.first < england->second.sources.size() && england->second.sources[b.first] == b.second;
        });
        if (!sells)
            Report("DataCountryMap.xml", england == mCountries.end() ? 0 : england->second.line, "skip",
                   "England's supplier must sell materials 1, 7 and 25 in slots 0, 1 and 5, which the tutorial buys");
    }

    std::string mDir;
    // Names of numbered images from the names file, filled once by the constructor.
    std::set<std::string> mNumbered;
    // Each data file Run reads, by bare name.
    std::map<std::string, XmlFile> mFiles;
    std::vector<std::string> mMessages;
    // Material id to its DataSource record. The pointers lead into mFiles' item vectors, which are
    // not changed after Run's reads.
    std::map<int, const XmlItem*> mMaterials;
    std::map<int, Country> mCountries;
    std::map<int, Character> mCharacters;
    // The quests of both files by id.
    std::map<int, Quest> mQuests;
    // Country, character, recipe and material names and the speech texts handed to QuestTexts.
    QuestTexts::Names mNames;
    // Tutorial steps by id; Tutorial() fills it and Rewards() reads it.
    std::map<int, Step> mSteps;
    // Hand-written and series recipes by id.
    std::map<int, mkcontent::Recipe> mRecipes;
    std::set<int> mAwards;
    std::map<int, int> mFactoryPrices;  // country -> what its factory costs
    int mGlazeStarScores[3] = {};       // pieces glazed for one, two and three stars
    std::map<std::pair<int, int>, std::string> mSpeechTexts;  // (character, speech) -> its lines
};

} // namespace

// Lints the content directory against the resource names in namesFile. Returns the messages in the
// order the checks run; an empty list means no rule fired.
std::vector<std::string> LintGameData(const std::string& contentDir, const std::string& namesFile) {
    return Linter(contentDir, namesFile).Run();
}

} // namespace mkcontent
