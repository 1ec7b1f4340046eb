/*
 * Exercises the attack catalogue and the combat rules on the AttackGame fixture. It covers loading
 * and replacing attack definitions, MP costs, damage, avoid, counter, curse and kill effects, what
 * a unit's logic hears, attack lists and their choice, extra attacks, skills, heals, experience
 * and traps. Each test places one-unit parties with Put and fixes parameters with Stats or
 * CurrentForTest. It then drives Interaction, attack objects or a unit's UnitAttacks controller
 * and reads the outcome from unit state and the Shown and Recorder logs. Random::Seed is set
 * wherever a draw would change the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "AttackFixture.h"
#include "battle/AttackList.h"
#include "battle/AttackObject.h"
#include "battle/Interaction.h"
#include "battle/Tactics.h"
#include "battle/Traps.h"
#include "battle/UnitMoverImpl.h"
#include "data/XmlNode.h"
#include "gfx/GraphicsDevice.h"

namespace banneret::test {
namespace {

using AttackTest = AttackGame;

TEST_F(AttackTest, TheCatalogueRegistersBuiltInsFirstAndDefinitionsOverThem) {
    // These four messages come from faulty entries in the fixture's attack file, captured while
    // SetUp loaded it.
    EXPECT_NE(loadErrors.find("an Obj without \"name\""), std::string::npos) << loadErrors;
    EXPECT_NE(loadErrors.find("unknown type \"wobble\""), std::string::npos) << loadErrors;
    EXPECT_NE(loadErrors.find("an Ex without \"name\""), std::string::npos) << loadErrors;
    EXPECT_NE(loadErrors.find("its parent's name"), std::string::npos) << loadErrors;
    // The count below is measured against this: four new names are added, "k" replaces a built-in
    // without adding one, and "odd" is dropped.
    const size_t builtIns = AttackRegistry::BuiltInNames().size();
    ASSERT_EQ(builtIns, 65u);
    // bolt, flare, volley, volley_hit are new; "k" replaces the built-in; "odd" is no kind.
    EXPECT_EQ(attacks.Count(), builtIns + 4);
    EXPECT_EQ(attacks.Maker("odd"), nullptr);
    ASSERT_NE(attacks.Maker("k"), nullptr);
    // A maker that is not BuiltIn shows the fixture's definition took the slot; failhit comes from
    // that definition.
    EXPECT_FALSE(attacks.Maker("k")->BuiltIn()) << "a definition replaces the built-in of its name";
    EXPECT_TRUE(attacks.Maker("k")->Def()->failhit);
    EXPECT_TRUE(attacks.Maker("meteor")->BuiltIn());
    // Flare's follow-up shares its name, so it is dropped and follow stays null.
    EXPECT_EQ(attacks.Maker("flare")->Def()->follow, nullptr) << "a follow-up of the same name is dropped";
    EXPECT_TRUE(attacks.Maker("flare")->Def()->failhit) << "failhit follows mag when absent";
    ASSERT_NE(attacks.Maker("volley_hit"), nullptr) << "follow-ups are registered under their names";

    struct Case {
        const char* name;
        float speed, range, mpBase;
    };
    // Each case gives a definition's speed, range and MP base. Volley_hit keeps its own range of
    // 30 rather than volley's 8.
    for (const Case& c : {Case{"bolt", 2.0f, 20.0f, 10.0f}, Case{"volley", 9.0f, 8.0f, 0.0f},
                          Case{"volley_hit", 9.0f, 30.0f, 0.0f}}) {
        const AttackMaker* maker = attacks.Maker(c.name);
        ASSERT_NE(maker, nullptr) << c.name;
        EXPECT_FLOAT_EQ(maker->Def()->speed, c.speed) << c.name;
        EXPECT_FLOAT_EQ(maker->Def()->range, c.range) << c.name;
        EXPECT_FLOAT_EQ(maker->MpBase(), c.mpBase) << c.name;
    }
    // The definition of "k" costs 4 even at level 0.
    EXPECT_FLOAT_EQ(attacks.Maker("k")->MpCost(0), 4.0f);
}

// A file with Ex entries but no Obj registers nothing beyond the built-ins, so "bolt" stays
// unknown.
TEST_F(AttackTest, AFileWithoutObjOrAFileMissingLeavesTheBuiltInsOnly) {
    AttackRegistry noObj;
    XmlNode doc;
    ASSERT_TRUE(Succeeded(doc.LoadText(R"(<AttackObj><Ex name="bolt" type="simple"/></AttackObj>)")));
    noObj.LoadFrom(doc);
    EXPECT_EQ(noObj.Maker("bolt"), nullptr);
    EXPECT_EQ(noObj.Count(), AttackRegistry::BuiltInNames().size());

    AttackRegistry missing;
    EXPECT_TRUE(Failed(missing.Load("System/Missing.xml")));
    EXPECT_EQ(missing.Count(), AttackRegistry::BuiltInNames().size());
    // The built-in "k" costs nothing even at level 50, unlike the definition's 4 at level 0.
    EXPECT_FLOAT_EQ(missing.Maker("k")->MpCost(50), 0.0f);
}

TEST_F(AttackTest, MpCostGrowsWithLevelAndMagForceRaisesWhatIsPaid) {
    // Bolt costs 20 at level 20, and a null maker costs 0.
    EXPECT_FLOAT_EQ(attacks.Maker("bolt")->MpCost(20), 20.0f);
    EXPECT_FLOAT_EQ(MpCostOf(nullptr, 20), 0.0f);
    struct Case {
        float magForce;
        float mp;
        float paid; // -1: nothing released
    };
    // With magForce 1 the 20 MP cost is paid as is. With 1.5 it becomes 30, and 25 MP cannot pay
    // 30, so nothing is launched and MP is untouched.
    for (const Case& c : {Case{1.0f, 50, 20}, Case{1.5f, 50, 30}, Case{1.5f, 25, -1}}) {
        // Clears the previous case's parties so each case starts on an empty field.
        field.Reset();
        Pason p = Make("Ann", "Fighter", 20, 2);
        // A large maximum lets Stats set mp to 50 without clipping it.
        p.param.mp = 500;
        BattleUnit* caster = Put(p, "enemy", {0, 0});
        BattleUnit* target = Put("Bert", "user", {0, -100});
        caster->Abilities().magForce = c.magForce;
        Stats(*caster, 10, 10, 10, c.mp);
        const float mp = caster->Current().mp;
        ASSERT_FLOAT_EQ(mp, c.mp);
        // Asserting reach first means a launch that does not happen can only come from the cost.
        ASSERT_TRUE(caster->Attack().CanHit(*caster, *target));
        const int64_t before = shown.launched;
        caster->Attack().Release(*caster, field);
        if (c.paid < 0) {
            EXPECT_FLOAT_EQ(caster->Current().mp, mp);
            EXPECT_EQ(shown.launched, before);
        } else {
            EXPECT_FLOAT_EQ(mp - caster->Current().mp, c.paid) << c.magForce;
            EXPECT_EQ(shown.launched, before + 1);
        }
    }
}

TEST_F(AttackTest, PhysicalDamageFollowsBraveAndNeverDropsBelowOne) {
    BattleUnit* attacker = Put("Ann", "enemy", {0, 0});
    BattleUnit* target = Put("Bert", "user", {500, 500});
    struct Case {
        float atc, def, low, high;
    };
    // brave 50 gives a factor of 0.25; the spread is 0.9 .. 1.0.
    for (const Case& c : {Case{100, 20, 18, 20}, Case{10, 60, 1, 1}}) {
        // Forty seeds sample the random spread on both sides.
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            Random::Seed(seed);
            Stats(*attacker, c.atc, 0);
            Stats(*target, 0, c.def);
            // Healing to full before each hit makes every loss measured from the same hp.
            target->Heal(1e6f);
            const float hp = target->Current().hp;
            Interaction hit(field, *attacker, *target);
            hit.Physical(1, 0, {0, 0});
            EXPECT_GE(hp - target->Current().hp, c.low) << c.atc << " seed " << seed;
            EXPECT_LE(hp - target->Current().hp, c.high) << c.atc << " seed " << seed;
        }
    }
    // The last number shown comes from the last seed of the second case.
    EXPECT_EQ(shown.numbers.back().value, 1) << "the minimum is shown as 1";
}

TEST_F(AttackTest, AvoidStopsEveryPhysicalAttackButNoMagicAndCounterGivesAFullGauge) {
    BattleUnit* attacker = Put("Ann", "enemy", {0, 0});
    BattleUnit* target = Put("Bert", "user", {500, 500});
    Stats(*attacker, 100, 0, 100);
    Stats(*target, 0, 0, 0);
    // With avoid 100, each of the 20 physical hits misses and shows one miss.
    target->Abilities().avoid = 100;
    const float hp = target->Current().hp;
    for (int i = 0; i < 20; ++i)
        Interaction(field, *attacker, *target).Physical(1, 0, {0, 0});
    EXPECT_FLOAT_EQ(target->Current().hp, hp);
    EXPECT_EQ(shown.misses.size(), 20u);
    // Magic is not stopped by avoid.
    Interaction(field, *attacker, *target).Magic(1, 0, {0, 0});
    EXPECT_LT(target->Current().hp, hp);

    target->Abilities().avoid = 0;
    target->Abilities().counter = 100;
    target->SetGauge(0);
    const float now = target->Current().hp;
    // With counter 100 the target takes no damage, its gauge fills and one more miss is shown,
    // making 21.
    Interaction(field, *attacker, *target).PhysicalWithCounter(1, 500, {0, 2.5f});
    EXPECT_FLOAT_EQ(target->Current().hp, now);
    EXPECT_FLOAT_EQ(target->Gauge(), BattleUnit::GaugeFull);
    EXPECT_EQ(shown.misses.size(), 21u);
}

// Tells what a unit's logic script was told, in order.
class EventLog final : public UnitLogic {
public:
    // Keeps a reference to a vector the test owns, so it must be detached before that vector goes
    // away.
    explicit EventLog(std::vector<int32_t>& seen) : seen(seen) {}
    void RunStep(BattleUnit&, BattleField&) override {}
    void Notify(BattleUnit&, int32_t event) override { seen.push_back(event); }

private:
    std::vector<int32_t>& seen;
};

TEST_F(AttackTest, TheLogicScriptHearsOfAvoidsCountersResistsLevelUpsAndPotions) {
    BattleSeams seams = field.Seams();
    // Set before any unit is placed, so every unit of this test gets a UnitMoverImpl.
    seams.mover = [] { return std::make_unique<UnitMoverImpl>(); };
    field.SetSeams(seams);
    struct Case {
        const char* what;
        std::function<void(BattleUnit& user, BattleUnit& foe)> act; // the user's unit is told
        int32_t event;
    };
    const std::vector<Case> cases = {
        {"avoid",
         [this](BattleUnit& user, BattleUnit& foe) {
             user.Abilities().avoid = 100;
             Interaction(field, foe, user).Physical(1, 0, {0, 0});
         },
         UnitLogic::Avoided},
        {"counter",
         [this](BattleUnit& user, BattleUnit& foe) {
             user.Abilities().counter = 100;
             Interaction(field, foe, user).PhysicalWithCounter(1, 500, {0, 2.5f});
         },
         UnitLogic::Countered},
        {"antimagic",
         [this](BattleUnit& user, BattleUnit& foe) {
             user.Abilities().antimagic = 100;
             Interaction(field, foe, user).Magic(1, 0, {0, 0});
         },
         UnitLogic::AntiMagic},
        {"level up",
         [this](BattleUnit& user, BattleUnit& foe) {
             user.Abilities().grow = 1000; // enough for a level
             // The user deals the blow here, earning the experience that, with grow 1000, brings a
             // level.
             Interaction(field, user, foe).Apply(1e7, 0, {0, 0});
         },
         UnitLogic::LevelUp},
        {"potion",
         [this](BattleUnit& user, BattleUnit& foe) {
             user.Abilities().potionCount = 1;
             user.Abilities().potionPow = 0.5f;
             user.CurrentForTest().hp = 1;
             // At 1 hp with one potion, Retreat has the unit drink it.
             Retreat(field, user, foe);
             EXPECT_GT(user.Current().hp, 1) << "the potion heals";
         },
         UnitLogic::Potion},
    };
    float y = 0;
    for (const Case& c : cases) {
        // Each case uses a new row 1000 further on, away from the units of earlier cases, which
        // stay on the field.
        y += 1000;
        BattleUnit* user = Put(Make("Ann", "Fighter", 1, 1), "user", {0, y});
        BattleUnit* foe = Put(Make("Bert", "Fighter", 9, 1), "enemy", {500, y});
        std::vector<int32_t> seen;
        user->SetLogic(std::make_unique<EventLog>(seen));
        c.act(*user, *foe);
        // Exactly one event is expected, so any extra notification fails the case.
        EXPECT_EQ(seen, std::vector<int32_t>{c.event}) << c.what;
        // Detached before `seen` goes out of scope at the end of the iteration.
        user->SetLogic(nullptr);
    }
}

TEST_F(AttackTest, CurseCostsTheAttackerButNeverItsLastHp) {
    Pason strong = Make("Ann", "Fighter", 1, 1);
    strong.param.hp = 500;
    BattleUnit* attacker = Put(strong, "enemy", {0, 0});
    Pason tough = Make("Bert", "Fighter", 1, 1);
    tough.param.hp = 500;
    BattleUnit* target = Put(tough, "user", {500, 500});
    target->Abilities().curse = 0.5f;
    struct Case {
        float attackerHp, lost;
    };
    // Curse 0.5 on a 40-point hit costs the attacker 20. At 10 hp it loses only 9 and keeps 1, and
    // at 1 hp it loses nothing.
    for (const Case& c : {Case{attacker->Max().hp, 20}, Case{10, 9}, Case{1, 0}}) {
        attacker->CurrentForTest().hp = c.attackerHp;
        // The target is restored each round so every hit lands in the same way.
        target->Heal(1e6f);
        Interaction(field, *attacker, *target).Apply(40, 0, {0, 0});
        EXPECT_FLOAT_EQ(c.attackerHp - attacker->Current().hp, c.lost) << c.attackerHp;
    }
}

TEST_F(AttackTest, AKillRaisesTheKillCountBraveAndManaEater) {
    BattleUnit* attacker = Put("Ann", "enemy", {0, 0});
    BattleUnit* target = Put("Bert", "user", {500, 500});
    // With mEater 0.5 and no mp, the kill gives trunc(0.5 × the target's maximum mp).
    attacker->Abilities().mEater = 0.5f;
    attacker->CurrentForTest().mp = 0;
    const float brave = attacker->Party()->Brave();
    // 1e12 damage kills, and Apply reports the kill as true.
    EXPECT_TRUE(Interaction(field, *attacker, *target).Apply(1e12, 0, {0, 0}));
    EXPECT_EQ(attacker->Person().kill, 1);
    EXPECT_FLOAT_EQ(attacker->Party()->Brave(), brave + battle.braveUp);
    EXPECT_FLOAT_EQ(attacker->Current().mp, std::trunc(target->Max().mp * 0.5f));
    // The number shown is held at 1000000000 however large the damage.
    EXPECT_EQ(shown.numbers.back().value, 1000000000) << "damage is saturated";
}

TEST_F(AttackTest, MagicWithoutFailhitStrikesTheOwnSideToo) {
    BattleUnit* caster = Put("Ann", "enemy", {0, 0});
    // The ally stands on the caster's side at 100 and the foe at 110, with the blast point between
    // them.
    BattleUnit* ally = Put("Cid", "enemy", {100, 0});
    BattleUnit* foe = Put("Bert", "user", {110, 0});
    Stats(*caster, 0, 0, 100);
    for (BattleUnit* u : {ally, foe})
        Stats(*u, 0, 0, 0);
    struct Case {
        const char* attack;
        bool allyHit;
    };
    // Flare's strike reaches the ally as well; bolt's strikes only the foe.
    for (const Case& c : {Case{"flare", true}, Case{"bolt", false}}) {
        for (BattleUnit* u : {ally, foe})
            u->Heal(1e6f);
        const float allyHp = ally->Current().hp, foeHp = foe->Current().hp;
        Ref<AttackObject> object = CreateAttackObject(*attacks.Maker(c.attack));
        // A reach of 1: the burst's blast point lies 1 beyond the target, within the step.
        object->SetAction({1, 1, 1});
        // Launched from and aimed at the same point, so the flight has no length.
        ASSERT_TRUE(object->Launch(*caster, {105, 0, 0}, {105, 0, 0}));
        EXPECT_EQ(object->StepsLeft(), 1) << "a launch of no length strikes at the next step";
        // A zero-length flight still gets a finite velocity.
        EXPECT_TRUE(IsFinite(object->Velocity()));
        // The single step strikes, and Step answers false.
        EXPECT_FALSE(object->Step(field));
        EXPECT_LT(foe->Current().hp, foeHp) << c.attack;
        EXPECT_EQ(ally->Current().hp < allyHp, c.allyHit) << c.attack;
    }
}

TEST_F(AttackTest, AMeleeSwingStrikesEachUnitInItsArcOnce) {
    // Facing down the screen (+y): two foes ahead, one behind.
    BattleUnit* fighter = Put("Ann", "enemy", {0, 0}, 1, 1.0f);
    BattleUnit* left = Put("Bert", "user", {-10, 15});
    BattleUnit* right = Put("Bert", "user", {10, 15});
    BattleUnit* behind = Put("Bert", "user", {0, -20});
    Stats(*fighter, 100, 0);
    fighter->SetState(UnitState::Attack);
    UnitAttacks& attacks = Controller(*fighter);
    // Swinging every 20 up to 400 passes over the same arc many times; each unit in it must still
    // be hit just once.
    for (float t = 20; t <= 400; t += 20)
        attacks.Swing(*fighter, field, t);
    attacks.Release(*fighter, field);
    // One HpLoss number for each foe ahead and none for the one behind.
    EXPECT_EQ(shown.NumbersAt(left, NumberType::HpLoss), 1);
    EXPECT_EQ(shown.NumbersAt(right, NumberType::HpLoss), 1);
    EXPECT_EQ(shown.NumbersAt(behind, NumberType::HpLoss), 0);
}

TEST_F(AttackTest, TheAttackListTakesWeaponsSwingItemsAndChainsSortedByReach) {
    Pason p = Make("Cid", "Caster", 1, 7, 6); // chain rod, swing charm; the job adds rod 2 (and 99)
    // The body item (5) must not appear among the attacks.
    p.body = items.ItemKeyOf(5);
    BattleUnit* unit = Put(p, "enemy", {0, 0});
    const std::vector<AttackEntry>& list = Controller(*unit).Entries();
    // 7 and 8 chain into each other: 16 entries come from the chain.
    ASSERT_EQ(list.size(), 3u + MaxChainedEntries);
    // Entries are compared by reach in whole tens, so reaches within the same ten may come in
    // either order.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const AttackEntry& a, const AttackEntry& b) {
        return std::trunc(a.reach / 10) < std::trunc(b.reach / 10);
    }));
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const AttackEntry& e) { return e.itemId == 5; }), 0);
    EXPECT_EQ(list.front().itemId, 6) << "the charm swings like a weapon";
    EXPECT_EQ(list.back().itemId, 2);
    EXPECT_NE(list.back().maker, nullptr);
    // The job's rod reaches half the unit's radius plus 150, and its minimum reach uses 0.66 of
    // the 150.
    EXPECT_FLOAT_EQ(list.back().reach, unit->Radius() * 0.5f + 150);
    EXPECT_FLOAT_EQ(list.back().minReach, unit->Radius() * 0.5f + 150 * 0.66f);

    field.Reset();
    BattleUnit* self = Put(Make("Ann", "Fighter", 1, 10), "enemy", {0, 0});
    // Item 10 chains to itself and yields only its own entry.
    EXPECT_EQ(Controller(*self).Entries().size(), 1u) << "an item chaining to itself adds nothing";
    BattleUnit* odd = Put(Make("Ann", "Fighter", 1, 4), "enemy", {0, 0});
    ASSERT_EQ(Controller(*odd).Entries().size(), 1u);
    // Item 4 names an attack the catalogue lacks; its entry is kept with a null maker.
    EXPECT_EQ(Controller(*odd).Entries()[0].maker, nullptr) << "an unknown attack name has no maker";
}

TEST_F(AttackTest, SpecialAttacksComeWithWeprndAndAtMostEveryHalfSecond) {
    BattleUnit* caster = Put(Make("Cid", "Caster", 1, 1), "enemy", {0, 0}); // blade, and rod 2 from the job
    BattleUnit* fighter = Put(Make("Ann", "Fighter", 1, 1, 6), "enemy", {0, 60});
    BattleUnit* target = Put("Bert", "user", {0, 20});
    Stats(*caster, 10, 10, 10, 100);
    UnitAttacks& c = Controller(*caster);
    ASSERT_EQ(c.Entries().size(), 2u);
    EXPECT_EQ(c.ChooseAttack(*caster, field, target), 1) << "weprnd 100 picks the special attack";
    EXPECT_EQ(c.ChooseAttack(*caster, field, target), 0) << "not again within 500 ms";
    // Twenty-five field steps are enough to pass the 500 ms wait.
    for (int i = 0; i < 25; ++i)
        field.Step();
    EXPECT_EQ(c.ChooseAttack(*caster, field, target), 1);
    // With no MP left, the rod cannot be paid for.
    Stats(*caster, 10, 10, 10, 0);
    for (int i = 0; i < 25; ++i)
        field.Step();
    EXPECT_EQ(c.ChooseAttack(*caster, field, target), 0) << "the rod cannot be paid for";

    UnitAttacks& f = Controller(*fighter);
    ASSERT_EQ(f.Entries().size(), 2u);
    EXPECT_EQ(f.ChooseAttack(*fighter, field, target), 1) << "weprnd 0: the attack that reaches";
}

TEST_F(AttackTest, AnExtraAttackFiresTheNamedWeaponOnceWhenItCanReachAndIsPaidFor) {
    struct Case {
        int32_t item;
        float mp;
        bool started;
    };
    // A blade wielder at level 20 (a bolt costs 20 MP) with its foe 100 away.
    for (const Case& c : {Case{2, 50, true}, Case{2, 10, false}, Case{1, 50, false}, Case{99, 50, false}}) {
        field.Reset();
        Pason p = Make("Ann", "Fighter", 20, 1);
        p.param.mp = 500;
        BattleUnit* caster = Put(p, "enemy", {0, 0});
        Put("Bert", "user", {100, 0});
        Stats(*caster, 10, 10, 10, c.mp);
        const int64_t launched = shown.launched;
        ASSERT_EQ(caster->Attack().StartExtraAttack(*caster, field, c.item), c.started) << c.item;
        if (!c.started) {
            EXPECT_EQ(caster->State(), UnitState::Idle) << c.item;
            continue;
        }
        EXPECT_EQ(caster->State(), UnitState::Attack);
        // A foe straight along +x gives a facing of 0.5.
        EXPECT_NEAR(caster->Facing(), 0.5f, 1e-4f) << "turned to the foe";
        caster->Attack().Release(*caster, field);
        EXPECT_EQ(shown.launched, launched + 1);
        // The bolt's 20 MP is taken when it is released.
        EXPECT_FLOAT_EQ(caster->Current().mp, c.mp - 20);
        // The next attack is the unit's own blade again: nothing flies.
        caster->SetState(UnitState::Idle);
        caster->SetState(UnitState::Attack);
        caster->Attack().Release(*caster, field);
        EXPECT_EQ(shown.launched, launched + 1);
    }
}

TEST_F(AttackTest, AnActiveSkillIsUsedOncePerBattle) {
    Pason p = Make("Cid", "Caster", 1, 1);
    ASSERT_TRUE(PasonEditor(p, *rules).LearnSkill("Blast", 1));
    ASSERT_TRUE(PasonEditor(p, *rules).LearnSkill("Nothing", 1));
    BattleUnit* caster = Put(p, "enemy", {0, 0});
    BattleUnit* foe = Put("Bert", "user", {0, 40});
    Stats(*caster, 10, 10, 50, 100);
    Stats(*foe, 0, 0, 0);
    UnitAttacks& c = Controller(*caster);
    // "Nothing" is learned but has no attack; "Mend" was never learned.
    EXPECT_FALSE(caster->Attack().StartSkill(*caster, field, "Nothing")) << "no attack of that name";
    EXPECT_FALSE(caster->Attack().StartSkill(*caster, field, "Mend")) << "not a skill of the unit";
    const float mp = caster->Current().mp;
    ASSERT_TRUE(caster->Attack().StartSkill(*caster, field, "Blast"));
    EXPECT_EQ(caster->State(), UnitState::Skill);
    EXPECT_EQ(caster->Attack().SkillInUse(), "Blast"); // what a "State" watcher's "special" sees
    // Blast is paid for at bolt's price for level 1.
    EXPECT_FLOAT_EQ(mp - caster->Current().mp, attacks.Maker("bolt")->MpCost(1));
    const float hp = foe->Current().hp;
    // Steps until the skill ends, at most 50.
    for (int i = 0; i < 50 && caster->State() == UnitState::Skill; ++i)
        field.Step();
    EXPECT_NE(caster->State(), UnitState::Skill);
    EXPECT_EQ(caster->Attack().SkillInUse(), "");
    EXPECT_LT(foe->Current().hp, hp);
    // The skill is marked spent by its id for the rest of the battle.
    EXPECT_TRUE(c.SkillUsed(skills.IdOf("Blast")));
    EXPECT_FALSE(caster->Attack().StartSkill(*caster, field, "Blast")) << "once per battle";
}

TEST_F(AttackTest, ASkillWithShakeShakesTheCameraInTheFrameItGoesOff) {
    // The field is given a device so the skill's shake has a camera to act on.
    GraphicsDevice device;
    field.Init(device);
    Pason p = Make("Cid", "Caster", 1, 1);
    ASSERT_TRUE(PasonEditor(p, *rules).LearnSkill("Blast", 1));
    BattleUnit* caster = Put(p, "enemy", {0, 0});
    Put("Bert", "user", {0, 40});
    Stats(*caster, 10, 10, 50, 100);
    ASSERT_TRUE(caster->Attack().StartSkill(*caster, field, "Blast"));
    EXPECT_FLOAT_EQ(device.ShakeAmplitude(), 0.0f) << "not before it goes off";
    for (int i = 0; i < 50 && caster->State() == UnitState::Skill; ++i)
        field.Step();
    // The shake is 6 in the frame the skill goes off and is gone one update interval later.
    EXPECT_FLOAT_EQ(device.ShakeAmplitude(), 6.0f);
    device.Update(GraphicsDevice::UpdateInterval);
    EXPECT_FLOAT_EQ(device.ShakeAmplitude(), 0.0f) << "the next frame is still";
}

TEST_F(AttackTest, HealsAndDrainsStayWithinTheMaximumAndSkipTheFallen) {
    BattleUnit* healer = Put("Ann", "enemy", {0, 0});
    BattleUnit* other = Put("Bert", "enemy", {30, 0});
    other->CurrentForTest().hp = 1;
    other->CurrentForTest().mp = 0;
    Interaction(field, *healer, *other).HealBoth(0.5f);
    // HealBoth adds trunc(0.5 × the healer's maximum), not the target's.
    EXPECT_FLOAT_EQ(other->Current().hp, 1 + std::trunc(0.5f * healer->Max().hp));
    EXPECT_FLOAT_EQ(other->Current().mp, std::trunc(0.5f * healer->Max().mp));
    // A further 10 hp is capped at the maximum.
    Interaction(field, *healer, *other).HealHp(10);
    EXPECT_FLOAT_EQ(other->Current().hp, other->Max().hp);
    // Draining from 0 mp leaves it at 0.
    Interaction::DrainMp(field, *other, 10);
    EXPECT_FLOAT_EQ(other->Current().mp, 0);
    // Two heal sounds: one from HealBoth and one from HealHp.
    EXPECT_EQ(std::count(recorder.sounds.begin(), recorder.sounds.end(), "heal"), 2);

    // At 0 hp the unit counts as fallen, and neither the heal nor the restore touches it.
    other->CurrentForTest().hp = 0;
    Interaction(field, *healer, *other).HealAmount(50);
    Interaction::RestoreMp(field, *other, 50);
    EXPECT_FLOAT_EQ(other->Current().hp, 0);
    EXPECT_FLOAT_EQ(other->Current().mp, 0);
}

TEST_F(AttackTest, ExperienceFromHitsReachesThePersonRecordAfterTheBattle) {
    Pason p = Make("Ann", "Fighter", 1, 1);
    // Ann is put in the roster so that leaving the battle writes her results back to her record.
    vars.Roster().Members()[1] = p;
    BattleUnit* fighter = Put(p, "user", {0, 0});
    BattleUnit* foe = Put(Make("Bert", "Fighter", 5, 1), "enemy", {500, 500});
    ASSERT_TRUE(fighter->IsUser());
    // A small hit first, then a killing one.
    Interaction(field, *fighter, *foe).Apply(1, 0, {0, 0});
    Interaction(field, *fighter, *foe).Apply(1e7, 0, {0, 0});
    // Leave moves kills and experience into the roster. Entering again gives TearDown's Leave a
    // battle to leave.
    field.Leave();
    Pason after;
    ASSERT_TRUE(vars.Roster().Person("Ann", after));
    EXPECT_EQ(after.kill, 1);
    EXPECT_TRUE(after.level > p.level || after.exp > p.exp);
    field.Enter(1);
}

TEST_F(AttackTest, TrapsHitTheWholePartyUnlessAMemberWardsThemOff) {
    BattleUnit* a = Put("Ann", "user", {0, 0});
    struct Case {
        const char* list;
        int32_t antitrap;
        const char* sound;
    };
    for (const Case& c : {Case{"dmg", 0, "trap_dmg"}, Case{"mind", 0, "trap_mind"},
                          Case{"down", 0, "trap_down"}, Case{"dmg/down", 100, "trap_cancel"}}) {
        recorder.sounds.clear();
        a->Heal(1e6f);
        a->AddMp(1e6f);
        a->Abilities().antitrap = c.antitrap;
        const float hp = a->Current().hp, brave = a->Party()->Brave();
        // Seeding twice lets the first draw of seed 9 be compared with the draw after the trap.
        Random::Seed(9);
        const int first = Rand();
        Random::Seed(9);
        const TrapResult r = SpringTrap(field, *a, c.list, "");
        if (!c.antitrap) {
            // After a single-entry list the next draw is still the first draw of seed 9.
            EXPECT_EQ(Rand(), first) << c.list << ": a single entry draws no random number";
        }
        ASSERT_FALSE(recorder.sounds.empty());
        EXPECT_EQ(recorder.sounds.back(), c.sound);
        // With antitrap 100 no trap goes off: the trap name is empty and the cancel sound plays.
        const std::string which = c.antitrap ? "" : c.list;
        EXPECT_EQ(r.trap, which);
        // Only "dmg" lowers hp, only "mind" empties mp and only "down" lowers brave.
        EXPECT_EQ(a->Current().hp < hp, which == "dmg") << c.list;
        EXPECT_EQ(a->Current().mp == 0, which == "mind") << c.list;
        EXPECT_EQ(a->Party()->Brave() < brave, which == "down") << c.list;
    }
}

} // namespace
} // namespace banneret::test
