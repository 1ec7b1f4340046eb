#include <gtest/gtest.h>

#include <cmath>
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
    void SetUp() override { SetSystemMessageSink(&messages); }
    void TearDown() override { SetSystemMessageSink(nullptr); }

    std::string FlagFile() const { return (test::FixtureDir() / "game" / "GlobalFlg.xml").string(); }

    GameVariables vars;
    RecordingMessages messages;
};

TEST_F(Variables, GlobalFlagNumbersComeFromTheFileAndTheFirstEntryWins) {
    vars.LoadGlobalFlags(FlagFile());
    EXPECT_TRUE(vars.SetFlag("story", true));
    // "no" 10: bit 2 of global byte 1, whatever the later entry with 3 says.
    EXPECT_EQ(vars.Persistent().globalFlags[1], 0x04);
    EXPECT_EQ(vars.Persistent().globalFlags[0], 0x00);
    EXPECT_TRUE(vars.TestFlag("story"));
    EXPECT_TRUE(vars.SetFlag("last", true));
    EXPECT_EQ(vars.Persistent().globalFlags[255], 0x80);
    // 2048 is beyond the bits: it cannot be set and tests false.
    EXPECT_FALSE(vars.SetFlag("beyond", true));
    EXPECT_FALSE(vars.TestFlag("beyond"));
    // "no" 0 and negative numbers are local flags.
    EXPECT_TRUE(vars.SetFlag("zero", true));
    EXPECT_TRUE(vars.SetFlag("negative", true));
    uint8_t any = 0;
    for (uint8_t b : vars.Persistent().globalFlags)
        any |= b;
    EXPECT_EQ(any, 0x04 | 0x80);
    EXPECT_TRUE(vars.TestFlag("zero"));
    EXPECT_EQ(vars.SetFlagNames(), (std::vector<std::string>{"last", "negative", "story", "zero"}));
    vars.SetFlag("story", false);
    EXPECT_EQ(vars.Persistent().globalFlags[1], 0x00);
}

TEST_F(Variables, MissingFlagFileLeavesEveryFlagLocal) {
    vars.LoadGlobalFlags((test::FixtureDir() / "game" / "NoSuchFlags.xml").string());
    EXPECT_TRUE(vars.SetFlag("story", true));
    for (uint8_t b : vars.Persistent().globalFlags)
        EXPECT_EQ(b, 0);
    EXPECT_TRUE(vars.TestFlag("story"));
}

TEST_F(Variables, LocalFlagsAreNumberedOnFirstSetOnlyAndStopAt2048) {
    EXPECT_FALSE(vars.TestFlag("never"));
    // Testing did not number "never": 2047 fresh names still fit (numbers 1 .. 2047).
    for (int i = 1; i <= 2047; ++i)
        ASSERT_TRUE(vars.SetFlag("f" + std::to_string(i), true)) << i;
    EXPECT_FALSE(vars.SetFlag("one_too_many", true));
    EXPECT_FALSE(vars.TestFlag("one_too_many"));
    EXPECT_FALSE(vars.TestFlag("never"));
}

