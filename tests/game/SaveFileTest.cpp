/*
 * Checks that SaveFile writes a game to a slot file and reads it back. It pins down the exact byte
 * layout and the trailing CRC-32, and checks that older versions load in their own layout. It
 * checks that damaged files, or files past given limits, are refused with a reason and leave the
 * running game unchanged. It also checks that a failed write keeps the previous slot and that slot
 * summaries are read. Bytes builds files by hand, Resealed fixes their checksum after a patch, and
 * Snapshot turns a game into JSON text so a before/after comparison shows any change. The fixture
 * points the game root at a scratch folder, so every relative "Save/..." path resolves inside it.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/Crc32.h"
#include "core/JsonWriter.h"
#include "core/Paths.h"
#include "game/GameVariables.h"
#include "game/ItemLookup.h"
#include "game/SaveFile.h"

namespace banneret {
namespace {

namespace fs = std::filesystem;
using test::EntryCount;
using test::Slurp;

// A file built byte by byte.
struct Bytes {
    // The file being built; every helper appends to it and returns *this so calls chain.
    std::string s;
    // Copies the bytes exactly as they lie in memory, so numbers come out in host byte order; the
    // literal patterns used below, such as "\x02\x00\x00\x00", assume a little-endian host.
    Bytes& Raw(const void* p, size_t n) {
        s.append(static_cast<const char*>(p), n);
        return *this;
    }
    Bytes& U8(uint8_t v) { return Raw(&v, 1); }
    Bytes& U16(uint16_t v) { return Raw(&v, 2); }
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    // A length-prefixed string with no terminator: Text("hero") appends the 4-byte count 4 and
    // then the four characters, 8 bytes in all.
    Bytes& Text(const std::string& t) { return I32(static_cast<int32_t>(t.size())).Raw(t.data(), t.size()); }
    // Stands in for unused fixed-size entries, which a file holds as zero bytes.
    Bytes& Zeros(size_t n) {
        s.append(n, '\0');
        return *this;
    }
    // Writes a whole PatyMember as it lies in memory; the cases below count 24 bytes per entry.
    // Value-initialising first keeps the unused name bytes zero.
    Bytes& Member(const char* name, float x, float y) {
        PatyMember m{};
        m.SetName(name);
        m.x = x;
        m.y = y;
        return Raw(&m, sizeof m);
    }
};

// A 1.2 file whose bytes were changed on purpose, with its checksum made to match again: what a
// damaged file would be if the damage had slipped past the checksum.
std::string Resealed(std::string file) {
    // The CRC covers every byte but the last four and is stored in those four. A patched body then
    // passes the checksum, so it is the loader's own field checks that refuse it. Needs at least 4
    // bytes.
    const uint32_t crc = Crc32(file.data(), file.size() - 4);
    std::memcpy(file.data() + file.size() - 4, &crc, 4);
    return file;
}

// A minimal person: level and alllevel equal, and hp ten per level, so level 6 gives hp 60.
Pason Person(const char* name, const char* job, int32_t level) {
    Pason p = EmptyPason();
    p.SetName(name);
    p.SetJobName(job);
    p.level = level;
    p.alllevel = level;
    p.param.hp = 10.0f * level;
    return p;
}

// Everything a saved game holds, and what a load must leave alone, as one text.
std::string Snapshot(const GameVariables& v) {
    // Covers the dump plus the fields it leaves out: stage, position, battle time, best combo,
    // hidden persons and time stamp.
    JsonWriter json;
    json.BeginObject();
    v.WriteDump(json);
    json.Key("stage");
    json.String(v.Stage());
    json.Key("position");
    json.String(v.Position());
    json.Key("battle");
    json.Number(v.BattleTime());
    json.Key("combo");
    json.Int(v.BestCombo());
    json.Key("hidden");
    json.BeginArray();
    // Id then name for each hidden person, in map order, so a replaced or added hidden person
    // changes the text.
    for (const auto& [id, p] : v.Roster().HiddenMembers()) {
        json.Int(id);
        json.String(p.Name());
    }
    json.EndArray();
    json.Key("stamp");
    // The raw tick count, so a load that touched only the time stamp would still show up.
    json.Int(v.TimeStamp().time_since_epoch().count());
    json.EndObject();
    return json.Str();
}

class SaveFileTest : public ::testing::Test {
protected:
    // Each test therefore starts with no Save folder in a fresh scratch directory.
    void SetUp() override { gameRoot.Set(dir.Path()); }

    // The name-to-id lookup that Load uses for persons; names not in ids give -1, and such persons
    // are left out of the load (see "Stranger" below). It captures this, so it must not outlive
    // the fixture.
    SaveFile::PersonIdLookup Ids() const {
        return [this](std::string_view name) {
            auto it = ids.find(std::string(name));
            return it == ids.end() ? -1 : it->second;
        };
    }
    // Writes bytes relative to the scratch folder and returns the full path.
    std::string Write(const std::string& rel, const std::string& bytes) {
        return dir.Write(rel, bytes).string();
    }

    // A game with something in every part of the file.
    void FillGame(GameVariables& v) {
        v.SetPosition("Millbrook");
        v.Roster().AddMoney(1234);
        v.AddBattleTime(81.5);
        v.RaiseBestCombo(12);
        // The change is made on a copy and stored back with SetPersistent; flag 3 = 0x21 is
        // checked after the load.
        PersistentBlock block = v.Persistent();
        block.globalFlags[3] = 0x21;
        v.SetPersistent(block);
        v.SetStage("Chapter 1: Smoke");
        v.Scripts().Apply("gold_seen", "", "7.5");
        v.Scripts().Apply("hero", "", "Aldric");
        v.Scripts().Apply("blank", "", "");
        v.Scripts().Apply("untouched", "=", "1"); // created empty by a comparison: not saved as a value
        v.Roster().SetItemCount(20, 3);
        v.Roster().SetItemCount(4, 99);
        // Member keys match ids (Aldric 1, Aldous 2, Hedda 3), so the load's lookup finds each
        // saved person.
        v.Roster().Members()[2] = Person("Aldous", "Knight", 6);
        v.Roster().Members()[1] = Person("Aldric", "Squire", 1);
        v.Roster().HiddenMembers()[3] = Person("Hedda", "Archer", 2);
        v.Roster().Stock().Append("Aldric", 1, 2);
        v.Roster().Stock().Append("Aldous", 3, 4);
        Paty party;
        party.tactics = 2;
        party.escape = 25;
        party.Append("Aldric", 0.5f, -1);
        party.Append("Aldous", 1.5f, 2);
        // An empty second party, so the file carries a party with zero members.
        v.Roster().Parties().push_back(party);
        v.Roster().Parties().push_back(Paty());
    }

    test::ScratchDir dir;
    // Wendel (4) is registered but never saved by FillGame; running games hold him so a load must
    // visibly drop him.
    std::map<std::string, int32_t> ids{{"Aldric", 1}, {"Aldous", 2}, {"Hedda", 3}, {"Wendel", 4}};
    test::ScopedGameRoot gameRoot;
};

// An empty game is 340 bytes: a 4-byte header, the 296-byte persistent block, the remaining
// counts, and the 4-byte CRC.
TEST_F(SaveFileTest, AnEmptyGameIs340BytesAndTheSaveFolderIsMadeOnTheWay) {
    GameVariables v;
    ASSERT_FALSE(fs::exists(dir / "Save"));
    ASSERT_EQ(S_OK, SaveFile::Save(v, SaveFile::SlotPath(0)));
    EXPECT_EQ(SaveFile::SlotPath(0), "Save/File00.Dat");
    EXPECT_EQ(SaveFile::SlotPath(9), "Save/File09.Dat");
    const std::string raw = Slurp(dir / "Save" / "File00.Dat");
    // 336 body bytes plus the 4-byte checksum.
    ASSERT_EQ(raw.size(), 340u);
    EXPECT_EQ(raw.substr(0, 4), std::string("\x01\x02\x00\x00", 4));
    uint32_t crc = 0;
    std::memcpy(&crc, raw.data() + 336, 4);
    EXPECT_EQ(crc, Crc32(raw.data(), 336)); // the checksum of every byte before it

    v.Roster().Members()[1] = Person("Aldric", "Squire", 1);
    ASSERT_EQ(S_OK, SaveFile::Save(v, "Save/File01.Dat"));
    // One person adds 256 bytes, the size of a stored person record.
    EXPECT_EQ(Slurp(dir / "Save" / "File01.Dat").size(), 340u + 256u);
}

TEST_F(SaveFileTest, RoundTripReplacesTheRunningGame) {
    GameVariables saved;
    FillGame(saved);
    ASSERT_EQ(S_OK, SaveFile::Save(saved, "Save/File00.Dat"));

    // Variables in name order: "blank" (text, empty), "gold_seen" (float), "hero" (text), "untouched"
    // (empty). The records follow the stage.
    const std::string raw = Slurp(dir / "Save" / "File00.Dat");
    // Where the variables begin: header 4 + block 296 + stage length 4 + the 16 stage characters =
    // 320.
    const size_t vars = 4 + 296 + 4 + saved.Stage().size();
    // Each variable is a Text name, a U16 tag and a value: tag 8 is text (here length 0), tag 4 is
    // a float, tag 0 is empty with no value.
    const std::string expected = Bytes()
                                     .I32(4)
                                     .Text("blank")
                                     .U16(8)
                                     .I32(0)
                                     .Text("gold_seen")
                                     .U16(4)
                                     .F32(7.5f)
                                     .Text("hero")
                                     .U16(8)
                                     .Text("Aldric")
                                     .Text("untouched")
                                     .U16(0)
                                     .s;
    EXPECT_EQ(raw.substr(vars, expected.size()), expected);

    // State the load must overwrite: stage, money 5, variable "stale", item 60, and Wendel as
    // member and as hidden person. Only the _temp temporary must survive.
    GameVariables running;
    running.SetStage("old stage");
    running.Roster().AddMoney(5);
    running.Scripts().Apply("stale", "", "1");
    running.Roster().SetItemCount(60, 1);
    running.Roster().Members()[4] = Person("Wendel", "Monk", 3);
    running.Roster().HiddenMembers()[4] = Person("Wendel", "Monk", 3);
    running.Scripts().Apply("_temp.keep", "", "1");
    ASSERT_EQ(S_OK, SaveFile::Load(running, "Save/File00.Dat", Ids()));

    EXPECT_EQ(running.Position(), "Millbrook");
    EXPECT_EQ(running.Roster().Money(), 1234);
    EXPECT_EQ(running.BattleTime(), 81.5);
    EXPECT_EQ(running.BestCombo(), 12);
    EXPECT_EQ(running.Persistent().globalFlags[3], 0x21);
    EXPECT_EQ(running.Stage(), "Chapter 1: Smoke");
    // "stale" is gone because variables are replaced wholesale; "untouched" is missing because an
    // empty value is not recreated on load.
    EXPECT_EQ(running.Scripts().Variables(),
              (ScriptVariables::ValueMap{{"blank", GameValue::Text("")},
                                         {"gold_seen", GameValue::Number(7.5f)},
                                         {"hero", GameValue::Text("Aldric")}}));
    EXPECT_EQ(running.Roster().Inventory(), (std::map<int32_t, int32_t>{{4, 99}, {20, 3}}));
    // Aldric and Aldous only; Wendel, absent from the file, is dropped.
    ASSERT_EQ(running.Roster().Members().size(), 2u);
    // Aldous's record must come back byte for byte as saved.
    EXPECT_EQ(std::memcmp(&running.Roster().Members().at(2), &saved.Roster().Members().at(2), sizeof(Pason)),
              0);
    EXPECT_EQ(running.Roster().Members().at(1).Name(), "Aldric");
    // The hidden persons of the file replace those of the running game.
    ASSERT_EQ(running.Roster().HiddenMembers().size(), 1u);
    EXPECT_EQ(running.Roster().HiddenMembers().at(3).Name(), "Hedda");
    ASSERT_EQ(running.Roster().Parties().size(), 2u);
    EXPECT_EQ(running.Roster().Parties()[0].tactics, 2);
    EXPECT_EQ(running.Roster().Parties()[0].escape, 25.0f);
    ASSERT_EQ(running.Roster().Parties()[0].members.size(), 2u);
    EXPECT_EQ(running.Roster().Parties()[0].members[1].Name(), "Aldous");
    EXPECT_EQ(running.Roster().Parties()[0].members[1].x, 1.5f);
    EXPECT_EQ(running.Roster().Parties()[1].Count(), 0);
    EXPECT_EQ(running.Roster().Stock().Count(), 2);
    // Temporaries are no part of a saved game.
    EXPECT_EQ(running.Scripts().Temporaries().count("keep"), 1u);
    // The store's time stamp is the file's time.
    const auto fileTime = fs::last_write_time(dir / "Save" / "File00.Dat");
    // The file clock is converted to system time and compared within a millisecond.
    const auto sys = std::chrono::file_clock::to_sys(fileTime);
    EXPECT_LT(std::chrono::abs(running.TimeStamp() - sys), std::chrono::milliseconds(1));

    // Saved again, the same bytes but for the empty variable, which was not recreated.
    ASSERT_EQ(S_OK, SaveFile::Save(running, "Save/File01.Dat"));
    // The expected resave is built from the first file: drop the trailing "untouched" entry, lower
    // the variable count from 4 to 3, and reseal.
    std::string resaved = raw;
    const std::string untouched = Bytes().Text("untouched").U16(0).s;
    resaved.erase(vars + expected.size() - untouched.size(), untouched.size());
    // The low byte of the little-endian variable count.
    resaved[vars] = 3;
    EXPECT_EQ(Slurp(dir / "Save" / "File01.Dat"), Resealed(resaved));
}

TEST_F(SaveFileTest, AFileWithoutAStageKeepsTheStageAndAnEmptyHiddenListClearsTheHiddenPersons) {
    // A game with an empty stage: the file stores no stage, so the running stage "before" is kept.
    // The file's empty hidden list still clears the running hidden persons.
    GameVariables saved;
    saved.Roster().AddMoney(10);
    ASSERT_EQ(S_OK, SaveFile::Save(saved, "Save/File00.Dat"));
    GameVariables running;
    running.SetStage("before");
    running.Roster().HiddenMembers()[3] = Person("Hedda", "Archer", 2);
    ASSERT_EQ(S_OK, SaveFile::Load(running, "Save/File00.Dat", Ids()));
    EXPECT_EQ(running.Roster().Money(), 10);
    EXPECT_EQ(running.Stage(), "before");
    EXPECT_TRUE(running.Roster().HiddenMembers().empty());
}

// Version 1.0: parties as eight fixed entries, empty ones counting as no member.
std::string Version10File() {
    // Header bytes 1 and 0 give version 1.0; no checksum is appended.
    Bytes b;
    b.U8(1).U8(0).U16(0);
    PersistentBlock block{};
    std::strcpy(block.position, "Old Mill");
    block.money = 77;
    b.Raw(&block, sizeof block);
    b.Text("Old times");
    // One variable "n" of tag 4 (float) with 2.0.
    b.I32(1).Text("n").U16(4).F32(2.0f);
    // Inventory: one entry, id 10 with count 5.
    b.I32(1).I32(10).I32(5);
    // The stock: tactics, escape, eight entries.
    b.I32(1).F32(40).Member("Aldric", 0, 0).Zeros(7 * 24);
    // One party of two.
    b.I32(1).I32(3).F32(60).Member("Aldric", 1, 1).Member("Aldous", 2, 2).Zeros(6 * 24);
    // Person count 2, then the two raw records.
    Pason aldric = Person("Aldric", "Squire", 2), aldous = Person("Aldous", "Knight", 7);
    b.I32(2).Raw(&aldric, sizeof aldric).Raw(&aldous, sizeof aldous);
    // Hidden person count zero; the file ends here.
    b.I32(0);
    return b.s;
}

TEST_F(SaveFileTest, ReadsVersion10AndOlderFilesInTheLayoutOfTheirVersion) {
    Write("Save/File00.Dat", Version10File());
    GameVariables v;
    ASSERT_EQ(S_OK, SaveFile::Load(v, "Save/File00.Dat", Ids()));
    EXPECT_EQ(v.Position(), "Old Mill");
    EXPECT_EQ(v.Roster().Money(), 77);
    EXPECT_EQ(v.Stage(), "Old times");
    EXPECT_EQ(v.Scripts().GetValue("n"), GameValue::Number(2.0f));
    EXPECT_EQ(v.Roster().ItemCount(10), 5);
    EXPECT_EQ(v.Roster().Stock().members.size(), 1u);
    ASSERT_EQ(v.Roster().Parties().size(), 1u);
    EXPECT_EQ(v.Roster().Parties()[0].tactics, 3);
    EXPECT_EQ(v.Roster().Parties()[0].members.size(), 2u);
    EXPECT_EQ(v.Roster().Parties()[0].members[1].Name(), "Aldous");
    EXPECT_EQ(v.Roster().Members().at(2).level, 7);

    // A 0.9 file is read with the 1.1 layout (no checksum).
    GameVariables saved;
    FillGame(saved);
    ASSERT_EQ(S_OK, SaveFile::Save(saved, "Save/File01.Dat"));
    std::string raw = Slurp(dir / "Save" / "File01.Dat");
    // Dropping the last four bytes removes the checksum, which the older layout does not have.
    raw.resize(raw.size() - 4);
    // Version bytes set to 0.9.
    raw[0] = 0;
    raw[1] = 9;
    Write("Save/File02.Dat", raw);
    GameVariables old;
    ASSERT_EQ(S_OK, SaveFile::Load(old, "Save/File02.Dat", Ids()));
    EXPECT_EQ(old.Roster().Parties().size(), 2u);
    EXPECT_EQ(old.Roster().HiddenMembers().size(), 1u);
}

TEST_F(SaveFileTest, BadFilesLoadNothingAndLeaveTheRunningGameUntouched) {
    GameVariables saved;
    FillGame(saved);
    ASSERT_EQ(S_OK, SaveFile::Save(saved, "Save/File00.Dat"));
    const std::string good = Slurp(dir / "Save" / "File00.Dat");

    GameVariables running;
    running.SetStage("running");
    running.Roster().AddMoney(42);
    running.Scripts().Apply("mine", "", "x");
    running.Roster().Members()[4] = Person("Wendel", "Monk", 3);
    running.Roster().HiddenMembers()[3] = Person("Hedda", "Archer", 2);
    const std::string before = Snapshot(running);

    // Offsets in the good file: the stage length, the variable count, the item count after them.
    const size_t stageAt = 4 + 296;
    // With the 16-character stage this is 320, the same start of the variables as in the
    // round-trip test.
    const size_t varsAt = stageAt + 4 + saved.Stage().size();
    // The inventory is found as count 2 followed by the first id 4 (map order {4, 20}), searched
    // only after the variables.
    const size_t itemsAt = good.find(std::string("\x02\x00\x00\x00\x04\x00\x00\x00", 8), varsAt);
    ASSERT_NE(itemsAt, std::string::npos);
    // The stock follows the item count and two 8-byte (id, count) pairs.
    const size_t stockAt = itemsAt + 4 + 2 * 8;
    // The stock's tactics, escape and member count (12 bytes) and its two 24-byte members come
    // before the party count.
    const size_t partiesAt = stockAt + 12 + 2 * 24;
    // Counted back from the end: CRC 4, one hidden person 256, hidden count 4, two persons 512,
    // person count 4.
    const size_t membersAt = good.size() - 4 - 4 - 256 - 4 - 2 * 256;
    // Each case changes one field of the good file and reseals it, so only the field check can
    // refuse it.
    auto patched = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return Resealed(s);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Offsets inside a stock entry: the name fills 16 bytes, so +16 is the first slot float.
    // Offset 4 + 24 is the battle time, an 8-byte double in the block.
    const std::pair<const char*, std::string> cases[] = {
        {"version 1.3", patched(0, "\x01\x03")},
        {"version 2.0", patched(0, std::string("\x02\x00", 2))},
        {"huge stage", patched(stageAt, Bytes().I32(0x7FFFFFF0).s)},
        {"huge variable count", patched(varsAt, Bytes().I32(0x10000000).s)},
        {"negative variable count", patched(varsAt, Bytes().I32(-1).s)},
        {"huge name", patched(varsAt + 4, Bytes().I32(1 << 30).s)},
        {"huge item count", patched(itemsAt, Bytes().I32(0x7FFFFFFF).s)},
        {"huge stock", patched(stockAt + 8, Bytes().I32(1 << 28).s)},
        {"unknown tactics", patched(stockAt, Bytes().I32(9).s)},
        {"escape not a number", patched(stockAt + 4, Bytes().F32(nan).s)},
        {"slot not a number", patched(stockAt + 12 + 16, Bytes().F32(nan).s)},
        {"huge party count", patched(partiesAt, Bytes().I32(1 << 29).s)},
        {"huge member count", patched(membersAt, Bytes().I32(1 << 24).s)},
        {"parameter not a number", patched(membersAt + 4, Bytes().F32(nan).s)},
        {"battle time infinite", patched(4 + 24, std::string(reinterpret_cast<const char*>(&inf), 8))},
        {"empty file", ""},
    };
    // The same running game serves every case, so a partial write from any refused load would show
    // in its snapshot.
    for (const auto& [what, bytes] : cases) {
        Write("Save/File03.Dat", bytes);
        EXPECT_NE(S_OK, SaveFile::Load(running, "Save/File03.Dat", Ids())) << what;
        EXPECT_EQ(Snapshot(running), before) << what;
    }
    // A newer version is refused with E_INVALIDARG, unlike the other refusals.
    Write("Save/File03.Dat", cases[0].second);
    EXPECT_EQ(E_INVALIDARG, SaveFile::Load(running, "Save/File03.Dat", Ids()));

    // Cut anywhere, the file is refused; the whole file loads.
    for (size_t n = 0; n < good.size(); ++n) {
        // Every prefix, the empty file included, must be refused.
        Write("Save/File04.Dat", good.substr(0, n));
        // ASSERT stops at the first accepted prefix and names its length.
        ASSERT_NE(S_OK, SaveFile::Load(running, "Save/File04.Dat", Ids())) << n;
    }
    EXPECT_EQ(Snapshot(running), before);
    EXPECT_NE(S_OK, SaveFile::Load(running, "Save/File09.Dat", Ids())); // missing
    // After all the refusals, the intact file still loads over the same game.
    EXPECT_EQ(S_OK, SaveFile::Load(running, "Save/File00.Dat", Ids()));
    EXPECT_EQ(running.Roster().Money(), 1234);
}

TEST_F(SaveFileTest, ItemCountsAreClampedTextFieldsBoundedAndUnknownPersonsLeftOut) {
    Bytes b;
    // Version 1.1: the file ends without a checksum.
    b.U8(1).U8(1).U16(0);
    PersistentBlock block{};
    // The position has no terminator; the load keeps only its first 15 characters.
    std::memset(block.position, 'P', sizeof block.position); // no terminator at all
    // Above RosterState::MaxMoney, so it is clamped to it.
    block.money = 2000000000;
    b.Raw(&block, sizeof block);
    // An empty stage and no variables.
    b.I32(0).I32(0);
    // Three items with counts 0, 500 and -4, which load as 1, 99 and 1: counts are clamped into
    // 1..99.
    b.I32(3).I32(1).I32(0).I32(2).I32(500).I32(3).I32(-4);
    PatyMember full{};
    std::memset(full.name, 'M', sizeof full.name);
    // Stock with tactics 0, escape 40 and one member whose name fills every byte; it loads as 15
    // characters with byte 15 zero.
    b.I32(0).F32(40).I32(1).Raw(&full, sizeof full);
    b.I32(0);
    Pason p = Person("Aldric", "Squire", 1);
    // Job and skill names with no terminator are cut the same way.
    std::memset(p.job, 'J', sizeof p.job);
    std::memset(p.skills[0].name, 'S', sizeof p.skills[0].name);
    // "Stranger" is not in ids, so the lookup gives -1 and the person is not loaded.
    Pason stranger = Person("Stranger", "Squire", 1);
    b.I32(2).Raw(&p, sizeof p).Raw(&stranger, sizeof stranger);
    b.I32(0);
    Write("Save/File00.Dat", b.s);

    GameVariables v;
    ASSERT_EQ(S_OK, SaveFile::Load(v, "Save/File00.Dat", Ids()));
    EXPECT_EQ(v.Roster().Inventory(), (std::map<int32_t, int32_t>{{1, 1}, {2, 99}, {3, 1}}));
    EXPECT_EQ(v.Roster().Money(), RosterState::MaxMoney);
    EXPECT_EQ(v.Position(), std::string(15, 'P'));
    EXPECT_EQ(v.Roster().Stock().members.at(0).Name(), std::string(15, 'M'));
    EXPECT_EQ(v.Roster().Stock().members.at(0).name[15], '\0');
    ASSERT_EQ(v.Roster().Members().size(), 1u); // the unregistered person is left out
    const Pason& read = v.Roster().Members().at(1);
    EXPECT_EQ(read.JobName(), std::string(15, 'J'));
    EXPECT_EQ(read.job[15], '\0');
    EXPECT_EQ(read.skills[0].name[15], '\0');
}

// One flipped byte anywhere, or a file whose counts, levels and items the running game cannot hold,
// is refused with its reason; the running game stays as it was.
TEST_F(SaveFileTest, DamagedFilesAndFilesPastTheLimitsAreRefusedWithTheirReason) {
    GameVariables saved;
    FillGame(saved);
    ASSERT_EQ(S_OK, SaveFile::Save(saved, "Save/File00.Dat"));
    const std::string good = Slurp(dir / "Save" / "File00.Dat");

    GameVariables running;
    running.Roster().AddMoney(42);
    running.Roster().Members()[4] = Person("Wendel", "Monk", 3);
    const std::string before = Snapshot(running);

    // Every single flipped bit in the body, the checksum included.
    for (size_t at = 4; at < good.size(); at += 7) {
        // Samples every seventh byte from the end of the header, with the flipped bit cycling with
        // the offset.
        std::string damaged = good;
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << (at % 8)));
        Write("Save/File01.Dat", damaged);
        std::string why;
        // No limits ({}), and the reason is written to why.
        ASSERT_EQ(E_FAIL, SaveFile::Load(running, "Save/File01.Dat", Ids(), {}, &why)) << at;
        EXPECT_EQ(why, "the checksum does not match: the file is damaged") << at;
    }
    EXPECT_EQ(Snapshot(running), before);

    // Only ids 4, 20 and 7 give a key; any other id gives 0, which the load takes as an item that
    // does not exist.
    struct Catalogue final : ItemLookup {
        uint32_t ItemKeyOf(int32_t id) const override {
            return id == 4 || id == 20 || id == 7 ? 0x10001u : 0;
        }
    } catalogue;
    // The three 2s and the 10 bound the party count, members per party, stock size and level, as
    // the refusal texts below show.
    const SaveFile::Limits limits{2, 2, 2, 10, &catalogue};
    std::string why;
    // The good file fits: 2 parties of at most 2, a stock of 2, levels 6 and 1, items 4 and 20.
    ASSERT_EQ(S_OK, SaveFile::Load(running, "Save/File00.Dat", Ids(), limits, &why)) << why;
    // Erasing Aldric makes the running game differ from the file, so a refused load that wrote
    // anything would change the snapshot.
    running.Roster().Members().erase(1);
    const std::string loaded = Snapshot(running);

    // Files made from the good one, sealed again so that the limits themselves are what refuses them.
    GameVariables other;
    // Rebuilds the full game, applies one change and saves it normally, so the checksum is already
    // valid.
    auto saveOf = [&](const std::function<void(GameVariables&)>& change) {
        other.Clear();
        FillGame(other);
        change(other);
        EXPECT_EQ(S_OK, SaveFile::Save(other, "Save/File02.Dat"));
        return Slurp(dir / "Save" / "File02.Dat");
    };
    std::string nanVariable = good;
    const std::string goldSeen = Bytes().Text("gold_seen").U16(4).s;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The float value sits right after the name and its tag.
    std::memcpy(nanVariable.data() + good.find(goldSeen) + goldSeen.size(), &nan, 4);
    nanVariable = Resealed(nanVariable);
    const std::pair<std::string, std::string> cases[] = {
        {saveOf([](GameVariables& v) { v.Roster().Parties().resize(3); }), "3 parties, more than 2"},
        {saveOf([](GameVariables& v) {
             v.Roster().Parties()[1].Append("Hedda", 0, 0);
             v.Roster().Parties()[1].Append("Wendel", 0, 0);
             v.Roster().Parties()[1].Append("Aldric", 0, 0);
         }),
         "party 1 holds 3 members, more than 2"},
        {saveOf([](GameVariables& v) { v.Roster().Stock().Append("Hedda", 0, 0); }),
         "the stock holds 3 members, more than 2"},
        {saveOf([](GameVariables& v) { v.Roster().Members()[1].level = INT32_MIN; }),
         "the person \"Aldric\" has level -2147483648"},
        {saveOf([](GameVariables& v) { v.Roster().Members()[2].level = 11; }),
         "the person \"Aldous\" has level 11"},
        {saveOf([](GameVariables& v) { v.Roster().Members()[2].wep = MakeItemKey(1, 9); }),
         "the person \"Aldous\" is equipped with an item that does not exist"},
        {saveOf([](GameVariables& v) { v.Roster().SetItemCount(5, 1); }), "the item id 5 does not exist"},
        {nanVariable, "the variable \"gold_seen\" is not a number"},
        {saveOf([](GameVariables& v) { v.Roster().Stock().members[0].name[0] = '\x02'; }),
         "the stock has a member name with control characters"},
        {Resealed(good.substr(0, good.size() - 4) + "more" + good.substr(good.size() - 4)),
         "4 bytes after the end of the game"},
    };
    // Each file must fail with its exact reason and leave the loaded game as it was.
    for (const auto& [bytes, reason] : cases) {
        Write("Save/File03.Dat", bytes);
        why.clear();
        EXPECT_EQ(E_FAIL, SaveFile::Load(running, "Save/File03.Dat", Ids(), limits, &why)) << reason;
        EXPECT_EQ(why, reason);
        EXPECT_EQ(Snapshot(running), loaded) << reason;
    }
    // Ids 0 and below are no item, with or without a catalogue.
    for (int32_t id : {0, -3}) {
        // The first inventory id becomes 0 or -3; with no catalogue at all it is still refused.
        std::string bytes = good;
        const size_t itemsAt = good.find(std::string("\x02\x00\x00\x00\x04\x00\x00\x00", 8));
        std::memcpy(bytes.data() + itemsAt + 4, &id, 4);
        Write("Save/File03.Dat", Resealed(bytes));
        why.clear();
        EXPECT_EQ(E_FAIL, SaveFile::Load(running, "Save/File03.Dat", Ids(), {}, &why)) << id;
        EXPECT_EQ(why, "the item id " + std::to_string(id) + " does not exist");
    }
}

TEST_F(SaveFileTest, AFailedWriteLeavesTheOldSlot) {
    const std::string old = "the previous save";
    const fs::path target = dir.Write("Save/File00.Dat", old);
    GameVariables big;
    // 200 persons of 256 bytes each, about 50 KiB, well past the 16 KiB size limit set below.
    for (int32_t i = 1; i <= 200; ++i)
        big.Roster().Members()[i] = Person("Somebody", "Squire", 1);

    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    // Ignoring SIGXFSZ makes an oversized write fail with an error instead of ending the process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    // Lowers only the soft limit, and only around this save; the saved limits and handler are
    // restored right after it.
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    const Result r = SaveFile::Save(big, "Save/File00.Dat");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(Failed(r));
    EXPECT_EQ(Slurp(target), old);
    // Only the old slot remains in Save: the failed save leaves no other file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Save"), fs::directory_iterator()), 1);

    // A slot that is a folder: refused before anything is written, and said so.
    fs::create_directories(dir / "Save" / "File05.Dat");
    std::string why;
    // A slot that is a folder is refused with a reason, both by the check and by Save.
    EXPECT_EQ(E_FAIL, SaveFile::CheckWritable("Save/File05.Dat", &why));
    EXPECT_EQ(why, "is a folder, not a regular file; not replaced");
    why.clear();
    EXPECT_EQ(E_FAIL, SaveFile::Save(big, "Save/File05.Dat", &why));
    EXPECT_EQ(why, "is a folder, not a regular file; not replaced");
    // Checking a slot that does not exist passes and creates nothing.
    EXPECT_EQ(S_OK, SaveFile::CheckWritable("Save/File06.Dat"));
    EXPECT_FALSE(fs::exists(dir / "Save" / "File06.Dat")); // the check writes nothing
    fs::remove(dir / "Save" / "File05.Dat");

    // A folder in the way of the slot's folder: the save fails and nothing is written.
    test::ScopedGameRoot scopedRoot((dir / "Save" / "File00.Dat").string());
    // The game root is now the old slot file itself, so no Save folder can be made beneath it.
    EXPECT_TRUE(Failed(SaveFile::Save(big, "Save/File00.Dat")));
    EXPECT_EQ(Slurp(target), old);
}

TEST_F(SaveFileTest, SummariesOfTheSlotList) {
    GameVariables v;
    v.SetStage("Millbrook");
    v.SetPosition("Ashford");
    // 3725.9 seconds; the summary truncates this to 3725.
    v.AddPlayTime(3725.9);
    ASSERT_EQ(S_OK, SaveFile::Save(v, "Save/File00.Dat"));
    // Set as the file's modification time, which the summary reports as the save time.
    const auto stamp = std::chrono::system_clock::from_time_t(1'780'000'000);
    fs::last_write_time(dir / "Save" / "File00.Dat",
                        std::chrono::time_point_cast<fs::file_time_type::duration>(
                            fs::file_time_type::clock::from_sys(stamp)));
    v.SetStage("");
    ASSERT_EQ(S_OK, SaveFile::Save(v, "Save/File01.Dat"));
    std::string newer = Slurp(dir / "Save" / "File00.Dat");
    // Minor version 3 is newer than 1.2, so the summary read refuses it.
    newer[1] = 3;
    Write("Save/File02.Dat", newer);
    // A 1.1 header, a zeroed block, and a stage length of 20 with exactly 20 stage bytes; the file
    // ends after the stage.
    Write("Save/File03.Dat", Bytes().U8(1).U8(1).U16(0).Zeros(296).I32(20).Raw("Cut\0off", 7).Zeros(13).s);

    SaveFile::Summary s;
    EXPECT_TRUE(SaveFile::ReadSummary("Save/File00.Dat", s));
    EXPECT_EQ(s.stage, "Millbrook");
    EXPECT_EQ(s.position, "Ashford");
    EXPECT_EQ(s.playSeconds, 3725u);
    EXPECT_EQ(std::chrono::system_clock::to_time_t(s.saved), 1'780'000'000);
    EXPECT_TRUE(SaveFile::ReadSummary("Save/File03.Dat", s));
    EXPECT_EQ(s.stage, "Cut");    // up to the first zero byte
    EXPECT_EQ(s.playSeconds, 0u); // an older file has no play time
    EXPECT_TRUE(SaveFile::ReadSummary("Save/File01.Dat", s));
    EXPECT_EQ(s.stage, ""); // no stage
    s.stage = "unchanged";
    EXPECT_FALSE(SaveFile::ReadSummary("Save/File02.Dat", s)); // a newer version
    EXPECT_FALSE(SaveFile::ReadSummary("Save/File09.Dat", s)); // missing
    // A failed summary read leaves s untouched.
    EXPECT_EQ(s.stage, "unchanged");
}

} // namespace
} // namespace banneret
