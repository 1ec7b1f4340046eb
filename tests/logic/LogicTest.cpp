/*
 * Drives the logic runner through a fake unit whose answers the tests set and whose actions they
 * count. Attach parses XML into a LogicFile and hands it to the unit's runner; each RunStep then
 * evaluates nodes against the unit and the shared services and returns how many it evaluated. As
 * the tests expect, the root waits in Pending until the first step, which sets up the script
 * engine, stores the triggers and moves the Job's children into the Always list, which runs on
 * every step. Other conditions stay pending until they hold once. LogicCache loads files by name
 * and lets several runners share one file.
 */
#include <gtest/gtest.h>

#include "TestPaths.h"
#include "game/GameVariables.h"
#include "game/SkillRegistry.h"
#include "logic/LogicFile.h"
#include "logic/LogicRunner.h"
#include "logic/LogicUnit.h"

namespace banneret {
namespace {

// A unit whose answers the test sets and whose actions it counts.
class FakeUnit final : public LogicUnit {
public:
    LogicRunner runner;
    float hp = 100, maxHp = 100, mp = 50, maxMp = 50, gauge = 0;
    int32_t state = 0;
    bool busy = false, engaged = false, hasTarget = false, canHit = false;
    float targetDistance = 0;
    std::string skillInUse;
    bool skillStarts = true;
    int32_t defaults = 0, idles = 0, attacks = 0, rests = 0, bombs = 0, extra = 0;
    std::vector<std::string> skills;

    LogicRunner& Logic() override { return runner; }
    int32_t Id() const override { return 7; }
    std::string PersonName() const override { return "Red Ulf"; }
    std::string ArmyName() const override { return "enemy"; }
    bool PersonProperty(const std::string& name, GameValue& out) const override {
        if (name == "level")
            out = GameValue::Integer(12);
        else if (name == "job")
            out = GameValue::Text("Squire");
        else
            return false;
        return true;
    }
    float Hp() const override { return hp; }
    float MaxHp() const override { return maxHp; }
    float Mp() const override { return mp; }
    float MaxMp() const override { return maxMp; }
    int32_t State() const override { return state; }
    std::string SkillInUse() const override { return skillInUse; }
    bool Busy() const override { return busy; }
    float Gauge() const override { return gauge; }
    bool Engaged() const override { return engaged; }
    // The return value, not the distance, tells whether a target exists.
    bool TargetDistanceSq(float& out) override {
        out = targetDistance * targetDistance;
        return hasTarget;
    }
    bool CanHitTarget() override { return canHit; }
    void DefaultStep() override { ++defaults; }
    void Idle() override { ++idles; }
    void StartAttack() override { ++attacks; }
    bool StartExtraAttack(int32_t) override { return ++extra > 0; }
    bool StartSkill(const std::string& name) override {
        skills.push_back(name);
        return skillStarts;
    }
    void Rest() override { ++rests; }
    void SelfDestruct() override { ++bombs; }
};

class LogicFixture : public ::testing::Test {
protected:
    LogicFixture() {
        // Heal is the only registered skill, so a waza naming anything else cannot be used.
        skillRegistry.Register("Heal");
        services.skills = &skillRegistry;
        services.variables = &variables;
    }

    // The file made from `xml`, attached to the unit.
    Ref<LogicFile> Attach(const std::string& xml, FakeUnit& to) {
        XmlNode root;
        EXPECT_EQ(root.LoadText(xml), S_OK) << xml;
        auto file = MakeRef<LogicFile>();
        std::string why;
        EXPECT_EQ(file->LoadRoot(services, root, why), S_OK) << why;
        to.runner.Attach(*file);
        return file;
    }
    // Returns RunStep's count of evaluations, which the budget test checks.
    int32_t Step(FakeUnit& u) { return u.runner.RunStep(u, services); }

