// The battle's rewards: their arithmetic, a single payment, the result lines, the "Result" command
// and its window, and the "param" figures.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/BattleCommands.h"
#include "battle/ResultWindow.h"
#include "data/Labels.h"
#include "event/CommandString.h"
#include "event/EventManager.h"
#include "ui/GameWindowManager.h"

namespace banneret::test {
namespace {

// Adds a window manager, and the manager itself, to the event context so that Result can open its
// window. It also gives the roster 10000 money before the payment checks.
class BattleRewardTest : public BattleGame {
protected:
    void SetUp() override {
        BattleGame::SetUp();
        ClearLabelOverrides();
        WindowHost host;
        host.variables = &vars;
        host.items = &items;
        windows.SetHost(host);
        EventContext c;
        c.variables = &vars;
        c.rules = rules.get();
        c.items = &items;
        c.windows = &windows;
        c.events = &events;
        events.SetContext(c);
        RegisterBattleEvents(events, field);
        vars.Roster().AddMoney(10000);
    }
    // Windows are cleared before the base TearDown leaves the field.
    void TearDown() override {
        windows.ClearAll();
        BattleGame::TearDown();
    }
    static XmlNode Element(const std::string& xml) {
        XmlNode doc;
        EXPECT_TRUE(Succeeded(doc.LoadText(xml))) << xml;
        return doc;
    }
    bool Run(const std::string& xml) { return events.ExecuteElement(Element(xml)); }
    // `n` units of `side` knocked out, in one party with the money factor `factor`.
    void Fall(const std::string& side, int n, float factor = 1) {
        // Army returns null for an empty member list, which would trip the ASSERT below.
        if (n == 0)
            return;
        BattleParty* party = Army(side, 0, side == "user" ? 500.0f : 0.0f,
                                  std::vector<std::string>(n, side == "user" ? "Bert" : "Ann"),
                                  "money=\"" + std::to_string(factor) + "\"");
        ASSERT_NE(party, nullptr);
        // The loop walks a copy of the members, so it does not depend on the party's own list
        // while units fall.
        const std::vector<Ref<BattleUnit>> members = party->Members();
        for (const Ref<BattleUnit>& unit : members)
            unit->TakeHit(field, 1e6f, 0, {0, 1});
    }
    std::string Param(const std::string& command) {
        EXPECT_TRUE(RunCommandString("param/" + command, events.Context())) << command;
        std::string text;
        vars.Scripts().GetValue("out").ToText(text);
        return text;
    }
    // Returns null when no window named "Result" is open or the window found is not a
    // ResultWindow.
    ResultWindow* Shown() { return dynamic_cast<ResultWindow*>(windows.FindWindow("Result")); }

