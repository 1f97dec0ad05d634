// Reading standard MIDI files into one timed list of channel events.
#include "tools/mkcontent/Midi.h"

#include <algorithm>
#include <map>

#include "tools/mkcontent/Table.h"

namespace mkcontent {

namespace {

// The longest song accepted, in seconds: ReadMidi fails once the song's end, converted through the
// tempo map, lies beyond it.
constexpr double kLongestSong = 3600;

// A bounds-checked cursor over one byte range: every read that would pass the end throws through
// Fail, so callers never test lengths themselves. It keeps a reference to the name, so that string
// must outlive the reader.
class Reader {
public:
    Reader(const uint8_t* data, size_t size, const std::string& name) : mData(data), mSize(size), mName(name) {}

    bool AtEnd() const { return mPos >= mSize; }
    size_t Pos() const { return mPos; }
    uint8_t Byte() {
        if (mPos >= mSize) Fail("ends inside an event");
        return mData[mPos++];
    }
    // Reads 'bytes' bytes as one big-endian number; for example 00 00 01 E0 gives 480.
    uint32_t Big(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = v << 8 | Byte();
        return v;
    }
    // Seven bits per byte, a set high bit meaning more bytes follow: 81 00 gives 128, 7F gives
    // 127. After four bytes that all have the high bit set, it fails.
    uint32_t Variable() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = Byte();
            v = v << 7 | (b & 0x7F);
            if (b < 0x80) return v;
        }
        Fail("has a variable-length number of more than four bytes");
    }
    // Compares the count with the bytes left rather than adding it to the position, so a huge
    // count cannot wrap round.
    void Skip(uint32_t count) {
        if (count > mSize - mPos) Fail("ends inside an event");
        mPos += count;
    }
    const uint8_t* Here() const { return mData + mPos; }
    // The byte reported is this reader's own position, so for a track's reader it counts from the
    // start of that track's data, not of the file.
    [[noreturn]] void Fail(const std::string& what) const {
        throw ContentError(mName + ": the MIDI file " + what + " (byte " + std::to_string(mPos) + ")");
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    const std::string& mName;
};

// A channel event with its absolute tick; 'order' is its place in the order of reading.
struct TickEvent {
    uint64_t tick;
    size_t order;
    MidiEvent event;
};

} // namespace

