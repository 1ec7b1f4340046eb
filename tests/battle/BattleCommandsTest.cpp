/*
 * Tests the battle script commands once they are registered on an EventManager. XML elements such
 * as Move and Bat go through ExecuteElement. Command strings such as "param/..." and "battle/..."
 * go through RunCommandString with the same context. Because the fixture points that context at
 * its own variables, rules and items before registering, every command acts on the fixture's
 * field. Param reads its answer back from the script variable "out".
 */
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/BattleCommands.h"
#include "event/CommandString.h"
#include "event/EventManager.h"

namespace banneret::test {
namespace {

class BattleCommandsTest : public BattleGame {
protected:
    void SetUp() override {
        // The base SetUp creates `rules`, so it must run before `rules.get()` is copied into the
        // context.
        BattleGame::SetUp();
        EventContext c;
        c.variables = &vars;
        c.rules = rules.get();
        c.items = &items;
        events.SetContext(c);
        RegisterBattleEvents(events, field);
    }
    // A malformed literal fails the test through the EXPECT. The return value says whether the
    // manager accepted the element, which is how the tests check rejected commands.
    bool Run(const std::string& xml) {
        XmlNode doc;
        EXPECT_TRUE(Succeeded(doc.LoadText(xml))) << xml;
        return events.ExecuteElement(doc);
    }
    // Every caller names "out" as the target variable in the command's first field, and that is
    // the variable read back here.
    std::string Param(const std::string& command) {
        EXPECT_TRUE(RunCommandString("param/" + command, events.Context())) << command;
        std::string text;
        vars.Scripts().GetValue("out").ToText(text);
        return text;
    }
    // Calls Step directly, bypassing AdvanceTo and its real-time clock.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            field.Step();
    }

    EventManager events;
};

TEST_F(BattleCommandsTest, MoveWalksToTheGoalOrByItWithShift) {
    // Lone always names its person "Eve", so name="Eve" addresses both units at once.
    BattleUnit* a = Lone("enemy", {100, 100}, 100);
    BattleUnit* b = Lone("enemy", {300, 200}, 100);
    // With shift the coordinates are offsets: x moves 100→110 and 300→310, and b's y stays at 200.
    EXPECT_TRUE(Run(R"(<Move name="Eve" x="10" shift="1"/>)"));
    Steps(200);
    EXPECT_NEAR(a->Position().x, 110, 1e-3);
    EXPECT_NEAR(b->Position().x, 310, 1e-3);
    EXPECT_NEAR(b->Position().y, 200, 1e-3);
    // Without shift, (10, 0) is the goal, and both units reach it within 2000 steps.
    EXPECT_TRUE(Run(R"(<Move name="Eve" x="10" y="0"/>)"));
    Steps(2000);
    EXPECT_NEAR(glm::length(a->Position() - glm::vec2(10, 0)), 0, 1e-3);
    EXPECT_NEAR(glm::length(b->Position() - glm::vec2(10, 0)), 0, 1e-3);
    EXPECT_FALSE(Run(R"(<Move name="Nobody" x="10"/>)"));
    // A target attribute (spelled "taget") that names no unit makes the command fail.
    EXPECT_FALSE(Run(R"(<Move name="Eve" taget="Nobody"/>)"));
    // An id attribute picks a single unit by its Id().
    EXPECT_TRUE(Run(R"(<Move id=")" + std::to_string(a->Id()) + R"(" taget="Eve"/>)"));
}

TEST_F(BattleCommandsTest, BatTakesTheFirstOrderGivenAndChangesTheParties) {
    BattleParty* party = Army("enemy", 0, 0, {"Ann", "Bert"});
    ASSERT_NE(party, nullptr);
    // With both tactics and waza given, the tactics order is the one taken; "help" stores 3.
    EXPECT_TRUE(Run(R"(<Bat name="Ann" tactics="help" waza="Slash"/>)"));
    EXPECT_EQ(party->tactics, 3);
    // Brave is relative: the default 50 plus -20 gives 30.
    EXPECT_TRUE(Run(R"(<Bat name="Bert" brave="-20"/>)"));
    EXPECT_FLOAT_EQ(party->Brave(), 30.0f);
    // An element with no order attribute fails.
    EXPECT_FALSE(Run(R"(<Bat name="Ann"/>)")) << "no order";
    EXPECT_FALSE(Run(R"(<Bat name="Nobody" tactics="attack"/>)"));
    // "paty" sends the whole party away. The side's alive count drops to 0 while defeated stays 0,
    // and one step removes the units from the list.
    EXPECT_TRUE(Run(R"(<Bat name="Ann" escape="paty"/>)"));
    EXPECT_EQ(field.Sides().at("enemy").alive, 0);
    EXPECT_EQ(field.Sides().at("enemy").defeated, 0) << "leaving is not falling";
    Steps(1);
    EXPECT_TRUE(field.Units().empty());
}

TEST_F(BattleCommandsTest, ParamValuesReadTheBattle) {
    BattleUnit* unit = Lone("user", {12.5f, 40}, 100);
    Lone("enemy", {500, 30}, 100)->TakeHit(field, 1e6f, 0, {0, 1});
    EXPECT_EQ(field.Focus(), unit) << "the first user unit is selected";
    EXPECT_EQ(Param("selchar/out"), "Eve");
    // Positions are written as x/y/z with three decimals.
    EXPECT_EQ(Param("batpos/out/Eve"), "12.500/40.000/0.000");
    EXPECT_EQ(Param("batcount/out/enemy/dead"), "1");
    EXPECT_EQ(Param("batcount/out/enemy/entry"), "1");
    EXPECT_EQ(Param("batcount/out/user/live"), "1");
    EXPECT_EQ(Param("batresult/out/ko"), "1");
    EXPECT_EQ(Param("member/out/Eve/name"), "Eve");
    // Both an unknown unit and an unknown count kind make the command fail.
    EXPECT_FALSE(RunCommandString("param/batpos/out/Nobody", events.Context()));
    EXPECT_FALSE(RunCommandString("param/batcount/out/enemy/other", events.Context()));
}

TEST_F(BattleCommandsTest, TheBattleVerbSetsBlackoutBoardsAndTheLevelCap) {
    EXPECT_TRUE(RunCommandString("battle/blackout", events.Context()));
    EXPECT_TRUE(field.Blackout());
    // setbord takes a board name and either x/y/z or a unit name; a unit name stores its position
    // with z 0.
    EXPECT_TRUE(RunCommandString("battle/setbord/flag/30/40/5", events.Context()));
    EXPECT_EQ(field.Boards().at("flag"), glm::vec3(30, 40, 5));
    Lone("user", {7, 8}, 100);
    EXPECT_TRUE(RunCommandString("battle/setbord/mark/Eve", events.Context()));
    EXPECT_EQ(field.Boards().at("mark"), glm::vec3(7, 8, 0));
    // An empty board name is rejected.
    EXPECT_FALSE(RunCommandString("battle/setbord//1/2/3", events.Context()));
    EXPECT_TRUE(RunCommandString("battle/maxlev/40", events.Context()));
    EXPECT_EQ(battle.maxlev, 40);
    // A cap of 0 is rejected and the earlier cap of 40 is kept.
    EXPECT_FALSE(RunCommandString("battle/maxlev/0", events.Context()));
    EXPECT_EQ(battle.maxlev, 40);
}

} // namespace
} // namespace banneret::test
