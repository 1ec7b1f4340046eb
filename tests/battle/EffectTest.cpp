/*
 * Checks the battle effects layer and the generic attack kinds: floating damage numbers, interval
 * timers, and how each kind flies, strikes and fires follow-ups. The fixture loads a small attack
 * table from the inline XML, then replaces only the field's effects seam with a factory that
 * records the BattleEffects it builds, so tests can read the layer's numbers, glows and flights
 * directly. Make builds an attack object from a loaded maker and gives it an action, and Handed
 * filters the layer's flights by name to count what a parent attack has fired. Objects are either
 * stepped one at a time through Step(field) or driven as a whole through
 * field.Effects().Update(field); the timings assume 20 ms a step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "AttackFixture.h"
#include "battle/AttackKinds.h"
#include "battle/BattleEffects.h"
#include "data/XmlNode.h"

namespace banneret::test {
namespace {

// Attacks of the generic kinds with round numbers (speeds per second; 450 is 9 a step).
constexpr const char* Kinds = R"(<AttackObj>
  <Obj name="arc" mp="0"/>
  <Ex name="arc" type="arrow" speed="450"/>
  <Ex name="ring" type="spread" speed="1250" range="100" mag="1" failhit="0"/>
  <Ex name="rings" type="around" range="30"><Ex name="dart" type="simple"/></Ex>
  <Ex name="widerings" type="around" range="120"><Ex name="dart2" type="simple"/></Ex>
  <Ex name="bits" type="bit" range="8"/>
  <Ex name="seeker" type="homing" speed="1500" range="8" mag="1" failhit="0"/>
  <Ex name="relay" type="chain"><Ex name="shot" type="simple"/></Ex>
  <Ex name="ownrelay" type="memhit"><Ex name="shot2" type="simple"/></Ex>
</AttackObj>)";

class EffectTest : public AttackGame {
protected:
    void SetUp() override {
        AttackGame::SetUp();
        XmlNode doc;
        // On failure the assertion prints the parser's last error, which is the only clue to which
        // part of Kinds did not parse.
        ASSERT_TRUE(Succeeded(doc.LoadText(Kinds))) << XmlNode::LastError();
        attacks.LoadFrom(doc);
        // The seams are copied from the field and only the effects factory is swapped, so every
        // other seam the base fixture set stays in place.
        BattleSeams seams = field.Seams();
        seams.effects = [this] {
            auto layer = std::make_unique<BattleEffects>();
            // The raw pointer stays valid only while the field owns the unique_ptr returned below;
            // it is null until the field calls this factory.
            effects = layer.get();
            return layer;
        };
        field.SetSeams(seams);
    }
    // Uses the makers loaded from Kinds in SetUp, so `name` must be one of the names declared
    // there.
    Ref<AttackObject> Make(const char* name, AttackAction action) {
        const AttackMaker* maker = attacks.Maker(name);
        EXPECT_NE(maker, nullptr) << name;
        Ref<AttackObject> object = CreateAttackObject(*maker);
        object->SetAction(action);
        return object;
    }
    // The objects of `name` handed to the layer so far.
    std::vector<AttackObject*> Handed(const std::string& name) const {
        std::vector<AttackObject*> out;
        for (const Ref<AttackObject>& o : effects->Flights().Objects())
            if (o->Name() == name)
                out.push_back(o.Get());
        return out;
    }
    BattleEffects* effects = nullptr;
};

// Cases: -35 shows as "35", 123456789 is capped to seven nines, and the lowest int64, whose
// negation does not fit in an int64, is also expected to show the cap.
TEST_F(EffectTest, NumbersShowAbsoluteCappedValuesRisingOnePixelAStepForOneHundredSteps) {
    struct Case {
        int64_t value;
        int32_t type;
        const char* digits;
    };
    for (const Case& c : {Case{-35, 0, "35"}, Case{123456789, 1, "9999999"}, Case{9999999, 2, "9999999"},
                          Case{std::numeric_limits<int64_t>::min(), 3, "9999999"}, Case{0, 0, "0"}}) {
        effects->Clear();
        // ShowNumberAt returns how many numbers the layer now shows, so after Clear it must be 1.
        ASSERT_EQ(effects->ShowNumberAt(c.value, {0, 0, 0}, c.type, false), 1u);
        EXPECT_EQ(effects->Numbers()[0].digits, c.digits) << c.value;
        EXPECT_EQ(effects->Numbers()[0].type, c.type);
    }
    effects->Clear();
    effects->ShowNumberAt(5, {0, 0, 0}, 0, false);
    // Passing true stacks the second number on the first one. The count becomes 2 and the new
    // number starts a DigitHeight higher.
    EXPECT_EQ(effects->ShowNumberAt(7, {0, 0, 0}, 3, true), 2u);
    const float single = effects->Numbers()[0].offset;
    EXPECT_FLOAT_EQ(effects->Numbers()[1].offset, single - BattleEffects::DigitHeight)
        << "a stacked number starts one line higher";
    // Together with the ShowNumberAt step, 99 updates leave both numbers alive, and the first has
    // risen by 99. The 100th update removes both.
    for (int32_t step = 1; step < 100; ++step) {
        field.Effects().Update(field);
        ASSERT_EQ(effects->Numbers().size(), 2u) << "still shown after step " << step;
    }
    EXPECT_FLOAT_EQ(effects->Numbers()[0].offset, single - 99);
    field.Effects().Update(field);
    EXPECT_TRUE(effects->Numbers().empty()) << "gone at step 100";
}

TEST_F(EffectTest, IntervalTimersTickOnTheFirstStepAndNeverMoreThanOnceAStep) {
    struct Case {
        float interval;
        std::vector<int32_t> ticks; // the steps (from 1) that tick among the first 40
    };
    // Lists the steps 1 to 40, the expected ticks for intervals short enough that every step
    // ticks.
    const std::vector<int32_t> every = [] {
        std::vector<int32_t> all;
        for (int32_t i = 1; i <= 40; ++i)
            all.push_back(i);
        return all;
    }();
    // At 20 ms a step, 200 ms means one tick every 10 steps. For 250 ms the ticks fall on
    // multiples of 250 from the first tick: 270, 520 and 770 ms land on steps 14, 26 and 39. The
    // gaps of 13, 12 and 13 steps show the error is not carried from one tick to the next.
    // Intervals of 20 ms or less, including 0 and negative ones, tick on every step.
    for (const Case& c : {Case{250, {1, 14, 26, 39}}, Case{200, {1, 11, 21, 31}}, Case{20, every},
                          Case{0.25f, every}, Case{0, every}, Case{-3, every}}) {
        IntervalTimer timer(c.interval);
        std::vector<int32_t> ticks;
        for (int32_t step = 1; step <= 40; ++step)
            if (timer.Advance())
                ticks.push_back(step);
        EXPECT_EQ(ticks, c.ticks) << c.interval;
    }
}

TEST_F(EffectTest, AnArrowOfTenStepsRisesByFiveAndLandsOnItsTenthStep) {
    BattleUnit* archer = Put("Ann", "user", {0, 0});
    Ref<AttackObject> arrow = Make("arc", {1, 0, 1});
    const glm::vec3 from{0, 0, 10}, to{85, 0, 10};
    // The flat distance is 85 and the arrow moves 9 a step. Nine steps cover only 81, so the
    // flight takes ten.
    ASSERT_TRUE(arrow->Launch(*archer, from, to));
    ASSERT_EQ(arrow->StepsLeft(), 10);
    EXPECT_FLOAT_EQ(arrow->Velocity().z, 5.0f);
    float highest = from.z;
    // Runs only nine steps, so the landing is checked on its own below.
    for (int32_t step = 1; step < 10; ++step) {
        ASSERT_TRUE(arrow->Step(field)) << step;
        highest = std::max(highest, arrow->Position().z);
    }
    EXPECT_FLOAT_EQ(highest, from.z + 4 + 3 + 2 + 1) << "the arc tops out after four steps";
    // After nine steps the arrow is still more than 1 from the target, so the snap to `to` on the
    // tenth step is what the next two checks see.
    EXPECT_GT(glm::length(arrow->Position() - to), 1.0f);
    EXPECT_FALSE(arrow->Step(field));
    EXPECT_EQ(arrow->Position(), to);
}

TEST_F(EffectTest, ASpreadGrowsByItsSpeedToItsRangeAndStrikesEachUnitOnce) {
    BattleUnit* caster = Put("Cid", "user", {0, 0});
    BattleUnit* foe = Put("Bert", "enemy", {60, 0});
    Stats(*caster, 0, 0, 100);
    Stats(*foe, 0, 0, 0);
    Ref<AttackObject> ring = Make("ring", {1, 0, 1});
    ASSERT_TRUE(ring->Launch(*caster, {0, 0, 0}, {200, 0, 0}));
    std::vector<float> radii;
    std::vector<bool> hits;
    bool alive = true;
    // The cap of 10 steps only guards against a spread that never ends. Step returns false on the
    // step that reaches the range.
    while (alive && radii.size() < 10) {
        const float hp = foe->Current().hp;
        alive = ring->Step(field);
        radii.push_back(ring->Radius());
        hits.push_back(foe->Current().hp < hp);
        EXPECT_EQ(ring->Position(), glm::vec3(0, 0, 0)) << "it grows where it was launched";
    }
    // 1250 per second is 25 a step. The radius stops at the range of 100, and the step that
    // reaches it again ends the spread.
    EXPECT_EQ(radii, (std::vector<float>{25, 50, 75, 100, 100}));
    std::vector<bool> expected;
    bool reached = false;
    // The expected hit is the first step on which the ring's edge, widened by half the foe's
    // radius, reaches the foe 60 away. No later step may strike it again.
    for (float r : radii) {
        expected.push_back(!reached && r + foe->Radius() * 0.5f >= 60);
        reached = reached || expected.back();
    }
    EXPECT_EQ(hits, expected);
}

TEST_F(EffectTest, AroundFiresItsFollowUpOnRingsUpToTheReach) {
    BattleUnit* caster = Put("Cid", "user", {0, 0});
    struct Case {
        const char* attack;
        const char* follow;
        std::map<int32_t, int32_t> rings; // radius: follow-ups
    };
    // With the reach of 100 from the action, rings of 30 fall at 30, 60 and 90, holding 6, 12 and
    // 18 follow-ups. A ring spacing of 120 already lies past the reach, so it fires nothing.
    for (const Case& c :
         {Case{"rings", "dart", {{30, 6}, {60, 12}, {90, 18}}}, Case{"widerings", "dart2", {}}}) {
        Ref<AttackObject> around = Make(c.attack, {1, 100, 1});
        ASSERT_TRUE(around->Launch(*caster, ChestOf(*caster), ChestOf(*caster)));
        EXPECT_FALSE(around->Step(field)) << "it acts on its first step and ends";
        std::map<int32_t, int32_t> rings;
        for (AttackObject* dart : Handed(c.follow)) {
            const glm::vec3 d = dart->TargetPoint() - ChestOf(*caster);
            // Buckets each follow-up by its flat distance from the caster's chest, rounded to the
            // nearest whole unit, so small float error cannot split a ring.
            ++rings[static_cast<int32_t>(std::lround(glm::length(glm::vec2(d.x, d.y))))];
        }
        EXPECT_EQ(rings, c.rings) << c.attack;
    }
}

TEST_F(EffectTest, ABitReleasesItsChildrenAQuarterSecondApartFromItsFirstStep) {
    BattleUnit* caster = Put("Cid", "user", {0, 0});
    // The action asks for 4 children at a reach of 40.
    Ref<AttackObject> bit = Make("bits", {1, 40, 4});
    ASSERT_TRUE(bit->Launch(*caster, ChestOf(*caster), ChestOf(*caster)));
    std::vector<int32_t> released; // ms of battle time at each release
    size_t seen = 0;
    // Counting from step 0 makes a release on the first Step read as 0 ms, so release k must fall
    // within one step of k × 250 ms.
    for (int32_t step = 0; step < 100 && !bit->Finished(); ++step) {
        bit->Step(field);
        // The children carry the parent's name "bits", so they are found by that name.
        if (Handed("bits").size() > seen) {
            seen = Handed("bits").size();
            released.push_back(step * 20);
        }
    }
    ASSERT_EQ(released.size(), 4u);
    EXPECT_TRUE(bit->Finished());
    for (size_t k = 0; k < released.size(); ++k)
        EXPECT_LT(std::abs(released[k] - static_cast<int32_t>(k) * 250), 20) << k;
    // A child circles its owner at the reach.
    AttackObject* child = Handed("bits")[0];
    // One step puts the child on its circle, 40 from the caster's chest in the flat plane.
    child->Step(field);
    const glm::vec3 d = child->Position() - ChestOf(*caster);
    EXPECT_NEAR(glm::length(glm::vec2(d.x, d.y)), 40.0f, 0.01f);
}

TEST_F(EffectTest, AHomingMissileLosesItsSpeedInSeventyFiveStepsOrStrikesItsTarget) {
    BattleUnit* caster = Put("Cid", "user", {0, 0});
    BattleUnit* far = Put("Bert", "enemy", {5000, 0});
    Stats(*caster, 0, 0, 100);
    Stats(*far, 0, 0, 0);
    // The fixed seed keeps the missile's flight repeatable from run to run.
    Random::Seed(7);
    Ref<AttackObject> missile = Make("seeker", {1, 0, 1});
    ASSERT_TRUE(missile->StartAt(*caster, *far));
    int32_t steps = 0;
    // `steps` counts only the calls that returned true, so steps + 1 is the number of Step calls
    // including the one that ended the flight. The cap of 200 guards against a missile that never
    // ends.
    while (missile->Step(field) && steps < 200)
        ++steps;
    // A target 5000 away is out of reach, so the missile runs its full 75 steps and ends without
    // touching it.
    EXPECT_EQ(steps + 1, 75);
    EXPECT_EQ(far->Current().hp, far->Max().hp) << "it struck where it was, far from the target";

    // A target 150 away is struck before the 75 steps run out.
    BattleUnit* near = Put("Ann", "enemy", {0, 150});
    Stats(*near, 0, 0, 0);
    Ref<AttackObject> second = Make("seeker", {1, 0, 1});
    ASSERT_TRUE(second->StartAt(*caster, *near));
    steps = 0;
    while (second->Step(field) && steps < 200)
        ++steps;
    EXPECT_LT(steps + 1, 75);
    EXPECT_LT(near->Current().hp, near->Max().hp) << "it struck its target on contact";
}

TEST_F(EffectTest, AChainFiresOnceForEachMemberOfThePartyFifthsOfASecondApart) {
    // ++serial gives the party an id no other party in the fixture has.
    auto party = MakeRef<BattleParty>(++serial, "user", static_cast<int32_t>(SideFromName("user")));
    party->position = {0, 0};
    field.Register(party);
    std::vector<BattleUnit*> members;
    for (const char* name : {"Ann", "Bert", "Cid"})
        members.push_back(party->AddMember(field, AttackGame::Make(name, "Fighter", 1, 1), 0, 0));
    BattleUnit* foe = Put("Ann", "enemy", {200, 0});
    for (BattleUnit* m : members)
        ASSERT_EQ(m->SeekTarget(field), foe);
    struct Case {
        const char* attack;
        const char* follow;
        bool casterOwnsAll;
    };
    for (const Case& c : {Case{"relay", "shot", false}, Case{"ownrelay", "shot2", true}}) {
        Ref<AttackObject> chain = Make(c.attack, {1, 0, 1});
        ASSERT_TRUE(chain->Launch(*members[0], ChestOf(*members[0]), ChestOf(*foe)));
        std::vector<int32_t> fired;
        // Stops on finish or after 60 steps. Firings at steps 1, 11 and 21 are 200 ms apart at 20
        // ms a step.
        for (int32_t step = 1; step <= 60 && !chain->Finished(); ++step) {
            chain->Step(field);
            if (Handed(c.follow).size() > fired.size())
                fired.push_back(step);
        }
        EXPECT_TRUE(chain->Finished()) << c.attack;
        EXPECT_EQ(fired, (std::vector<int32_t>{1, 11, 21})) << c.attack;
        const std::vector<AttackObject*> shots = Handed(c.follow);
        ASSERT_EQ(shots.size(), 3u);
        // The "chain" kind gives shot i to party member i, while "memhit" keeps the first member,
        // the caster, as owner of every shot.
        for (size_t i = 0; i < shots.size(); ++i)
            EXPECT_EQ(shots[i]->Owner(), c.casterOwnsAll ? members[0] : members[i]) << c.attack << " " << i;
    }
}

TEST_F(EffectTest, EveryBuiltInAttackFliesAndEndsWithoutDrawing) {
    BattleUnit* caster = Put("Cid", "user", {0, 0});
    BattleUnit* foe = Put("Bert", "enemy", {60, 0});
    Stats(*caster, 10, 0, 10, 1000);
    ASSERT_EQ(caster->SeekTarget(field), foe);
    // Each built-in attack gets a cleared layer and a restored foe, so one attack's leftovers
    // cannot keep the flight count above zero for the next.
    for (std::string_view name : AttackRegistry::BuiltInNames()) {
        effects->Clear();
        foe->Heal(1e6f);
        Ref<AttackObject> object = CreateAttackObject(*attacks.Maker(name));
        object->SetAction({0.5f, 120, 3});
        ASSERT_TRUE(object->StartAt(*caster, *foe)) << name;
        field.Effects().Launch(object);
        // The 2000-update cap is 40 s at 20 ms a step. The loop stops as soon as the parent and
        // everything it fired have left the layer.
        for (int32_t step = 0; step < 2000 && effects->Flights().Count() > 0; ++step)
            field.Effects().Update(field);
        EXPECT_EQ(effects->Flights().Count(), 0u) << name << " and what it fired end within 40 s";
    }
}

// The bomber stands at 0, with `near` 20 away, `mid` 100 away and `far` 300 away.
TEST_F(EffectTest, AFallenUnitWithSelfbombBurstsOnItsNeighboursAsFarAsTheSkillsRange) {
    BattleUnit* bomber = Put("Ann", "enemy", {0, 0});
    BattleUnit* near = Put("Bert", "user", {20, 0});
    BattleUnit* mid = Put("Bert", "user", {100, 0});
    BattleUnit* far = Put("Cid", "user", {300, 0});
    Stats(*near, 0, 0, 0);
    Stats(*mid, 0, 0, 0);
    struct Case {
        float selfbomb, range;
        bool nearHit, midHit;
    };
    // A range of 0 keeps the blast's own radius of 40.
    for (const Case& c : {Case{0, 120, false, false}, Case{3, 0, true, false}, Case{3, 120, true, true},
                          Case{3, -5, true, false}}) {
        effects->Clear();
        near->Heal(1e6f);
        mid->Heal(1e6f);
        bomber->Abilities().selfbomb = {c.selfbomb, c.range, 1};
        // StartDeath is called directly, without a real fall, so the blast comes only from the
        // selfbomb value just set.
        effects->StartDeath(*bomber, c.selfbomb);
        EXPECT_EQ(effects->Glows().size(), 1u) << "the fallen unit leaves a puff";
        // Forty updates are enough for the blast to run out, which the flight count below
        // confirms.
        for (int32_t step = 0; step < 40; ++step)
            field.Effects().Update(field);
        EXPECT_EQ(effects->Flights().Count(), 0u) << "the blast has ended";
        EXPECT_EQ(near->Current().hp < near->Max().hp, c.nearHit) << c.selfbomb << " / " << c.range;
        EXPECT_EQ(mid->Current().hp < mid->Max().hp, c.midHit) << c.selfbomb << " / " << c.range;
        EXPECT_EQ(far->Current().hp, far->Max().hp);
    }
}

} // namespace
} // namespace banneret::test
