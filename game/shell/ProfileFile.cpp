#include "game/shell/ProfileFile.h"

#include "app/Buffer.h"
#include "app/Common.h"
#include "platform/Sys.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace Quor {

const char* const kHiddenAccountNames[2] = {"tobremquilz", "plawderfint"};
const char* const kHiddenAccountNewNames[2] = {"Corvantis", "Pf"};

namespace {

// The fields of the file in their order, each with its width: the one description that writing,
// reading and measuring follow. Io offers Unsigned and Signed (a field of so many bits), Word
// (32 bits as they are), Bool (a byte), Text, Double (a six-decimal text) and the three kinds of
// list: Sequence (entries in order), Values (a map written by its values, each holding its key)
// and Pairs (a map written as key and value); a list is written with a 16-bit count, a quest's
// targets with a 5-bit one.
template <typename Io, typename Current, typename Profile>
void WalkProfile(Io& io, Current& current, Profile& p)
{
    io.Unsigned(current, 1);
    io.Unsigned(p.slotIndex, 3);
    io.Unsigned(p.versionStamp, 24);
    io.Signed(p.tutorialStep, 24);
    io.Text(p.name);
    io.Word(p.money);
    io.Unsigned(p.day, 24);
    io.Unsigned(p.country, 3);
    io.Double(p.buyFactor);
    io.Double(p.sellFactor);
    io.Bool(p.DeveloperFlag);
    auto& logo = p.logo;
    for (auto* v : {&logo.logoIndex, &logo.secondIndex, &logo.fontIndex, &logo.colorIndex})
        io.Unsigned(*v, 4);
    for (auto* v : {&logo.red, &logo.green, &logo.blue, &logo.layout1, &logo.layout2, &logo.layout3, &logo.layout4})
        io.Unsigned(*v, 16);
    io.Text(logo.companyName);
    io.Text(logo.fontName);
    io.Bool(p.miniGameOpen1);
    io.Bool(p.miniGameOpen2);

    auto list = [&io](auto& entries, auto fields) { io.Sequence(entries, 16, kMaxProfileListEntries, fields); };
    auto ratings = [](auto& f, auto& e) {
        f.Unsigned(e.rating1, 3);
        f.Unsigned(e.rating2, 3);
    };
    list(p.stock, [ratings](auto& f, auto& s) {
        f.Unsigned(s.productId, 8);
        ratings(f, s);
        f.Unsigned(s.quantity, 16);
    });
    auto stat = [](auto& f, auto& e) {
        f.Signed(e.id, 16);
        f.Signed(e.value, 16);
        f.Signed(e.smallValue, 4);
    };
    io.Values(p.blueprintStats, [](const ItemStatRecord& e) { return e.id; }, stat);
    io.Values(p.materialStats, [](const ItemStatRecord& e) { return e.id; }, stat);
    io.Pairs(p.materials, [](auto& f, auto& id, auto& count) {
        f.Unsigned(id, 8);
        f.Unsigned(count, 16);
    });
    for (const auto& list : {std::pair{&p.recipes, 8}, std::pair{&p.awards, 6}, std::pair{&p.countries, 3}}) {
        const int keyBits = list.second;
        io.Pairs(*list.first, [keyBits](auto& f, auto& key, auto& flag) {
            f.Unsigned(key, keyBits);
            f.Bool(flag);
        });
    }
    io.Values(p.factories, [](const FactoryState& e) { return e.countryId; }, [](auto& f, auto& e) {
        f.Unsigned(e.countryId, 3);
        f.Signed(e.productId, 8);
        f.Bool(e.firstFlag);
        f.Bool(e.secondFlag);
    });
    list(p.production, [ratings](auto& f, auto& r) {
        f.Unsigned(r.factoryId, 3);
        f.Signed(r.productId, 8);
        ratings(f, r);
        f.Unsigned(r.rate, 8);
    });
    // The two logs: what was bought or sold, the day and the quantity.
    auto logged = [](auto item) {
        return [item](auto& f, auto& e) {
            f.Signed(e.*item, 16);
            f.Signed(e.day, 24);
            f.Signed(e.quantity, 16);
        };
    };
    list(p.purchaseLog, logged(&PurchaseLogEntry::materialId));
    list(p.saleLog, logged(&SaleLogEntry::productId));
    io.Values(p.quests, [](const QuestState& e) { return e.questId; }, [](auto& f, auto& q) {
        f.Unsigned(q.questId, 16);
        f.Bool(q.finished);
        f.Pairs(q.targets, 5, kMaxProfileQuestTargets, [](auto& g, auto& index, auto& done) {
            g.Unsigned(index, 5);
            g.Bool(done);
        });
    });
}

// Writes the fields, each value too wide for its field clamped to the nearest one it can take
// instead of wrapping, into a Buffer sized once for the whole file. A list longer than its count
// can say keeps its newest entries.
class ProfileWriter {
public:
    Buffer mBuffer;