TEST_F(Variables, FlagListsTestEveryName) {
    vars.SetFlag("a", true);
    struct Case {
        const char* list;
        bool state;
        bool expected;
    } cases[] = {
        {"", true, true},      {"", false, true},    {"a", true, true},     {"a/b", true, false},
        {"b/a", false, false}, {"b/c", false, true}, {"a//a", true, false}, // the empty name is a flag too
        {"a/a", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vars.TestFlags(c.list, c.state), c.expected) << '"' << c.list << "\" " << c.state;
}

TEST_F(Variables, ModeChangeLeavesOnlyTheModeFlagAmongLocalFlags) {
    vars.LoadGlobalFlags(FlagFile());
    vars.SetFlag("story", true);
    vars.SetFlag("m_world", true);
    vars.SetFlag("talked", true);
    // What the application does on a change to battle mode.
    vars.ClearLocalFlags();
    vars.SetFlag("m_battle", true);
    EXPECT_EQ(vars.SetFlagNames(), (std::vector<std::string>{"m_battle", "story"}));
}

TEST_F(Variables, OperatorsFollowTheTable) {
    struct Case {
        const char* before; // operand that first sets the variable ("" op), or nullptr for a new one
        const char* op;
        const char* operand;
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
        GameVariables v;
        if (c.before) {
            ASSERT_TRUE(v.Apply("x", "", c.before));
        }
        EXPECT_EQ(v.Apply("x", c.op, c.operand), c.result) << c.before << ' ' << c.op << ' ' << c.operand;
        EXPECT_EQ(v.GetValue("x"), c.after) << c.before << ' ' << c.op << ' ' << c.operand;
    }
}

TEST_F(Variables, TextEqualityUsesTheOperandAsWritten) {
    vars.Apply("t", "", "");
    // The empty operand is text, so "" holds an empty text; two empty texts are equal.
    EXPECT_TRUE(vars.GetValue("t").IsText());
    EXPECT_TRUE(vars.Apply("t", "=", ""));
    // A numeric-looking text target is compared with the operand's text, not its number.
    GameValue target = GameValue::Text("007");
    EXPECT_TRUE(GameVariables::ApplyOperator(target, "=", "007"));
    EXPECT_FALSE(GameVariables::ApplyOperator(target, "=", "7"));
}

TEST_F(Variables, ThreeDecimalComparisonDoesNotOverflowAndNaNIsUnequal) {
    float big = std::numeric_limits<float>::max();
    GameValue target = GameValue::Number(big);
    // Scaled in 32 bits, both would saturate to the same integer.
    EXPECT_FALSE(GameVariables::ApplyOperator(target, "=", "3e38"));
    EXPECT_TRUE(GameVariables::ApplyOperator(target, "=", "3.4028234663852886e38"));
    GameValue five = GameValue::Number(5e6f);
    EXPECT_FALSE(GameVariables::ApplyOperator(five, "=", "5000001"));
    GameValue nan = GameValue::Number(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(GameVariables::ApplyOperator(nan, "=", "0"));
    GameValue negative = GameValue::Number(-2.5f);
    EXPECT_TRUE(GameVariables::ApplyOperator(negative, "=", "-2.5"));
}

TEST_F(Variables, SystemVariablesAreReadOnlyCopies) {
    vars.AddMoney(150);
    EXPECT_TRUE(vars.Apply("_money", "+", "100"));
    EXPECT_EQ(vars.Money(), 150);
    EXPECT_TRUE(vars.Apply("_money", "rd", "100"));
    EXPECT_FALSE(vars.Apply("_money", "ld", "100"));
    EXPECT_TRUE(vars.Apply("_money", "=", "150"));
    EXPECT_TRUE(vars.Apply("_money", "", "0"));
    EXPECT_EQ(vars.Money(), 150);
    EXPECT_TRUE(vars.Variables().empty());
    EXPECT_EQ(vars.GetValue("_money"), GameValue::Integer(150));
    // Large money keeps its digits in its text form.
    vars.AddMoney(99999999);
    EXPECT_EQ(vars.ResolveReference("=_money"), "99999999");

    vars.SetPosition("Fordwick");
    vars.SetStage("Chapter 2");
    vars.SetMonsterLevel(7);
    vars.RaiseBestCombo(12);
    vars.AddBattleTime(1500.5);
    EXPECT_EQ(vars.GetValue("_nowpos"), GameValue::Text("Fordwick"));
    EXPECT_EQ(vars.GetValue("_stage"), GameValue::Text("Chapter 2"));
    EXPECT_EQ(vars.GetValue("_monlev"), GameValue::Integer(7));
    EXPECT_EQ(vars.GetValue("_maxcombo"), GameValue::Integer(12));
    EXPECT_EQ(vars.GetValue("_battime"), GameValue::Double(1500.5));
    EXPECT_TRUE(vars.GetValue("_unknown").IsEmpty());
    EXPECT_TRUE(vars.Apply("_stage", "=", "Chapter 2"));
    for (int i = 0; i < 50; ++i) {
        GameValue r = vars.GetValue("_rnd");
        ASSERT_TRUE(r.IsNumber());
        ASSERT_GE(r.AsNumber(), 0.0f);
        ASSERT_LE(r.AsNumber(), 1.0f);
    }
}

TEST_F(Variables, LastAndTemporaries) {
    vars.Apply("gold", "", "12");
    vars.Apply("name", "", "Maren");
    EXPECT_EQ(vars.GetValue("_last"), GameValue::Text("Maren"));
    vars.Apply("gold", "+", "1");
    EXPECT_EQ(vars.GetValue("_last"), GameValue::Number(13));
    // "_temp" + one separator + key; reading creates the temporary empty.
    EXPECT_TRUE(vars.GetValue("_temp:count").IsEmpty());
    EXPECT_EQ(vars.Temporaries().count("count"), 1u);
    EXPECT_TRUE(vars.Apply("_temp:count", "+", "2"));
    EXPECT_TRUE(vars.Apply("_temp.count", "+", "3")); // the separator is the script's choice
    EXPECT_EQ(vars.GetValue("_temp/count"), GameValue::Number(5));
    // Shorter names are the empty key, not a fault.
    EXPECT_TRUE(vars.Apply("_temp", "", "a"));
    EXPECT_EQ(vars.GetValue("_temp_"), GameValue::Text("a"));
    EXPECT_EQ(vars.Temporaries().count(""), 1u);
    EXPECT_EQ(vars.LastVariableName(), "gold");
    EXPECT_FALSE(vars.Apply("", "", "1"));
}

TEST_F(Variables, ReferencesAreResolved) {
    vars.Apply("who", "", "Tam");
    vars.Apply("n", "", "2.5");
    EXPECT_EQ(vars.ResolveReference("=who"), "Tam");
    EXPECT_EQ(vars.ResolveReference("=n"), "2.5");
    EXPECT_EQ(vars.ResolveReference("="), "=");
    EXPECT_EQ(vars.ResolveReference("who"), "who");
    EXPECT_EQ(vars.ResolveReference("=nobody"), "");
    // Arithmetic resolves its operand once more; the empty operator takes it as it comes.
    EXPECT_TRUE(vars.Apply("sum", "+", "=n"));
    EXPECT_EQ(vars.GetValue("sum"), GameValue::Number(2.5f));
    EXPECT_TRUE(vars.Apply("raw", "", "=n"));
    EXPECT_EQ(vars.GetValue("raw"), GameValue::Text("=n"));
    EXPECT_TRUE(vars.Apply("eq", "+", "="));
    EXPECT_EQ(vars.GetValue("eq"), GameValue::Text("="));
}

TEST_F(Variables, ParamValuesOfTheStore) {
    using Tokens = std::vector<std::string>;
    GameValue out;
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(vars.ParamValue(Tokens{"param", "rnd", "pick", "red", "green", "blue"}, out));
        ASSERT_TRUE(vars.AssignParam("pick", out));
        seen.insert(vars.GetValue("pick").AsText());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"red", "green", "blue"}));
    EXPECT_FALSE(vars.ParamValue(Tokens{"param", "rnd", "pick"}, out));
    EXPECT_FALSE(vars.AssignParam("", GameValue::Text("x")));

    auto person = [](const char* name, int32_t kills) {
        Pason p = EmptyPason();
        p.SetName(name);
        p.kill = kills;
        return p;
    };
    vars.Members()[4] = person("Pell", 7);
    vars.Members()[2] = person("Hedda", 3);
    vars.Members()[9] = person("Corwin", 9);
    vars.Members()[1] = person("Tam", 7);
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
    vars.Parties().resize(2);
    vars.Parties()[1].Append("Pell", 0, 0);
    vars.Stock().Append("Hedda", 0, 0);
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
    vars.Apply("target", "", "gold");
    ASSERT_TRUE(vars.AssignParam("copy", GameValue::Text("=target")));
    EXPECT_EQ(vars.GetValue("copy"), GameValue::Text("gold"));
    ASSERT_TRUE(vars.AssignParam("n", GameValue::Integer(12)));
    EXPECT_EQ(vars.GetValue("n"), GameValue::Number(12));
}

