// Units walking the battle land: pace, knock-back, routes around objects, formations on a march,
// random points, retreats, hidden units, tactics and the player's move orders.
#include <gtest/gtest.h>

#include <cmath>

#include "BattleFixture.h"
#include "TestPaths.h"
#include "battle/MoveOrders.h"
#include "battle/RouteSearch.h"
#include "battle/Tactics.h"
#include "battle/UnitMoverImpl.h"
#include "gfx/BillboardQuad.h"
#include "gfx/GraphicsDevice.h"
#include "land/LandTypeTable.h"
#include "platform/InputState.h"

namespace banneret::test {
namespace {

// A 20 × 20 footprint centred on the origin, with one corner raised to 10. At scale s it covers
// ±10s around the point where it is placed, so scale 1 at x 530 spans 520 to 540.
Ref<PolyModel> Box() {
    XmlNode root;
    EXPECT_EQ(root.LoadText(R"(<Model>
        <Poly type="index"><V x="-10" y="-10" z="0"/><V x="10" y="-10" z="0"/><V x="10" y="10" z="10"/>
          <V x="-10" y="10" z="0"/><I a="0" b="1" c="2"/><I a="0" b="2" c="3"/></Poly></Model>)"),
              S_OK);
    Ref<PolyModel> model = MakeRef<PolyModel>();
    EXPECT_EQ(model->ReadXml(nullptr, root), S_OK);
    return model;
}

class MovementTest : public BattleGame {
protected:
    // Unlike the effects tests, this starts from default seams and installs only the concrete
    // mover, so MoverOf can reach its route and walked distance.
    void SetUp() override {
        BattleGame::SetUp();
        BattleSeams seams;
        seams.mover = [] { return std::make_unique<UnitMoverImpl>(); };
        field.SetSeams(std::move(seams));
        field.BattleLand().Initialise(nullptr);
        ASSERT_EQ(field.BattleLand().CreateFlat(40, 40, 48, 48), S_OK);
        // One model is shared by every object a test places.
        box = Box();
    }
    // Places the box on the ground with no rotation. The layer decides whether the object blocks
    // walking.
    void Block(float x, float y, float scale, ObjectLayer layer = ObjectLayer::Block) {
        field.BattleLand().AddObject(box, glm::vec3(x, y, 0), scale, 0.0f, layer);
    }
    // A lone unit whose person walks at `mov`.
    BattleUnit* Walker(const std::string& side, glm::vec2 at, float mov = 1) {
        // Walker registers the party before adding the member, while Squad adds its members first
        // and registers afterwards.
        Pason p = Make("Eve", "Swordsman");
        p.param.mov = mov;
        auto party = MakeRef<BattleParty>(900 + ++lone, side, static_cast<int32_t>(SideFromName(side)));
        party->position = at;
        // `keep` holds a reference to each party made, for the length of the fixture.
        keep.push_back(party);
        field.Register(party);
        return party->AddMember(field, p, 0, 0);
    }
    // A party of persons walking at "mov" 1 in the given slots, facing `dir`.
    BattleParty* Squad(const std::string& side, glm::vec2 at, std::vector<glm::vec2> slots, float dir = 0,
                       int32_t tactics = 0) {
        // `lone` also numbers the walkers, so squad ids (800 up) and walker ids (900 up) keep
        // counting from one shared value.
        auto party = MakeRef<BattleParty>(800 + ++lone, side, static_cast<int32_t>(SideFromName(side)));
        party->position = at;
        party->direction = dir;
        party->tactics = tactics;
        keep.push_back(party);
        for (glm::vec2 slot : slots) {
            Pason p = Make("Eve", "Swordsman");
            p.param.mov = 1;
            party->AddMember(field, p, slot.x, slot.y);
        }
        field.Register(party);
        return party.Get();
    }
    // The reference dynamic_cast throws std::bad_cast if the unit's mover was replaced, for
    // example by a HiddenMover.
    static UnitMoverImpl& MoverOf(BattleUnit& u) { return dynamic_cast<UnitMoverImpl&>(u.Mover()); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            field.Step();
    }