MidiSong ReadMidi(const std::vector<uint8_t>& bytes, const std::string& name) {
    Reader file(bytes.data(), bytes.size(), name);
    // Fourteen bytes is the smallest header: the four-byte id, a four-byte length and three
    // two-byte fields.
    if (bytes.size() < 14 || std::string(bytes.begin(), bytes.begin() + 4) != "MThd") file.Fail("has no header");
    file.Skip(4);
    const uint32_t headerLength = file.Big(4);
    if (headerLength < 6) file.Fail("has a short header");
    const uint32_t format = file.Big(2);
    const uint32_t tracks = file.Big(2);
    const uint32_t division = file.Big(2);
    // A header longer than six bytes has its extra fields skipped unread.
    file.Skip(headerLength - 6);
    if (format > 1) file.Fail("is of format " + std::to_string(format) + ", not 0 or 1");
    // With the top bit of the division set, the file uses SMPTE timing, which this reader does not
    // convert.
    if (division == 0 || (division & 0x8000)) file.Fail("does not count ticks per quarter note");

    std::vector<TickEvent> events;
    std::map<uint64_t, uint32_t> tempos;                  // tick -> microseconds a quarter
    std::map<uint64_t, std::pair<int, int>> signatures;   // tick -> numerator, denominator power
    uint64_t lastTick = 0;
    // Stops at the end of the file even if the header promised more tracks.
    for (uint32_t t = 0; t < tracks && !file.AtEnd(); ++t) {
        if (file.Big(4) != 0x4D54726B) file.Fail("has a chunk where a track should be");
        const uint32_t length = file.Big(4);
        // The length is checked against what is left of the file so that the track's reader, made
        // next, never points past the data.
        if (length > bytes.size() - file.Pos()) file.Fail("has a track longer than the file");
        Reader track(file.Here(), length, name);
        file.Skip(length);
        uint64_t tick = 0;
        uint8_t running = 0;
        while (!track.AtEnd()) {
            // Delta times add up to the absolute tick within this track; every track starts again
            // from tick 0.
            tick += track.Variable();
            if (tick > 0xFFFFFFFFull) track.Fail("is too long");
            lastTick = std::max(lastTick, tick);
            uint8_t status = track.Byte();
            if (status == 0xFF) {
                const uint8_t type = track.Byte();
                const uint32_t size = track.Variable();
                if (size > length) track.Fail("has a meta event longer than its track");
                const uint8_t* body = track.Here();
                track.Skip(size);
                // A tempo is three big-endian bytes of microseconds per quarter note; a later
                // tempo at the same tick replaces the earlier one.
                if (type == 0x51 && size == 3) tempos[tick] = uint32_t(body[0]) << 16 | uint32_t(body[1]) << 8 | body[2];
                // The numerator, and the denominator as a power of two (2 means a quarter, 3 an
                // eighth).
                if (type == 0x58 && size >= 2) signatures[tick] = {body[0], body[1]};
                // End of track: any bytes after it in the chunk are ignored.
                if (type == 0x2F) break;
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                // System exclusive data is skipped without touching the running status.
                track.Skip(track.Variable());
                continue;
            }
            if (status >= 0xF0) track.Fail("has a system message inside a track");
            MidiEvent e;
            // A data byte where a status should be means running status: the byte just read is the
            // first data byte of an event of the last status.
            if (status < 0x80) {
                if (running == 0) track.Fail("uses running status before any status");
                e.status = running;
                e.data1 = status;
            } else {
                e.status = running = status;
                e.data1 = track.Byte();
            }
            const uint8_t kind = e.status & 0xF0;
            // Program change and channel pressure carry one data byte; every other channel event
            // carries two.
            if (kind != 0xC0 && kind != 0xD0) e.data2 = track.Byte();
            if ((e.data1 | e.data2) & 0x80) track.Fail("has a data byte above 127");
            events.push_back({tick, events.size(), e});
        }
    }

    // Ticks to seconds through the tempo map (120 beats a minute until the first tempo).
    if (tempos.empty() || tempos.begin()->first != 0) tempos.emplace(0, 500000);
    // The time at which each tempo starts, so that any tick converts with one search.
    std::vector<std::pair<uint64_t, double>> starts;   // tick, seconds
    {
        // Walks the tempos in tick order, adding up the time each span lasts. With division 480
        // and 500000 µs a quarter, a tempo starting at tick 960 starts at 960 × 0.5 / 480 = 1.0 s.
        double at = 0;
        uint64_t from = 0;
        uint32_t tempo = 500000;
        for (auto [start, value] : tempos) {
            at += double(start - from) * tempo / 1e6 / division;
            starts.push_back({start, at});
            from = start;
            tempo = value;
        }
    }
    // One value for each entry of 'starts', in the same order, so one index serves both.
    std::vector<uint32_t> tempoValues;
    for (auto [start, value] : tempos) tempoValues.push_back(value);
    auto seconds = [&](uint64_t tick) {
        // The pair with 1e300 sorts after every start at this tick, so upper_bound finds the first
        // tempo starting later, and the entry before it is the tempo in force.
        size_t k = size_t(std::upper_bound(starts.begin(), starts.end(), std::pair<uint64_t, double>{tick, 1e300}) - starts.begin());
        k = k == 0 ? 0 : k - 1;
        return starts[k].second + double(tick - starts[k].first) * tempoValues[k] / 1e6 / division;
    };
    // The stable sort keeps events of one tick in reading order: earlier tracks first, then their
    // order within the track.
    std::stable_sort(events.begin(), events.end(), [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    MidiSong song;
    for (TickEvent& e : events) {
        e.event.seconds = seconds(e.tick);
        song.events.push_back(e.event);
    }
    song.endSeconds = seconds(lastTick);
    if (song.endSeconds > kLongestSong) file.Fail("plays for over an hour");
    song.tempoChanges = tempos.size() > 1;
    // With no time signature, 4/4 is used; otherwise the one at the highest tick.
    std::pair<int, int> signature = signatures.empty() ? std::pair<int, int>{4, 2} : signatures.rbegin()->second;
    // Quarters in a bar: 6/8 (power 3) gives 6 × 4 / 8 = 3. The power is capped at 6 so the shift
    // stays small.
    const double quarters = signature.first * 4.0 / double(1u << std::min(signature.second, 6));
    // At 500000 µs a quarter, three quarters make a bar of 1.5 s.
    song.barSeconds = quarters * tempos.rbegin()->second / 1e6;
    return song;
}

} // namespace mkcontent
