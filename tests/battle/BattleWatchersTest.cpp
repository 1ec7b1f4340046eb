/*
 * Tests the battle watchers: event commands such as Delay, Timer, Count, State, Range, Tres, Act
 * and MAct that either finish at once or stay with the EventManager and run their children later
 * as the field advances. The fixture connects an EventManager, a fixed-step GameClock and the
 * BattleField, then adds a Mark command that records the field's battle time each time it runs.
 * Tests count and time watcher runs through `marks`. Run returns true when the element finished at
 * once and false when it was kept waiting. Play steps the clock and the field frame by frame, and
 * ScriptedUnitTest attaches LogicFile scripts to units.
 */
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/BattleCommands.h"
#include "battle/BattleWatchers.h"
#include "battle/ScriptedLogic.h"
#include "core/Random.h"
#include "event/EventCommand.h"
#include "event/EventManager.h"
#include "gfx/CharaCache.h"
#include "logic/LogicFile.h"
#include "platform/GameClock.h"

namespace banneret::test {
namespace {

// "Mark": notes the battle time at which a watcher ran its children.
class MarkCommand final : public EventCommand {
public:
    // Holds references, so the field and the vector must outlive the command; both are fixture
    // members here.
    MarkCommand(const BattleField& field, std::vector<double>& marks) : field(field), marks(marks) {}
    const char* Name() const override { return "Mark"; }
    bool Execute(const XmlNode&, EventContext&) override {
        // Total() is the field's battle time, so tests can compare marks with a start time taken
        // from the same clock.
        marks.push_back(field.Total());
        return true;
    }

private:
    const BattleField& field;
    std::vector<double>& marks;
};

class WatcherTest : public BattleGame {
protected:
    void SetUp() override {
        BattleGame::SetUp();
        // A fixed seed makes every random outcome in these tests repeat from run to run.
        Random::Seed(5);
        clock.SetFixedStep(BattleField::StepMs);
        // With a tick source stuck at 0, the clock moves only through Advance, by one fixed step
        // per call, whatever the wall time.
        clock.SetTickSource([] { return 0u; });
        EventContext c;
        c.variables = &vars;
        c.rules = rules.get();
        c.items = &items;
        c.clock = &clock;
        events.SetContext(c);
        // Battle events and watchers are registered before Mark, and all of them go through the
        // context set just above.
        RegisterBattleEvents(events, field);
        RegisterBattleWatchers(events, field);
        events.Register(std::make_unique<MarkCommand>(field, marks));
        // The field reaches the manager and the clock only through its tables, so both must be set
        // before Connect.
        BattleTables t = field.Tables();
        t.events = &events;
        t.clock = &clock;
        field.Connect(t);
    }
    void TearDown() override {
        // Drops every watcher still waiting, together with any lock it holds, before the parties
        // it may point at are dissolved.
        events.ClearObjects();
        for (const Ref<BattleParty>& party : keep)
            party->Dissolve();
        BattleGame::TearDown();
    }
    // A lone unit in a party the field knows.
    BattleUnit* Lone(const std::string& side, glm::vec2 at, float hp) {
        BattleUnit* u = BattleGame::Lone(side, at, hp);
        // BattleGame::Lone leaves the new party last in `keep`; registering it lets watchers and
        // counts find the unit.
        field.Register(keep.back());
        return u;
    }
    bool Run(const std::string& xml) {
        XmlNode doc;
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(Succeeded(doc.LoadText(xml))) << xml;
        return events.ExecuteElement(doc);
    }
    // `ms` of game time, frame by frame.
    void Play(double ms) {
        // Runs ms / StepMs frames, rounded up; with a 20 ms step, Play(50) would run 3 frames.
        for (double t = 0; t < ms; t += BattleField::StepMs) {
            clock.Advance();
            field.AdvanceTo(clock.Now());
        }
    }
    // A hit of 1e9 is far above any hit points here, so the unit always falls.
    void Kill(BattleUnit* u) { u->TakeHit(field, 1e9f, 0, {0, 0}); }