    SkillRegistry skillRegistry;
    GameVariables variables;
    LogicServices services;
    FakeUnit unit;
};

TEST_F(LogicFixture, TheFirstStepOfARootSetsUpScriptTriggerAndJob) {
    Attach(R"(<Logic ver="1.0">
                <Script lang="JScript">function hi() { return true; }</Script>
                <Trigger type="dead"><Action type="recover"/></Trigger>
                <Job><Default/><Hp p="50"/></Job>
                <Unknown><Default/></Unknown>
              </Logic>)",
           unit);
    ASSERT_TRUE(unit.runner.HasLogic());
    ASSERT_EQ(unit.runner.Pending().size(), 1u);
    // The first step consumes the root: the Script, Trigger and Job are set up and Pending
    // empties.
    Step(unit);
    EXPECT_TRUE(unit.runner.Pending().empty());
    ASSERT_TRUE(unit.runner.Engine());
    ScriptValue out;
    EXPECT_EQ(unit.runner.Engine()->Eval("hi()", out), S_OK);
    ASSERT_TRUE(unit.runner.Triggers()[1].node);
    EXPECT_STREQ(unit.runner.Triggers()[1].node->Kind(), "Trigger");
    ASSERT_EQ(unit.runner.Always().size(), 2u);
    EXPECT_STREQ(unit.runner.Always()[0]->Kind(), "Default");
    EXPECT_STREQ(unit.runner.Always()[1]->Kind(), "Hp");
    // The unknown element and its Default were dropped: one built-in step per step, from the Job.
    EXPECT_EQ(unit.defaults, 1);
    Step(unit);
    EXPECT_EQ(unit.defaults, 2);
    // Triggers: "dead" fires its children; a trigger without a node does nothing.
    EXPECT_TRUE(unit.runner.Fire(LogicRunner::Dead, unit, services));
    EXPECT_EQ(unit.rests, 1);
    EXPECT_FALSE(unit.runner.Fire(LogicRunner::Avoid, unit, services));
    // Indices 0 and 8 name no trigger and report false too.
    EXPECT_FALSE(unit.runner.Fire(0, unit, services));
    EXPECT_FALSE(unit.runner.Fire(8, unit, services));
    EXPECT_EQ(unit.rests, 1);
}

TEST_F(LogicFixture, WithoutDefaultOrActionTheUnitDoesNothingOnItsOwn) {
    // Every condition here holds (hp at 100%, in battle, target at 0 within 50), but none has a
    // Default or Action child, so five steps call nothing.
    Attach(R"(<Logic><Job><Hp p="100"/><InBattle/><Range enemy="50"/></Job></Logic>)", unit);
    unit.engaged = true;
    unit.hasTarget = true;
    unit.gauge = LogicUnit::GaugeFull;
    for (int i = 0; i < 5; ++i)
        Step(unit);
    EXPECT_EQ(unit.defaults + unit.idles + unit.attacks + unit.rests + unit.bombs, 0);
}

TEST_F(LogicFixture, HpAndMpCompareTheShareWithRevTurningItAround) {
    struct Case {
        const char* node;
        float hp, mp;
        bool runs;
    } cases[] = {
        {R"(<Hp p="30">)", 30, 50, true},         {R"(<Hp p="30">)", 29, 50, true},
        {R"(<Hp p="30">)", 31, 50, false},        {R"(<Hp p="30" rev="1">)", 30, 50, false},
        {R"(<Hp p="30" rev="1">)", 31, 50, true}, {R"(<Mp p="50">)", 100, 25, true},
        {R"(<Mp p="50">)", 100, 26, false},
    };
    // The share is hp over maxHp in percent and runs at or below p: 30 of 100 runs and 31 does
    // not, while rev runs only above p. For Mp, 25 of 50 is exactly 50% and 26 is 52%.
    for (const Case& c : cases) {
        FakeUnit u;
        u.hp = c.hp;
        u.mp = c.mp;
        // substr(1, 2) takes Hp or Mp from the opening tag to build the closing tag.
        Attach(std::string("<Logic><Job>") + c.node + "<Default/></" + std::string(c.node).substr(1, 2) +
                   "></Job></Logic>",
               u);
        Step(u);
        EXPECT_EQ(u.defaults, c.runs ? 1 : 0) << c.node << " hp " << c.hp << " mp " << c.mp;
    }
    // No maximum: true without running the children; as a pending condition it is then done.
    FakeUnit u;
    u.maxHp = 0;
    Attach(R"(<Logic><Hp p="30"><Default/></Hp></Logic>)", u);
    Step(u);
    EXPECT_EQ(u.defaults, 0);
    EXPECT_TRUE(u.runner.Pending().empty());
}

TEST_F(LogicFixture, APendingConditionWaitsUntilItHoldsOnce) {
    // A root-level Hp waits in Pending. At 100% it fails twice; at 40% it runs its recover once,
    // which calls Rest, and then leaves Pending, so the fourth step adds nothing.
    Attach(R"(<Logic><Hp p="50"><Action type="recover"/></Hp></Logic>)", unit);
    Step(unit);
    Step(unit);
    EXPECT_EQ(unit.rests, 0);
    EXPECT_EQ(unit.runner.Pending().size(), 1u);
    unit.hp = 40;
    Step(unit);
    Step(unit);
    EXPECT_EQ(unit.rests, 1);
    EXPECT_TRUE(unit.runner.Pending().empty());
}

TEST_F(LogicFixture, ChoiceAttacksWhenReadyElseBehavesAsBuiltIn) {
    // ActOk passes only with a full gauge and the unit not busy; when it fails, Choice falls
    // through to Default.
    Attach(R"(<Logic><Job><Choice><ActOk><Action type="attack"/></ActOk><Default/></Choice></Job></Logic>)",
           unit);
    Step(unit);
    EXPECT_EQ(unit.attacks, 0);
    EXPECT_EQ(unit.defaults, 1);
    unit.gauge = LogicUnit::GaugeFull;
    Step(unit);
    EXPECT_EQ(unit.attacks, 1);
    EXPECT_EQ(unit.defaults, 1);
    unit.busy = true;
    Step(unit);
    EXPECT_EQ(unit.attacks, 1);
    EXPECT_EQ(unit.defaults, 2);
}

TEST_F(LogicFixture, ActionsByType) {
    // Unknown or unusable types do nothing and report true; a dead unit does nothing.
    Attach(R"(<Logic><Job>
                <Action type="move"><Default/></Action>
                <Action type="waza" waza="NoSuchSkill"><Default/></Action>
                <Choice><Action type="stop"/><Action type="dead"/></Choice>
                <Action type="waza" waza="Heal"/>
              </Job></Logic>)",
           unit);
    // First step: the move and unknown-skill actions run no Default, stop calls Idle and ends the
    // Choice, and Heal starts.
    Step(unit);
    EXPECT_EQ(unit.defaults, 0);
    EXPECT_EQ(unit.idles, 1);
    EXPECT_EQ(unit.bombs, 0);
    ASSERT_EQ(unit.skills.size(), 1u);
    EXPECT_EQ(unit.skills[0], "Heal");
    unit.busy = true; // "stop" refuses, so the choice goes on to "dead"
    unit.state = 5;   // already using a skill: no new one
    Step(unit);
    EXPECT_EQ(unit.idles, 1);
    EXPECT_EQ(unit.bombs, 1);
    EXPECT_EQ(unit.skills.size(), 1u);
    unit.hp = 0;
    // At hp 0 none of the actions call the unit, so the total stays at 1 idle, 1 self-destruct and
    // 1 skill.
    Step(unit);
    EXPECT_EQ(unit.idles + unit.bombs + static_cast<int32_t>(unit.skills.size()), 3);
}

