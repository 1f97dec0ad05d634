// Making and writing the content.
#include "tools/mkcontent/Build.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/Files.h"
#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Fonts.h"
#include "tools/mkcontent/GameData.h"
#include "tools/mkcontent/Manifests.h"
#include "tools/mkcontent/Music.h"
#include "tools/mkcontent/Names.h"
#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Particles.h"
#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/RenderCache.h"
#include "tools/mkcontent/Sounds.h"
#include "tools/mkcontent/Table.h"
#include "tools/pak/PakFormat.h"

namespace mkcontent {

namespace {

// The game-data files the data editor saves as plain files: with the developer option they
// stay out of the archive, so that what the editor saves is what the program reads back.
const std::set<std::string> kGameData = {"FXData.xml", "DataSource.xml", "DataBluePrint.xml",
                                         "DataQuest_0.xml", "DataQuest_1.xml", "DataNPC.xml",
                                         "DataCountryMap.xml", "DataAward.xml", "DataMG.xml"};

// Copies each character of the text into a byte vector as it stands; nothing is added at the end.
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Runs work(i) for i in [0, count) on a few threads; the first exception is rethrown.
template <typename Work>
void ForEachParallel(size_t count, int threads, Work work) {
    // Each worker takes the next index by atomic post-increment, so every index in [0, count) is
    // handed to exactly one worker and the indices start in ascending order.
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&]() {
        // The loop ends for a worker as soon as the index it draws reaches count, so a worker
        // never waits for others to finish their items.
        for (size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                // The lock lets only the first failure be kept when several workers throw at once;
                // later exceptions are dropped.
                std::lock_guard<std::mutex> guard(failureLock);
                if (!failure) failure = std::current_exception();
                // Pushing next to count makes every worker stop at its next draw; items already
                // running still finish.
                next = count;
            }
        }
    };
    std::vector<std::thread> pool;
    // The calling thread is itself one of the workers, so threads of 4 starts three more and
    // threads of 1 or less runs everything on the caller.
    for (int t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
    // The rethrow comes only after every thread has joined, so no worker still touches the
    // captured locals when the exception leaves.
    if (failure) std::rethrow_exception(failure);
}

// The XML files of the content's properties folder, by name; the recipes of the series table
// join the hand-written ones.
std::vector<MadeFile> ReadProperties(const std::string& source) {
    std::vector<MadeFile> files;
    // The pattern finds only the .xml files directly in properties/, and folders that match are
    // skipped.
    for (const plat::FindData& found : plat::FindFiles(source + "/properties/*.xml")) {
        if (found.isDirectory) continue;
        MadeFile file{"properties/" + found.name, {}};
        if (!plat::ReadWholeFile(source + "/properties/" + found.name, &file.data))
            throw ContentError(source + "/properties/" + found.name + ": cannot be read");
        // Only DataBluePrint.xml is rewritten: its text gets the series table's recipes merged in
        // before it is packed.
        if (found.name == "DataBluePrint.xml")
            file.data = Bytes(MergeRecipes(std::string(file.data.begin(), file.data.end()), SeriesRecipes(source)));
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace

// Builds everything in memory: the manifests first, then the property files, then the rendered
// files in fixed slot order, then the particle files loose. The archive order is manifests,
// properties, pictures, fonts, sounds, songs.
MadeContent MakeContent(const BuildOptions& options) {
    Content content = LoadContent(options.source);
    CheckAgainstNames(content, LoadResourceNames(options.names), options.names);
    // hardware_concurrency may return 0, so the clamp keeps the count in 1..4; an 8-core machine
    // gets 4 threads, an unknown one gets 1.
    int threads = options.threads > 0 ? options.threads
                                      : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));

    MadeContent made;
    // Because the manifests go in first, a property file with the same archive path is rejected
    // below instead of silently shadowing one.
    for (auto& [path, text] : WriteManifests(content)) made.packed.push_back({path, Bytes(text)});
    for (MadeFile& file : ReadProperties(options.source)) {
        if (std::any_of(made.packed.begin(), made.packed.end(), [&](const MadeFile& m) { return m.path == file.path; }))
            throw ContentError(options.source + "/" + file.path + ": has the name of a manifest the tool writes");
        made.packed.push_back(std::move(file));
    }

    // The slow part, pictures, fonts, sounds and music, is made in parallel into fixed slots;
    // the songs, the slowest, are started first.
    const RenderCache cache(options.cache);
    const RenderSettings render{options.source, options.soundfont.empty() ? DefaultSoundfont() : options.soundfont, &cache};
    const size_t pictures = content.pictures.size(), fonts = content.fonts.size();
    const size_t sounds = content.sounds.size(), songs = content.music.size();
    // Slot layout: pictures at [0, pictures), each font two slots at pictures + 2i (descriptor)
    // and pictures + 2i + 1 (png), then sounds, then songs. With 3 pictures, 2 fonts, 4 sounds and
    // 1 song there are 12 slots, the sounds in 7..10 and the song in 11.
    std::vector<MadeFile> slots(pictures + 2 * fonts + sounds + songs);
    // The work count has one item per font though a font fills two slots. Work indices run songs,
    // sounds, pictures, fonts, and since workers take indices in rising order the songs start
    // first; each index writes its own slots, so no lock guards slots.
    ForEachParallel(pictures + fonts + sounds + songs, threads, [&](size_t i) {
        if (i < songs) {
            const MusicSpec& m = content.music[i];
            slots[pictures + 2 * fonts + sounds + i] = {m.file, MakeSong(render, m)};
            return;
        }
        i -= songs;
        if (i < sounds) {
            slots[pictures + 2 * fonts + i] = {content.sounds[i].file, MakeSound(render, content.sounds[i])};
            return;
        }
        i -= sounds;
        if (i < pictures) {
            const Picture& p = content.pictures[i];
            slots[i] = {p.path, DrawPicture(p, options.source + "/art").EncodePng()};
            return;
        }
        i -= pictures;
        RenderedFont font = RenderFont(content.fonts[i]);
        slots[pictures + 2 * i] = {content.fonts[i].descriptor, Bytes(font.descriptor)};
        slots[pictures + 2 * i + 1] = {font.pngPath, std::move(font.png)};
    });
    // This runs only after every worker has joined, so no drawing still needs the fonts.
    Painter::ReleaseFonts();
    // The interface sounds against the country themes, once both are made.
    std::vector<Pcm> themes, effects;
    for (size_t i = 0; i < songs; ++i)
        if (content.music[i].theme) themes.push_back(DecodeVorbis(slots[pictures + 2 * fonts + sounds + i].data));
    for (size_t i = 0; i < sounds; ++i)
        effects.push_back(content.sounds[i].interface ? DecodeWav(slots[pictures + 2 * fonts + i].data) : Pcm());
    // With no theme song the check is skipped entirely.
    if (!themes.empty()) CheckUnderTheMusic(content.sounds, effects, MusicUnderTheInterface(themes));
    for (size_t i = 0; i < slots.size(); ++i) {
        // With looseMusic the songs, the last slots, are copied into loose before being moved into
        // packed, so both hold the bytes.
        if (options.looseMusic && i >= pictures + 2 * fonts + sounds) made.loose.push_back(slots[i]);
        made.packed.push_back(std::move(slots[i]));
    }
    // Particle files never go into the archive; they always land loose under particle/.
    for (const ParticleSpec& p : content.particles) made.loose.push_back({"particle/" + p.file, EncodeParticleFile(p)});
    return options.developer ? DeveloperLayout(std::move(made)) : made;
}

// Loose files stay loose; a packed file moves to loose only if it sits directly in properties/ and
// its name is one of the nine in kGameData.
MadeContent DeveloperLayout(MadeContent made) {
    MadeContent layout;
    layout.loose = std::move(made.loose);
    for (MadeFile& file : made.packed) {
        // substr(11) drops the 11 characters of "properties/"; "properties/DataNPC.xml" gives
        // "DataNPC.xml", which is in the set, so that file goes loose.
        const bool gameData = file.path.rfind("properties/", 0) == 0 && kGameData.count(file.path.substr(11));
        (gameData ? layout.loose : layout.packed).push_back(std::move(file));
    }
    return layout;
}

size_t WriteContent(const BuildOptions& options, const std::string& out, const MadeContent& made) {
    std::vector<paktool::PakEntry> entries;
    for (const MadeFile& file : made.packed) {
        paktool::PakEntry entry;
        entry.name = file.path;
        // Archive entry names use backslashes, so "music/a.ogg" is stored as "music\a.ogg".
        std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
        entry.data = file.data;
        entries.push_back(std::move(entry));
    }
    std::vector<uint8_t> pak;
    std::string error;
    if (!paktool::BuildPak(entries, options.password, pak, error)) throw ContentError("main.pak: " + error);

    std::error_code ec;
    // The error code is not checked here; a folder that could not be made shows up as the write
    // failing below.
    std::filesystem::create_directories(out, ec);
    if (!plat::WriteWholeFile(out + "/main.pak", pak.data(), pak.size(), &error))
        throw ContentError(out + "/main.pak: " + error);
    for (const MadeFile& file : made.loose) {
        const std::string path = out + "/" + file.path;
        // Each loose file's own parent folder is made first, since paths such as particle/... may
        // nest below out.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (!plat::WriteWholeFile(path, file.data.data(), file.data.size(), &error))
            throw ContentError(path + ": " + error);
    }
    // The returned size is that of the archive bytes alone, not counting loose files.
    return pak.size();
}

} // namespace mkcontent
