// Rendering the songs from their notation and encoding them with libvorbisenc.
#include "tools/mkcontent/Music.h"

#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/Files.h"
#include "platform/Music.h"
#include "tools/mkcontent/Midi.h"
#include "tools/mkcontent/Synthesizer.h"
#include "tools/mkcontent/Table.h"

namespace mkcontent {

namespace {

// Raised whenever the rendering changes what it makes from the same notation, so that the
// cache renders every song again.
constexpr const char* kRenderVersion = "music 6";
constexpr int kRate = 44100;
constexpr float kQuality = 0.1f;
constexpr double kRingSeconds = 4.0;    // how long notes may ring past the song's end
constexpr double kQuiet = 1.0 / 4096;   // a ring below this is cut off

// Wraps the string in single quotes and turns each ' into '\'' (close the quote, add an escaped
// quote, reopen). So it's becomes 'it'\''s', which the shell reads back as the same text.
std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(path, &bytes)) throw ContentError(path + ": cannot be read");
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every instrument the notation asks for ("%%MIDI program [channel] N", chordprog, bassprog)
// must be a General MIDI program the soundfont has.
void CheckInstruments(const std::string& path, const std::string& text, Synthesizer& synth) {
    // Only the first match of each key on a line is read. Its numbers run up to the first token
    // that is not an integer. "%%MIDI program 2 40" gives 40 (the last number), "%%MIDI chordprog
    // 24 octave=1" gives 24 (the first). Line numbers are reported from 1.
    const std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const char* word : {"program", "chordprog", "bassprog"}) {
            const std::string key = std::string("MIDI ") + word + " ";
            size_t at = lines[i].find(key);
            if (at == std::string::npos) continue;
            std::istringstream in(lines[i].substr(at + key.size()));
            std::vector<int> numbers;
            for (int n; in >> n;) numbers.push_back(n);
            if (numbers.empty()) continue;
            // "program N" or "program CHANNEL N"; chordprog and bassprog take the program first.
            const int program = std::string(word) == "program" ? numbers.back() : numbers.front();
            if (program < 0 || program > 127 || !synth.HasPreset(0, program))
                throw ContentError(path + ":" + std::to_string(i + 1) + ": instrument " + std::to_string(program) +
                                   " is not in the soundfont");
        }
    }
}