TEST_F(LogicFixture, StateRangeAndInBattleGateTheirChildren) {
    Attach(R"(<Logic><Job>
                <State act="recover"><Action type="stop"/></State>
                <State special="Heal"><Action type="attack"/></State>
                <InBattle><Range enemy="100" hit="1"><Default/></Range></InBattle>
              </Job></Logic>)",
           unit);
    // State 0 matches neither State node, and a unit that is not engaged skips InBattle.
    Step(unit);
    EXPECT_EQ(unit.idles + unit.attacks + unit.defaults, 0);
    unit.state = 6;
    unit.engaged = true;
    unit.hasTarget = true;
    unit.targetDistance = 100;
    unit.canHit = true;
    // State 6 matches act recover; a distance of 100 equals the enemy range of 100 and hit is
    // allowed by canHit, so Default runs.
    Step(unit);
    EXPECT_EQ(unit.idles, 1);
    EXPECT_EQ(unit.defaults, 1);
    unit.targetDistance = 101;
    unit.state = 5;
    unit.skillInUse = "Heal";
    // 101 is out of range, while state 5 with Heal in use matches special and attacks.
    Step(unit);
    EXPECT_EQ(unit.defaults, 1);
    EXPECT_EQ(unit.attacks, 1);
}

TEST_F(LogicFixture, AScriptFragmentIsParsedOncePerText) {
    // The escaped text becomes a Choice running recover. Eval parses the script value as a logic
    // fragment, runs it, and then runs its Default child.
    Attach(R"(<Logic>
                <Script lang="JavaScript">var text = '&lt;Choice&gt;&lt;Action type="recover"/&gt;&lt;/Choice&gt;';</Script>
                <Job><Eval func="text"><Default/></Eval></Job>
              </Logic>)",
           unit);
    Step(unit);
    Step(unit);
    ASSERT_EQ(unit.runner.Always().size(), 1u);
    auto* eval = dynamic_cast<ScriptCallNode*>(unit.runner.Always()[0].Get());
    ASSERT_NE(eval, nullptr);
    EXPECT_EQ(eval->FragmentParses(), 1);
    EXPECT_EQ(unit.rests, 2);
    EXPECT_EQ(unit.defaults, 2);
    // A new text is parsed; text that is not logic counts as true; false stops the children.
    ScriptValue ignored;
    unit.runner.Engine()->Eval("text = 'not xml <'", ignored);
    Step(unit);
    EXPECT_EQ(eval->FragmentParses(), 2);
    EXPECT_EQ(unit.defaults, 3);
    // A fragment whose Choice holds a failing Hp (100% against 10) counts as false, and so does
    // false itself; a number still runs the children.
    unit.runner.Engine()->Eval("text = '<Choice><Hp p=\"10\"/></Choice>'", ignored);
    Step(unit);
    EXPECT_EQ(unit.defaults, 3);
    unit.runner.Engine()->Eval("text = false", ignored);
    Step(unit);
    EXPECT_EQ(unit.defaults, 3);
    unit.runner.Engine()->Eval("text = 12", ignored);
    Step(unit);
    EXPECT_EQ(unit.defaults, 4);
}

