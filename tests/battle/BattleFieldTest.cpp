/*
 * Tests BattleField on the BattleGame fixture. It covers the fixed 20 ms step clock with its
 * speed, stall and pause handling. It also covers unit damage, guts, rest healing and blocking, as
 * well as party formation, brave and money. Further tests check the unit list order, a whole fight
 * with its JSON dump, and body sizes read from character-set XML files under a temporary game
 * root. Units come from Lone, a single "Eve" in her own party, or from Army, a party XML read by
 * the field's CreateArmy.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BattleFixture.h"
#include "TestPaths.h"
#include "core/JsonWriter.h"

namespace banneret::test {
namespace {

using BattleFieldTest = BattleGame;

// A 20 ms frame over one real second gives 1000 / 20 = 50 steps. The speed flag makes it 200, four
// steps per frame. Total stays steps × 20 ms, so no lag is counted.
TEST_F(BattleFieldTest, OneRealSecondRunsFiftyStepsOrTwoHundredWithTheSpeedFlag) {
    struct Case {
        bool speed;
        int64_t steps;
    };
    for (const Case& c : {Case{false, 50}, Case{true, 200}}) {
        // Reset clears the step, time and lag counters so each case starts at zero.
        field.Reset();
        if (c.speed)
            field.ToggleSpeed();
        for (double t = 0; t <= 1000.0; t += 20.0)
            field.AdvanceTo(t);
        EXPECT_EQ(field.Steps(), c.steps) << "speed " << c.speed;
        EXPECT_DOUBLE_EQ(field.Total(), c.steps * 20.0);
        EXPECT_EQ(field.Lags(), 0);
    }
}

// The call at 1000 only sets the start, and 1020 runs one step. The jump to 3020 runs one step and
// counts a lag instead of catching up the hundred steps two seconds would be worth.
TEST_F(BattleFieldTest, AStallRunsOneStepAndCountsALag) {
    field.AdvanceTo(1000);
    field.AdvanceTo(1020);
    ASSERT_EQ(field.Steps(), 1);
    field.AdvanceTo(3020); // two seconds without a frame
    EXPECT_EQ(field.Steps(), 2);
    EXPECT_EQ(field.Lags(), 1);
    field.AdvanceTo(3040); // the clock is caught up: the next frame is an ordinary step
    EXPECT_EQ(field.Steps(), 3);
    EXPECT_EQ(field.Lags(), 1);
}

// HoldPause and ToggleStop are separate holds, so battle time resumes only after both are given
// back.
TEST_F(BattleFieldTest, ThePauseCounterStopsBattleTimeUntilEveryHoldIsGiven) {
    field.AdvanceTo(0);
    field.HoldPause();
    field.ToggleStop();
    field.AdvanceTo(200);
    EXPECT_EQ(field.Steps(), 0);
    field.ReleasePause();
    field.AdvanceTo(400);
    EXPECT_EQ(field.Steps(), 0) << "the stop button still holds";
    field.ToggleStop();
    field.AdvanceTo(420);
    EXPECT_EQ(field.Steps(), 1);
}

// With gutsLife 100, every lethal hit leaves 1 hp and TakeHit returns false, meaning no fall.
TEST_F(BattleFieldTest, GutsOfOneHundredNeverDies) {
    BattleUnit* unit = Lone("enemy", {0, 0}, 100);
    unit->Abilities().gutsLife = 100;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(unit->TakeHit(field, 1e6f, 0, {0, 1}));
    EXPECT_FLOAT_EQ(unit->Current().hp, 1.0f);
    EXPECT_NE(unit->State(), UnitState::Dead);

    // A unit without guts dies from the same hit. After that, TakeHit returns false because hits
    // on the dead are ignored.
    BattleUnit* plain = Lone("enemy", {50, 0}, 100);
    EXPECT_TRUE(plain->TakeHit(field, 1e6f, 0, {0, 1}));
    EXPECT_EQ(plain->State(), UnitState::Dead);
    EXPECT_FALSE(plain->TakeHit(field, 10, 0, {0, 1})) << "the dead ignore hits";
}

// Brave starts at 50. A plain member's fall leaves it alone, while the leader's fall drops it to
// MinBrave instead of below.
TEST_F(BattleFieldTest, ALeadersFallCostsItsPartyBraveClampedAtTheFloor) {
    BattleParty* party = Army("enemy", 0, 0, {"Ann", "Bert"});
    ASSERT_NE(party, nullptr);
    EXPECT_FLOAT_EQ(party->Brave(), 50.0f);
    party->MemberAt(1)->TakeHit(field, 1e6f, 0, {0, 1});
    EXPECT_FLOAT_EQ(party->Brave(), 50.0f) << "only the leader's fall costs brave";
    party->Leader()->TakeHit(field, 1e6f, 0, {0, 1});
    EXPECT_FLOAT_EQ(party->Brave(), BattleParty::MinBrave);
    EXPECT_EQ(party->AliveCount(), 0);
    // Both falls count as defeated, unlike units that escape.
    EXPECT_EQ(field.Sides().at("enemy").defeated, 2);
    EXPECT_EQ(field.Sides().at("enemy").alive, 0);
}

// A base of 101 times the party factor 0.5 gives 50.5, which is truncated to 50 for each unit;
// three falls make 150.
TEST_F(BattleFieldTest, SideMoneyIsTruncatedPerFallenUnit) {
    battle.money[1] = 101;
    BattleParty* party = Army("enemy", 0, 0, {"Ann", "Bert", "Cara"}, "money=\"0.5\"");
    ASSERT_NE(party, nullptr);
    for (const Ref<BattleUnit>& unit : party->Members())
        unit->TakeHit(field, 1e6f, 0, {0, 1});
    EXPECT_EQ(field.Sides().at("enemy").money, 150) << "50.5 is paid as 50 for each of three";
}

// Only whole points are added: on this 200 hp unit, medical 1 heals 0 and medical 10 heals 2. The
// gauge is set one short of full so that this single Update fills it. The heal then empties it,
// and the second Update heals nothing.
TEST_F(BattleFieldTest, RestHealsWholePointsOfMedicalPerFullGauge) {
    struct Case {
        float medical;
        float healed;
    };
    for (const Case& c : {Case{1.0f, 0.0f}, Case{10.0f, 2.0f}}) {
        BattleUnit* unit = Lone("user", {0, 0}, 200);
        ASSERT_FLOAT_EQ(unit->Max().hp, 200.0f);
        unit->Abilities().medical = c.medical;
        unit->CurrentForTest().hp = 150;
        unit->SetState(UnitState::Rest);
        unit->SetGauge(BattleUnit::GaugeFull - 1); // fills during this step's upkeep
        unit->Update(field);
        EXPECT_FLOAT_EQ(unit->Current().hp, 150.0f + c.healed) << "medical " << c.medical;
        EXPECT_FLOAT_EQ(unit->Gauge(), 0.0f);
        EXPECT_EQ(unit->State(), UnitState::Rest);
        unit->Update(field);
        EXPECT_FLOAT_EQ(unit->Current().hp, 150.0f + c.healed) << "nothing until the gauge is full again";
    }
}

// The range is 0.5..2.0, so one notch is (2.0 − 0.5) / 5 = 0.3. Results outside the range are
// clamped to its ends.
TEST_F(BattleFieldTest, TheWheelChangesTheScaleByAFifthOfItsRange) {
    EXPECT_FLOAT_EQ(WheelScale(1.0f, true, battle), 1.3f);
    EXPECT_FLOAT_EQ(WheelScale(1.0f, false, battle), 0.7f);
    EXPECT_FLOAT_EQ(WheelScale(0.5f, true, battle), 2.0f) << "kept at maxscale";
    EXPECT_FLOAT_EQ(WheelScale(2.0f, false, battle), 0.5f) << "kept at minscale";
}

// The unit on the blocker's own point has no direction to it, so it is pushed along the facing and
// the NaN check guards that case. The unit at (100, 95) is pushed along the line between the two,
// to y = 100 − need. The unit at y 40 is out of reach and stays.
TEST_F(BattleFieldTest, ABlockerPushesUnitsOutAlongItsFacingWhenTheyShareItsPoint) {
    BattleUnit* blocker = Lone("user", {100, 100}, 100);
    blocker->SetBehaviour(BattleBehaviour::Block);
    blocker->SetFacing(0.5f); // toward +x
    BattleUnit* same = Lone("enemy", {100, 100}, 100);
    BattleUnit* near = Lone("enemy", {100, 95}, 100);
    BattleUnit* far = Lone("enemy", {100, 40}, 100);
    blocker->Update(field);
    const float need = blocker->Radius() * 0.5f + same->Radius() * 0.5f;
    EXPECT_FALSE(std::isnan(same->Position().x) || std::isnan(same->Position().y));
    EXPECT_NEAR(same->Position().x, 100 + need, 1e-4);
    EXPECT_NEAR(same->Position().y, 100, 1e-4);
    EXPECT_NEAR(near->Position().x, 100, 1e-4) << "pushed along the line between them";
    EXPECT_NEAR(near->Position().y, 100 - need, 1e-4);
    EXPECT_FLOAT_EQ(far->Position().y, 40.0f) << "out of reach stays";
}

// The "pair" formation has two slots, so the third member takes the first slot from the slot
// picker, (-0.5, -1). Slot x 2 is scaled by 48, putting the member at 200 + 96. escape="30" gives
// 30% of max hp.
TEST_F(BattleFieldTest, ArmiesFromMembersUseThePartyFormationThenTheSlotPicker) {
    formations.LoadFrom([] {
        XmlNode doc;
        doc.LoadText(
            R"(<ArmyFormation><Paty name="pair"><Member x="0" y="0"/><Member x="2" y="0"/></Paty></ArmyFormation>)");
        return doc;
    }());
    BattleParty* party = Army("enemy", 200, 300, {"Ann", "Bert", "Cara"}, "form=\"pair\" escape=\"30\"");
    ASSERT_NE(party, nullptr);
    ASSERT_EQ(party->Members().size(), 3u);
    EXPECT_EQ(party->SlotOf(1), glm::vec2(2, 0));
    EXPECT_EQ(party->SlotOf(2), glm::vec2(-0.5f, -1)) << "the first short-reach slot left";
    EXPECT_NEAR(party->MemberAt(1)->Position().x, 200 + 2 * 48, 1e-3);
    EXPECT_EQ(party->Leader(), party->MemberAt(0));
    EXPECT_FLOAT_EQ(party->MemberAt(0)->EscapeHp(), 0.3f * party->MemberAt(0)->Max().hp);
    EXPECT_EQ(field.Party(party->Serial()), party);
    EXPECT_EQ(field.Sides().at("enemy").total, 3);
}

// One unknown person aborts the whole party, so no unit or party is left behind. An empty member
// list returns null as well.
TEST_F(BattleFieldTest, AnArmyWithAFailingMemberBuildsNothing) {
    EXPECT_EQ(Army("enemy", 0, 0, {"Ann", "Nobody"}), nullptr);
    EXPECT_TRUE(field.Units().empty());
    EXPECT_TRUE(field.Parties().empty());
    EXPECT_EQ(Army("enemy", 0, 0, {}), nullptr) << "a party without members is not registered";
}

// The enemy Bert does not block the player's Bert. A second party holding the player's Bert is
// refused, so three units remain.
TEST_F(BattleFieldTest, APlayersPersonIsOnTheFieldOnceWhileAFoeMayShareTheName) {
    ASSERT_NE(Army("enemy", 0, 0, {"Bert"}), nullptr);
    BattleParty* users = Army("user", 0, 300, {"Bert", "Ann"});
    ASSERT_NE(users, nullptr) << "a foe named like the player's person does not keep that person out";
    EXPECT_EQ(users->Members().size(), 2u);
    EXPECT_EQ(Army("user", 0, 600, {"Bert"}), nullptr) << "the same person of the player's twice";
    EXPECT_EQ(field.Units().size(), 3u);
}

// The list is sorted by descending y. All three units are "Eve", so UnitByName returns the one at
// y 50.
TEST_F(BattleFieldTest, TheUnitListKeepsLargerYFirstAndNamesFindTheFirst) {
    Lone("enemy", {0, 10}, 100);
    BattleUnit* low = Lone("enemy", {0, 50}, 100);
    Lone("enemy", {0, 30}, 100);
    ASSERT_EQ(field.Units().size(), 3u);
    EXPECT_EQ(field.Units()[0]->Position().y, 50);
    EXPECT_EQ(field.Units()[1]->Position().y, 30);
    EXPECT_EQ(field.Units()[2]->Position().y, 10);
    EXPECT_EQ(field.UnitByName("Eve"), low);
}

// Frames of 20 ms run until one side has no living units, capped at 600000 ms. Forty more
// milliseconds let the fallen be removed from the list before the dump is checked.
TEST_F(BattleFieldTest, TwoArmiesFightUntilOneSideIsLeft) {
    Army("user", 0, 200, {"Ann", "Bert"});
    Army("enemy", 0, 0, {"Cara"});
    double t = 0;
    while (field.Sides().at("enemy").alive > 0 && field.Sides().at("user").alive > 0 && t < 600000)
        field.AdvanceTo(t += 20);
    EXPECT_LT(t, 600000) << "the battle ends";
    const int32_t left = field.Sides().at("enemy").alive + field.Sides().at("user").alive;
    EXPECT_GT(left, 0);
    field.AdvanceTo(t + 40);
    for (const Ref<BattleUnit>& unit : field.Units())
        EXPECT_TRUE(unit->Alive()) << "the fallen leave the list";

    JsonWriter json;
    json.BeginObject();
    field.WriteDump(json);
    json.EndObject();
    EXPECT_TRUE(json.Complete());
    EXPECT_NE(json.Str().find("\"units\": ["), std::string::npos);
}

// BodyOf reads size and hight from Tex/Chara/<name>.xml. A size of zero or below falls back to
// DefaultRadius, and an unreadable hight falls back to DefaultHeight. A missing file or an empty
// name gives both defaults.
TEST_F(BattleFieldTest, AUnitsBodyIsTheNominalSizeOfItsCharacterSet) {
    ScratchDir dir;
    const auto set = [&](const std::string& name, const std::string& attributes) {
        dir.Write("Tex/Chara/" + name + ".xml", "<Chara " + attributes + "/>");
    };
    set("Squire", R"(size="24" hight="44")");
    set("Giant", R"(size="36" hight="56")");
    set("Flat", R"(size="0" hight="30")");
    set("Odd", R"(size="-4" hight="x")");
    // Lookups read from the scratch directory while `root` is in scope.
    const ScopedGameRoot root(dir.Path());
    struct Case {
        const char* sprite;
        glm::vec2 body;
    } cases[] = {
        {"Squire", {24, 44}},
        {"Giant", {36, 56}},
        {"Flat", {BattleUnit::DefaultRadius, 30}},
        {"Odd", {BattleUnit::DefaultRadius, BattleUnit::DefaultHeight}},
        {"Missing", {BattleUnit::DefaultRadius, BattleUnit::DefaultHeight}},
        {"", {BattleUnit::DefaultRadius, BattleUnit::DefaultHeight}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(field.BodyOf(c.sprite), c.body) << c.sprite;
    // Read once per battle: an edited set counts from the next battle on.
    set("Squire", R"(size="30" hight="50")");
    // The first read is kept until Reset, so the edited file shows only afterwards.
    EXPECT_EQ(field.BodyOf("Squire"), glm::vec2(24, 44));
    field.Reset();
    EXPECT_EQ(field.BodyOf("Squire"), glm::vec2(30, 50));
}

} // namespace
} // namespace banneret::test