TEST_F(Variables, MoneyStaysWithinItsRange) {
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
        v.AddMoney(c.start);
        EXPECT_EQ(v.AddMoney(c.delta), c.expected) << c.start << " + " << c.delta;
        EXPECT_EQ(v.Money(), c.expected);
    }
}

TEST_F(Variables, PayRefusesWithPoorMoney) {
    vars.AddMoney(100);
    uint32_t changes = vars.ChangeCount();
    EXPECT_FALSE(vars.Pay(101));
    EXPECT_EQ(vars.Money(), 100);
    EXPECT_EQ(vars.ChangeCount(), changes);
    EXPECT_EQ(messages.keys, std::vector<std::string>{"poormoney"});
    EXPECT_TRUE(vars.Pay(100));
    EXPECT_EQ(vars.Money(), 0);
    EXPECT_GT(vars.ChangeCount(), changes);
    EXPECT_EQ(messages.keys.size(), 1u);
}

TEST_F(Variables, SettingsHaveDefaultsAndRefuseBadValues) {
    EXPECT_EQ(vars.MoneyLabel(), "E");
    EXPECT_EQ(vars.MaxPaty(), 8);
    EXPECT_EQ(vars.MaxMember(), 8);
    EXPECT_EQ(vars.MaxStock(), 20);
    EXPECT_EQ(vars.EmpPrice(), 1000);
    XmlNode section;
    ASSERT_TRUE(Succeeded(section.LoadText(
        R"(<GameData money="G" maxpaty="3" maxmember="-2" maxstock="many" empprice="250" lock="Aldric//Tam"/>)")));
    testing::internal::CaptureStderr();
    vars.ReadSettings(section);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("maxmember"), std::string::npos) << err;
    EXPECT_NE(err.find("maxstock"), std::string::npos) << err;
    EXPECT_EQ(vars.MoneyLabel(), "G");
    EXPECT_EQ(vars.MaxPaty(), 3);
    EXPECT_EQ(vars.MaxMember(), 8);
    EXPECT_EQ(vars.MaxStock(), 20);
    EXPECT_EQ(vars.EmpPrice(), 250);
    EXPECT_TRUE(vars.IsLocked("Aldric"));
    EXPECT_TRUE(vars.IsLocked("Tam"));
    EXPECT_EQ(vars.LockedMembers().size(), 2u);
    EXPECT_FALSE(vars.SetMaxPaty(0));
    EXPECT_TRUE(vars.SetMaxMember(1));
    EXPECT_EQ(vars.MaxMember(), 1);
}

TEST_F(Variables, ClearEmptiesTheGameButKeepsTablesAndSettings) {
    vars.LoadGlobalFlags(FlagFile());
    XmlNode section;
    ASSERT_TRUE(Succeeded(section.LoadText(R"(<GameData maxpaty="3" lock="Aldric"/>)")));
    vars.ReadSettings(section);
    vars.SetFlag("story", true);
    vars.SetFlag("local", true);
    vars.Apply("v", "", "1");
    vars.Apply("_temp:k", "", "2");
    vars.AddMoney(500);
    vars.SetPosition("Fordwick");
    vars.SetStage("Act 1");
    vars.SetMonsterLevel(4);
    vars.SetItemCount(3, 150);
    EXPECT_EQ(vars.ItemCount(3), 99);
    vars.Members()[1] = EmptyPason();
    vars.HiddenMembers()[2] = EmptyPason();
    vars.Parties().emplace_back();
    vars.Stock().Append("Pell", 0, 0);
    uint32_t changes = vars.ChangeCount();

    vars.Clear();
    EXPECT_GT(vars.ChangeCount(), changes);
    EXPECT_FALSE(vars.TestFlag("story"));
    EXPECT_FALSE(vars.TestFlag("local"));
    EXPECT_TRUE(vars.Variables().empty());
    EXPECT_EQ(vars.Money(), 0);
    EXPECT_EQ(vars.Position(), "");
    EXPECT_TRUE(vars.Inventory().empty());
    EXPECT_TRUE(vars.Members().empty());
    EXPECT_TRUE(vars.Parties().empty());
    EXPECT_EQ(vars.Stock().Count(), 0);
    // Kept: the flag table, the settings, the locks, the monster level, the stage, hidden members
    // and temporaries.
    vars.SetFlag("story", true);
    EXPECT_EQ(vars.Persistent().globalFlags[1], 0x04);
    EXPECT_EQ(vars.MaxPaty(), 3);
    EXPECT_TRUE(vars.IsLocked("Aldric"));
    EXPECT_EQ(vars.MonsterLevel(), 4);
    EXPECT_EQ(vars.Stage(), "Act 1");
    EXPECT_EQ(vars.HiddenMembers().size(), 1u);
    EXPECT_EQ(vars.GetValue("_temp:k"), GameValue::Number(2));
}

TEST_F(Variables, PositionKeepsFifteenBytesAtACharacterBoundary) {
    vars.SetPosition("Castle of the Northern Watch");
    EXPECT_EQ(vars.Position(), "Castle of the N");
    vars.SetPosition("Châteaux-Lumière"); // "è" would take bytes 15 and 16
    EXPECT_EQ(vars.Position(), "Châteaux-Lumi");
    for (size_t i = 16; i < PersistentBlock::PositionSize; ++i)
        EXPECT_EQ(vars.Persistent().position[i], 0);
}

TEST_F(Variables, ItemCountsStayWithinOneToNinetyNine) {
    vars.SetItemCount(7, 5);
    EXPECT_EQ(vars.ItemCount(7), 5);
    vars.SetItemCount(7, 1000);
    EXPECT_EQ(vars.ItemCount(7), 99);
    vars.SetItemCount(7, 0);
    EXPECT_EQ(vars.Inventory().count(7), 0u);
    vars.SetItemCount(8, -3);
    EXPECT_TRUE(vars.Inventory().empty());
}

TEST_F(Variables, DumpListsFlagsVariablesMoneyAndRoster) {
    vars.SetFlag("m_world", true);
    vars.Apply("count", "", "3");
    vars.Apply("who", "", "Pell");
    vars.AddMoney(42);
    Pason p = EmptyPason();
    p.SetName("Pell");
    p.SetJobName("Archer");
    p.level = 4;
    p.exp = 17;
    vars.Members()[5] = p;
    vars.Parties().emplace_back();
    vars.Parties()[0].Append("Pell", 0, 0);
    JsonWriter json;
    json.BeginObject();
    vars.WriteDump(json);
    json.EndObject();
    ASSERT_TRUE(json.Complete());
    std::string text = json.Str();
    for (const char* part :
         {R"("flags": [)", R"("m_world")", R"("count": 3)", R"("who": "Pell")", R"("money": 42)",
          R"("name": "Pell")", R"("job": "Archer")", R"("level": 4)", R"("exp": 17)", R"("parties": [)"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

} // namespace
} // namespace banneret