TEST_F(LogicFixture, FunctionArgumentsAreDataThenVariables) {
    // Sets the script variable gold to 42 so that params can pass it.
    ASSERT_TRUE(variables.Scripts().Apply("gold", "", "42"));
    Attach(R"(<Logic>
                <Script lang="ECMAScript">var got = '', info = '';
                  function f() { got = Array.prototype.slice.call(arguments).join('|'); return got.length > 0; }
                  function g(level, job) { info = level + '/' + job; return false; }</Script>
                <Function name="f" data="id/bogus/name/army" params="gold"><Default/></Function>
                <CharaInfo func="g" base="level/job"><Default/></CharaInfo>
              </Logic>)",
           unit);
    // f gets the data keywords id, name and army (7, Red Ulf, enemy) and then gold; CharaInfo
    // passes level and job from PersonProperty. f returns true, so its Default runs and it leaves
    // Pending; g returns false, so CharaInfo stays.
    Step(unit);
    EXPECT_EQ(unit.defaults, 1); // only the Function's children: the CharaInfo script said false
    ASSERT_EQ(unit.runner.Pending().size(), 1u);
    EXPECT_STREQ(unit.runner.Pending()[0]->Kind(), "CharaInfo");
    ScriptValue out;
    ASSERT_EQ(unit.runner.Engine()->Eval("got", out), S_OK);
    EXPECT_EQ(out.text, "7|Red Ulf|enemy|42"); // the unknown keyword is dropped
    ASSERT_EQ(unit.runner.Engine()->Eval("info", out), S_OK);
    EXPECT_EQ(out.text, "12/Squire");
}

TEST_F(LogicFixture, AnEndlessScriptIsStoppedAndTheNodeGoesOn) {
    Attach(R"(<Logic><Script lang="JScript">function spin() { for (;;) {} }</Script>
                <Job><Function name="spin"><Default/></Function></Job></Logic>)",
           unit);
    // The loop is cut off and the Function still runs its Default.
    Step(unit);
    EXPECT_EQ(unit.defaults, 1);
}