    explicit ProfileWriter(size_t bytes) { mBuffer.Reserve(bytes); }

    void Unsigned(int64_t value, int bits)
    {
        mBuffer.WriteBits(uint32_t(std::clamp<int64_t>(value, 0, (int64_t(1) << bits) - 1)), bits);
    }
    void Signed(int64_t value, int bits)
    {
        const int64_t max = (int64_t(1) << (bits - 1)) - 1;
        mBuffer.WriteBits(uint32_t(std::clamp<int64_t>(value, -max - 1, max)), bits);
    }
    void Word(int32_t value) { mBuffer.WriteBits(uint32_t(value), 32); }
    void Bool(bool value) { mBuffer.WriteBits(value ? 1 : 0, 8); }
    void Text(const std::string& text) { mBuffer.WriteString(text); }
    void Double(double value) { Text(FormatProfileDouble(value)); }

    template <typename List, typename Entry>
    void Sequence(const List& list, int countBits, size_t max, Entry entry)
    {
        const size_t count = std::min(list.size(), max);
        Unsigned(int64_t(count), countBits);
        auto it = list.begin();
        std::advance(it, list.size() - count);
        for (; it != list.end(); ++it)
            entry(*this, *it);
    }
    template <typename Map, typename Key, typename Entry>
    void Values(const Map& map, Key, Entry entry)
    {
        Sequence(map, 16, kMaxProfileListEntries, [&](ProfileWriter& w, const auto& e) { entry(w, e.second); });
    }
    template <typename Map, typename Entry>
    void Pairs(const Map& map, Entry entry)
    {
        Sequence(map, 16, kMaxProfileListEntries, [&](ProfileWriter& w, const auto& e) { entry(w, e.first, e.second); });
    }
    // A short map (a quest's targets) keeps its first entries.
    template <typename Map, typename Entry>
    void Pairs(const Map& map, int countBits, size_t max, Entry entry)
    {
        const size_t count = std::min(map.size(), max);
        Unsigned(int64_t(count), countBits);
        auto it = map.begin();
        for (size_t i = 0; i < count; ++i, ++it)
            entry(*this, it->first, it->second);
    }
};

// The fewest bits an entry of a list takes in the file (a text its length, a list its count).
class EntryBits {
public:
    int mBits = 0;

    template <typename T>
    void Unsigned(const T&, int bits) { mBits += bits; }
    template <typename T>
    void Signed(const T&, int bits) { mBits += bits; }
    void Word(int32_t) { mBits += 32; }
    void Bool(bool) { mBits += 8; }
    void Text(const std::string&) { mBits += 16; }
    void Double(double) { mBits += 16; }
    template <typename Map, typename Entry>
    void Pairs(const Map&, int countBits, size_t, Entry) { mBits += countBits; }

