/*
 * Writes the game variables to a slot file and reads them back, checking every record on the way
 * in. Save sends each record through Writer, which feeds every byte into a running CRC-32 and
 * appends the checksum last; write failures come to light only at Commit. Reading starts with
 * ReadHeader (version, checksum, clearing the store, persistent block, stage), and Read then goes
 * on from the same file position with variables, inventory, stock, parties and the two person
 * maps. The helpers keep the first reason for refusal through Bad. Load reads into a separate
 * store and hands it over only when all of it was good, while ReadSummary uses ReadHeader alone.
 */
#include "game/SaveFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/BinaryFile.h"
#include "core/Crc32.h"
#include "core/Utf8.h"
#include "game/GameVariables.h"
#include "game/ItemLookup.h"

namespace banneret {

// Persons, party entries, the persistent block and numbers are copied as raw bytes, so the file's
// little-endian layout matches memory only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "records are copied as they lie in memory");

namespace {

// Only major 1 with minor 2 or above ends in a CRC; a 1.1, a 1.0 or a 0.x file has none.
bool HasChecksum(const SaveFile::Header& h) {
    return h.major == 1 && h.minor >= 2;
}

// 100-nanosecond ticks from 1601-01-01 to 1970-01-01.
constexpr uint64_t UnixEpochTicks = 116444736000000000ull;

// FILETIME ticks come in 100-nanosecond units, so dividing by 10 gives microseconds; for example
// UnixEpochTicks + 10,000,000 gives one second after 1970. Earlier ticks give a default time
// point.
std::chrono::system_clock::time_point FromFileTime(uint64_t ticks) {
    if (ticks < UnixEpochTicks)
        return {};
    const auto since = std::chrono::microseconds((ticks - UnixEpochTicks) / 10);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

// A text field re-written so that it holds at most limit - 1 bytes (limit <= size), cut at a
// character boundary, and zeros after them: whatever the file held, the text ends inside the field.
// Repeated until nothing changes, so that a field read back from a saved copy reads the same.
void BoundField(char* field, size_t size, size_t limit) {
    // Each pass decodes the field, zeroes it and re-encodes the text into at most limit - 1 bytes.
    // The loop stops once a pass leaves the bytes unchanged, and size + 1 passes bound it.
    for (size_t pass = 0; pass <= size; ++pass) {
        // The copy holds all size bytes, trailing zeros included, so any change anywhere in the
        // field is caught.
        const std::string before(field, size);
        const std::string text = Utf8FromField(field, size);
        std::memset(field, 0, size);
        Utf8CopyToField(text, field, limit);
        if (before.compare(0, size, field, size) == 0)
            return;
    }
}

// The whole field takes text, minus one byte for the closing zero.
void BoundField(char* field, size_t size) {
    BoundField(field, size, size);
}

bool Finite(const StatBlock& s) {
    // Walks the block as sizeof(StatBlock) / sizeof(float) consecutive floats, so any NaN or
    // infinity among them refuses the person.
    const float* v = reinterpret_cast<const float*>(&s);
    for (size_t i = 0; i < sizeof(StatBlock) / sizeof(float); ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// --- Writing -------------------------------------------------------------------------------------

// The records of the file in order. A failed write makes every later one and the commit fail, so the
// results are checked once, at the commit.
class Writer {
public:
    explicit Writer(BinaryFile& file) : file(file) {}

    // Each call chains the CRC from the previous value, so the checksum covers the records in the
    // order they were written.
    void Bytes(const void* data, size_t size) {
        file.Write(data, size);
        crc = Crc32(data, size, crc);
    }
    // The checksum of every byte written so far, as the file's last four bytes.
    void Checksum() { file.WriteU32(crc); }
    // Numbers go out in native byte order, which the static_assert fixes as little-endian.
    void I32(int32_t v) { Bytes(&v, sizeof v); }
    void U16(uint16_t v) { Bytes(&v, sizeof v); }
    void F32(float v) { Bytes(&v, sizeof v); }
    // An i32 byte count and then the bytes, with no closing zero; ReadText reads this form back.
    void Text(std::string_view text) {
        I32(static_cast<int32_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Party(const Paty& party) {
        const int32_t n = party.Count(); // the entries after a gap are not written
        I32(party.tactics);
        F32(party.escape);
        I32(n);
        // The n filled entries are copied straight from the vector as raw 24-byte records.
        Bytes(party.members.data(), static_cast<size_t>(n) * sizeof(PatyMember));
    }
    // Map order writes persons by ascending id, each as its raw 256-byte record.
    void Persons(const std::map<int32_t, Pason>& persons) {
        I32(static_cast<int32_t>(persons.size()));
        for (const auto& [id, person] : persons)
            Bytes(&person, sizeof person);
    }

private:
    BinaryFile& file;
    uint32_t crc = 0;
};

// --- Reading -------------------------------------------------------------------------------------

// Records why a file is bad (the first reason wins) and gives E_FAIL.
Result Bad(std::string* why, const std::string& what) {
    // Only the first reason is kept, so a caller's general "cut short inside a variable" cannot
    // overwrite the more exact reason ReadText already gave.
    if (why && why->empty())
        *why = what;
    return E_FAIL;
}

// minElementSize lets CheckCount refuse a count whose elements cannot fit in the bytes left before
// anything is resized; for example, 1000 persons need at least 256,000 bytes.
Result ReadCount(BinaryFile& file, int32_t& count, uint64_t minElementSize, std::string* why,
                 const char* what) {
    if (Failed(file.ReadI32(count)))
        return Bad(why, std::string("cut short before the number of ") + what);
    if (count < 0 || !file.CheckCount(static_cast<uint64_t>(count), minElementSize))
        return Bad(why, std::to_string(count) + " " + what + " do not fit in the file");
    return S_OK;
}

Result ReadText(BinaryFile& file, std::string& text, std::string* why) {
    int32_t length = 0;
    if (Result r = ReadCount(file, length, 1, why, "text bytes"); Failed(r))
        return r;
    if (length > SaveFile::MaxTextBytes)
        return Bad(why, "a text of " + std::to_string(length) + " bytes");
    text.resize(static_cast<size_t>(length));
    // A length of 0 skips the read and leaves the text empty.
    return length == 0 ? S_OK : file.Read(text.data(), text.size());
}

// Names are UTF-8 text: control characters mark a damaged record.
bool PlainName(const std::string& name) {
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// fixedForm is the 1.0 layout, with no count and always eight entries. maxMembers of 0 leaves the
// size unchecked, and `party` is assigned only once the whole record was good.
Result ReadParty(BinaryFile& file, bool fixedForm, int32_t maxMembers, const char* which, Paty& party,
                 std::string* why) {
    Paty p;
    float escape = 0;
    int32_t n = SaveFile::FixedPartyEntries;
    if (Failed(file.ReadI32(p.tactics)) || Failed(file.ReadF32(escape)))
        return Bad(why, std::string("cut short inside ") + which);
    if (p.tactics < 0 || p.tactics > SaveFile::MaxTactics)
        return Bad(why, std::string(which) + " has tactics " + std::to_string(p.tactics));
    if (!std::isfinite(escape))
        return Bad(why, std::string(which) + " has an escape rate that is not a number");
    // The escape rate is kept within 0 .. 100; a stored 150 becomes 100.
    p.escape = std::clamp(escape, 0.0f, 100.0f);
    if (!fixedForm) {
        if (Result r = ReadCount(file, n, SaveFile::MemberEntrySize, why, "members"); Failed(r))
            return r;
    } else if (!file.CheckCount(static_cast<uint64_t>(n), SaveFile::MemberEntrySize)) {
        return Bad(why, std::string("cut short inside ") + which);
    }
    p.members.resize(static_cast<size_t>(n));
    for (PatyMember& m : p.members) {
        if (Failed(file.Read(&m, sizeof m)))
            return Bad(why, std::string("cut short inside ") + which);
        // The name is bounded before Name() reads it, so the text always ends inside its 16 bytes.
        BoundField(m.name, sizeof m.name);
        if (!std::isfinite(m.x) || !std::isfinite(m.y))
            return Bad(why, std::string(which) + " has a member position that is not a number");
        if (!PlainName(m.Name()))
            return Bad(why, std::string(which) + " has a member name with control characters");
    }
    // Empty entries (the free places of the fixed form, or a gap) end the party.
    p.members.resize(static_cast<size_t>(p.Count()));
    // The limit is applied after the empty trailing entries are cut, so a 1.0 party with three
    // members and five free places counts as 3.
    if (maxMembers > 0 && p.Count() > maxMembers)
        return Bad(why, std::string(which) + " holds " + std::to_string(p.Count()) + " members, more than " +
                            std::to_string(maxMembers));
    party = std::move(p);
    return S_OK;
}

// An equipped item key: nothing, or an item of the catalogue.
bool KnownEquipment(uint32_t key, const ItemLookup* items) {
    // Key 0 is an empty slot. Without a catalogue, only a positive id is required.
    if (key == 0)
        return true;
    const int32_t id = ItemKeyId(key);
    return id > 0 && (!items || items->ItemKeyOf(id) != 0);
}

Result ReadPersons(BinaryFile& file, const SaveFile::PersonIdLookup& personId, const SaveFile::Limits& limits,
                   std::map<int32_t, Pason>& out, std::string* why) {
    int32_t count = 0;
    if (Result r = ReadCount(file, count, SaveFile::PasonSize, why, "persons"); Failed(r))
        return r;
    for (int32_t i = 0; i < count; ++i) {
        Pason p;
        if (Failed(file.Read(&p, sizeof p)))
            return Bad(why, "cut short inside a person");
        BoundField(p.name, sizeof p.name);
        BoundField(p.job, sizeof p.job);
        for (PasonSkill& skill : p.skills)
            BoundField(skill.name, sizeof skill.name);
        const std::string who = "the person \"" + p.Name() + "\"";
        if (!Finite(p.param) || !Finite(p.power))
            return Bad(why, who + " has a value that is not a number");
        if (!PlainName(p.Name()) || !PlainName(p.JobName()))
            return Bad(why, who + " has a name or job with control characters");
        // maxLevel 0 means unchecked: any level from 1 up passes.
        const int32_t maxLevel = limits.maxLevel > 0 ? limits.maxLevel : INT32_MAX;
        if (p.level < 1 || p.level > maxLevel)
            return Bad(why, who + " has level " + std::to_string(p.level));
        if (!KnownEquipment(p.wep, limits.items) || !KnownEquipment(p.body, limits.items) ||
            !KnownEquipment(p.acs, limits.items))
            return Bad(why, who + " is equipped with an item that does not exist");
        const int32_t id = personId ? personId(p.Name()) : -1;
        // An unknown name, or no lookup at all, skips the record instead of refusing the file, so
        // the rest still loads.
        if (id < 1) {
            std::fprintf(stderr, "%s: the person \"%s\" is not known; left out\n", file.Path().c_str(),
                         p.Name().c_str());
            continue;
        }
        // Two records with the same name map to one id, and the later record replaces the earlier
        // one.
        out[id] = p;
    }
    return S_OK;
}

} // namespace

std::string SaveFile::SlotPath(int32_t slot) {
    char text[32];
    // %02d pads slots below 10 to two digits, so slot 3 gives File03.
    std::snprintf(text, sizeof text, SlotPathFormat, slot);
    return text;
}

Result SaveFile::CheckWritable(const std::string& path, std::string* why) {
    BinaryFile file;
    if (Result r = file.Create(path, true); Failed(r)) {
        Bad(why, file.WriteError());
        return r;
    }
    return S_OK; // the temporary file goes with `file`
}

Result SaveFile::Save(const GameVariables& store, const std::string& path, std::string* why) {
    // The folder of the slots appears with the first save.
    BinaryFile file;
    if (Result r = file.Create(path, true); Failed(r)) {
        Bad(why, file.WriteError());
        return r;
    }
    Writer w(file);
    // The two zero bytes fill the u16 that follows major and minor.
    const uint8_t version[4] = {WrittenMajor, WrittenMinor, 0, 0};
    w.Bytes(version, sizeof version);

    const PersistentBlock block = store.Persistent();
    w.Bytes(&block, sizeof block);
    w.Text(store.Stage());

    w.I32(static_cast<int32_t>(store.Scripts().Variables().size()));
    for (const auto& [name, stored] : store.Scripts().Variables()) {
        w.Text(name);
        // Other kinds of value are normalised first; whatever is still neither number nor text is
        // written as TagEmpty, which Read drops.
        const GameValue value =
            stored.IsEmpty() || stored.IsNumber() || stored.IsText() ? stored : stored.Normalised();
        if (value.IsNumber()) {
            w.U16(TagFloat);
            w.F32(value.AsNumber());
        } else if (value.IsText()) {
            w.U16(TagText);
            w.Text(value.AsText());
        } else {
            w.U16(TagEmpty);
        }
    }

    const RosterState& roster = store.Roster();
    w.I32(static_cast<int32_t>(roster.Inventory().size()));
    for (const auto& [id, count] : roster.Inventory()) {
        w.I32(id);
        w.I32(count);
    }
    w.Party(roster.Stock());
    w.I32(static_cast<int32_t>(roster.Parties().size()));
    for (const Paty& party : roster.Parties())
        w.Party(party);
    w.Persons(roster.Members());
    w.Persons(roster.HiddenMembers());
    // The checksum is the last write and covers every earlier byte but not itself.
    w.Checksum();

    // On failure the temporary file goes and the old slot stays.
    if (Result r = file.Commit(); Failed(r)) {
        Bad(why, file.WriteError());
        return r;
    }
    return S_OK;
}

Result SaveFile::ReadHeader(BinaryFile& file, GameVariables& store, Header* header, std::string* why) {
    uint8_t version[4];
    if (Failed(file.Read(version, sizeof version)))
        return Bad(why, "cut short before the version");
    Header h;
    h.major = version[0];
    h.minor = version[1];
    if (header)
        *header = h;
    // A newer file gives E_INVALIDARG rather than E_FAIL, so it can be told apart from a damaged
    // one.
    if (h.major > WrittenMajor || (h.major == WrittenMajor && h.minor > WrittenMinor)) {
        Bad(why, "version " + std::to_string(h.major) + "." + std::to_string(h.minor) +
                     " is newer than this game");
        return E_INVALIDARG;
    }
    // From 1.2 on the last four bytes are the CRC-32 of every byte before them: a damaged file is
    // refused before any of it is believed.
    if (HasChecksum(h)) {
        const size_t size = file.Size();
        uint32_t stored = 0;
        std::vector<uint8_t> body;
        // A file must hold at least the version and the CRC (8 bytes). The body is read whole to
        // check it, then the read position goes back to just after the version.
        if (size < sizeof version + 4 || Failed(file.Seek(size - 4)) || Failed(file.ReadU32(stored)) ||
            Failed(file.Seek(0)) || Failed(file.ReadBytes(body, size - 4)) ||
            Failed(file.Seek(sizeof version)))
            return Bad(why, "cut short before its checksum");
        if (Crc32(body.data(), body.size()) != stored)
            return Bad(why, "the checksum does not match: the file is damaged");
    }
    // The store is cleared only after the version and checksum passed, so those refusals leave it
    // untouched.
    store.Clear();
    // After the clear, which stamps the store with the current time.
    store.SetTimeStamp(FromFileTime(file.FileTime()));

    PersistentBlock block;
    if (Failed(file.Read(&block, sizeof block)))
        return Bad(why, "cut short inside the persistent block");
    if (!std::isfinite(block.battleTime))
        return Bad(why, "the battle time is not a number");
    // At most 15 bytes and a zero, as SetPosition stores it.
    BoundField(block.position, sizeof block.position, 16);
    // Money is clamped, not refused; -5 becomes 0.
    block.money = std::clamp(block.money, 0, RosterState::MaxMoney);
    store.SetPersistent(block);

    int32_t length = 0;
    if (Failed(file.ReadI32(length)))
        return Bad(why, "cut short before the stage");
    // A length of 0 or less means no stage: nothing is read and hasStage stays false.
    if (length > 0) {
        if (!file.CheckCount(static_cast<uint64_t>(length), 1) || length > MaxTextBytes)
            return Bad(why, "a stage text of " + std::to_string(length) + " bytes");
        std::string stage(static_cast<size_t>(length), '\0');
        if (Failed(file.Read(stage.data(), stage.size())))
            return Bad(why, "cut short inside the stage");
        // The stage ends at its first zero byte, but all `length` bytes have already been read.
        stage.resize(std::min(stage.find('\0'), stage.size()));
        store.stage = std::move(stage);
        h.hasStage = true;
    }
    if (header)
        *header = h;
    return S_OK;
}

Result SaveFile::Read(BinaryFile& file, GameVariables& store, const PersonIdLookup& personId, Header* header,
                      const Limits& limits, std::string* why) {
    Header h;
    if (Result r = ReadHeader(file, store, &h, why); Failed(r)) {
        if (header)
            *header = h;
        return r;
    }
    if (header)
        *header = h;
    // Only 1.0 uses the fixed party form; 0.x and 1.1 files carry counts.
    const bool fixedParties = h.major == 1 && h.minor == 0;

    int32_t count = 0;
    // A variable record is at least a name length and a tag.
    if (Result r = ReadCount(file, count, 4 + 2, why, "variables"); Failed(r))
        return r;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        uint16_t tag = 0;
        if (Result r = ReadText(file, name, why); Failed(r))
            return Bad(why, "cut short inside a variable");
        if (Failed(file.ReadU16(tag)))
            return Bad(why, "cut short inside a variable");
        GameValue value;
        // An unknown tag reads nothing more, so the next bytes are taken as the next variable.
        if (tag == TagFloat) {
            float number = 0;
            if (Failed(file.ReadF32(number)))
                return Bad(why, "cut short inside a variable");
            if (!std::isfinite(number))
                return Bad(why, "the variable \"" + name + "\" is not a number");
            value = GameValue::Number(number);
        } else if (tag == TagText) {
            std::string text;
            if (Result r = ReadText(file, text, why); Failed(r))
                return Bad(why, "cut short inside a variable");
            value = GameValue::Text(std::move(text));
        }
        // Empty values (and unknown tags, which carry nothing) are not stored; nor is the empty
        // name, which no script can reach.
        if (!value.IsEmpty() && !name.empty())
            store.scripts.variables[name] = std::move(value);
    }

    if (Result r = ReadCount(file, count, 8, why, "items"); Failed(r))
        return r;
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0, pieces = 0;
        if (Failed(file.ReadI32(id)) || Failed(file.ReadI32(pieces)))
            return Bad(why, "cut short inside the items");
        if (id < 1 || (limits.items && limits.items->ItemKeyOf(id) == 0))
            return Bad(why, "the item id " + std::to_string(id) + " does not exist");
        // Item counts are clamped: 0 becomes 1 and 250 becomes 99.
        store.roster.inventory[id] = std::clamp(pieces, 1, RosterState::MaxItemCount);
    }

    if (Result r = ReadParty(file, fixedParties, limits.maxStock, "the stock", store.roster.stock, why);
        Failed(r))
        return r;
    // A fixed 1.0 party takes 8 + 8 × 24 = 200 bytes; a counted party takes at least 12 (tactics,
    // escape, count).
    const uint64_t minParty = fixedParties ? 8 + FixedPartyEntries * MemberEntrySize : 12;
    if (Result r = ReadCount(file, count, minParty, why, "parties"); Failed(r))
        return r;
    if (limits.maxPaty > 0 && count > limits.maxPaty)
        return Bad(why, std::to_string(count) + " parties, more than " + std::to_string(limits.maxPaty));
    // The parties are sized before reading, so a failure part way leaves default parties behind,
    // which is why Read wants a fresh store.
    store.roster.parties.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < store.roster.parties.size(); ++i) {
        const std::string which = "party " + std::to_string(i);
        if (Result r =
                ReadParty(file, fixedParties, limits.maxMember, which.c_str(), store.roster.parties[i], why);
            Failed(r))
            return r;
    }

    if (Result r = ReadPersons(file, personId, limits, store.roster.members, why); Failed(r))
        return r;
    if (Result r = ReadPersons(file, personId, limits, store.roster.hiddenMembers, why); Failed(r))
        return r;
    // A file this game wrote ends here (before its checksum); more bytes mean a damaged one.
    const size_t trailer = HasChecksum(h) ? 4 : 0;
    // The check applies only to major 1 with minor 1 or more. For example, a 1.2 file with 6 bytes
    // left here reports 2 bytes after the end.
    if ((h.major == WrittenMajor && h.minor >= 1) && file.Remaining() != trailer)
        return Bad(why, std::to_string(file.Remaining() - std::min(file.Remaining(), trailer)) +
                            " bytes after the end of the game");
    // The whole load counts as one change.
    store.CountChange();
    return S_OK;
}

Result SaveFile::Load(GameVariables& store, const std::string& path, const PersonIdLookup& personId,
                      const Limits& limits, std::string* why) {
    BinaryFile file;
    if (Result r = file.Open(path); Failed(r)) {
        Bad(why, "cannot be read");
        return r;
    }
    // Reading into a separate store keeps `store` unchanged when any record is refused.
    GameVariables loaded;
    Header header;
    if (Result r = Read(file, loaded, personId, &header, limits, why); Failed(r))
        return r;
    // hasStage tells TakeSavedGame whether to replace the stage or keep the running one.
    store.TakeSavedGame(loaded, header.hasStage);
    return S_OK;
}

bool SaveFile::ReadSummary(const std::string& path, Summary& summary) {
    BinaryFile file;
    if (Failed(file.Open(path)))
        return false;
    GameVariables store;
    Header header;
    // Only the header is read, into a throwaway store; the position and play time come from its
    // persistent block.
    if (Failed(ReadHeader(file, store, &header)))
        return false;
    summary.stage = header.hasStage ? store.Stage() : std::string();
    summary.position = store.Position();
    summary.saved = store.TimeStamp();
    summary.playSeconds = store.Persistent().playSeconds;
    return true;
}

} // namespace banneret