TEST_F(LogicFixture, OneStepEvaluatesAtMostTheBudget) {
    std::string half = "<Once>";
    for (int i = 0; i < 6000; ++i)
        half += "<Default/>";
    half += "</Once>";
    // 12000 Defaults under two Once nodes at the root, more than one step's budget.
    Attach("<Logic>" + half + half + "</Logic>", unit);
    EXPECT_EQ(Step(unit), LogicStep::MaxEvaluations);
    EXPECT_EQ(unit.defaults, LogicStep::MaxEvaluations - 3); // after Logic and both Once
    // The next step finishes the rest, and the root leaves Pending.
    Step(unit);
    EXPECT_EQ(unit.defaults, 12000);
    EXPECT_TRUE(unit.runner.Pending().empty());
}

TEST_F(LogicFixture, AFragmentThatAppendsItselfEndsWithinTheStep) {
    Attach(R"(<Logic><Script lang="JScript">function again() {
                return '&lt;Logic&gt;&lt;Function name="again"/&gt;&lt;Default/&gt;&lt;/Logic&gt;'; }</Script>
                <Function name="again"/></Logic>)",
           unit);
    // Each call appends another fragment that calls again, so the budget is what ends the step;
    // the second Step must return as well.
    const int32_t used = Step(unit);
    EXPECT_LE(used, LogicStep::MaxEvaluations);
    EXPECT_GT(unit.defaults, 0);
    Step(unit);
}

TEST_F(LogicFixture, VersionsNewerThanOneZeroAreRefused) {
    struct Case {
        const char* ver;
        bool readable;
    } cases[] = {{"1.1", false}, {"2", false}, {"1.0", true}, {"1.0.7", true},
                 {"0.9", true},  {"", true},   {"1", true}};
    // Versions above 1.0 are refused; a third part, an empty ver and a bare 1 all load.
    for (const Case& c : cases) {
        XmlNode root;
        ASSERT_EQ(root.LoadText(std::string("<Logic ver=\"") + c.ver + "\"/>"), S_OK);
        LogicFile file;
        std::string why;
        EXPECT_EQ(Succeeded(file.LoadRoot(services, root, why)), c.readable) << c.ver;
        EXPECT_EQ(file.HasLogic(), c.readable) << c.ver;
    }
    EXPECT_EQ(LogicVersion::Parse("1.2.65535").build, 65535);
    // A root that is not a node kind gives a file without logic.
    XmlNode root;
    ASSERT_EQ(root.LoadText("<Battle/>"), S_OK);
    LogicFile file;
    std::string why;
    EXPECT_EQ(file.LoadRoot(services, root, why), S_OK);
    EXPECT_FALSE(file.HasLogic());
}

TEST_F(LogicFixture, TheCacheLoadsEachNameOnceAndRetriesFailures) {
    test::ScratchDir dir;
    test::ScopedGameRoot root(dir.Path());
    dir.Write("Logic/Archer.xml", R"(<Logic ver="1.0"><Job><Default/></Job></Logic>)");
    dir.Write("Logic/Future.xml", R"(<Logic ver="1.1"><Job><Default/></Job></Logic>)");
    dir.Write("Logic/Broken.xml", R"(<Logic><Job>)");
    LogicCache cache(services);
    // Archer loads once, and later Gets return the same file. Future (1.1), Broken (unclosed XML)
    // and Missing all fail and none is cached, so Size is 1.
    Ref<LogicFile> a = cache.Get("Archer");
    ASSERT_TRUE(a);
    EXPECT_EQ(cache.Get("Archer").Get(), a.Get());
    EXPECT_FALSE(cache.Get("Future"));
    EXPECT_FALSE(cache.Get("Broken"));
    EXPECT_FALSE(cache.Get("Missing"));
    EXPECT_EQ(cache.Size(), 1u);
    dir.Write("Logic/Missing.xml", R"(<Logic/>)");
    // A failed name is retried: once the file exists, it loads.
    EXPECT_TRUE(cache.Get("Missing"));
    // Two units share the nodes, not the lists.
    FakeUnit first, second;
    first.runner.Attach(*a);
    second.runner.Attach(*a);
    // The step fills only the first runner's Always list; the file's own Pending keeps its one
    // entry for other runners.
    first.runner.RunStep(first, services);
    EXPECT_EQ(first.runner.Always().size(), 1u);
    EXPECT_TRUE(second.runner.Always().empty());
    EXPECT_EQ(a->Pending().size(), 1u);
    EXPECT_FALSE(first.runner.Attach(*a)); // already has logic
}

} // namespace
} // namespace banneret