    GameWindowManager windows;
    EventManager events;
};

// At level 3 each fallen enemy gives 100 × 3 = 300 KO, and each fallen user costs 300 × 3. In the
// fourth case, 2 enemies × 100 × rate 1.5 × level 2 = 600, with medical set to rate 0. In the
// fifth, 100 × 0.5 = 50 per unit × 3 = 150. In the last, a rate of 1e30 is ignored and the plain
// 100 is kept.
TEST_F(BattleRewardTest, KoBonusAndMedicalFollowTheMonsterLevelAndTheRates) {
    struct Case {
        int32_t monlev;
        const char* result; // attributes of a "Result" element set before paying
        int enemies, users;
        float factor;
        int32_t ko, medical;
    } cases[] = {
        {3, "", 2, 0, 1.0f, 600, 0},                        // 300 per default enemy
        {3, "", 0, 2, 1.0f, 0, -1800},                      // the player pays 300 x 3 per fallen unit
        {1, "", 1, 1, 1.0f, 100, -300},                     // the rates without a level
        {2, R"(ko="1.5" medical="0")", 2, 1, 1.0f, 600, 0}, // rates times the level
        {1, "", 3, 0, 0.5f, 150, 0},                        // the party's factor, truncated per unit
        {1, R"(ko="1e30")", 1, 0, 1.0f, 100, 0},            // an unusable rate is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "monlev " << c.monlev << " " << c.result << " factor " << c.factor);
        // Reset restarts the side counts and the reward state for each case.
        field.Reset();
        vars.SetMonsterLevel(c.monlev);
        Fall("enemy", c.enemies, c.factor);
        Fall("user", c.users);
        // An empty string means no Result element is run.
        if (*c.result) {
            EXPECT_TRUE(Run(std::string("<Result ") + c.result + "/>"));
        }
        const ResultFigures f = field.ResultNow();
        EXPECT_EQ(f.ko, c.ko);
        EXPECT_EQ(f.medical, c.medical);
        const int32_t before = vars.Roster().Money();
        EXPECT_TRUE(field.PayReward());
        // Payment adds KO and medical to the roster's money.
        EXPECT_EQ(vars.Roster().Money(), before + c.ko + c.medical);
    }
}

TEST_F(BattleRewardTest, RewardsArePaidOnceUntilTheNextBattle) {
    vars.SetMonsterLevel(1);
    Fall("enemy", 2);
    // Bonuses add up to 50 + 25 = 75, and each Result element adds one item.
    EXPECT_TRUE(Run(R"(<Result bonus="50" item="3"/>)"));
    EXPECT_TRUE(Run(R"(<Result bonus="25" item="4"/>)"));
    for (int i = 0; i < 30; ++i)
        field.Step();
    const double battleMs = field.Total();
    ASSERT_GT(battleMs, 0);
    const int32_t before = vars.Roster().Money();
    // Through the script: <UserData><Get result="1"/></UserData> pays.
    EXPECT_TRUE(Run(R"(<UserData><Get result="1"/></UserData>)"));
    // Two enemies give 200 KO, and the bonuses add 75 more.
    EXPECT_EQ(vars.Roster().Money(), before + 200 + 75);
    EXPECT_EQ(vars.Roster().ItemCount(3), 1);
    EXPECT_EQ(vars.Roster().ItemCount(4), 1);
    EXPECT_DOUBLE_EQ(vars.BattleTime(), battleMs);
    EXPECT_TRUE(field.Reward().Paid());
    // The figures paid stay readable; a second payment adds nothing.
    EXPECT_EQ(Param("batresult/out/bonus"), "75");
    // Once paid, PayReward returns false, and the script path adds neither money, items nor battle
    // time.
    EXPECT_FALSE(field.PayReward());
    EXPECT_TRUE(Run(R"(<UserData><Get result="1"/></UserData>)"));
    EXPECT_EQ(vars.Roster().Money(), before + 275);
    EXPECT_EQ(vars.Roster().ItemCount(3), 1);
    EXPECT_DOUBLE_EQ(vars.BattleTime(), battleMs);
    // A new battle pays again.
    field.Reset();
    EXPECT_FALSE(field.Reward().Paid());
    EXPECT_EQ(Param("batresult/out/bonus"), "0");
    Fall("enemy", 1);
    EXPECT_TRUE(field.PayReward());
    EXPECT_EQ(vars.Roster().Money(), before + 375);
}

TEST_F(BattleRewardTest, OnlyAFoesComboCountsAsTheBestCombo) {
    // Each side's unit is hit three times while stunned; only the enemy's combo is the player's feat.
    for (const char* side : {"user", "enemy"}) {
        SCOPED_TRACE(side);
        field.Reset();
        BattleParty* party = Army(side, 0, 0, {std::string(side) == "user" ? "Bert" : "Ann"});
        ASSERT_NE(party, nullptr);
        BattleUnit& unit = *party->Members().front();
        // Each hit here carries 200 and the unit stays in Hit, so four hits give a combo of 3.
        for (int i = 0; i < 4; ++i)
            unit.TakeHit(field, 1, 200, {0, 1});
        ASSERT_EQ(unit.Combo(), 3);
        // The combo is judged only once the Hit state ends, so the loop steps until it does, up to
        // 100 steps.
        for (int i = 0; i < 100 && unit.State() == UnitState::Hit; ++i)
            field.Step();
        ASSERT_NE(unit.State(), UnitState::Hit);
        EXPECT_EQ(field.BestCombo(), std::string(side) == "user" ? 0 : 3);
    }
    // The variables keep the enemy's combo of 3 after the loop.
    EXPECT_EQ(vars.BestCombo(), 3);
}

TEST_F(BattleRewardTest, UnknownRewardItemsAreSkipped) {
    // An unknown item id is reported on stderr with its number. A negative id is dropped, and only
    // item 5 is kept.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Run(R"(<Result item="999"/>)"));
    EXPECT_TRUE(Run(R"(<Result item="-2"/>)"));
    EXPECT_TRUE(Run(R"(<Result item="5"/>)"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("999"), std::string::npos);
    EXPECT_EQ(field.Reward().WonItems(), std::vector<int32_t>{5});
    EXPECT_TRUE(field.PayReward());
    EXPECT_EQ(vars.Roster().ItemCount(999), 0);
    EXPECT_EQ(vars.Roster().ItemCount(5), 1);
}

// Each line is a label, four spaces and the number, plus the currency and a space. Combo has no
// currency. A msg replaces the label and is copied as is. Items become one name per line, and
// unknown ids such as 999 are left out. An unknown type gives an empty line.
TEST_F(BattleRewardTest, ResultLinesByType) {
    ResultFigures f;
    f.medical = -900;
    f.ko = 120;
    f.bonus = 0;
    f.combo = 7;
    f.items = {5, 999, 3};
    struct Case {
        const char* child;
        const char* line;
    } cases[] = {
        {R"(<Result type="ko"/>)", "KO Bounus    120 E "},
        {R"(<Result type="medical"/>)", "Medical    -900 E "},
        {R"(<Result type="bonus"/>)", ""}, // a zero bonus has no line
        {R"(<Result type="combo"/>)", "MaxCombo    7 "},
        {R"(<Result type="combo" msg="Chain "/>)", "Chain    7 "},
        {R"(<Result type="ko" msg="100% %s %d"/>)", "100% %s %d    120 E "}, // copied, never a format
        {R"(<Result type="msg" msg="Well fought"/>)", "Well fought"},
        {R"(<Result type="items"/>)", "Bow \nGreat Sword "},
        {R"(<Result type="other" msg="x"/>)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultLine(Element(c.child), f, "E", &items), c.line) << c.child;
    f.bonus = 40;
    // A nonzero bonus gets its line.
    EXPECT_EQ(ResultLine(Element(R"(<Result type="bonus"/>)"), f, "E", &items), "Bounus     40 E ");
}

TEST_F(BattleRewardTest, TheResultCommandOpensASnapshotWindowThatWaits) {
    vars.SetMonsterLevel(1);
    Fall("enemy", 1);
    // A rate change without msg opens no window; KO becomes 100 × 1.2 = 120.
    EXPECT_TRUE(Run(R"(<Result ko="1.2"/>)"));
    EXPECT_EQ(windows.WindowCount(), 0) << "no msg, no window";
    // The text is the msg followed by one line per child. The zero bonus adds no line.
    EXPECT_TRUE(Run(
        R"(<Result msg="Victory" wait="1" life="-1"><Result type="ko"/><Result type="bonus"/></Result>)"));
    ResultWindow* window = Shown();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Text(), "Victory\nKO Bounus    120 E ");
    EXPECT_TRUE(windows.HasMessageWindow());
    // Later changes do not reach the open window.
    Fall("enemy", 1);
    EXPECT_TRUE(Run(R"(<Result bonus="10"/>)"));
    EXPECT_EQ(window->Figures().ko, 120);
    EXPECT_EQ(window->Text(), "Victory\nKO Bounus    120 E ");
    windows.ClearAll();
    // Lines asked for, none given: nothing opens.
    EXPECT_FALSE(Run(R"(<Result msg="Spoils"><Result type="items"/></Result>)"));
    EXPECT_EQ(windows.WindowCount(), 0);
}

TEST_F(BattleRewardTest, ParamReadsTheResultFigures) {
    // At level 2, one fallen user costs 300 × 2 = 600. With no enemies KO is 0, and an unknown
    // field name fails.
    vars.SetMonsterLevel(2);
    Fall("user", 1);
    EXPECT_TRUE(Run(R"(<Result bonus="30"/>)"));
    EXPECT_EQ(Param("batresult/out/medical"), "-600");
    EXPECT_EQ(Param("batresult/out/bonus"), "30");
    EXPECT_EQ(Param("batresult/out/ko"), "0");
    EXPECT_FALSE(RunCommandString("param/batresult/out/other", events.Context()));
}

} // namespace
} // namespace banneret::test