    template <typename E, typename Entry>
    static int Of(Entry entry)
    {
        EntryBits measure;
        E e{};
        entry(measure, e);
        return measure.mBits;
    }
    template <typename K, typename V, typename Entry>
    static int OfPair(Entry entry)
    {
        EntryBits measure;
        K k{};
        V v{};
        entry(measure, k, v);
        return measure.mBits;
    }
};

// Reads the fields in place; each list is emptied and read anew, as many entries as its count
// says and the rest of the file holds whole. A count the file cannot back is cut to the entries
// that are there, and the file ends after them: what follows reads as past the end.
class ProfileReader {
public:
    Buffer mBuffer;
    // Some field lay past the end of the bytes (or a list count promised more than they hold).
    bool mShort = false;

    void Unsigned(int32_t& value, int bits) { Need(bits); value = mBuffer.ReadNumBits(bits, false); }
    void Unsigned(bool& value, int bits) { Need(bits); value = mBuffer.ReadNumBits(bits, false) == 1; }
    void Signed(int32_t& value, int bits) { Need(bits); value = mBuffer.ReadNumBits(bits, true); }
    void Word(int32_t& value) { Need(32); value = mBuffer.ReadNumBits(32, false); }
    void Bool(bool& value) { Need(8); value = mBuffer.ReadBoolean(); }
    void Text(std::string& text)
    {
        const int at = mBuffer.GetReadBitPos();
        Need(16);
        const int length = int16_t(uint16_t(mBuffer.ReadNumBits(16, false)));
        if (length > 0)
            Need(length * 8);
        mBuffer.SetReadBitPos(at);
        text = mBuffer.ReadString();
    }
    // Whole bytes after the last field: a file this program wrote ends inside its last byte.
    bool TrailingBytes() const { return End() - mBuffer.GetReadBitPos() >= 8; }
    void Double(double& value)
    {
        value = 0.0;
        StringToDouble(mBuffer.ReadString(), &value);
    }

    template <typename List, typename Entry>
    void Sequence(List& list, int countBits, size_t, Entry entry)
    {
        using E = typename List::value_type;
        list.clear();
        Entries(countBits, EntryBits::Of<E>(entry), [&] {
            E e{};
            entry(*this, e);
            list.push_back(e);
        });
    }
    template <typename Map, typename Key, typename Entry>
    void Values(Map& map, Key key, Entry entry)
    {
        using E = typename Map::mapped_type;
        map.clear();
        Entries(16, EntryBits::Of<E>(entry), [&] {
            E e{};
            entry(*this, e);
            map.emplace(key(e), e);
        });
    }
    template <typename Map, typename Entry>
    void Pairs(Map& map, Entry entry)
    {
        Pairs(map, 16, kMaxProfileListEntries, entry);
    }
    template <typename Map, typename Entry>
    void Pairs(Map& map, int countBits, size_t, Entry entry)
    {
        using K = typename Map::key_type;
        using V = typename Map::mapped_type;
        map.clear();
        Entries(countBits, EntryBits::OfPair<K, V>(entry), [&] {
            K k{};
            V v{};
            entry(*this, k, v);
            map.emplace(k, v);
        });
    }

private:
    int64_t End() const { return int64_t(mBuffer.GetDataLen()) * 8; }
    void Need(int bits)
    {
        if (End() - mBuffer.GetReadBitPos() < bits)
            mShort = true;
    }

    template <typename ReadEntry>
    void Entries(int countBits, int entryBits, ReadEntry readEntry)
    {
        const int end = mBuffer.GetDataLen() * 8;
        Need(countBits);
        for (int32_t i = mBuffer.ReadNumBits(countBits, false); i > 0; --i) {
            if (end - mBuffer.GetReadBitPos() < entryBits) {
                mShort = true;
                mBuffer.SetReadBitPos(end);
                return;
            }
            readEntry();
        }
    }
};

// Bytes enough for the whole file, so that encoding never grows its buffer: the fixed fields,
// the texts with their lengths (each factor at most 400 characters), and at most 8 bytes a list
// entry (the widest, a log entry, takes 7) and 1 a quest target.
size_t EncodedSizeBound(const PlayerProfile& p)
{
    size_t bytes = 1100 + p.name.size() + p.logo.companyName.size() + p.logo.fontName.size();
    const size_t entries = p.stock.size() + p.blueprintStats.size() + p.materialStats.size() +
                           p.materials.size() + p.recipes.size() + p.awards.size() + p.countries.size() +
                           p.factories.size() + p.production.size() + p.quests.size() + p.purchaseLog.size() +
                           p.saleLog.size();
    bytes += 8 * entries;
    for (const auto& quest : p.quests)
        bytes += quest.second.targets.size();
    return bytes;
}

} // namespace