    Ref<PolyModel> box;
};

TEST_F(MovementTest, AMoveWithinThreeEndsTheWalkAtOnce) {
    BattleUnit* u = Walker("user", {500, 500});
    u->Mover().MoveTo({900, 500});
    ASSERT_TRUE(u->Mover().HasRoute());
    // The new goal is √(2² + 1.5²) = 2.5 from the unit, within 3, so the route is dropped rather
    // than replaced.
    u->Mover().MoveTo({502, 501.5f});
    EXPECT_FALSE(u->Mover().HasRoute());
    EXPECT_TRUE(MoverOf(*u).Route().empty());
    Steps(5);
    EXPECT_EQ(u->Position(), glm::vec2(500, 500));
}

TEST_F(MovementTest, ThePaceIsTwiceMovPerStep) {
    for (float mov : {1.0f, 0.5f, 1.5f}) {
        // Raising y by mov × 400 puts the three walkers on rows 700, 500 and 900, apart from one
        // another.
        BattleUnit* u = Walker("user", {300, 300 + mov * 400}, mov);
        u->Mover().MoveTo({1500, u->Position().y});
        const float x0 = u->Position().x;
        Steps(10);
        // At 2 × mov a step, mov 1.5 gives 3 a step, or 30 over ten steps. Walked() must agree
        // with the distance actually covered.
        EXPECT_NEAR(u->Position().x - x0, 10 * 2 * mov, 1e-3) << mov;
        EXPECT_NEAR(MoverOf(*u).Walked(), 10 * 2 * mov, 1e-3) << mov;
        EXPECT_EQ(u->State(), UnitState::Move);
        // Stopping leaves this walker standing, so it does not move on during the later cases'
        // steps.
        u->Mover().Stop();
    }
}

TEST_F(MovementTest, TheGroundUnderAUnitSetsTheDamageItTakes) {
    LandTypeTable types;
    {
        test::ScratchDir scratch;
        // A flat land is of type 1 throughout.
        scratch.Write("Data/LandType.xml", R"(<LandType><Type type="mire" num="1"/></LandType>)");
        scratch.Write(
            "Data/MovType.xml",
            R"(<MovType><MoveType name="default" speed="1"><Mov name="mire" dmg="1.5"/></MoveType></MovType>)");
        test::ScopedGameRoot root(scratch.Path());
        ASSERT_EQ(types.Load(), S_OK);
    }
    LandServices services = field.BattleLand().Services();
    // Only the type table is swapped into the land's services. `types` must outlive the steps
    // below, since the land keeps a pointer to it.
    services.types = &types;
    field.BattleLand().SetServices(services);
    BattleUnit* u = Walker("user", {500, 500});
    // Before any step the unit reports 1.0. The mire's 1.5 shows only after it has walked on the
    // ground.
    EXPECT_FLOAT_EQ(u->TerrainDamage(), 1.0f);
    u->Mover().MoveTo({600, 500});
    Steps(2);
    EXPECT_FLOAT_EQ(u->TerrainDamage(), 1.5f);
}

// On the game's bridge land, whose river is deep water (type 6, factor 0 for walkers) between x 624
// and 816 south of the bridge (y 576 .. 864) and shallow (type 5) in the 48 west of it: no walk, knock
// or push puts a walker into the deep water, and one standing in it already wades out.
TEST_F(MovementTest, NobodyIsPutOnGroundItCannotCross) {
    LandTypeTable types;
    {
        test::ScopedGameRoot root(test::SourceDir() / "game");
        ASSERT_EQ(types.Load(), S_OK);
        ASSERT_EQ(field.BattleLand().Open("Land/Stonebridge.lnd"), S_OK);
    }
    LandServices services = field.BattleLand().Services();
    services.types = &types;
    field.BattleLand().SetServices(services);
    // Type 6 is the deep water described above the test. The three asserts check that the chosen
    // points lie on the intended sides of it.
    const auto deep = [this](glm::vec2 p) { return field.BattleLand().TypeAt(p.x, p.y) == 6; };
    ASSERT_TRUE(deep({720, 700}));
    ASSERT_FALSE(deep({600, 700}));
    ASSERT_FALSE(deep({720, 540}));

    struct Case {
        const char* what;
        glm::vec2 at;
        glm::vec2 goal;      // walked to when not the start
        glm::vec2 knock;     // pushed along when not zero
        glm::vec2 neighbour; // a second unit there is parted from the first when not zero
    };
    for (const Case c :
         {Case{"walk off the bridge into the river", {720, 540}, {720, 760}, {}, {}},
          Case{"walk from the shallow bank into the river", {600, 700}, {760, 700}, {}, {}},
          Case{"knocked toward the river", {600, 700}, {600, 700}, {1, 0}, {}},
          Case{"pushed by a blocking unit toward the river", {618, 700}, {618, 700}, {}, {617, 700}}}) {
        BattleUnit* u = Walker("user", c.at);
        // A zero vector marks "no neighbour", so only the last case makes a second unit, one unit
        // west of the first.
        BattleUnit* other = c.neighbour != glm::vec2{} ? Walker("user", c.neighbour) : nullptr;
        if (c.goal != c.at)
            u->Mover().MoveTo(c.goal);
        if (c.knock != glm::vec2{})
            u->Mover().Knock(c.knock, 40);
        if (other) // a blocking unit pushes those at its place away: `u` a radius east, into the water
            other->SetBehaviour(BattleBehaviour::Block);
        // Every one of the 400 steps is checked, so even a single step into the water fails the
        // case.
        for (int i = 0; i < 400; ++i) {
            field.Step();
            ASSERT_FALSE(deep(u->Position())) << c.what << " after " << i << " steps";
        }
        EXPECT_FALSE(u->Mover().HasRoute()) << c.what << ": the walk ends at the water";
        EXPECT_NE(u->State(), UnitState::Move) << c.what;
        // Withdrawing the units keeps them out of the next case, which starts at some of the same
        // places.
        u->Withdraw();
        if (other)
            other->Withdraw();
    }

    // Stranded in the river (thrown there before the rule held): it wades out to the bank.
    BattleUnit* u = Walker("user", {700, 700});
    ASSERT_TRUE(deep(u->Position()));
    u->Mover().MoveTo({560, 700});
    int steps = 0;
    for (; steps < 2000 && u->Mover().HasRoute(); ++steps)
        field.Step();
    // Arriving within 3 of the goal is the same distance as the smallest move that ends a walk at
    // once.
    EXPECT_LE(glm::length(u->Position() - glm::vec2(560, 700)), 3.0f);
    EXPECT_GT(steps, 35); // through deep water at a quarter pace, then shallow at half
}

TEST_F(MovementTest, KnockBackFadesByAtLeastOneEachStepAndStopsAtObjects) {
    struct Case {
        const char* what;
        BattleBehaviour behaviour;
        bool wall;
        float expected;
    };
    // 10 + 9 + ... + 1: the push loses max(1, a tenth) each step.
    for (const Case c : {Case{"free", BattleBehaviour::Normal, false, 55},
                         Case{"nomove holds", BattleBehaviour::NoMove, false, 0},
                         Case{"a wall close behind", BattleBehaviour::Normal, true, 0}}) {
        field.BattleLand().ClearObjects();
        if (c.wall)
            Block(530, 1000, 1); // 520 .. 540: the first push to 510 needs 1.2 r + r + 48 clear
        BattleUnit* u = Walker("user", {500, 1000});
        u->SetBehaviour(c.behaviour);
        u->Mover().Knock({1, 0}, 10);
        // Fifteen steps is more than the ten the push needs to fade. The velocity check then
        // confirms it ended below 1 rather than being cut off.
        Steps(15);
        EXPECT_NEAR(u->Position().x - 500, c.expected, 1e-3) << c.what;
        EXPECT_LT(glm::length(MoverOf(*u).KnockVelocity()), 1.0f) << c.what;
        u->Withdraw();
    }
}

TEST_F(MovementTest, AUnitWalksAroundABlockObjectToItsGoal) {
    // Five boxes at scale 4 are each 80 wide, and at 80 apart they touch, forming a solid wall
    // from y 660 to 1060 across the straight path.
    for (float y : {700.0f, 780.0f, 860.0f, 940.0f, 1020.0f})
        Block(800, y, 4);
    BattleUnit* u = Walker("user", {500, 860});
    u->Mover().MoveTo({1100, 860});
    ASSERT_TRUE(u->Mover().HasRoute());
    EXPECT_GE(MoverOf(*u).Route().size(), 1u) << "more than one point: a way around";
    const RouteMap& map = field.Routes();
    int steps = 0;
    for (; steps < 3000 && u->Mover().HasRoute(); ++steps) {
        field.Step();
        // Blocker with a radius of 0 tests the unit's centre point, so a unit that enters any
        // block fails at once.
        ASSERT_EQ(map.Blocker(u->Position(), 0), nullptr) << "inside the wall after " << steps << " steps";
    }
    EXPECT_FALSE(u->Mover().HasRoute());
    EXPECT_LE(glm::length(u->Position() - glm::vec2(1100, 860)), 3.0f);
    EXPECT_GT(steps, 300); // 600 straight at 2 a step: the way around is longer
}

TEST_F(MovementTest, AFormationKeepsItsShapeOnAMarch) {
    // Members stand at slots (0,0), (-1,1) and (1,1) about the leader, with the party facing 0.5.
    BattleParty* party = Squad("user", {300, 1000}, {{0, 0}, {-1, 1}, {1, 1}}, 0.5f);
    ASSERT_EQ(party->Members().size(), 3u);
    BattleUnit* leader = party->Leader();
    ASSERT_TRUE(MoveOrderMode::GiveRoute(field, *leader, {{1300, 1000}}));
    EXPECT_EQ(party->Mode(), Engagement::Route);
    // For each non-leader, its place is the leader's position plus its place offset turned by the
    // leader's facing. The result is the largest miss among them.
    auto worst = [&] {
        float out = 0;
        for (const Ref<BattleUnit>& m : party->Members()) {
            if (m.Get() == leader)
                continue;
            const glm::vec2 place =
                leader->Position() + TurnVector(m->Mover().PlaceOffset(), leader->Facing());
            out = std::max(out, glm::length(m->Position() - place));
        }
        return out;
    };
    for (int sample = 0; sample < 4; ++sample) {
        Steps(100);
        EXPECT_LE(worst(), 8.0f) << "after " << (sample + 1) * 100 << " steps";
    }
    // The march is 1000 long at 2 a step, or 500 steps. The 700 steps in all leave time for the
    // members to settle into their places.
    Steps(300);
    EXPECT_LE(glm::length(leader->Position() - glm::vec2(1300, 1000)), 0.01f);
    EXPECT_EQ(party->Mode(), Engagement::Free) << "the route ended";
    EXPECT_LE(worst(), 3.0f);
}

TEST_F(MovementTest, RandomPointsAvoidOtherSidesAndFallBackToTheCentre) {
    BattleUnit* foe = Walker("enemy", {960, 960});
    Random::Seed(7);
    for (int i = 0; i < 20; ++i) {
        // With seed 7, every point must lie beyond the battle's `batin` distance from the foe and
        // have a free circle of 40 around it.
        const glm::vec2 p = field.RandomPoint(0, 40);
        EXPECT_GT(glm::length(p - foe->Position()), field.Settings().batin);
        EXPECT_TRUE(field.Routes().IsFree(p, 40, 48));
    }
    // Once nothing is free, both kinds of random point fall back to the route map's centre.
    Block(960, 960, 200, ObjectLayer::Glass); // nothing is free any more
    const glm::vec2 centre = field.Routes().Centre();
    EXPECT_EQ(field.RandomPoint(0, 40), centre);
    EXPECT_EQ(RandomLandPoint(field.Routes(), 16), centre);
}

TEST_F(MovementTest, ARetreatTriesTheMinusQuarterTurnBeforeThePlusQuarter) {
    struct Case {
        const char* what;
        std::vector<glm::vec2> blocks; // small blocks (10 x 10)
        glm::vec2 expected;
    };
    // h is 32 at 45 degrees. The cases show that a blocked straight retreat falls back to (500+h,
    // 500-h) first and then to (500+h, 500+h).
    const float h = 32 * std::sqrt(0.5f);
    const Case cases[] = {
        {"straight away", {}, {532, 500}},
        {"straight blocked", {{545, 500}}, {500 + h, 500 - h}},
        {"straight and minus blocked", {{545, 500}, {530, 465}}, {500 + h, 500 + h}},
        {"all blocked: as far as the way allows", {{545, 500}, {530, 465}, {530, 535}}, {516, 500}},
    };
    BattleUnit* u = Walker("user", {500, 500});
    BattleUnit* e = Walker("enemy", {450, 500});
    for (const Case& c : cases) {
        field.BattleLand().ClearObjects();
        for (glm::vec2 b : c.blocks)
            Block(b.x, b.y, 0.5f);
        const glm::vec2 p = RetreatPoint(field.Routes(), *u, *e);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3) << c.what;
    }
}

TEST_F(MovementTest, ARetreatRunsFromANearEnemyAndRestsWhenItIsFarOrTheRunIsLong) {
    BattleUnit* u = Walker("user", {500, 500});
    // An enemy 50 away makes the unit walk. Called again with an enemy 300 away, the unit drops
    // its route and rests.
    BattleUnit* near = Walker("enemy", {450, 500});
    Retreat(field, *u, *near);
    EXPECT_TRUE(u->Mover().HasRoute());
    EXPECT_EQ(u->State(), UnitState::Move);
    BattleUnit* far = Walker("enemy", {500, 800});
    Retreat(field, *u, *far);
    EXPECT_FALSE(u->Mover().HasRoute());
    EXPECT_EQ(u->State(), UnitState::Rest);
}

// A mover that reports hidden ground and does nothing else.
class HiddenMover final : public UnitMover {
public:
    void SetPlace(glm::vec2, glm::vec2, float) override {}
    glm::vec2 PlaceOffset() const override { return {0, 0}; }
    void MoveTo(glm::vec2) override {}
    bool HasRoute() const override { return false; }
    void Stop() override {}
    void Knock(glm::vec2, float) override {}
    void Step(BattleUnit&, BattleField&) override {}
    // The only behaviour it adds: the unit always reports that its ground hides it. Its route,
    // place and knock calls do nothing.
    bool OnUnradar() const override { return true; }
};

TEST_F(MovementTest, NearestEnemySearchesSkipUnitsHiddenByTheirGroundExceptTheFirstSidesAndAtArmsLength) {
    BattleUnit* user = Walker("user", {500, 500});
    BattleUnit* hiddenFoe = Walker("enemy", {580, 500});
    BattleUnit* openFoe = Walker("enemy", {700, 500});
    // With nothing hidden, the foe 80 away beats the one 200 away.
    EXPECT_EQ(field.NearestEnemy(*user), hiddenFoe);
    hiddenFoe->SetMover(std::make_unique<HiddenMover>());
    EXPECT_EQ(field.NearestEnemy(*user), openFoe);
    // The user's side is the first side, so hiding the user still lets the open foe find it.
    user->SetMover(std::make_unique<HiddenMover>());
    EXPECT_EQ(field.NearestEnemy(*openFoe), user) << "the first side is never hidden";
    // Closing in on a hidden unit finds it: cover never hides a foe within striking distance.
    hiddenFoe->SetPosition(field, {500 + BattleField::HiddenSeenWithin - 4, 500});
    EXPECT_EQ(field.NearestEnemy(*user), hiddenFoe);
    hiddenFoe->SetPosition(field, {500 + BattleField::HiddenSeenWithin + 4, 500});
    EXPECT_EQ(field.NearestEnemy(*user), openFoe);
}

// An attack that reaches 400 units and does no harm.
class LongShot final : public AttackController {
public:
    bool CanHit(const BattleUnit& self, const BattleUnit& target) const override {
        // Only `CanHit` looks at distance. Release does nothing, so the archer's attack harms no
        // one.
        return glm::length(target.Position() - self.Position()) <= 400;
    }
    bool HasUsableAttack(const BattleUnit&) const override { return true; }
    float Reach(const BattleUnit&, const BattleUnit&) const override { return 400; }
    bool Pending() const override { return false; }
    void Release(BattleUnit&, BattleField&) override {}
    void Stop() override {}
    bool StartSkill(BattleUnit&, BattleField&, const std::string&) override { return false; }
};

TEST_F(MovementTest, AFoeThatShootsFromCoverIsSeenUntilItHasBeenQuietForAWhile) {
    BattleUnit* user = Walker("user", {500, 500});
    BattleUnit* archer = Walker("enemy", {680, 500});
    BattleUnit* openFoe = Walker("enemy", {800, 500});
    archer->SetMover(std::make_unique<HiddenMover>());
    // NoMove keeps both units in place, and NoBat keeps the open foe from starting a fight of its
    // own.
    archer->SetBehaviour(BattleBehaviour::NoMove);
    user->SetBehaviour(BattleBehaviour::NoMove);
    openFoe->SetBehaviour(BattleBehaviour::NoBat);
    // The archer reaches the user from its cover; the user cannot see it there.
    archer->SetAttack(std::make_unique<LongShot>());
    // With its party engaged, the archer 180 away can attack the user, since LongShot reaches 400.
    archer->Party()->SetEngagement(Engagement::Engaged);
    ASSERT_EQ(field.NearestEnemy(*user), openFoe);
    // Its arrow goes off at the end of its attack: from then on it is the nearest foe.
    archer->SetGauge(BattleUnit::GaugeFull);
    double shotAt = -1;
    for (int32_t i = 0; i < 200 && shotAt < 0; ++i) {
        field.Step();
        if (archer->Revealed(field.Total()))
            shotAt = field.Total();
    }
    ASSERT_GE(shotAt, 0) << "the archer never shot";
    EXPECT_EQ(field.NearestEnemy(*user), archer);
    // Quiet for the reveal time, it is hidden again.
    archer->SetBehaviour(BattleBehaviour::NoBat);
    while (field.Total() < shotAt + BattleUnit::RevealMs)
        field.Step();
    EXPECT_EQ(field.NearestEnemy(*user), openFoe);
}

TEST_F(MovementTest, TheCameraFollowsAUnitUntilItLeavesOrThePlayerDragsTheView) {
    GraphicsDevice device;
    field.Init(device);
    BattleUnit* first = Walker("user", {500, 500});
    BattleUnit* second = Walker("enemy", {900, 900});
    // Both are Eves: the name gives the first in list order, the other is asked for by id.
    BattleUnit* eve = field.UnitByName("Eve");
    BattleUnit* other = eve == first ? second : first;
    eve->SetPosition(field, {500, 500});
    other->SetPosition(field, {900, 900});
    EXPECT_FALSE(field.Follow("Nobody", 0, false));
    EXPECT_EQ(field.Followed(), nullptr);

    // Where a ZoomIn put the camera, on the unit; it then moves by the way the unit went.
    device.SetTarget(500, 500, eve->Z());
    ASSERT_EQ(field.Follow("Eve", 0, false).Get(), eve);
    eve->SetPosition(field, {530, 480});
    field.Update();
    EXPECT_EQ(device.Target(), glm::vec3(530, 480, eve->Z()));
    // Following another (by id) leaves the first alone.
    device.SetTarget(900, 900, other->Z());
    // Following by id with the last argument true switches to `other`. Its move of (-20, +10) from
    // 900,900 alone moves the camera, while Eve's move is ignored.
    ASSERT_EQ(field.Follow("", other->Id(), true).Get(), other);
    eve->SetPosition(field, {600, 600});
    other->SetPosition(field, {880, 910});
    field.Update();
    EXPECT_EQ(device.Target(), glm::vec3(880, 910, other->Z()));

    // A unit that leaves the battle is followed no further.
    other->Withdraw();
    // A step and an update after the withdrawal are enough to drop the follow.
    field.Step();
    field.Update();
    EXPECT_EQ(field.Followed(), nullptr);

    // The player dragging the view takes the camera back.
    ASSERT_TRUE(field.Follow("Eve", 0, false));
    InputState drag;
    drag.kind = InputKind::Move;
    // A captured move counts as a drag. It ends the follow and leaves the camera where it was.
    drag.captured = true;
    field.Mouse(drag);
    EXPECT_EQ(field.Followed(), nullptr);
    const glm::vec3 at = device.Target();
    eve->SetPosition(field, {650, 650});
    field.Update();
    EXPECT_EQ(device.Target(), at);

    // The end of the battle ends it too.
    ASSERT_TRUE(field.Follow("Eve", 0, false));
    field.Reset();
    EXPECT_EQ(field.Followed(), nullptr);
}

TEST_F(MovementTest, LeadersActOnTheirPartysTactics) {
    struct Case {
        const char* tactics;
        bool moves;
        bool towardEnemy;
    };
    for (const Case c : {Case{"attack", true, true}, Case{"walking", true, false}, Case{"", false, false},
                         Case{"help", false, false}}) {
        field.Reset();
        // A fixed seed and a Reset make each case start from the same state. The foe is held in
        // place, so any change in distance comes from the own leader.
        Random::Seed(2);
        BattleParty* own = Squad("user", {300, 1000}, {{0, 0}}, 0, TacticsFromText(c.tactics));
        BattleParty* foe = Squad("enemy", {1500, 1000}, {{0, 0}});
        foe->Leader()->SetBehaviour(BattleBehaviour::NoMove);
        BattleUnit* u = own->Leader();
        const glm::vec2 start = u->Position();
        const float before = glm::length(foe->Leader()->Position() - start);
        Steps(75); // the first evaluation comes within 1000 ms
        const float moved = glm::length(u->Position() - start);
        // "attack" and "walking" move the leader more than 20, but only "attack" must close on the
        // enemy. No tactics, or "help", keep it still.
        if (c.moves) {
            EXPECT_GT(moved, 20.0f) << c.tactics;
        } else {
            EXPECT_EQ(moved, 0.0f) << c.tactics;
        }
        if (c.towardEnemy) {
            EXPECT_LT(glm::length(foe->Leader()->Position() - u->Position()), before - 20.0f) << c.tactics;
        }
    }
}

TEST_F(MovementTest, AClickNearTheLastPointOrADoubleClickGivesTheOrder) {
    struct Case {
        const char* what;
        bool isDouble;
    };
    for (const Case c : {Case{"a click within 5", false}, Case{"a double click", true}}) {
        field.Reset();
        BattleParty* party = Squad("user", {300, 1000}, {{0, 0}});
        BattleUnit* u = party->Leader();
        field.Select(u);
        // Toggling move orders pauses the battle once, and giving the order lifts the pause.
        ASSERT_TRUE(field.ToggleMoveOrder()) << c.what;
        EXPECT_EQ(field.PauseCount(), 1);
        field.MoveOrders().Click(field, {700, 1000}, c.isDouble);
        if (!c.isDouble) {
            EXPECT_TRUE(field.MoveOrder()) << "the first click only plots";
            ASSERT_EQ(field.MoveOrders().Plotted().size(), 1u);
            // This point is √(3² + 3²) ≈ 4.24 from the first click, within 5, so the second click
            // gives the order.
            field.MoveOrders().Click(field, {703, 1003}, false);
        }
        EXPECT_FALSE(field.MoveOrder()) << c.what;
        EXPECT_EQ(field.PauseCount(), 0) << c.what;
        EXPECT_TRUE(u->Mover().HasRoute()) << c.what;
        EXPECT_EQ(party->Mode(), Engagement::Route) << c.what;
        // The 400-unit walk takes 200 steps at 2 a step, so 300 steps are enough.
        Steps(300);
        EXPECT_LE(glm::length(u->Position() - glm::vec2(700, 1000)), 0.01f) << c.what;
    }
    // A right click drops the plotted route.
    BattleUnit* u = field.Focus();
    ASSERT_TRUE(field.ToggleMoveOrder());
    // A single click far from any plotted point only plots. Cancel then drops it, so no route is
    // given.
    field.MoveOrders().Click(field, {300, 300}, false);
    field.MoveOrders().Cancel(field);
    EXPECT_FALSE(field.MoveOrder());
    EXPECT_EQ(field.PauseCount(), 0);
    EXPECT_FALSE(u->Mover().HasRoute());
}

TEST(MoveOrderDrawing, TheRouteLineLiesAlongEachLegAndTheCursorTurnsAboutItsPoint) {
    PlaneDef line;
    line.w = 16;
    line.h = 4;
    BillboardQuad strip;
    strip.Build(line);
    const std::vector<GroundQuad> legs =
        RouteLine(strip, {0, 0, 0}, {{100, 0, 5}, {100, 50, 0}, {100, 50, 0}}, 1.0f);
    ASSERT_EQ(legs.size(), 2u) << "a leg of no length draws nothing";
    struct Corner {
        size_t leg, vertex;
        glm::vec3 at;
    };
    // Vertices run top left, top right (the far end), bottom right, bottom left (the near end).
    for (const Corner& c : {Corner{0, 0, {100, -8, 6}}, Corner{0, 1, {100, 8, 6}}, Corner{0, 2, {0, 8, 6}},
                            Corner{0, 3, {0, -8, 6}}, Corner{1, 0, {108, 50, 6}}, Corner{1, 2, {92, 0, 6}}}) {
        const QuadVertex& v = legs[c.leg].at(c.vertex);
        EXPECT_NEAR(v.x, c.at.x, 1e-3f) << c.leg << "/" << c.vertex;
        EXPECT_NEAR(v.y, c.at.y, 1e-3f) << c.leg << "/" << c.vertex;
        EXPECT_NEAR(v.z, c.at.z, 1e-3f) << c.leg << "/" << c.vertex;
    }

    PlaneDef cursor;
    cursor.w = 32;
    cursor.h = 16;
    BillboardQuad quad;
    quad.Build(cursor);
    EXPECT_FLOAT_EQ(MoveOrderMode::CursorTurn(2500), 0.5f) << "a full turn every 2 s";
    const GroundQuad turned = GroundCursor(quad, {10, 20, 3}, MoveOrderMode::CursorTurn(2500));
    // Centred on the point: the corners (-16, -8) and (16, 8) about the centre, a quarter turn on.
    EXPECT_NEAR(turned[0].x, 18, 1e-3f);
    EXPECT_NEAR(turned[0].y, 4, 1e-3f);
    EXPECT_FLOAT_EQ(turned[0].z, 3);
    EXPECT_NEAR(turned[2].x, 2, 1e-3f);
    EXPECT_NEAR(turned[2].y, 36, 1e-3f);
}

TEST_F(MovementTest, WithoutPartyMovesAnEngagedUnitWalksAloneAndItsPartyStaysEngaged) {
    struct Case {
        int32_t patymove;
        bool leaderOrdered;
        Engagement partyMode;
    };
    for (const Case c : {Case{0, false, Engagement::Engaged}, Case{1, true, Engagement::Kept}}) {
        field.Reset();
        // patymove 0 gives the order to the selected member alone and leaves its party engaged
        // with the leader in place. Setting it to 1 hands the order to the leader and puts the
        // party in Kept mode.
        battle.patymove = c.patymove;
        BattleParty* party = Squad("user", {300, 1000}, {{0, 0}, {1, 0}});
        ASSERT_EQ(party->Members().size(), 2u);
        party->SetEngagement(Engagement::Engaged);
        BattleUnit* leader = party->Leader();
        BattleUnit* member = party->Members()[1].Get();
        const glm::vec2 leaderAt = leader->Position(), memberAt = member->Position();
        field.Select(member);
        ASSERT_TRUE(field.ToggleMoveOrder());
        EXPECT_EQ(field.MoveOrders().Ordered(), c.leaderOrdered ? leader : member);
        field.MoveOrders().Click(field, {300, 700}, true);
        Steps(20);
        EXPECT_EQ(party->Mode(), c.partyMode) << c.patymove;
        BattleUnit* ordered = c.leaderOrdered ? leader : member;
        BattleUnit* other = c.leaderOrdered ? member : leader;
        // Twenty steps at 2 a step allow 40, so moving more than 30 shows that the ordered unit
        // set off toward 300,700.
        EXPECT_GT(glm::length(ordered->Position() - (c.leaderOrdered ? leaderAt : memberAt)), 30.0f);
        if (!c.leaderOrdered) {
            EXPECT_EQ(other->Position(), leaderAt) << "the leader stays";
        }
    }
    // Puts the setting back to the first case's value once the cases are done.
    battle.patymove = 0;
}

} // namespace
} // namespace banneret::test
