// mkcontent: makes the game's sample content from the tables of the content folder.
//   mkcontent build CONTENT_DIR NAMES_FILE OUT_DIR [--developer] [--developer-copy DIR]
//                  [--loose-music] [--threads N] [--cache DIR] [--soundfont FILE]
// writes OUT_DIR/main.pak (manifests, pictures, fonts, sounds, music, the XML of
// CONTENT_DIR/properties with the series recipes added) and the loose particle files
// OUT_DIR/particle/*.psi; --developer-copy writes the same, made once, in the developer layout
// into a second folder.
//   mkcontent lint CONTENT_DIR NAMES_FILE
// checks the tables (every picture with a drawing recipe it can draw) and the game data's
// cross-references, and prints one line per fault (exit status 1).
//   mkcontent plot WALK_TABLE OUT.png
// draws the money over the game days of a campaign walk's table (rows QUEST DAY MONEY).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/mkcontent/Build.h"
#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/GameData.h"
#include "tools/mkcontent/MoneyPlot.h"
#include "tools/mkcontent/Names.h"
#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Table.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: mkcontent build CONTENT_DIR NAMES_FILE OUT_DIR [--developer] [--developer-copy DIR]\n"
                 "                      [--loose-music] [--threads N] [--cache DIR] [--soundfont FILE]\n"
                 "       mkcontent lint CONTENT_DIR NAMES_FILE\n"
                 "       mkcontent plot WALK_TABLE OUT.png\n"
                 "  --developer    leave the nine game-data files loose in OUT_DIR/properties\n"
                 "  --developer-copy DIR  also write the content in the developer layout into DIR\n"
                 "  --loose-music  also write the music loose into OUT_DIR/music\n"
                 "  --cache DIR    keep rendered music and sounds in DIR and take them from there\n"
                 "  --soundfont F  the General MIDI soundfont to play the notation with\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    mkcontent::BuildOptions options;
    options.password = "lorvtekmiqazund";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--developer") options.developer = true;
        else if (arg == "--developer-copy" && i + 1 < argc) options.developerCopy = argv[++i];
        else if (arg == "--loose-music") options.looseMusic = true;
        else if (arg == "--threads" && i + 1 < argc) options.threads = std::atoi(argv[++i]);
        else if (arg == "--cache" && i + 1 < argc) options.cache = argv[++i];
        else if (arg == "--soundfont" && i + 1 < argc) options.soundfont = argv[++i];
        else if (arg.compare(0, 2, "--") == 0) return Usage();
        else args.push_back(arg);
    }
    if (args.size() == 3 && args[0] == "lint") {
        try {
            mkcontent::Content content = mkcontent::LoadContent(args[1]);
            mkcontent::CheckAgainstNames(content, mkcontent::LoadResourceNames(args[2]), args[2]);
            std::vector<std::string> faults = mkcontent::LintGameData(args[1], args[2]);
            for (const std::string& fault : faults) std::printf("%s\n", fault.c_str());
            return faults.empty() ? 0 : 1;
        } catch (const mkcontent::ContentError& e) {
            std::fprintf(stderr, "mkcontent: %s\n", e.what());
            return 1;
        }
    }
    if (args.size() == 3 && args[0] == "plot") {
        try {
            std::vector<uint8_t> png = mkcontent::PlotMoney(mkcontent::ReadWalkTable(args[1]), 800, 400);
            mkcontent::Painter::ReleaseFonts();
            const std::string part = args[2] + ".part";
            std::ofstream out(part, std::ios::binary);
            out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            out.close();
            if (!out || std::rename(part.c_str(), args[2].c_str()) != 0)
                throw mkcontent::ContentError(args[2] + ": cannot be written");
        } catch (const mkcontent::ContentError& e) {
            std::fprintf(stderr, "mkcontent: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (args.size() != 4 || args[0] != "build") return Usage();
    options.source = args[1];
    options.names = args[2];
    options.out = args[3];

    auto start = std::chrono::steady_clock::now();
    try {
        mkcontent::MadeContent made = mkcontent::MakeContent(options);
        size_t bytes = mkcontent::WriteContent(options, options.out, made);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("mkcontent: %zu files, %zu bytes in %s/main.pak, %zu loose files, %.1f s\n", made.packed.size(),
                    bytes, options.out.c_str(), made.loose.size(), seconds);
        if (!options.developerCopy.empty()) {
            const mkcontent::MadeContent copy =
                options.developer ? std::move(made) : mkcontent::DeveloperLayout(std::move(made));
            bytes = mkcontent::WriteContent(options, options.developerCopy, copy);
            std::printf("mkcontent: the developer layout, %zu bytes in %s/main.pak, %zu loose files\n", bytes,
                        options.developerCopy.c_str(), copy.loose.size());
        }
    } catch (const mkcontent::ContentError& e) {
        std::fprintf(stderr, "mkcontent: %s\n", e.what());
        return 1;
    }
    return 0;
}

// The drawing libraries keep fontconfig's configuration and fonts to the end of the process
// (Pango's font matching may still hold some on a thread of its own, so fontconfig is not shut
// down under it), and the program's system fonts give back only the configuration of their own:
// what fontconfig keeps is that library's, not a leak of this tool's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