std::string FormatProfileDouble(double value)
{
    char text[400];
    auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    return std::string(text, result.ptr);
}

std::vector<uint8_t> EncodePlayerProfile(const PlayerProfile& p, bool current)
{
    ProfileWriter w(EncodedSizeBound(p));
    const int32_t flag = current ? 1 : 0;
    WalkProfile(w, flag, p);
    return w.mBuffer.TakeData();
}

bool DecodePlayerProfile(const uint8_t* data, size_t size, PlayerProfile& p, ProfileFit* fit)
{
    ProfileReader r;
    const size_t held = std::min<size_t>(size, size_t(INT32_MAX / 8));
    r.mBuffer.SetData(data, int(held));
    bool current = false;
    WalkProfile(r, current, p);
    if (fit)
        *fit = r.mShort ? ProfileFit::Short : held != size || r.TrailingBytes() ? ProfileFit::Overlong : ProfileFit::Whole;
    return current;
}

bool ApplyHiddenAccount(PlayerProfile& p)
{
    int account = -1;
    for (int i = 0; i < 2; ++i)
        if (p.name == kHiddenAccountNames[i])
            account = i;
    if (account < 0)
        return false;

    p.name = kHiddenAccountNewNames[account];
    p.DeveloperFlag = p.miniGameOpen1 = p.miniGameOpen2 = true;
    p.day = 1;
    p.money = 9999999;
    auto setExisting = [](std::map<int32_t, bool>& map, int32_t from, int32_t to) {
        for (int32_t key = from; key <= to; ++key)
            if (auto it = map.find(key); it != map.end())
                it->second = true;
    };
    setExisting(p.countries, 1, 7);
    for (int32_t key : {2, 5, 7})
        if (auto it = p.factories.find(key); it != p.factories.end())
            it->second.secondFlag = true;
    setExisting(p.recipes, 2, 80);
    setExisting(p.awards, 1, 16);
    p.tutorialStep = TutorialFinished;
    // Merged into the stock, so that it keeps one entry per product and pair of ratings.
    for (int32_t product = 1; product <= (account == 0 ? 20 : 40); ++product)
        AddToStockUpTo(p, product, 3, 3, 500, kMaxStoredCount);
    if (account == 0) {
        for (ProductionRecord& record : p.production) {
            record.rating1 = 3;
            record.rating2 = 3;
            record.rate = 25;
        }
    }
    return true;
}

std::string PlayerProfileFolder()
{
    return plat::GetUserDataFolder() + "/Harrowdale/Tallowmere";
}

std::string PlayerProfilePath(int slot)
{
    return PlayerProfileFolder() + StrFormat("/P%d.dat", slot);
}

std::string PlayerProfileJournalPath()
{
    return PlayerProfileFolder() + "/.profiles-save.journal";
}

bool IsPlayerProfileSaveName(const std::string& name)
{
    for (int slot = 0; slot < 5; ++slot) {
        const std::string file = StrFormat("P%d.dat", slot);
        if (name == file || name == file + ".bak")
            return true;
    }
    return false;
}

bool SameSave(const PlayerProfile& a, const PlayerProfile& b)
{
    PlayerProfile other = b;
    other.slotIndex = a.slotIndex;
    return EncodePlayerProfile(a, false) == EncodePlayerProfile(other, false);
}

} // namespace Quor