// abc2midi writes the tune's MIDI file; it reports faults on its output ("Error in line-char
// L-C : ...", and bars of the wrong length as warnings) but still exits with 0, so both count.
std::vector<uint8_t> AbcToMidi(const std::string& path) {
    // The process id together with a counter shared by all threads keeps the temporary names apart
    // across parallel calls and parallel runs of the tool.
    static std::atomic<int> counter{0};
    const std::string midi = (std::filesystem::temp_directory_path() /
                              ("mkcontent-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".mid"))
                                 .string();
    // stderr is merged into the pipe so that abc2midi's messages can be scanned below.
    const std::string command = "abc2midi " + ShellQuote(path) + " -o " + ShellQuote(midi) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw ContentError(path + ": abc2midi cannot be started");
    std::string output;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    std::vector<uint8_t> bytes;
    // The temporary file is read and removed whatever happened, before any of the throws below.
    const bool made = plat::ReadWholeFile(midi, &bytes);
    std::remove(midi.c_str());
    for (const std::string& line : Lines(output)) {
        const bool error = line.rfind("Error", 0) == 0;
        const bool badBar = line.rfind("Warning", 0) == 0 && line.find(" time units while the time signature") != std::string::npos;
        if (!error && !badBar) continue;
        size_t at = line.find("line-char ");
        int lineNumber = 0;
        if (at != std::string::npos) lineNumber = std::atoi(line.c_str() + at + 10);
        size_t colon = line.find(" : ");
        const std::string what = colon == std::string::npos ? line : line.substr(colon + 3);
        throw ContentError(path + ":" + std::to_string(lineNumber) + ": " + what);
    }
    if (status != 0 || !made || bytes.empty()) {
        // The shell exits with 127 when it cannot find the command.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            throw ContentError(path + ": abc2midi is not installed (Debian package abcmidi)");
        throw ContentError(path + ": abc2midi made no MIDI file: " + output);
    }
    return bytes;
}

// Cuts the rendering at 'frames' and adds what rang on past that point onto the start.
void FoldRing(Pcm& pcm, size_t frames) {
    // Frame frames+k is added onto frame k, then the buffer is cut to `frames`. With 2 channels
    // and frames = 4, sample 8 goes onto sample 0, sample 9 onto 1, and so on. This is what lets
    // the loop's end ring on into its start.
    const size_t ch = size_t(pcm.channels);
    for (size_t i = frames * ch; i < pcm.samples.size(); ++i) pcm.samples[i - frames * ch] += pcm.samples[i];
    pcm.samples.resize(frames * ch);
}

// Cuts the ring once it has died away, with a short fade so that the end is silent.
void TrimRing(Pcm& pcm, size_t musicFrames) {
    const size_t ch = size_t(pcm.channels);
    // Walks back from the end while both the first and the last channel of the final frame are
    // below kQuiet, never going below `musicFrames`, so the music itself is never cut.
    size_t end = pcm.Frames();
    while (end > musicFrames && std::fabs(pcm.samples[end * ch - 1]) < kQuiet && std::fabs(pcm.samples[end * ch - ch]) < kQuiet)
        --end;
    pcm.samples.resize(end * ch);
    // The fade lasts a twentieth of a second (2205 frames at 44100 Hz), or the whole sound if it
    // is shorter. The last frame is scaled by 0, so the sound ends on exact silence.
    const size_t fade = std::min<size_t>(end, size_t(pcm.rate) / 20);
    for (size_t i = 0; i < fade; ++i)
        for (size_t c = 0; c < ch; ++c) pcm.samples[(end - 1 - i) * ch + c] *= float(i) / float(fade);
}

int Serial(const std::string& name) {
    // Seven hex digits are at most 28 bits, so the value always fits a positive int. The same name
    // gives the same key and so the same serial.
    return int(std::stoull(RenderCache::Key({name}).substr(0, 7), nullptr, 16));
}

} // namespace

std::string DefaultSoundfont() {
    // The first path that exists wins, so FluidR3 is preferred when both fonts are installed.
    for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/MuseScore_General.sf3"})
        if (std::filesystem::exists(path)) return path;
    return "";
}

// The text is read before the soundfont check, so a missing notation file is reported first. The
// instruments are checked before abc2midi runs.
Pcm RenderNotation(const RenderSettings& settings, const std::string& source, bool loop) {
    const std::string path = settings.content + "/" + source;
    const std::string text = ReadText(path);
    if (settings.soundfont.empty())
        throw ContentError(path + ": no General MIDI soundfont is installed (Debian package fluid-soundfont-gm)");
    Synthesizer synth(settings.soundfont, kRate);
    CheckInstruments(path, text, synth);
    const MidiSong song = ReadMidi(AbcToMidi(path), path);
    if (song.events.empty()) throw ContentError(path + ": the tune has no notes");
    if (!loop) {
        // Renders 4 s past the end; TrimRing then drops the silent part of that ring.
        Pcm pcm = synth.Render(song, song.endSeconds + kRingSeconds, path);
        TrimRing(pcm, size_t(song.endSeconds * kRate));
        return pcm;
    }
    // A loop lasts whole bars: the converter ends a track a little past the last bar line.
    if (song.tempoChanges) throw ContentError(path + ": a looping song keeps one tempo");
    // With endSeconds 16.1 and barSeconds 2: bars = 8 and |16 - 16.1| = 0.1, within 2/8 = 0.25, so
    // it passes. With endSeconds 17: bars = round(8.5) = 9 and |18 - 17| = 1, so it throws.
    const double bars = std::round(song.endSeconds / song.barSeconds);
    if (bars < 1 || std::fabs(bars * song.barSeconds - song.endSeconds) > song.barSeconds / 8)
        throw ContentError(path + ": a looping song ends on a bar line");
    // 8 bars of 2 s at 44100 Hz gives 705600 frames. The render runs kRingSeconds past this for
    // FoldRing to wrap onto the start.
    const size_t frames = size_t(std::llround(bars * song.barSeconds * kRate));
    Pcm pcm = synth.Render(song, double(frames) / kRate + kRingSeconds, path);
    FoldRing(pcm, frames);
    return pcm;
}

std::vector<uint8_t> MakeSong(const RenderSettings& settings, const MusicSpec& song) {
    const std::string path = settings.content + "/" + song.source;
    const std::string text = ReadText(path);
    // With an error_code, file_size does not throw on a missing soundfont; it returns its error
    // value, and that value goes into the key.
    std::error_code ec;
    // The key holds everything the bytes depend on: the render version, the file name, the
    // notation text, once or looping, both levels, and the soundfont's path and size. A change to
    // any of them renders the song again.
    const std::string key = RenderCache::Key({kRenderVersion, song.file, text, song.loop ? "loop" : "once",
                                              std::to_string(song.lufs) + " " + std::to_string(kMusicCeilingDb) + " " +
                                                  std::to_string(kMusicDecodedCeilingDb),
                                              settings.soundfont, std::to_string(std::filesystem::file_size(settings.soundfont, ec))});
    std::vector<uint8_t> bytes;
    if (!settings.cache || !settings.cache->Get(song.file, key, bytes)) {
        Pcm pcm = RenderNotation(settings, song.source, song.loop);
        LevelTo(pcm, song.lufs, kMusicCeilingDb);
        bytes = EncodeVorbis(pcm, Serial(song.file), song.file);
        // At most four more encodes. Each lowers the samples by the overshoot plus 0.1 dB: 0.4 dB
        // over gives a scale of 10^(-0.5/20), about 0.944. The bytes of the last attempt are kept
        // whether or not they came under the ceiling.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const double over = TruePeakDb(DecodeVorbis(bytes)) - kMusicDecodedCeilingDb;
            if (over <= 0) break;
            const float scale = float(std::pow(10.0, -(over + 0.1) / 20.0));
            for (float& v : pcm.samples) v *= scale;
            bytes = EncodeVorbis(pcm, Serial(song.file), song.file);
        }
        if (settings.cache) settings.cache->Put(song.file, key, bytes);
    }
    // The length is checked on cached bytes too, since the row's limits are not part of the cache
    // key.
    const double seconds = OggSeconds(bytes);
    if (seconds < song.minSeconds || seconds > song.maxSeconds) {
        // snprintf cuts the message to 159 characters if the source name is long.
        char text2[160];
        std::snprintf(text2, sizeof text2, ": %s lasts %.2f s, not %g-%g s", song.source.c_str(), seconds,
                      song.minSeconds, song.maxSeconds);
        throw ContentError(song.where + text2);
    }
    return bytes;
}

