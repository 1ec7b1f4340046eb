#include "game/SaveFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/BinaryFile.h"
#include "core/Utf8.h"
#include "game/GameVariables.h"

namespace banneret {

static_assert(std::endian::native == std::endian::little, "records are copied as they lie in memory");

namespace {

// 100-nanosecond ticks from 1601-01-01 to 1970-01-01.
constexpr uint64_t UnixEpochTicks = 116444736000000000ull;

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
    for (size_t pass = 0; pass <= size; ++pass) {
        const std::string before(field, size);
        const std::string text = Utf8FromField(field, size);
        std::memset(field, 0, size);
        Utf8CopyToField(text, field, limit);
        if (before.compare(0, size, field, size) == 0)
            return;
    }
}

void BoundField(char* field, size_t size) {
    BoundField(field, size, size);
}

bool Finite(const StatBlock& s) {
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

    void Bytes(const void* data, size_t size) { file.Write(data, size); }
    void I32(int32_t v) { file.WriteI32(v); }
    void U16(uint16_t v) { file.WriteU16(v); }
    void F32(float v) { file.WriteF32(v); }
    void Text(std::string_view text) {
        I32(static_cast<int32_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Party(const Paty& party) {
        const int32_t n = party.Count(); // the entries after a gap are not written
        I32(party.tactics);
        F32(party.escape);
        I32(n);
        Bytes(party.members.data(), static_cast<size_t>(n) * sizeof(PatyMember));
    }
    void Persons(const std::map<int32_t, Pason>& persons) {
        I32(static_cast<int32_t>(persons.size()));
        for (const auto& [id, person] : persons)
            Bytes(&person, sizeof person);
    }

private:
    BinaryFile& file;
};

// --- Reading -------------------------------------------------------------------------------------

Result ReadCount(BinaryFile& file, int32_t& count, uint64_t minElementSize) {
    if (Result r = file.ReadI32(count); Failed(r))
        return r;
    if (count < 0 || !file.CheckCount(static_cast<uint64_t>(count), minElementSize))
        return E_FAIL;
    return S_OK;
}

Result ReadText(BinaryFile& file, std::string& text) {
    int32_t length = 0;
    if (Result r = ReadCount(file, length, 1); Failed(r))
        return r;
    text.resize(static_cast<size_t>(length));
    return length == 0 ? S_OK : file.Read(text.data(), text.size());
}

Result ReadParty(BinaryFile& file, bool fixedForm, Paty& party) {
    Paty p;
    float escape = 0;
    int32_t n = SaveFile::FixedPartyEntries;
    if (Result r = file.ReadI32(p.tactics); Failed(r))
        return r;
    if (Result r = file.ReadF32(escape); Failed(r))
        return r;
    if (p.tactics < 0 || p.tactics > SaveFile::MaxTactics || !std::isfinite(escape))
        return E_FAIL;
    p.escape = std::clamp(escape, 0.0f, 100.0f);
    if (!fixedForm) {
        if (Result r = ReadCount(file, n, SaveFile::MemberEntrySize); Failed(r))
            return r;
    } else if (!file.CheckCount(static_cast<uint64_t>(n), SaveFile::MemberEntrySize)) {
        return E_FAIL;
    }
    p.members.resize(static_cast<size_t>(n));
    for (PatyMember& m : p.members) {
        if (Result r = file.Read(&m, sizeof m); Failed(r))
            return r;
        BoundField(m.name, sizeof m.name);
        if (!std::isfinite(m.x) || !std::isfinite(m.y))
            return E_FAIL;
    }
    // Empty entries (the free places of the fixed form, or a gap) end the party.
    p.members.resize(static_cast<size_t>(p.Count()));
    party = std::move(p);
    return S_OK;
}

Result ReadPersons(BinaryFile& file, const SaveFile::PersonIdLookup& personId,
                   std::map<int32_t, Pason>& out) {
    int32_t count = 0;
    if (Result r = ReadCount(file, count, SaveFile::PasonSize); Failed(r))
        return r;
    for (int32_t i = 0; i < count; ++i) {
        Pason p;
        if (Result r = file.Read(&p, sizeof p); Failed(r))
            return r;
        BoundField(p.name, sizeof p.name);
        BoundField(p.job, sizeof p.job);
        for (PasonSkill& skill : p.skills)
            BoundField(skill.name, sizeof skill.name);
        if (!Finite(p.param) || !Finite(p.power))
            return E_FAIL;
        const int32_t id = personId ? personId(p.Name()) : -1;
        if (id < 1) {
            std::fprintf(stderr, "%s: the person \"%s\" is not known; left out\n", file.Path().c_str(),
                         p.Name().c_str());
            continue;
        }
        out[id] = p;
    }
    return S_OK;
}

} // namespace

std::string SaveFile::SlotPath(int32_t slot) {
    char text[32];
    std::snprintf(text, sizeof text, SlotPathFormat, slot);
    return text;
}

Result SaveFile::Save(const GameVariables& store, const std::string& path) {
    // The folder of the slots appears with the first save.
    BinaryFile file;
    if (Result r = file.Create(path, true); Failed(r))
        return r;
    Writer w(file);
    const uint8_t version[4] = {WrittenMajor, WrittenMinor, 0, 0};
    w.Bytes(version, sizeof version);

    const PersistentBlock block = store.Persistent();
    w.Bytes(&block, sizeof block);
    w.Text(store.Stage());

    w.I32(static_cast<int32_t>(store.Scripts().Variables().size()));
    for (const auto& [name, stored] : store.Scripts().Variables()) {
        w.Text(name);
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

    return file.Commit(); // on failure the temporary file goes and the old slot stays
}

Result SaveFile::ReadHeader(BinaryFile& file, GameVariables& store, Header* header) {
    uint8_t version[4];
    if (Result r = file.Read(version, sizeof version); Failed(r))
        return r;
    Header h;
    h.major = version[0];
    h.minor = version[1];
    if (header)
        *header = h;
    if (h.major > WrittenMajor || (h.major == WrittenMajor && h.minor > WrittenMinor))
        return E_INVALIDARG;
    store.Clear();
    // After the clear, which stamps the store with the current time.
    store.SetTimeStamp(FromFileTime(file.FileTime()));

    PersistentBlock block;
    if (Result r = file.Read(&block, sizeof block); Failed(r))
        return r;
    if (!std::isfinite(block.battleTime))
        return E_FAIL;
    // At most 15 bytes and a zero, as SetPosition stores it.
    BoundField(block.position, sizeof block.position, 16);
    block.money = std::clamp(block.money, 0, RosterState::MaxMoney);
    std::memset(block.reserved, 0, sizeof block.reserved);
    store.SetPersistent(block);

    int32_t length = 0;
    if (Result r = file.ReadI32(length); Failed(r))
        return r;
    if (length > 0) {
        if (!file.CheckCount(static_cast<uint64_t>(length), 1))
            return E_FAIL;
        std::string stage(static_cast<size_t>(length), '\0');
        if (Result r = file.Read(stage.data(), stage.size()); Failed(r))
            return r;
        stage.resize(std::min(stage.find('\0'), stage.size()));
        store.stage = std::move(stage);
        h.hasStage = true;
    }
    if (header)
        *header = h;
    return S_OK;
}

Result SaveFile::Read(BinaryFile& file, GameVariables& store, const PersonIdLookup& personId,
                      Header* header) {
    Header h;
    if (Result r = ReadHeader(file, store, &h); Failed(r)) {
        if (header)
            *header = h;
        return r;
    }
    if (header)
        *header = h;
    const bool fixedParties = h.major == 1 && h.minor == 0;

    int32_t count = 0;
    // A variable record is at least a name length and a tag.
    if (Result r = ReadCount(file, count, 4 + 2); Failed(r))
        return r;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        uint16_t tag = 0;
        if (Result r = ReadText(file, name); Failed(r))
            return r;
        if (Result r = file.ReadU16(tag); Failed(r))
            return r;
        GameValue value;
        if (tag == TagFloat) {
            float number = 0;
            if (Result r = file.ReadF32(number); Failed(r))
                return r;
            value = GameValue::Number(number);
        } else if (tag == TagText) {
            std::string text;
            if (Result r = ReadText(file, text); Failed(r))
                return r;
            value = GameValue::Text(std::move(text));
        }
        // Empty values (and unknown tags, which carry nothing) are not stored; nor is the empty
        // name, which no script can reach.
        if (!value.IsEmpty() && !name.empty())
            store.scripts.variables[name] = std::move(value);
    }

    if (Result r = ReadCount(file, count, 8); Failed(r))
        return r;
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0, pieces = 0;
        if (Result r = file.ReadI32(id); Failed(r))
            return r;
        if (Result r = file.ReadI32(pieces); Failed(r))
            return r;
        store.roster.inventory[id] = std::clamp(pieces, 1, RosterState::MaxItemCount);
    }

    if (Result r = ReadParty(file, fixedParties, store.roster.stock); Failed(r))
        return r;
    const uint64_t minParty = fixedParties ? 8 + FixedPartyEntries * MemberEntrySize : 12;
    if (Result r = ReadCount(file, count, minParty); Failed(r))
        return r;
    store.roster.parties.resize(static_cast<size_t>(count));
    for (Paty& party : store.roster.parties)
        if (Result r = ReadParty(file, fixedParties, party); Failed(r))
            return r;

    if (Result r = ReadPersons(file, personId, store.roster.members); Failed(r))
        return r;
    if (Result r = ReadPersons(file, personId, store.roster.hiddenMembers); Failed(r))
        return r;
    store.CountChange();
    return S_OK;
}

Result SaveFile::Load(GameVariables& store, const std::string& path, const PersonIdLookup& personId) {
    BinaryFile file;
    if (Result r = file.Open(path); Failed(r))
        return r;
    GameVariables loaded;
    Header header;
    if (Result r = Read(file, loaded, personId, &header); Failed(r))
        return r;
    store.TakeSavedGame(loaded, header.hasStage);
    return S_OK;
}

bool SaveFile::ReadStageLabel(const std::string& path, std::string& label) {
    BinaryFile file;
    if (Failed(file.Open(path)))
        return false;
    GameVariables store;
    Header header;
    if (Failed(ReadHeader(file, store, &header)) || !header.hasStage || store.Stage().empty())
        return false;
    label = store.Stage();
    return true;
}

} // namespace banneret
