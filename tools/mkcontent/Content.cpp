// Reading the content tables into one checked description of the content.
#include "tools/mkcontent/Content.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "tools/mkcontent/GoodsRecipes.h"
#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Table.h"

namespace mkcontent {

namespace {

// The sound recipes sounds.tsv may name. LoadSounds rejects any other recipe.
const std::set<std::string> kRecipes = {"notation", "blip", "tick", "whistle", "arpeggio", "chord", "noise", "shatter", "buzz",
                                        "vehicle", "plane", "train", "rattle", "bird", "cow", "water", "wind"};

// Pictures the program animates or retimes: without an animation in their manifest the code
// that draws them finds no animation to use.
const char* const kMustAnimate[] = {
    "FX_C_UI_DATE", "GC3_CUP", "GM_FACTORY_MG2", "GM_FACTORY_MG3", "FX_C_BIRD2", "FX_C_BIRD",
    "FX_C_SMOKE", "FX_C_PPL1", "FX_C_PPL2", "FX_C_PPL3", "FX_C_DOG", "FX_C_HORSE", "FX_C_HORSE_L",
    "GC1_WATER", "GC2_FLOWER", "GC2_BIC", "GC3_CUP2", "GC3_SNAKE", "GC4_FLOWER", "GC4_FLOWER2",
    "GC5_COW", "GC6_SNOW", "GC7_NEON", "GC7_NEON1", "GC7_NEON2", "GC7_NEON3", "GC7_NEON4",
    "GC7_HELICOPTER", "TU_AU", "TU_AD", "TU_AL", "TU_AR", "MG_1_BELT_1", "MG_1_BELT_3",
    "MG_1_BELT_3A"};

// Cel counts the code counts on.
const std::map<std::string, int> kCelCounts = {
    {"FX_C_MISSION_FIN", 17}, {"TU_AU", 2}, {"TU_AD", 2}, {"TU_AL", 2}, {"TU_AR", 2}};

// Bytes go through unsigned char, so a byte above 127 never reaches tolower as a negative value.
// Used where extensions and archive names must match without regard to case.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Returns everything before the last '/', or empty for a bare name. For example, "sounds/click"
// gives "sounds".
std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The match is case-sensitive, so callers lowercase first where case should not matter (.png and
// .ogg, but not .xml or .abc).
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// An archive path: folders and a name of printable characters, '/' between them, no "..".
bool GoodPath(const std::string& path) {
    // Limits: 1 to 200 characters, with no leading or trailing slash.
    if (path.empty() || path.size() > 200 || path.front() == '/' || path.back() == '/') return false;
    // Rejects spaces, control and non-ASCII bytes, backslashes, the XML-special characters '"',
    // '<', '>' and '&', and '!'.
    for (char c : path)
        if (c <= ' ' || c > '~' || c == '\\' || c == '"' || c == '<' || c == '>' || c == '&' || c == '!') return false;
    // ".." fails anywhere, even inside a name such as "a..b". "//" fails because it would make an
    // empty folder.
    return path.find("..") == std::string::npos && path.find("//") == std::string::npos;
}

// The picture columns shared by resources.tsv and files.tsv.
Picture ReadPicture(const Table& table, const Table::Row& row, const std::string& path, const std::string& artFolder) {
    Picture p;
    p.path = path;
    p.width = table.Int(row, "width", 0);
    p.height = table.Int(row, "height", 0);
    p.cols = table.Int(row, "cols", 1);
    // A table without a rows column gives single-row strips.
    p.rows = std::find(table.Columns().begin(), table.Columns().end(), "rows") != table.Columns().end()
                 ? table.Int(row, "rows", 1) : 1;
    p.recipe = table.Cell(row, "recipe");
    // A caption of "-" means none. A '|' in the caption stands for a line break.
    p.caption = table.Cell(row, "caption") == "-" ? "" : table.Cell(row, "caption");
    std::replace(p.caption.begin(), p.caption.end(), '|', '\n');
    p.where = table.Where(row);
    // The extension is checked on the lowercased path, so ".PNG" passes too.
    if (!GoodPath(path) || !EndsWith(Lower(path), ".png")) table.Fail(row, "picture path must be a plain .png path: " + path);
    if (p.width < 1 || p.height < 1 || p.width > 8192 || p.height > 8192)
        table.Fail(row, "picture size must be 1-8192 by 1-8192");
    // For example, a 96 x 32 picture with cols 3 gives 32-wide cels, but cols 5 fails, since 96 %
    // 5 is 1.
    if (p.cols < 1 || p.rows < 1 || p.width % p.cols != 0 || p.height % p.rows != 0)
        table.Fail(row, "the picture does not divide into " + std::to_string(p.cols) + " x " + std::to_string(p.rows) + " cels");
    if (p.recipe == "-") table.Fail(row, "the picture has no drawing recipe");
    // The goods check runs only when the recipe check has passed, so a row gets at most one of the
    // two messages.
    std::string why = CheckRecipe(p.recipe, p.caption, artFolder);
    if (why.empty()) why = CheckGoodsPicture(p.recipe, p.path);
    if (!why.empty()) table.Fail(row, why);
    return p;
}

// A trade slot's "+" (at the slot's x + 60) and its price paper (5 px left of the field, which
// lies 1 px right of the slot on the supplier and at the slot on the cellar) stand on the card:
// each picture ends 3 px or more inside the card's drawn box. The supplier's first card is at x 90 and
// its slot at 105; the cellar's first card at 55 and its slot at 75.
void CheckTradeSlots(const Content& content) {
    // A linear lookup of an image resource by id. It returns null when the table has none, and the
    // check of that card or part is then skipped.
    auto find = [&](const std::string& id) -> const Resource* {
        for (const Resource& r : content.resources)
            if (r.kind == Kind::Image && r.id == id) return &r;
        return nullptr;
    };
    // r->picture is the index into content.pictures that LoadResources gave each image.
    auto picture = [&](const Resource* r) -> const Picture& { return content.pictures[static_cast<size_t>(r->picture)]; };
    struct Card {
        const char* id;
        double cardX, slotX, fieldDx;
    };
    const Resource* price = find("GM_SUP_ITEM_PRICE");
    // For example, take the supplier card with its drawn box at x 5, 100 wide: inside is 90 + 5 +
    // 100 - 3 = 192. The "+" starts at 105 + 60 = 165, so it may be up to 27 wide. The price paper
    // starts at 105 + 1 - 5 = 101, so it may be up to 91 wide.
    for (const Card& c : {Card{"GM_SUP_ITEM_BG", 90, 105, 1}, Card{"GM_CEL_ITEM_BG", 55, 75, 0}}) {
        const Resource* card = find(c.id);
        if (card == nullptr) continue;
        const Box box = DrawnBox(picture(card));
        const double inside = c.cardX + box.x + box.w - 3;
        for (const char* id : {"BTN_ADD", "BTN_ADD_O", "BTN_ADD_C"})
            if (const Resource* add = find(id); add != nullptr && c.slotX + 60 + picture(add).width > inside)
                throw ContentError(add->where + ": the \"+\" at the slot's x + 60 must end 3 px inside the card " + c.id);
        if (price != nullptr && c.slotX + c.fieldDx - 5 + picture(price).width > inside)
            throw ContentError(price->where + ": the price paper, 5 px left of the field, must end 3 px inside the card " + c.id);
    }
}

void LoadResources(const std::string& folder, Content& content) {
    // groups.tsv is read first so that every resource row can be checked against its group names.
    Table groups = Table::Load(folder + "/groups.tsv");
    std::set<std::string> groupNames;
    for (const Table::Row& row : groups.Rows()) {
        Group g{groups.Cell(row, "group"), groups.Cell(row, "manifest")};
        if (!groupNames.insert(g.name).second) groups.Fail(row, "group listed twice");
        if (!GoodPath(g.manifest) || !EndsWith(g.manifest, ".xml")) groups.Fail(row, "manifest must be an .xml path");
        // Sections of one manifest sit together, in the order the manifests are read.
        if (!content.groups.empty() && content.groups.back().manifest != g.manifest &&
            std::any_of(content.groups.begin(), content.groups.end(), [&](const Group& o) { return o.manifest == g.manifest; }))
            groups.Fail(row, "the groups of " + g.manifest + " must be listed one after another");
        content.groups.push_back(g);
    }

    Table table = Table::Load(folder + "/resources.tsv");
    // There is one id set per Kind, indexed by the Kind value, so an image and a sound may share
    // an id, but two images may not.
    std::set<std::string> ids[3];
    std::string lastGroup;
    std::set<std::string> seenGroups;
    for (const Table::Row& row : table.Rows()) {
        Resource r;
        r.id = table.Cell(row, "id");
        r.group = table.Cell(row, "group");
        r.file = table.Cell(row, "file");
        r.where = table.Where(row);
        const std::string& kind = table.Cell(row, "kind");
        if (kind == "image") r.kind = Kind::Image;
        else if (kind == "font") r.kind = Kind::Font;
        else if (kind == "sound") r.kind = Kind::Sound;
        else table.Fail(row, "kind must be image, font or sound: " + kind);
        for (char c : r.id)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') table.Fail(row, "id may hold letters, digits and '_' only");
        if (!ids[static_cast<int>(r.kind)].insert(r.id).second) table.Fail(row, "id defined twice for one kind");
        if (groupNames.count(r.group) == 0) table.Fail(row, "group not in groups.tsv: " + r.group);
        // Like the groups, the rows of one group must be contiguous. A group met again after
        // another group fails.
        if (r.group != lastGroup && !seenGroups.insert(r.group).second)
            table.Fail(row, "the rows of group " + r.group + " must be one after another");
        lastGroup = r.group;
        if (!GoodPath(r.file)) table.Fail(row, "file is not a plain path: " + r.file);

        const std::string& anim = table.Cell(row, "anim");
        // "-" and "none" both leave anim empty, meaning no animation.
        if (anim != "-") {
            if (anim != "loop" && anim != "once" && anim != "pingpong" && anim != "none")
                table.Fail(row, "anim must be none, once, loop or pingpong");
            r.anim = anim == "none" ? "" : anim;
        }
        r.frameDelay = table.Int(row, "framedelay", 0);
        if (r.frameDelay < 0) table.Fail(row, "framedelay below 0");

        if (r.kind == Kind::Image) {
            // r.picture is the index of the Picture pushed just after. Pictures from files.tsv,
            // appended later by LoadFiles, have no resource pointing at them.
            r.picture = static_cast<int>(content.pictures.size());
            content.pictures.push_back(ReadPicture(table, row, r.file, folder + "/art"));
            const Picture& p = content.pictures.back();
            // The cel count is the larger of cols and rows, so a 1 x 1 picture cannot animate. The
            // kMustAnimate check below relies on this.
            if (!r.anim.empty() && std::max(p.cols, p.rows) < 2) table.Fail(row, "an animation needs at least two cels");
        } else {
            // Fonts and sounds must leave every picture column as "-".
            for (const char* column : {"width", "height", "cols", "rows", "anim", "framedelay", "recipe", "caption"})
                if (table.Cell(row, column) != "-") table.Fail(row, std::string("column ") + column + " is for pictures only");
            // For example, a font resource with id F12 must have the file fonts/F12.txt. LoadFonts
            // and CheckUniquePaths build on that fixed form.
            if (r.kind == Kind::Font && r.file != "fonts/" + r.id + ".txt")
                table.Fail(row, "a font's file is fonts/<id>.txt");
            // The folder must be exactly "sounds", with no '.' anywhere in the path. LoadSounds
            // adds ".wav" later.
            if (r.kind == Kind::Sound && (Folder(r.file) != "sounds" || r.file.find('.') != std::string::npos))
                table.Fail(row, "a sound's file is sounds/<name>, without extension");
        }
        content.resources.push_back(r);
    }

    // Rules the program's code relies on.
    for (const char* id : kMustAnimate) {
        // An id of the list that is missing from the table is passed over. A present one must
        // loop; its two cels were already required when anim was read.
        auto r = std::find_if(content.resources.begin(), content.resources.end(),
                              [&](const Resource& x) { return x.kind == Kind::Image && x.id == id; });
        if (r != content.resources.end() && r->anim != "loop")
            throw ContentError(r->where + ": the program animates this picture: it needs anim loop and two or more cels");
    }
    for (const Resource& r : content.resources) {
        if (r.kind != Kind::Image) continue;
        const Picture& p = content.pictures[static_cast<size_t>(r.picture)];
        // For example, FX_C_MISSION_FIN as 17 x 1 cels passes, and as 16 x 1 it fails.
        auto cels = kCelCounts.find(r.id);
        if (cels != kCelCounts.end() && std::max(p.cols, p.rows) != cels->second)
            throw ContentError(r.where + ": the program counts on " + std::to_string(cels->second) + " cels");
        // Sky ids are exactly 7 characters: "GC", a digit and "_SKY", as in GC3_SKY.
        const bool sky = r.id.size() == 7 && r.id.compare(0, 2, "GC") == 0 && std::isdigit(static_cast<unsigned char>(r.id[2])) &&
                         EndsWith(r.id, "_SKY");
        if (sky && p.width != 1024)
            throw ContentError(r.where + ": a sky is exactly the screen's width, 1024");
        // The supplier draws six cards 122 apart from x 90 inside its offers' clip, which ends at
        // x 809: a wider card is cut on the sixth.
        if (r.id == "GM_SUP_ITEM_BG" && p.width > 109)
            throw ContentError(r.where + ": six supplier cards 122 apart from x 90 end by x 809: at most 109 wide");
        // The cellar's card, drawn at (55, 120) for the first column, is the ground of its sale
        // slot too: the price paper reaches x 170 and the line total's baseline lies at y 390.
        // Its neighbour starts 122 to the right, and the cards' clip ends at y 448. Above the
        // card's drawn box the program writes the count (baseline y 124) and on it the product
        // (from (65, 130)): the box starts 6 to 10 px down and at most 10 px right.
        if (r.id == "GM_CEL_ITEM_BG") {
            const Box card = DrawnBox(p);
            const double right = card.x + card.w, bottom = card.y + card.h;
            // The bounds are relative to the card drawn at (55, 120). Starting x 10 at most puts
            // the box's left edge at or before x 65, where the product starts. A top 6 to 10 down
            // gives y 126 to 130: below the count's baseline at 124, and not below the product's
            // start at 130. Right 117 to 120 gives x 172 to 175, past the paper at 170. Bottom 280
            // to 328 gives y 400 to 448, below the baseline at 390 and inside the clip.
            if (card.x > 10 || card.y < 6 || card.y > 10 || right < 117 || right > 120 || bottom < 280 || bottom > 328)
                throw ContentError(r.where + ": the cellar card's drawn box holds its sale slot from (55, 120): it starts 6 "
                                             "to 10 px down (under the count) and at most 10 px right, and ends 117 to "
                                             "120 px right and 280 to 328 px down");
        }
        // The display draws the cursor centred in a 64 x 64 area on the mouse: a larger picture
        // is cut, and an odd size would put the hot spot off the picture's centre.
        if (p.recipe.compare(0, 7, "cursor:") == 0 && (p.width > 64 || p.height > 64 || p.width % 2 || p.height % 2))
            throw ContentError(r.where + ": a cursor is drawn centred in a 64 x 64 area: at most 64 x 64, even sides");
        // Only the recipe clear is accepted for IMG_NONE, whatever its size.
        if (r.id == "IMG_NONE" && p.recipe != "clear") throw ContentError(r.where + ": IMG_NONE must be fully transparent (recipe clear)");
    }
    // This runs after every image row has been read, since it looks up several ids across the
    // table.
    CheckTradeSlots(content);
}

void LoadFiles(const std::string& folder, Content& content) {
    // files.tsv rows are pictures without a resource id. They go through the same ReadPicture
    // checks and are appended after the resource pictures.
    Table table = Table::Load(folder + "/files.tsv");
    for (const Table::Row& row : table.Rows()) {
        const std::string& path = table.Cell(row, "path");
        // For example, images/mg_2/p1.png matches the puzzle rule: "images/mg_2/" is 12
        // characters, so index 12 is 'p' and index 13 is the digit. Three tiles of 56 give 168.
        Picture p = ReadPicture(table, row, path, folder + "/art");
        // The fitting puzzle cuts its pictures into 3 x 3 tiles of 56 pixels.
        if (Folder(path) == "images/mg_2" && path.compare(12, 1, "p") == 0 && std::isdigit(static_cast<unsigned char>(path[13])) &&
            (p.width != 168 || p.height != 168))
            table.Fail(row, "puzzle pictures are exactly 168 x 168");
        content.pictures.push_back(p);
    }
}

// Names are compared lowercased. The map keeps the first spelling seen, and a second spelling of
// the same name throws.
void CheckUniquePaths(const Content& content) {
    std::map<std::string, std::string> seen;
    auto add = [&](const std::string& path) {
        if (!seen.emplace(Lower(path), path).second)
            throw ContentError("two files would share the archive name " + path + " (names are found without regard to letter case)");
    };
    for (const Picture& p : content.pictures) add(p.path);
    for (const FontSpec& f : content.fonts) {
        add(f.descriptor);
        // Each font also produces a .png of the same stem: fonts/F12.txt adds fonts/F12.png. The 4
        // drops ".txt", which LoadResources requires.
        add(f.descriptor.substr(0, f.descriptor.size() - 4) + ".png");
    }
    for (const SoundSpec& s : content.sounds) add(s.file);
    for (const MusicSpec& m : content.music) add(m.file);
    // Several groups share one manifest, so it is added only when its lowercased name is not in
    // the map yet.
    for (const Group& g : content.groups)
        if (seen.count(Lower(g.manifest)) == 0) add(g.manifest);
}

// This must run after LoadResources, because each row has to match a font resource and takes its
// descriptor path from it.
void LoadFonts(const std::string& folder, Content& content) {
    Table table = Table::Load(folder + "/fonts.tsv");
    for (const Table::Row& row : table.Rows()) {
        FontSpec f;
        f.id = table.Cell(row, "id");
        f.face = table.Cell(row, "face");
        f.size = table.Int(row, "size", 0);
        f.bold = table.Int(row, "bold", 0) != 0;
        if (f.size < 6 || f.size > 96) table.Fail(row, "size must be 6-96 pixels");
        auto r = std::find_if(content.resources.begin(), content.resources.end(),
                              [&](const Resource& x) { return x.kind == Kind::Font && x.id == f.id; });
        if (r == content.resources.end()) table.Fail(row, "no font resource of this id in resources.tsv");
        f.descriptor = r->file;
        // The duplicate test compares against the rows already pushed, so the later of two rows
        // fails.
        if (std::any_of(content.fonts.begin(), content.fonts.end(), [&](const FontSpec& o) { return o.id == f.id; }))
            table.Fail(row, "listed twice");
        content.fonts.push_back(f);
    }
    // The reverse check: every font resource needs a row here.
    for (const Resource& r : content.resources)
        if (r.kind == Kind::Font && std::none_of(content.fonts.begin(), content.fonts.end(), [&](const FontSpec& f) { return f.id == r.id; }))
            throw ContentError(r.where + ": fonts.tsv does not say how to render this font");
}

void LoadSounds(const std::string& folder, Content& content) {
    Table table = Table::Load(folder + "/sounds.tsv");
    for (const Table::Row& row : table.Rows()) {
        SoundSpec s;
        s.id = table.Cell(row, "id");
        s.recipe = table.Cell(row, "recipe");
        s.ms = table.Int(row, "ms", 0);
        s.pitch = table.Number(row, "pitch", 0);
        // The seed defaults to 1.
        s.seed = static_cast<uint32_t>(table.Int(row, "seed", 1));
        s.source = table.Cell(row, "source");
        s.lufs = table.Number(row, "lufs", -20);
        s.where = table.Where(row);
        s.top = table.Number(row, "top", 0);
        // A top of 0 means no corner. Any other value must be 200 to 16000 Hz.
        if (s.top != 0 && (s.top < 200 || s.top > 16000)) table.Fail(row, "top must be a corner of 200 to 16000 Hz");
        const std::string& role = table.Cell(row, "role");
        if (role != "interface" && role != "-") table.Fail(row, "role must be interface or -");
        s.interface = role == "interface";
        if (kRecipes.count(s.recipe) == 0) table.Fail(row, "unknown recipe " + s.recipe);
        // A source goes exactly with notation: notation with a source of "-" fails, and so does
        // blip with a source.
        if ((s.recipe == "notation") != (s.source != "-")) table.Fail(row, "a source is given exactly with the recipe notation");
        if (s.source != "-" && !GoodPath(s.source)) table.Fail(row, "source must be a path in the content folder");
        if (s.ms < 10 || s.ms > 10000) table.Fail(row, "ms must be 10-10000");
        if (s.lufs < -36 || s.lufs > -14) table.Fail(row, "lufs must be -36 to -14 LUFS");
        if (s.recipe != "notation" && (s.pitch <= 0 || s.pitch > 10000)) table.Fail(row, "pitch must be above 0 and at most 10000 Hz");
        const std::string& notes = table.Cell(row, "notes");
        if (notes != "-") {
            std::stringstream in(notes);
            std::string note;
            // For example, "0,4,7" gives 0, 4 and 7. "0,,7" fails on the empty piece, and "4x"
            // fails because strtol stops before the end.
            while (std::getline(in, note, ',')) {
                char* end = nullptr;
                long n = std::strtol(note.c_str(), &end, 10);
                if (note.empty() || *end != '\0' || n < -36 || n > 36) table.Fail(row, "notes must be semitones -36..36 separated by ','");
                s.notes.push_back(static_cast<int>(n));
            }
        }
        if ((s.recipe == "arpeggio" || s.recipe == "chord") && s.notes.empty()) table.Fail(row, "this recipe needs notes");
        auto r = std::find_if(content.resources.begin(), content.resources.end(),
                              [&](const Resource& x) { return x.kind == Kind::Sound && x.id == s.id; });
        if (r == content.resources.end()) table.Fail(row, "no sound resource of this id in resources.tsv");
        // The resource's file has no extension (LoadResources checks that), so ".wav" is added
        // here.
        s.file = r->file + ".wav";
        if (std::any_of(content.sounds.begin(), content.sounds.end(), [&](const SoundSpec& o) { return o.id == s.id; }))
            table.Fail(row, "listed twice");
        content.sounds.push_back(s);
    }
    // The reverse check: every sound resource needs a row here.
    for (const Resource& r : content.resources)
        if (r.kind == Kind::Sound && std::none_of(content.sounds.begin(), content.sounds.end(), [&](const SoundSpec& s) { return s.id == r.id; }))
            throw ContentError(r.where + ": sounds.tsv does not say how to make this sound");
}

void LoadMusic(const std::string& folder, Content& content) {
    Table table = Table::Load(folder + "/music.tsv");
    for (const Table::Row& row : table.Rows()) {
        MusicSpec m;
        m.file = table.Cell(row, "file");
        m.source = table.Cell(row, "source");
        m.where = table.Where(row);
        const std::string& play = table.Cell(row, "play");
        if (play != "loop" && play != "once") table.Fail(row, "play must be loop or once");
        m.loop = play == "loop";
        m.minSeconds = table.Number(row, "min", 0);
        m.maxSeconds = table.Number(row, "max", 0);
        // For example, min 2 with max 1 fails, and so does min 0.5.
        if (m.minSeconds < 1 || m.maxSeconds < m.minSeconds || m.maxSeconds > 300)
            table.Fail(row, "min and max must be seconds, 1 <= min <= max <= 300");
        // When no other value is given, the default is MusicSpec's own lufs value.
        m.lufs = table.Number(row, "lufs", m.lufs);
        const std::string& role = table.Cell(row, "role");
        if (role != "theme" && role != "-") table.Fail(row, "role must be theme or -");
        m.theme = role == "theme";
        if (m.lufs < -26 || m.lufs > -14) table.Fail(row, "lufs must be a loudness of -26 to -14 LUFS");
        if (!GoodPath(m.file) || !EndsWith(Lower(m.file), ".ogg")) table.Fail(row, "file must be an .ogg path");
        if (!GoodPath(m.source) || !EndsWith(m.source, ".abc")) table.Fail(row, "source must be an .abc file in the content folder");
        // Each row is compared against all earlier rows, so the later of two clashing rows is the
        // one reported.
        for (const MusicSpec& o : content.music) {
            if (o.file == m.file) table.Fail(row, "listed twice");
            // Two files of one notation would sound alike to a player.
            if (o.source == m.source) table.Fail(row, "the notation of " + o.file + " again: each file needs a tune of its own");
        }
        content.music.push_back(m);
    }
}

// The order of these names is the order their values take in ParticleSpec's before and after
// vectors. relative falls between the two lists, and additive comes after them.
const char* const kBefore[] = {"duration", "life_min", "life_max", "direction", "spread"};
const char* const kAfter[] = {"speed_min", "speed_max", "gravity_min", "gravity_max", "radial_min", "radial_max",
                              "tangential_min", "tangential_max", "size_start", "size_end", "size_variation",
                              "spin_start", "spin_end", "spin_variation", "start_red", "start_green", "start_blue",
                              "start_alpha", "end_red", "end_green", "end_blue", "end_alpha", "colour_variation",
                              "alpha_variation"};

void LoadParticles(const std::string& folder, Content& content) {
    // The table is transposed: the first cell of each row names a field, and each column after the
    // first is one .psi file.
    Table table = Table::Load(folder + "/particles.tsv");
    // One column per file; rows are fields.
    std::map<std::string, const Table::Row*> fields;
    for (const Table::Row& row : table.Rows())
        if (!fields.emplace(row.cells[0], &row).second) table.Fail(row, "field listed twice");
    auto field = [&](const std::string& name) -> const Table::Row& {
        auto f = fields.find(name);
        if (f == fields.end()) throw ContentError(table.Name() + ": no row for the field " + name);
        return *f->second;
    };
    // col starts at 1, since column 0 holds the field names.
    for (size_t col = 1; col < table.Columns().size(); ++col) {
        const std::string& file = table.Columns()[col];
        ParticleSpec p;
        p.file = file;
        // The column name must be a bare file name, with no folder, ending in .psi.
        if (!GoodPath(file) || file.find('/') != std::string::npos || !EndsWith(file, ".psi"))
            throw ContentError(table.Name() + ": column " + file + " must be named <name>.psi");
        auto number = [&](const char* name) {
            const Table::Row& row = field(name);
            return static_cast<float>(table.Number(row, file, 0));
        };
        auto integer = [&](const char* name) {
            const Table::Row& row = field(name);
            return table.Int(row, file, 0);
        };
        p.rate = integer("rate");
        if (p.rate < 0 || p.rate > 10000) table.Fail(field("rate"), file + ": rate must be 0-10000");
        for (const char* name : kBefore) p.before.push_back(number(name));
        p.relative = integer("relative") != 0;
        for (const char* name : kAfter) p.after.push_back(number(name));
        p.additive = integer("additive") != 0;
        p.image = table.Cell(field("image"), file);
        // The image is matched against every picture path loaded so far, resource pictures
        // included.
        if (p.image != "-" && std::none_of(content.pictures.begin(), content.pictures.end(),
                                           [&](const Picture& pic) { return pic.path == p.image; }))
            table.Fail(field("image"), file + ": " + p.image + " is not a picture of files.tsv");
        if (p.image == "-") p.image.clear();
        const std::string& position = table.Cell(field("position"), file);
        if (position != "-") {
            // For example, "12.5,40" gives x 12.5 and y 40. A value without the comma fails.
            if (std::sscanf(position.c_str(), "%f,%f", &p.x, &p.y) != 2) table.Fail(field("position"), file + ": position is x,y");
            p.hasPosition = true;
        }
        const std::string& path = table.Cell(field("path"), file);
        if (path != "-") {
            std::stringstream in(path);
            std::string point;
            while (in >> point) {
                int x = 0, y = 0;
                char tail = 0;
                // Points are separated by whitespace. The trailing %c catches extra characters:
                // "3,4" converts 2 values, but "3,4z" converts 3 and fails.
                if (std::sscanf(point.c_str(), "%d,%d%c", &x, &y, &tail) != 2) table.Fail(field("path"), file + ": a path point is x,y");
                p.path.emplace_back(x, y);
            }
        }
        // path_time is optional, and path_mode is read only when path_time is given.
        if (table.Cell(field("path_time"), file) != "-") {
            p.hasPathTime = true;
            p.pathTime = number("path_time");
            p.pathMode = integer("path_mode");
        }
        // No path at all is fine. A single point, or a path without a path_time, fails.
        if (!p.path.empty() && (p.path.size() < 2 || !p.hasPathTime))
            table.Fail(field("path"), file + ": a path needs two points or more and a path_time");
        content.particles.push_back(p);
    }
}

} // namespace

// The order matters. Fonts and sounds look up the resources, particles look up pictures from both
// resources.tsv and files.tsv, and the unique-path check needs every list filled.
Content LoadContent(const std::string& folder) {
    Content content;
    LoadResources(folder, content);
    LoadFiles(folder, content);
    LoadFonts(folder, content);
    LoadSounds(folder, content);
    LoadMusic(folder, content);
    LoadParticles(folder, content);
    CheckUniquePaths(content);
    return content;
}

// A linear search by exact, case-sensitive path. It throws when no picture has that path.
const Picture& PictureAt(const Content& content, const std::string& path) {
    for (const Picture& p : content.pictures)
        if (p.path == path) return p;
    throw ContentError("no picture " + path);
}

} // namespace mkcontent