// Decodes through the program's own music engine, so the peak measured matches what the game
// plays. The 16-bit samples are divided by 32768 into [-1, 1). If loading or reading fails, the
// Pcm stays as default-constructed. The engine is released on every path.
Pcm DecodeVorbis(const std::vector<uint8_t>& bytes) {
    Pcm pcm;
    plat::MusicEngine* engine = plat::MusicEngine::Acquire(nullptr);
    const uint32_t sample = engine->LoadSample(bytes);
    plat::MusicSampleFormat format;
    if (sample && engine->GetSampleFormat(sample, &format)) {
        std::vector<int16_t> frames(size_t(format.frames) * format.channels);
        if (engine->ReadSample(sample, 0, format.frames, frames.data())) {
            pcm.channels = int(format.channels);
            pcm.rate = int(format.rate);
            pcm.samples.reserve(frames.size());
            for (int16_t v : frames) pcm.samples.push_back(float(v) / 32768.0f);
        }
    }
    if (sample) engine->FreeSample(sample);
    engine->Release();
    return pcm;
}

// The identification packet starts with byte 1 and "vorbis" (7 bytes); then come a 4-byte version,
// one byte of channels and, 12 bytes in, the little-endian sample rate. The 16-byte check keeps
// those reads in range.
double OggSeconds(const std::vector<uint8_t>& bytes) {
    // The identification header (first page) holds the rate; the last page the granule position.
    static const char kId[] = "\x01vorbis";
    auto id = std::search(bytes.begin(), bytes.end(), kId, kId + 7);
    if (id == bytes.end() || bytes.end() - id < 16) return 0;
    const size_t at = size_t(id - bytes.begin()) + 12;
    const uint32_t rate = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
    static const char kPage[] = "OggS";
    // Scans backward from the 27th-last byte, so the 27-byte page header fits and bytes i+6 to
    // i+13 can be read. A rate of 0 skips the scan and gives 0. The granule position is the page's
    // 64-bit little-endian sample count, built from its highest byte down.
    for (size_t i = bytes.size() >= 27 ? bytes.size() - 26 : 0; rate && i-- > 0;) {
        if (std::equal(kPage, kPage + 4, bytes.begin() + long(i))) {
            uint64_t granule = 0;
            for (int b = 7; b >= 0; --b) granule = granule << 8 | bytes[i + 6 + size_t(b)];
            return double(granule) / rate;
        }
    }
    return 0;
}

std::vector<uint8_t> EncodeVorbis(const Pcm& pcm, int serial, const std::string& title) {
    vorbis_info info;
    vorbis_info_init(&info);
    // On refusal only `info` needs clearing, since nothing else has been set up yet.
    if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, kQuality) != 0) {
        vorbis_info_clear(&info);
        throw ContentError(title + ": the Vorbis encoder refused " + std::to_string(pcm.rate) + " Hz");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::vector<uint8_t> out;
    ogg_page page;
    auto takePage = [&]() {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) takePage();

    const size_t chunk = 1024, frames = pcm.Frames(), ch = size_t(pcm.channels);
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // Feeds 1024 frames at a time, splitting the interleaved samples into libvorbis's
        // per-channel buffers. An empty Pcm reaches count 0 on the first pass.
        const size_t count = std::min(chunk, frames - done);
        if (count == 0) {
            // Writing 0 frames tells libvorbis the input is over, so it gives out its last blocks
            // and marks end of stream.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i)
                for (size_t c = 0; c < ch; ++c) buffer[c][i] = pcm.samples[(done + i) * ch + c];
            vorbis_analysis_wrote(&dsp, int(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    takePage();
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Once the end has been written and every block drained, the loop stops even if the
        // end-of-stream page has not been paged out yet; the flush below writes what is left.
        if (count == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) takePage();

    // Everything is cleared in the reverse order of its setup.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace mkcontent