    GameClock clock;
    EventManager events;
    std::vector<double> marks;
};

TEST_F(WatcherTest, DelayWaitsOnTheClockAndGivesItsLockBack) {
    EXPECT_TRUE(Run(R"(<Delay time="0"><Mark/></Delay>)"));
    EXPECT_EQ(marks.size(), 1u);
    EXPECT_TRUE(events.WatcherNames().empty()); // never kept
    // A 100 ms delay is kept: it has not run after 80 ms, and it has run once 120 ms have passed.
    EXPECT_FALSE(Run(R"(<Delay time="100"><Mark/></Delay>)"));
    Play(80);
    EXPECT_EQ(marks.size(), 1u);
    Play(40);
    EXPECT_EQ(marks.size(), 2u);
    EXPECT_TRUE(events.WatcherNames().empty());
    // A lock is held while it waits, and given back when a mode change drops it.
    EXPECT_FALSE(Run(R"(<Delay time="1000" lock="1"><Mark/></Delay>)"));
    EXPECT_EQ(events.LockCount(), 1);
    events.ClearObjects();
    EXPECT_EQ(events.LockCount(), 0);
    Play(2000);
    EXPECT_EQ(marks.size(), 2u);
    // ... and when it completes.
    Run(R"(<Delay time="40" lock="1"/>)");
    Play(60);
    EXPECT_EQ(events.LockCount(), 0);
}

TEST_F(WatcherTest, TimerRunsOnTheBattleClockAndStopsWhilePaused) {
    Lone("enemy", {0, 0}, 100);
    Play(100);
    // Timer marks are measured from here, after 100 ms have already passed.
    const double start = field.Total();
    EXPECT_FALSE(Run(R"(<Timer time="1000" cycle="3"><Mark/></Timer>)"));
    // Only the first 1000 ms period ends before the pause, and the 3000 ms under the pause add
    // nothing.
    Play(1500);
    field.HoldPause();
    Play(3000);
    EXPECT_EQ(marks.size(), 1u);
    field.ReleasePause();
    Play(5000);
    ASSERT_EQ(marks.size(), 3u);
    // Marks land at exactly start + 1000, 2000 and 3000, so paused time is left out of the period.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(marks[i] - start, 1000.0 * static_cast<double>(i + 1));
    EXPECT_TRUE(events.WatcherNames().empty());
    // A period below 1 ms runs once per check, and "cycle" 0 means one run.
    marks.clear();
    Run(R"(<Timer time="0.0001" cycle="-1"><Mark/></Timer>)");
    Run(R"(<Timer time="20"><Mark/></Timer>)");
    Play(100);
    // The sub-millisecond timer runs once for each check and the 20 ms timer runs once, giving six
    // marks; one Timer is still waiting afterwards.
    EXPECT_EQ(marks.size(), 5u + 1u);
    EXPECT_EQ(events.WatcherNames(), std::vector<std::string>{"Timer"});
}

TEST_F(WatcherTest, CountWaitsForTheArmyOrTheSide) {
    BattleUnit* a = Lone("enemy", {0, 0}, 100);
    BattleUnit* b = Lone("enemy", {500, 0}, 100);
    Lone("user", {0, 2000}, 100);
    // Waits until no enemy unit is left, so it needs both a and b to fall.
    EXPECT_FALSE(Run(R"(<Count name="enemy" count="0"><Mark/></Count>)"));
    EXPECT_FALSE(Run(R"(<Count leader="ene" count="1"><Mark/></Count>)"));
    EXPECT_TRUE(Run(R"(<Count name="user" count="1"><Mark/></Count>)")); // done at once
    EXPECT_EQ(marks.size(), 1u);
    Kill(a);
    Play(40);
    // Only the first watcher is still waiting after this point.
    EXPECT_EQ(marks.size(), 2u); // one enemy party with a living leader left
    Kill(b);
    Play(40);
    EXPECT_EQ(marks.size(), 3u); // the last unit of the army fell
    EXPECT_TRUE(events.WatcherNames().empty());
}

TEST_F(WatcherTest, StateWaitsForHitPointsAndEndsWithTheUnit) {
    BattleUnit* u = Lone("enemy", {0, 0}, 100);
    // Starts at 60% of the maximum, above the 50 the first watcher waits for.
    u->CurrentForTest().hp = 0.6f * u->Max().hp;
    EXPECT_FALSE(Run(R"(<State name="Eve" hp="50"><Mark/></State>)"));
    EXPECT_FALSE(Run(R"(<State id=")" + std::to_string(u->Id()) + R"(" act="dead"><Mark/></State>)"));
    Play(100);
    EXPECT_TRUE(marks.empty());
    u->CurrentForTest().hp = 0.5f * u->Max().hp;
    // At 50% of the maximum the hp condition is met and the first watcher runs its children.
    Play(20);
    EXPECT_EQ(marks.size(), 1u);
    u->Withdraw();
    Play(40);
    EXPECT_EQ(marks.size(), 1u); // the unit left: the second watcher ends without its children
    EXPECT_TRUE(events.WatcherNames().empty());
    // No unit has this name, so nothing finishes and nothing is kept.
    EXPECT_FALSE(Run(R"(<State name="Nobody"><Mark/></State>)"));
    EXPECT_TRUE(events.WatcherNames().empty());
}

// A fall is seen even when the fallen unit left the field before the watchers were checked again.
TEST_F(WatcherTest, StateSeesAFallThatLeftTheFieldBetweenChecks) {
    BattleUnit* fallen = Lone("enemy", {0, 0}, 100);
    BattleUnit* gone = Lone("enemy", {200, 0}, 100);
    EXPECT_FALSE(Run(R"(<State id=")" + std::to_string(fallen->Id()) + R"(" act="dead"><Mark/></State>)"));
    EXPECT_FALSE(Run(R"(<State id=")" + std::to_string(gone->Id()) + R"(" act="dead"><Mark/></State>)"));
    Kill(fallen);
    // Killed and removed within the same frame, so the watcher must still see the fall at its next
    // check.
    fallen->Withdraw(); // off the field before the next check
    gone->Withdraw();   // left alive: no fall
    Play(40);
    EXPECT_EQ(marks.size(), 1u);
    EXPECT_TRUE(events.WatcherNames().empty());
}

TEST_F(WatcherTest, RangeWaitsForUnitsToComeNear) {
    BattleUnit* u = Lone("user", {0, 0}, 100);
    BattleUnit* foe = Lone("enemy", {400, 0}, 100);
    EXPECT_FALSE(
        Run(R"(<Range id=")" + std::to_string(u->Id()) + R"(" pos="300/0/0" length="50"><Mark/></Range>)"));
    EXPECT_TRUE(Run(R"(<Range pos="0/0/0" length="100" count="1"><Mark/></Range>)")); // side 0 is near
    EXPECT_EQ(marks.size(), 1u);
    EXPECT_FALSE(
        Run(R"(<Range id=")" + std::to_string(u->Id()) + R"(" length="100" count="1"><Mark/></Range>)"));
    EXPECT_FALSE(Run(R"(<Range pos="here"/>)")); // not a position
    Play(40);
    EXPECT_EQ(marks.size(), 1u);
    u->SetPosition(field, {260, 0});
    foe->SetPosition(field, {340, 0});
    Play(20);
    // u at 260 is 40 from (300, 0), below 50, and foe at 340 is 80 from u, below 100, so both
    // watchers run: 1 + 2 marks.
    EXPECT_EQ(marks.size(), 3u);
    // A dead unit ends the watcher without its children.
    EXPECT_FALSE(
        Run(R"(<Range id=")" + std::to_string(u->Id()) + R"(" pos="5000/0/0" length="1"><Mark/></Range>)"));
    Kill(u);
    Play(20);
    EXPECT_EQ(marks.size(), 3u);
    EXPECT_TRUE(events.WatcherNames().empty());
}

TEST_F(WatcherTest, TresGivesTheTreasureOrSpringsTheTrap) {
    BattleUnit* u = Lone("user", {0, 0}, 100);
    // per="0" with u 20 away from the point after the move below: the children run, so the
    // treasure is given.
    EXPECT_FALSE(Run(R"(<Tres pos="500/0/0" per="0"><Mark/></Tres>)"));
    EXPECT_FALSE(Run(R"(<Tres/>)")); // no point
    Play(100);
    EXPECT_TRUE(marks.empty());
    u->SetPosition(field, {480, 0});
    Play(20);
    EXPECT_EQ(marks.size(), 1u);
    const float hp = u->Current().hp;
    // per="100" with a damage trap: the trap springs, the children are skipped and hp falls.
    EXPECT_FALSE(Run(R"(<Tres pos="900/0/0" per="100" traps="dmg"><Mark/></Tres>)"));
    u->SetPosition(field, {900, 0});
    Play(20);
    EXPECT_EQ(marks.size(), 1u);
    EXPECT_LT(u->Current().hp, hp);
    EXPECT_TRUE(events.WatcherNames().empty());
}

TEST_F(WatcherTest, ActAndMActMoveUnitsOverTime) {
    BattleUnit* u = Lone("user", {0, 0}, 100);
    // With time 0 the move is applied at once and the command finishes.
    EXPECT_TRUE(Run(R"(<Act name="Eve" move="100/50/0" time="0"><Mark/></Act>)"));
    EXPECT_EQ(u->Position(), glm::vec2(100, 50));
    EXPECT_EQ(marks.size(), 1u);
    EXPECT_FALSE(Run(R"(<Act name="Eve" move="200/50/0" time="1000"/>)"));
    Play(500);
    // Moving linearly over 1000 ms from x 100 to 200, the unit is near 150 halfway through.
    EXPECT_NEAR(u->Position().x, 150, 3);
    Play(600);
    EXPECT_EQ(u->Position(), glm::vec2(200, 50));

    std::vector<BattleUnit*> group;
    for (int i = 0; i < 4; ++i)
        group.push_back(Lone("enemy", {0, 1000.0f + 100.0f * static_cast<float>(i)}, 100));
    for (BattleUnit* g : group)
        g->Mover().Stop();
    // x and y are offsets: the group goes from x 0 to 100, and Eve from 200 to 300. The delay
    // spreads the starts, so after 1000 ms the group's x values differ.
    EXPECT_FALSE(Run(R"(<MAct name="Eve" x="100" y="100" time="1000" delay="1000"><Mark/></MAct>)"));
    Play(1000);
    std::vector<float> xs;
    for (BattleUnit* g : group)
        xs.push_back(g->Position().x);
    EXPECT_NE(*std::min_element(xs.begin(), xs.end()), *std::max_element(xs.begin(), xs.end()));
    Play(1100);
    EXPECT_EQ(marks.size(), 2u);
    for (BattleUnit* g : group)
        EXPECT_NEAR(g->Position().x, 100, 1e-2);
    EXPECT_NEAR(u->Position().x, 300, 1e-2); // "Eve" the user moved too: it bears the name
    // No unit bears this name, so nothing is kept waiting.
    EXPECT_FALSE(Run(R"(<MAct name="Nobody"/>)"));
}

TEST_F(WatcherTest, ActAndMActPlayTheirActionUntilTheUnitActsAgain) {
    CharaCache charas;
    const int32_t bow = charas.Actions().Id("bow");
    BattleTables t = field.Tables();
    // Connecting a CharaCache lets Act resolve action names such as "bow" into ids.
    t.charas = &charas;
    field.Connect(t);
    BattleUnit* u = Lone("user", {0, 0}, 100);
    EXPECT_FALSE(Run(R"(<Act name="Eve" action="bow" start="100" time="1000"/>)"));
    EXPECT_EQ(u->PlayedAction(), bow);
    EXPECT_FLOAT_EQ(u->PlayedTime(), 100);
    Play(500);
    // start 100 plus 500 ms played is about 600; the tolerance allows for whole frames.
    EXPECT_NEAR(u->PlayedTime(), 600, 20.5);
    Play(600);
    EXPECT_TRUE(events.WatcherNames().empty());
    EXPECT_EQ(u->PlayedAction(), bow) << "the last frame holds";
    // The pose stops at start + time = 100 + 1000.
    EXPECT_FLOAT_EQ(u->PlayedTime(), 1100);
    u->SetState(UnitState::Move);
    EXPECT_EQ(u->PlayedAction(), 0) << "a new state shows its own pose";
    Run(R"(<Act name="Eve" action="nosuch" time="100"/>)");
    EXPECT_EQ(u->PlayedAction(), 0);

    BattleUnit* other = Lone("enemy", {0, 500}, 100);
    // Each named unit plays bow from 50 for 400 ms and then holds at 450.
    EXPECT_FALSE(Run(R"(<MAct name="Eve" action="bow" start="50" time="400" delay="1000"/>)"));
    Play(2000);
    for (const BattleUnit* g : {u, other}) {
        EXPECT_EQ(g->PlayedAction(), bow);
        EXPECT_FLOAT_EQ(g->PlayedTime(), 450);
    }
}

TEST_F(WatcherTest, TheDumpListsWatchersInTheOrderTheyStarted) {
    Lone("enemy", {0, 0}, 100);
    Run(R"(<Timer time="5000"/>)");
    Run(R"(<Delay time="5000"/>)");
    Run(R"(<Count name="enemy"/>)");
    Run(R"(<Timer time="5000"/>)");
    // Two Timers with the same name are listed separately, in the order they started.
    EXPECT_EQ(events.WatcherNames(), (std::vector<std::string>{"Timer", "Delay", "Count", "Timer"}));
    events.ClearObjects();
    EXPECT_TRUE(events.WatcherNames().empty());
}

class ScriptedUnitTest : public WatcherTest {
protected:
    // Gives `u` the logic of `xml`.
    void Script(BattleUnit* u, const std::string& xml) {
        XmlNode root;
        ASSERT_EQ(root.LoadText(xml), S_OK);
        auto file = MakeRef<LogicFile>();
        std::string why;
        // `why` carries the load error so a failing assert shows it.
        ASSERT_EQ(file->LoadRoot(LogicServices{&skills}, root, why), S_OK) << why;
        auto logic = std::make_unique<ScriptedLogic>(*u, field);
        logic->Logic().Attach(*file);
        u->SetLogic(std::move(logic));
        // Keeps a reference to the file so the logic attached to the unit stays in use for the
        // whole test.
        files.push_back(file);
    }
    std::vector<Ref<LogicFile>> files;
};

TEST_F(ScriptedUnitTest, WithoutDefaultAUnitStartsNothingAndWithItFightsAsBuiltIn) {
    for (bool withDefault : {false, true}) {
        // Reset clears the field so each pass starts from an empty battle.
        field.Reset();
        BattleUnit* me = Lone("user", {0, 0}, 100);
        BattleUnit* foe = Lone("enemy", {20, 0}, 1000);
        Script(me, withDefault ? "<Logic><Job><Default/></Job></Logic>"
                               : "<Logic><Job><Hp p=\"10\"/></Job></Logic>");
        // NoBat keeps the foe from fighting, so any hp it loses comes from `me` alone.
        foe->SetBehaviour(BattleBehaviour::NoBat);
        Play(6000);
        EXPECT_EQ(foe->Current().hp < foe->Max().hp, withDefault) << withDefault;
    }
}

TEST_F(ScriptedUnitTest, AnEndlessScriptIsStoppedAndTheBattleGoesOnWithTriggers) {
    BattleUnit* me = Lone("enemy", {0, 0}, 100);
    // The script's function never returns; the battle must still go on and the trigger must still
    // fire.
    Script(me, R"(<Logic><Script lang="JScript">function spin() { for (;;) {} }</Script>
                  <Trigger type="dead"><Event><Mark/></Event></Trigger>
                  <Function name="spin"/></Logic>)");
    Play(100);
    const int64_t steps = field.Steps();
    // The field keeps stepping in spite of the endless script: at least 4 steps in the first 100
    // ms, and more after another 100.
    EXPECT_GE(steps, 4);
    Play(100);
    EXPECT_GT(field.Steps(), steps);
    Kill(me);
    // The dead trigger runs its event during Kill itself, with no frame in between.
    EXPECT_EQ(marks.size(), 1u);
}

} // namespace
} // namespace banneret::test
