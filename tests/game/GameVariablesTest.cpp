/*
 * Exercises GameVariables through its parts. Flags() numbers flag names; names the global flag
 * file lists set bits in Persistent().globalFlags, and other flags stay local and unsaved.
 * Scripts() holds script variables and applies operators whose boolean result is sometimes an
 * answer and sometimes success; it also serves read-only system names that start with an
 * underscore. Roster() holds money, items, members, parties and settings, each clamped to its
 * range. The persistent block is spread over these parts and gathered back, and the fixture
 * installs a recording message sink so that calls raising system messages can be checked by key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/JsonWriter.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "game/GameVariables.h"
#include "game/SystemMessageSink.h"

namespace banneret {
namespace {

// Keeps every key it is asked to show and reports it as shown, so a test can check which system
// messages a call raised and how many.
class RecordingMessages : public SystemMessageSink {
public:
    bool ShowSystemMessage(const std::string& key) override {
        keys.push_back(key);
        return true;
    }
    std::vector<std::string> keys;
};

class Variables : public ::testing::Test {
protected:
    // The sink is global, so it is set for each test and reset to nullptr in TearDown; no later
    // code is then left pointing at this fixture's destroyed member.
    void SetUp() override { SetSystemMessageSink(&messages); }
    void TearDown() override { SetSystemMessageSink(nullptr); }

    std::string FlagFile() const { return (test::FixtureDir() / "game" / "GlobalFlg.xml").string(); }

    GameVariables vars;
    RecordingMessages messages;
};

TEST_F(Variables, GlobalFlagNumbersComeFromTheFileAndTheFirstEntryWins) {
    vars.Flags().LoadGlobalFlags(FlagFile());
    EXPECT_TRUE(vars.Flags().SetFlag("story", true));
    // "no" 10: bit 2 of global byte 1, whatever the later entry with 3 says.
    EXPECT_EQ(vars.Persistent().globalFlags[1], 0x04);
    EXPECT_EQ(vars.Persistent().globalFlags[0], 0x00);
    EXPECT_TRUE(vars.Flags().TestFlag("story"));
    EXPECT_TRUE(vars.Flags().SetFlag("last", true));
    // Byte 255 bit 7 is the last of the 256 × 8 bits; by the same rule as story (byte = number /
    // 8, bit = number % 8) it is number 2047.
    EXPECT_EQ(vars.Persistent().globalFlags[255], 0x80);
    // 2048 is beyond the bits: the flag stays local (it works but is not saved), as do "no" 0 and
    // negative numbers.
    EXPECT_TRUE(vars.Flags().SetFlag("beyond", true));
    EXPECT_TRUE(vars.Flags().TestFlag("beyond"));
    EXPECT_TRUE(vars.Flags().SetFlag("zero", true));
    EXPECT_TRUE(vars.Flags().SetFlag("negative", true));
    // OR-ing all 256 bytes proves the three local flags set no bit anywhere: only story's 0x04 and
    // last's 0x80 remain.
    uint8_t any = 0;
    for (uint8_t b : vars.Persistent().globalFlags)
        any |= b;
    EXPECT_EQ(any, 0x04 | 0x80);
    EXPECT_TRUE(vars.Flags().TestFlag("zero"));
    // Global and local flags are listed together, in name order.
    EXPECT_EQ(vars.Flags().SetFlagNames(),
              (std::vector<std::string>{"beyond", "last", "negative", "story", "zero"}));
    vars.Flags().SetFlag("story", false);
    // Clearing a global flag clears its bit again.
    EXPECT_EQ(vars.Persistent().globalFlags[1], 0x00);
}

TEST_F(Variables, MissingFlagFileLeavesEveryFlagLocal) {
    // A missing file is not an error (S_FALSE); every name then becomes a local flag with no bit
    // in the block.
    EXPECT_EQ(vars.Flags().LoadGlobalFlags((test::FixtureDir() / "game" / "NoSuchFlags.xml").string()),
              S_FALSE);
    EXPECT_TRUE(vars.Flags().SetFlag("story", true));
    for (uint8_t b : vars.Persistent().globalFlags)
        EXPECT_EQ(b, 0);
    EXPECT_TRUE(vars.Flags().TestFlag("story"));
}

// A flag file that exists but cannot be read stops start-up (the caller sees the failure): played on,
// every story flag would silently be local and never saved.
TEST_F(Variables, ABrokenFlagFileFails) {
    test::ScratchDir dir;
    const std::string broken =
        dir.Write("GlobalFlg.xml", "<Flags><Flg no='1' name='story'></Flags>").string();
    // The Flg element is never closed, so the text does not parse; the good file loaded afterwards
    // still returns S_OK.
    EXPECT_EQ(vars.Flags().LoadGlobalFlags(broken), E_FAIL);
    EXPECT_EQ(vars.Flags().LoadGlobalFlags(FlagFile()), S_OK);
}

TEST_F(Variables, LocalFlagsAreNumberedOnFirstSetOnlyAndStopAt2048) {
    EXPECT_FALSE(vars.Flags().TestFlag("never"));
    // Testing did not number "never": 2047 fresh names still fit (numbers 1 .. 2047).
    for (int i = 1; i <= 2047; ++i)
        ASSERT_TRUE(vars.Flags().SetFlag("f" + std::to_string(i), true)) << i;
    // The 2048th fresh name finds no number left, so SetFlag returns false and the flag stays
    // unset.
    EXPECT_FALSE(vars.Flags().SetFlag("one_too_many", true));
    EXPECT_FALSE(vars.Flags().TestFlag("one_too_many"));
    // Testing "never" again, even with the table full, still answers false.
    EXPECT_FALSE(vars.Flags().TestFlag("never"));
}

TEST_F(Variables, FlagListsTestEveryName) {
    vars.Flags().SetFlag("a", true);
    struct Case {
        const char* list;
        bool state;
        bool expected;
    } cases[] = {
        {"", true, true},      {"", false, true},    {"a", true, true},     {"a/b", true, false},
        {"b/a", false, false}, {"b/c", false, true}, {"a//a", true, false}, // the empty name is a flag too
        {"a/a", true, true},
    };
    // TestFlags splits the list at '/' and holds only when every name has the given state. An
    // empty list holds for either state, so it is not read as one empty name. "b/c" with false
    // holds because neither flag is set. "a//a" fails on the unset empty name between the slashes.
    for (const Case& c : cases)
        EXPECT_EQ(vars.Flags().TestFlags(c.list, c.state), c.expected) << '"' << c.list << "\" " << c.state;
}

TEST_F(Variables, ModeChangeLeavesOnlyTheModeFlagAmongLocalFlags) {
    vars.Flags().LoadGlobalFlags(FlagFile());
    vars.Flags().SetFlag("story", true);
    vars.Flags().SetFlag("m_world", true);
    vars.Flags().SetFlag("talked", true);
    // What the application does on a change to battle mode.
    vars.Flags().ClearLocalFlags();
    vars.Flags().SetFlag("m_battle", true);
    // ClearLocalFlags dropped m_world and talked but kept story, which the flag file numbers, so
    // only the mode flag set afterwards joins it.
    EXPECT_EQ(vars.Flags().SetFlagNames(), (std::vector<std::string>{"m_battle", "story"}));
}

// '=' compares at three decimals, so 10 equals 10.0004 but not 10.001. 10 ld 11 is true and 10 rd
// 11 false; for texts, "ab" ld "b" is true. On a new variable, + and * take the operand and - its
// negation, while =, ld and / fail and leave it empty.
TEST_F(Variables, OperatorsFollowTheTable) {
    struct Case {
        const char* before; // operand that first sets the variable ("" op), or nullptr for a new one
        const char* op;
        const char* operand;
        // Apply's return: for comparisons it is the answer, for arithmetic not always success; on
        // numbers, * and / return false yet still change the value (10, 2.5), while a refused
        // operation returns false and changes nothing.
        bool result;
        GameValue after;
    } cases[] = {
        {nullptr, "+", "5", true, GameValue::Number(5)},
        {"5", "*", "2", false, GameValue::Number(10)},
        {"10", "=", "10.0004", true, GameValue::Number(10)},
        {"10", "=", "10.001", false, GameValue::Number(10)},
        {"10", "=", "ten", false, GameValue::Number(10)},
        {"10", "+", "apples", false, GameValue::Number(10)},
        {"10", "-", "4", true, GameValue::Number(6)},
        {"10", "/", "4", false, GameValue::Number(2.5f)},
        {"10", "/", "0", false, GameValue::Number(10)},
        {"10", "ld", "11", true, GameValue::Number(10)},
        {"10", "rd", "11", false, GameValue::Number(10)},
        {"10", "ld", "x", false, GameValue::Number(10)},
        {"10", "mod", "3", false, GameValue::Number(10)},
        {"10", "", "word", true, GameValue::Text("word")},
        {"ab", "+", "cd", true, GameValue::Text("abcd")},
        {"ab", "+", "1", false, GameValue::Text("ab")},
        {"ab", "-", "cd", false, GameValue::Text("ab")},
        {"ab", "*", "cd", true, GameValue::Text("abcd")},
        {"ab", "=", "ab", true, GameValue::Text("ab")},
        {"ab", "ld", "b", true, GameValue::Text("ab")},
        {"ab", "rd", "b", false, GameValue::Text("ab")},
        {nullptr, "-", "3", true, GameValue::Number(-3)},
        {nullptr, "+", "x", true, GameValue::Text("x")},
        {nullptr, "*", "4", true, GameValue::Number(4)},
        {nullptr, "=", "", false, GameValue()},
        {nullptr, "ld", "1", false, GameValue()},
        {nullptr, "/", "2", false, GameValue()},
    };
    for (const Case& c : cases) {
        // A fresh GameVariables for each case keeps x from carrying over; before is set with the
        // empty operator, which makes "10" a number and "ab" a text.
        GameVariables v;
        if (c.before) {
            ASSERT_TRUE(v.Scripts().Apply("x", "", c.before));
        }
        EXPECT_EQ(v.Scripts().Apply("x", c.op, c.operand), c.result)
            << c.before << ' ' << c.op << ' ' << c.operand;
        EXPECT_EQ(v.Scripts().GetValue("x"), c.after) << c.before << ' ' << c.op << ' ' << c.operand;
    }
}

// A text that adds itself to itself 30 times would need 16 GB: past the bound it stops growing.
TEST_F(Variables, TextsStopGrowingAtTheirBound) {
    ASSERT_TRUE(vars.Scripts().Apply("t", "", "0123456789abcdef"));
    int32_t grown = 0;
    for (int i = 0; i < 30; ++i)
        if (vars.Scripts().Apply("t", "+", vars.Scripts().ResolveReference("=t")))
            ++grown;
    EXPECT_EQ(grown, 16); // 16 bytes doubled 16 times is the bound, 1 MB
    // The 14 refused passes left the text at exactly the bound: 16 × 2^16 = 1,048,576 bytes.
    EXPECT_EQ(vars.Scripts().ResolveReference("=t").size(), ScriptVariables::MaxTextBytes);
}

TEST_F(Variables, TextEqualityUsesTheOperandAsWritten) {
    vars.Scripts().Apply("t", "", "");
    // The empty operand is text, so "" holds an empty text; two empty texts are equal.
    EXPECT_TRUE(vars.Scripts().GetValue("t").IsText());
    EXPECT_TRUE(vars.Scripts().Apply("t", "=", ""));
    // A numeric-looking text target is compared with the operand's text, not its number.
    GameValue target = GameValue::Text("007");
    EXPECT_TRUE(ScriptVariables::ApplyOperator(target, "=", "007"));
    EXPECT_FALSE(ScriptVariables::ApplyOperator(target, "=", "7"));
}

TEST_F(Variables, ThreeDecimalComparisonDoesNotOverflowAndNaNIsUnequal) {
    float big = std::numeric_limits<float>::max();
    GameValue target = GameValue::Number(big);
    // Scaled in 32 bits, both would saturate to the same integer.
    EXPECT_FALSE(ScriptVariables::ApplyOperator(target, "=", "3e38"));
    // The long operand is the largest float written out, so it is equal at three decimals while
    // 3e38 is not.
    EXPECT_TRUE(ScriptVariables::ApplyOperator(target, "=", "3.4028234663852886e38"));
    GameValue five = GameValue::Number(5e6f);
    // 5e6 and 5000001 differ by 1, a thousand steps of 0.001, and the difference must survive the
    // scaling.
    EXPECT_FALSE(ScriptVariables::ApplyOperator(five, "=", "5000001"));
    GameValue nan = GameValue::Number(std::numeric_limits<float>::quiet_NaN());
    // NaN compares unequal even to 0.
    EXPECT_FALSE(ScriptVariables::ApplyOperator(nan, "=", "0"));
    GameValue negative = GameValue::Number(-2.5f);
    // Negative values keep their sign through the comparison.
    EXPECT_TRUE(ScriptVariables::ApplyOperator(negative, "=", "-2.5"));
}

TEST_F(Variables, SystemVariablesAreReadOnlyCopies) {
    vars.Roster().AddMoney(150);
    // Writing a system variable is accepted (Apply returns true) but changes neither the roster
    // money nor the variable table. Comparisons still answer against the current value: 150 rd 100
    // is true and 150 ld 100 false.
    EXPECT_TRUE(vars.Scripts().Apply("_money", "+", "100"));
    EXPECT_EQ(vars.Roster().Money(), 150);
    EXPECT_TRUE(vars.Scripts().Apply("_money", "rd", "100"));
    EXPECT_FALSE(vars.Scripts().Apply("_money", "ld", "100"));
    EXPECT_TRUE(vars.Scripts().Apply("_money", "=", "150"));
    EXPECT_TRUE(vars.Scripts().Apply("_money", "", "0"));
    EXPECT_EQ(vars.Roster().Money(), 150);
    EXPECT_TRUE(vars.Scripts().Variables().empty());
    EXPECT_EQ(vars.Scripts().GetValue("_money"), GameValue::Integer(150));
    // Large money keeps its digits in its text form.
    vars.Roster().AddMoney(99999999);
    // 150 + 99999999 is capped at 99999999, and the text form keeps all eight digits.
    EXPECT_EQ(vars.Scripts().ResolveReference("=_money"), "99999999");

    vars.SetPosition("Fordwick");
    vars.SetStage("Chapter 2");
    vars.SetMonsterLevel(7);
    vars.RaiseBestCombo(12);
    vars.AddBattleTime(1500.5);
    EXPECT_EQ(vars.Scripts().GetValue("_nowpos"), GameValue::Text("Fordwick"));
    EXPECT_EQ(vars.Scripts().GetValue("_stage"), GameValue::Text("Chapter 2"));
    EXPECT_EQ(vars.Scripts().GetValue("_monlev"), GameValue::Integer(7));
    EXPECT_EQ(vars.Scripts().GetValue("_maxcombo"), GameValue::Integer(12));
    // _battime reads back as a double; the level and combo counters read back as integers.
    EXPECT_EQ(vars.Scripts().GetValue("_battime"), GameValue::Double(1500.5));
    EXPECT_TRUE(vars.Scripts().GetValue("_unknown").IsEmpty());
    // '=' on _stage compares the stage text with the operand.
    EXPECT_TRUE(vars.Scripts().Apply("_stage", "=", "Chapter 2"));
    // Each of 50 reads of _rnd must be a number within 0 to 1.
    for (int i = 0; i < 50; ++i) {
        GameValue r = vars.Scripts().GetValue("_rnd");
        ASSERT_TRUE(r.IsNumber());
        ASSERT_GE(r.AsNumber(), 0.0f);
        ASSERT_LE(r.AsNumber(), 1.0f);
    }
}

TEST_F(Variables, LastAndTemporaries) {
    vars.Scripts().Apply("gold", "", "12");
    vars.Scripts().Apply("name", "", "Maren");
    EXPECT_EQ(vars.Scripts().GetValue("_last"), GameValue::Text("Maren"));
    vars.Scripts().Apply("gold", "+", "1");
    EXPECT_EQ(vars.Scripts().GetValue("_last"), GameValue::Number(13));
    // "_temp" + one separator + key; reading creates the temporary empty.
    EXPECT_TRUE(vars.Scripts().GetValue("_temp:count").IsEmpty());
    EXPECT_EQ(vars.Scripts().Temporaries().count("count"), 1u);
    EXPECT_TRUE(vars.Scripts().Apply("_temp:count", "+", "2"));
    EXPECT_TRUE(vars.Scripts().Apply("_temp.count", "+", "3")); // the separator is the script's choice
    // All three names drop "_temp" and one separator character, so they share the key count: 0 + 2
    // + 3 reads back as 5.
    EXPECT_EQ(vars.Scripts().GetValue("_temp/count"), GameValue::Number(5));
    // Shorter names are the empty key, not a fault.
    EXPECT_TRUE(vars.Scripts().Apply("_temp", "", "a"));
    EXPECT_EQ(vars.Scripts().GetValue("_temp_"), GameValue::Text("a"));
    // "_temp" and "_temp_" both leave nothing after the separator position, so they share the
    // empty key.
    EXPECT_EQ(vars.Scripts().Temporaries().count(""), 1u);
    // Writes to temporaries do not change the last variable name, which stays at gold, the last
    // ordinary variable written.
    EXPECT_EQ(vars.Scripts().LastVariableName(), "gold");
    // An empty variable name is refused.
    EXPECT_FALSE(vars.Scripts().Apply("", "", "1"));
}

TEST_F(Variables, ReferencesAreResolved) {
    vars.Scripts().Apply("who", "", "Tam");
    vars.Scripts().Apply("n", "", "2.5");
    EXPECT_EQ(vars.Scripts().ResolveReference("=who"), "Tam");
    EXPECT_EQ(vars.Scripts().ResolveReference("=n"), "2.5");
    // A lone '=' names nothing and comes back unchanged; "=nobody" names a missing variable and
    // gives the empty text.
    EXPECT_EQ(vars.Scripts().ResolveReference("="), "=");
    EXPECT_EQ(vars.Scripts().ResolveReference("who"), "who");
    EXPECT_EQ(vars.Scripts().ResolveReference("=nobody"), "");
    // Arithmetic resolves its operand once more; the empty operator takes it as it comes.
    EXPECT_TRUE(vars.Scripts().Apply("sum", "+", "=n"));
    EXPECT_EQ(vars.Scripts().GetValue("sum"), GameValue::Number(2.5f));
    EXPECT_TRUE(vars.Scripts().Apply("raw", "", "=n"));
    EXPECT_EQ(vars.Scripts().GetValue("raw"), GameValue::Text("=n"));
    // "=" resolves to itself, which is not a number, so + on a new variable stores it as text.
    EXPECT_TRUE(vars.Scripts().Apply("eq", "+", "="));
    EXPECT_EQ(vars.Scripts().GetValue("eq"), GameValue::Text("="));
}

TEST_F(Variables, ParamValuesOfTheStore) {
    using Tokens = std::vector<std::string>;
    GameValue out;
    std::set<std::string> seen;
    // 200 draws make missing one of three choices unlikely: each is absent with probability
    // (2/3)^200.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(vars.ParamValue(Tokens{"param", "rnd", "pick", "red", "green", "blue"}, out));
        ASSERT_TRUE(vars.Scripts().AssignParam("pick", out));
        seen.insert(vars.Scripts().GetValue("pick").AsText());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"red", "green", "blue"}));
    // rnd with no choices after the variable name fails.
    EXPECT_FALSE(vars.ParamValue(Tokens{"param", "rnd", "pick"}, out));
    EXPECT_FALSE(vars.Scripts().AssignParam("", GameValue::Text("x")));

    auto person = [](const char* name, int32_t kills) {
        Pason p = EmptyPason();
        p.SetName(name);
        p.kill = kills;
        return p;
    };
    vars.Roster().Members()[4] = person("Pell", 7);
    vars.Roster().Members()[2] = person("Hedda", 3);
    vars.Roster().Members()[9] = person("Corwin", 9);
    // Ranks go by kills, highest first; the tie at 7 between Tam (key 1) and Pell (key 4) is
    // expected to go to Tam. Places count from 1, so 0, 5 (only four members) and "x" fail.
    vars.Roster().Members()[1] = person("Tam", 7);
    struct Case {
        const char* place;
        bool ok;
        const char* name;
    } ranks[] = {{"1", true, "Corwin"}, {"2", true, "Tam"}, {"3", true, "Pell"}, {"4", true, "Hedda"},
                 {"0", false, ""},      {"5", false, ""},   {"x", false, ""}};
    for (const Case& c : ranks) {
        EXPECT_EQ(vars.ParamValue(Tokens{"param", "korank", "v", c.place}, out), c.ok) << c.place;
        if (c.ok) {
            EXPECT_EQ(out, GameValue::Text(c.name)) << c.place;
        }
    }
    // resize(2) leaves party 0 empty and gives Pell to party 1; patycount counts the empty party
    // too, and "ex" reads the stock's first name.
    vars.Roster().Parties().resize(2);
    vars.Roster().Parties()[1].Append("Pell", 0, 0);
    vars.Roster().Stock().Append("Hedda", 0, 0);
    ASSERT_TRUE(vars.ParamValue(Tokens{"param", "patycount", "v"}, out));
    EXPECT_EQ(out, GameValue::Integer(2));
    ASSERT_TRUE(vars.ParamValue(Tokens{"param", "leader", "v", "1"}, out));
    EXPECT_EQ(out, GameValue::Text("Pell"));
    ASSERT_TRUE(vars.ParamValue(Tokens{"param", "leader", "v", "ex"}, out));
    EXPECT_EQ(out, GameValue::Text("Hedda"));
    EXPECT_FALSE(vars.ParamValue(Tokens{"param", "leader", "v", "2"}, out));
    EXPECT_FALSE(vars.ParamValue(Tokens{"param", "leader", "v", "0"}, out)); // a party without members
    EXPECT_FALSE(vars.ParamValue(Tokens{"param", "selchar", "v"}, out));     // the battle answers that

    // The assigned text is resolved once more.
    vars.Scripts().Apply("target", "", "gold");
    ASSERT_TRUE(vars.Scripts().AssignParam("copy", GameValue::Text("=target")));
    EXPECT_EQ(vars.Scripts().GetValue("copy"), GameValue::Text("gold"));
    // An integer param is stored as a script number, so 12 reads back as Number, not Integer.
    ASSERT_TRUE(vars.Scripts().AssignParam("n", GameValue::Integer(12)));
    EXPECT_EQ(vars.Scripts().GetValue("n"), GameValue::Number(12));
}

TEST_F(Variables, MoneyStaysWithinItsRange) {
    // AddMoney returns the new total, clamped to 0 .. 99999999. The int64 extremes check the sum
    // is bounded without wrapping: 5 + INT64_MAX gives the cap and 5 + INT64_MIN gives 0.
    struct Case {
        int64_t start, delta, expected;
    } cases[] = {
        {20, -50, 0},
        {0, 100000000, 99999999},
        {99999990, 5, 99999995},
        {5, std::numeric_limits<int64_t>::min(), 0},
        {5, std::numeric_limits<int64_t>::max(), 99999999},
    };
    for (const Case& c : cases) {
        GameVariables v;
        v.Roster().AddMoney(c.start);
        EXPECT_EQ(v.Roster().AddMoney(c.delta), c.expected) << c.start << " + " << c.delta;
        EXPECT_EQ(v.Roster().Money(), c.expected);
    }
}

TEST_F(Variables, PayRefusesWithPoorMoney) {
    vars.Roster().AddMoney(100);
    uint32_t changes = vars.ChangeCount();
    // 101 against 100 is refused: money and the change count stay, and the sink receives poormoney
    // once.
    EXPECT_FALSE(vars.Roster().Pay(101));
    EXPECT_EQ(vars.Roster().Money(), 100);
    EXPECT_EQ(vars.ChangeCount(), changes);
    EXPECT_EQ(messages.keys, std::vector<std::string>{"poormoney"});
    // Paying exactly all of it is allowed; it raises the change count and no second message.
    EXPECT_TRUE(vars.Roster().Pay(100));
    EXPECT_EQ(vars.Roster().Money(), 0);
    EXPECT_GT(vars.ChangeCount(), changes);
    EXPECT_EQ(messages.keys.size(), 1u);
}

TEST_F(Variables, SettingsHaveDefaultsAndRefuseBadValues) {
    EXPECT_EQ(vars.Roster().MoneyLabel(), "E");
    EXPECT_EQ(vars.Roster().MaxPaty(), 8);
    EXPECT_EQ(vars.Roster().MaxMember(), 8);
    EXPECT_EQ(vars.Roster().MaxStock(), 20);
    EXPECT_EQ(vars.Roster().EmpPrice(), 1000);
    XmlNode section;
    ASSERT_TRUE(Succeeded(section.LoadText(
        R"(<GameData money="G" maxpaty="3" maxmember="-2" maxstock="many" empprice="250" lock="Aldric//Tam"/>)")));
    testing::internal::CaptureStderr();
    vars.Roster().ReadSettings(section);
    std::string err = testing::internal::GetCapturedStderr();
    // Refused settings are named on stderr and keep their defaults, while money, maxpaty and
    // empprice are taken.
    EXPECT_NE(err.find("maxmember"), std::string::npos) << err;
    EXPECT_NE(err.find("maxstock"), std::string::npos) << err;
    EXPECT_EQ(vars.Roster().MoneyLabel(), "G");
    EXPECT_EQ(vars.Roster().MaxPaty(), 3);
    EXPECT_EQ(vars.Roster().MaxMember(), 8);
    EXPECT_EQ(vars.Roster().MaxStock(), 20);
    EXPECT_EQ(vars.Roster().EmpPrice(), 250);
    EXPECT_TRUE(vars.Roster().IsLocked("Aldric"));
    EXPECT_TRUE(vars.Roster().IsLocked("Tam"));
    // The empty name between the two slashes is not locked, so "Aldric//Tam" gives exactly two.
    EXPECT_EQ(vars.Roster().LockedMembers().size(), 2u);
    // SetMaxPaty refuses 0, while SetMaxMember takes 1.
    EXPECT_FALSE(vars.Roster().SetMaxPaty(0));
    EXPECT_TRUE(vars.Roster().SetMaxMember(1));
    EXPECT_EQ(vars.Roster().MaxMember(), 1);
}

TEST_F(Variables, ClearEmptiesTheGameButKeepsTablesAndSettings) {
    vars.Flags().LoadGlobalFlags(FlagFile());
    XmlNode section;
    ASSERT_TRUE(Succeeded(section.LoadText(R"(<GameData maxpaty="3" lock="Aldric"/>)")));
    vars.Roster().ReadSettings(section);
    vars.Flags().SetFlag("story", true);
    vars.Flags().SetFlag("local", true);
    vars.Scripts().Apply("v", "", "1");
    vars.Scripts().Apply("_temp:k", "", "2");
    vars.Roster().AddMoney(500);
    vars.SetPosition("Fordwick");
    vars.SetStage("Act 1");
    vars.SetMonsterLevel(4);
    vars.Roster().SetItemCount(3, 150);
    // 150 is capped at 99.
    EXPECT_EQ(vars.Roster().ItemCount(3), 99);
    vars.Roster().Members()[1] = EmptyPason();
    vars.Roster().HiddenMembers()[2] = EmptyPason();
    vars.Roster().Parties().emplace_back();
    vars.Roster().Stock().Append("Pell", 0, 0);
    uint32_t changes = vars.ChangeCount();

    vars.Clear();
    // Clear counts as a change.
    EXPECT_GT(vars.ChangeCount(), changes);
    EXPECT_FALSE(vars.Flags().TestFlag("story"));
    EXPECT_FALSE(vars.Flags().TestFlag("local"));
    EXPECT_TRUE(vars.Scripts().Variables().empty());
    EXPECT_EQ(vars.Roster().Money(), 0);
    EXPECT_EQ(vars.Position(), "");
    EXPECT_TRUE(vars.Roster().Inventory().empty());
    EXPECT_TRUE(vars.Roster().Members().empty());
    EXPECT_TRUE(vars.Roster().Parties().empty());
    EXPECT_EQ(vars.Roster().Stock().Count(), 0);
    // Kept: the flag table, the settings, the locks, the monster level, the stage, hidden members
    // and temporaries.
    vars.Flags().SetFlag("story", true);
    // Setting story again still lands on byte 1 bit 2, so the flag numbering survived Clear.
    EXPECT_EQ(vars.Persistent().globalFlags[1], 0x04);
    EXPECT_EQ(vars.Roster().MaxPaty(), 3);
    EXPECT_TRUE(vars.Roster().IsLocked("Aldric"));
    EXPECT_EQ(vars.MonsterLevel(), 4);
    EXPECT_EQ(vars.Stage(), "Act 1");
    EXPECT_EQ(vars.Roster().HiddenMembers().size(), 1u);
    // The temporary still holds 2, stored as a number by the empty operator.
    EXPECT_EQ(vars.Scripts().GetValue("_temp:k"), GameValue::Number(2));
}

TEST_F(Variables, PositionKeepsFifteenBytesAtACharacterBoundary) {
    vars.SetPosition("Castle of the Northern Watch");
    EXPECT_EQ(vars.Position(), "Castle of the N");
    vars.SetPosition("Châteaux-Lumière"); // "è" would take bytes 15 and 16
    // â takes two bytes, so "Châteaux-Lumi" is 14 bytes; è would need bytes 15 and 16 and is
    // dropped whole rather than split.
    EXPECT_EQ(vars.Position(), "Châteaux-Lumi");
    // Past the first 16 bytes the array holds only zeros after both names were written.
    for (size_t i = 16; i < PersistentBlock::PositionSize; ++i)
        EXPECT_EQ(vars.Persistent().position[i], 0);
}

// The saved block is spread over the parts (position and counters, the roster's money, the global
// flag bits) and gathered back the same; what a block cannot hold is bounded on the way in.
TEST_F(Variables, ThePersistentBlockGoesIntoThePartsAndComesBackTheSame) {
    PersistentBlock block{};
    std::memcpy(block.position, "Millbrook", 9);
    block.money = 4321;
    block.battleTime = 12.5;
    block.bestCombo = 9;
    block.playSeconds = 3725;
    block.globalFlags[0] = 0x06;
    block.globalFlags[255] = 0x80;
    vars.SetPersistent(block);
    EXPECT_EQ(vars.Position(), "Millbrook");
    EXPECT_EQ(vars.Roster().Money(), 4321);
    EXPECT_EQ(vars.Scripts().GetValue("_money"), GameValue::Integer(4321));
    EXPECT_EQ(vars.BattleTime(), 12.5);
    EXPECT_EQ(vars.BestCombo(), 9);
    EXPECT_EQ(vars.PlayTime(), 3725.0);
    const PersistentBlock back = vars.Persistent();
    // The block gathered back must match byte for byte what was spread out.
    EXPECT_EQ(std::memcmp(&back, &block, sizeof block), 0);

    PersistentBlock wild{};
    std::memset(wild.position, 'x', sizeof wild.position); // no terminating zero
    wild.money = -5;
    wild.playSeconds = 0xFFFFFFFFu;
    vars.SetPersistent(wild);
    // Without a terminator the name is read only up to its 15 bytes.
    EXPECT_EQ(vars.Position(), std::string(15, 'x'));
    // Negative money becomes 0.
    EXPECT_EQ(vars.Roster().Money(), 0);
    // Play time grows by frames, never past what the block holds, and ignores nonsense amounts.
    for (double nonsense : {-5.0, std::nan(""), HUGE_VAL})
        vars.AddPlayTime(nonsense);
    vars.AddPlayTime(30.0);
    // 0xFFFFFFFF is the largest 32-bit count, so adding 30 seconds leaves it there; the three
    // nonsense amounts added nothing.
    EXPECT_EQ(vars.Persistent().playSeconds, 0xFFFFFFFFu);
    vars.Clear();
    vars.AddPlayTime(0.75);
    vars.AddPlayTime(0.5);
    // Clear reset the play time. 0.75 + 0.5 = 1.25 gives 1 whole second, so fractions add up
    // across calls instead of each being dropped.
    EXPECT_EQ(vars.Persistent().playSeconds, 1u);
    wild.money = 2147483647;
    vars.SetPersistent(wild);
    // The largest 32-bit money is capped at MaxMoney on the way in.
    EXPECT_EQ(vars.Roster().Money(), RosterState::MaxMoney);
}

TEST_F(Variables, ItemCountsStayWithinOneToNinetyNine) {
    vars.Roster().SetItemCount(7, 5);
    EXPECT_EQ(vars.Roster().ItemCount(7), 5);
    vars.Roster().SetItemCount(7, 1000);
    EXPECT_EQ(vars.Roster().ItemCount(7), 99);
    vars.Roster().SetItemCount(7, 0);
    // A count of 0 removes the entry rather than storing zero; a negative count for a new item
    // adds nothing.
    EXPECT_EQ(vars.Roster().Inventory().count(7), 0u);
    vars.Roster().SetItemCount(8, -3);
    EXPECT_TRUE(vars.Roster().Inventory().empty());
}

TEST_F(Variables, DumpListsFlagsVariablesMoneyAndRoster) {
    vars.Flags().SetFlag("m_world", true);
    vars.Scripts().Apply("count", "", "3");
    vars.Scripts().Apply("who", "", "Pell");
    vars.Roster().AddMoney(42);
    Pason p = EmptyPason();
    p.SetName("Pell");
    p.SetJobName("Archer");
    p.level = 4;
    p.exp = 17;
    vars.Roster().Members()[5] = p;
    vars.Roster().Parties().emplace_back();
    vars.Roster().Parties()[0].Append("Pell", 0, 0);
    JsonWriter json;
    // WriteDump adds its members into an object the caller has opened, so the test opens and
    // closes one around it, and Complete confirms the result is balanced.
    json.BeginObject();
    vars.WriteDump(json);
    json.EndObject();
    ASSERT_TRUE(json.Complete());
    std::string text = json.Str();
    // Pieces are found by substring, so only their presence and form are checked, not their order;
    // count, set from "3", is written as the number 3.
    for (const char* part :
         {R"("flags": [)", R"("m_world")", R"("count": 3)", R"("who": "Pell")", R"("money": 42)",
          R"("name": "Pell")", R"("job": "Archer")", R"("level": 4)", R"("exp": 17)", R"("parties": [)"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

} // namespace
} // namespace banneret
