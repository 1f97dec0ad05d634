// The sample content as its tables describe it: resources by group, pictures, fonts, sounds,
// music and particle files, read from the content folder and checked against each other and
// against the rules the program's code relies on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkcontent {

struct Group {
    std::string name;
    std::string manifest;  // archive path, e.g. "properties/res_init.xml"
};

enum class Kind { Image, Font, Sound };

// One picture to draw: a manifest image or a file loaded by path.
struct Picture {
    std::string path;    // archive path with '/'
    int width = 0;       // the whole picture
    int height = 0;
    int cols = 1;        // cels
    int rows = 1;
    std::string recipe;  // how it is drawn, e.g. "button" or "icon:up" (Recipes.h)
    std::string caption; // the words it carries, '\n' between lines ('|' in the tables); empty for none
    std::string where;   // table file:line, for messages
};

struct Resource {
    std::string id;
    std::string group;
    Kind kind = Kind::Image;
    std::string file;       // archive path with '/'; sounds without extension
    std::string anim;       // "" for none
    int frameDelay = 0;
    int picture = -1;       // index into Content::pictures for images
    std::string where;      // file:line for messages
};

struct FontSpec {
    std::string id;
    std::string face;
    int size = 0;
    bool bold = false;
    std::string descriptor; // archive path of the descriptor, e.g. "fonts/FONT_S14.txt"
};

struct SoundSpec {
    std::string id;
    std::string recipe;     // a synthesis recipe, or "notation": played from 'source'
    std::string source;     // the notation file, relative to the content folder
    int ms = 0;
    double pitch = 0;
    std::vector<int> notes;
    uint32_t seed = 0;
    double lufs = -20;      // the loudness it is levelled to (an ambient sound's lower one)
    double top = 0;         // the corner of a roll-off of its highs (0: none)
    bool interface = false; // played as the player points and clicks: kept under the themes in every band
    std::string file;       // archive path with ".wav"
    std::string where;      // sounds.tsv:line
};

struct MusicSpec {
    std::string file;
    std::string source;          // the notation file, relative to the content folder
    bool loop = false;           // the game plays it round and round
    double minSeconds = 0;       // the length it must have
    double maxSeconds = 0;
    double lufs = -18;           // the loudness it is levelled to (the music's, or a bed's lower one)
    bool theme = false;          // a country's theme: the music the interface sounds play over
    std::string where;           // music.tsv:line
};

struct ParticleSpec {
    std::string file;                  // e.g. "FX_fire.psi"; written as particle/<file>
    int rate = 0;
    std::vector<float> before;         // duration, life min/max, direction, spread (offsets 8-24)
    bool relative = false;             // offset 28
    std::vector<float> after;          // speed min .. alpha variation (offsets 32-124)
    bool additive = false;
    bool hasPosition = false;
    float x = 0, y = 0;
    std::string image;
    std::vector<std::pair<int, int>> path;
    bool hasPathTime = false;
    float pathTime = 0;
    int pathMode = 0;
};

struct Content {
    std::vector<Group> groups;
    std::vector<Resource> resources;
    std::vector<Picture> pictures;
    std::vector<FontSpec> fonts;
    std::vector<SoundSpec> sounds;
    std::vector<MusicSpec> music;
    std::vector<ParticleSpec> particles;
};

// Reads every table of the folder and checks them (a picture's recipe against the drawing
// recipes and the files of the folder's art/); throws ContentError naming the row of the first
// fault.
Content LoadContent(const std::string& folder);

// The picture stored at the archive path; throws ContentError when there is none.
const Picture& PictureAt(const Content& content, const std::string& path);

} // namespace mkcontent
