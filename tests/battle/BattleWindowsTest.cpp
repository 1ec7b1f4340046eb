// The windows of the battle screen over a live field, without a GL context: what the party gauges
// draw and where their clicks land, which special attacks can be started from the window, and the
// countdown bar on the battle clock.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "AttackFixture.h"
#include "battle/BattleCommandWindow.h"
#include "battle/PatyHpWindow.h"
#include "battle/SelectCharactorWindow.h"
#include "battle/SpecialAttackWindow.h"
#include "battle/TimerWindow.h"
#include "battle/UnitPainter.h"
#include "event/EventManager.h"
#include "gfx/GraphicsDevice.h"
#include "ui/GameWindowManager.h"
#include "ui/StatusWindow.h"

namespace banneret {
namespace {

// System planes without pictures: only their rectangles matter here.
class TestPlanes final : public PlaneList {
public:
    // Only the rectangle is stored under the name, replacing any earlier entry with the same name.
    void Put(const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
        PlaneDef d;
        d.x = x;
        d.y = y;
        d.w = w;
        d.h = h;
        entries[name] = d;
    }
};

// A window manager over those planes, without the game's skin and fonts.
class TestWindows final : public GameWindowManager {
public:
    // Points the manager at the test planes in place of the skin's system planes.
    void UsePlanes(const PlaneList* planes) { resources.systemPlanes = planes; }
};

// Seven window types, whose plane rectangles are relative to their window; the expected pixels in
// the tests below are derived from them.
constexpr const char* Definitions = R"(<W>
  <Window name="PatyHp" x="0" y="0" w="300" h="24">
    <Plane name="paty" x="4" y="20" w="290" h="50"/>
    <Plane name="image" x="0" y="0" w="40" h="48"/>
    <Plane name="hmp" x="44" y="2" w="30" h="46"/>
    <Plane name="hp" x="2" y="2" w="4" h="40"/>
    <Plane name="mp" x="10" y="2" w="4" h="40"/>
    <Plane name="sp" x="16" y="0" w="12" h="12"/>
  </Window>
  <Window name="SpecialAttack" x="0" y="100" w="200" h="60">
    <Plane name="image" x="8" y="20" w="32" h="32"/>
    <Plane name="name" x="44" y="20" w="140" h="32"/>
  </Window>
  <Window name="SelectCharactor" x="0" y="0" w="120" h="120"/>
  <Window name="BattleCommand" x="0" y="100" w="160" h="60">
    <Plane name="move" up="m_up" down="m_down" x="4" y="20" w="48" h="36"/>
    <Plane name="stop" up="s_up" down="s_down" x="56" y="20" w="48" h="36"/>
    <Plane name="speed" up="f_up" down="f_down" x="108" y="20" w="48" h="36"/>
  </Window>
  <Window name="Status" x="0" y="0" w="200" h="200"/>
  <Window name="MiniStatus" x="0" y="0" w="100" h="60"/>
  <Window name="Timer" x="50" y="0" w="100" h="30">
    <Plane name="time" x="10" y="16" w="80" h="8"/>
  </Window>
</W>)";

class BattleWindows : public test::AttackGame {
protected:
    void SetUp() override {
        AttackGame::SetUp();
        XmlNode root;
        ASSERT_EQ(root.LoadText(Definitions), S_OK);
        // ReadAll returns the number of windows read, one for each Window element in Definitions.
        ASSERT_EQ(WindowDef::ReadAll(root, windows.Definitions()), 7);
        // Where each plane sits on the sheet: a piece's source x comes from here, for example 4
        // for p_ehp.
        planes.Put("p_hp", 0, 0, 4, 40);
        planes.Put("p_ehp", 4, 0, 4, 40);
        planes.Put("p_mp", 8, 0, 4, 40);
        planes.Put("p_star", 20, 0, 12, 12);
        planes.Put("dead", 40, 0, 16, 16);
        windows.UsePlanes(&planes);
        windows.SetScreenSize(800, 600);
        camera.Resize(800, 600);
        WindowHost host;
        host.camera = &camera;
        host.skills = &skills;
        // Records each sound name so tests can check which presses clicked.
        host.playSound = [this](const std::string& name) { sounds.push_back(name); };
        windows.SetHost(host);
    }

    // A party of the persons given, on `side`, with the escape line at `escape` of the maximum hp.
    BattleParty& Party(const std::string& side, const std::vector<Pason>& persons, float escape = 0) {
        // The serial counts up from 1 across the test, and y = serial × 100 keeps parties apart on
        // the field.
        auto party = MakeRef<BattleParty>(++serial, side, static_cast<int32_t>(SideFromName(side)));
        // The escape line as a fraction of the maximum hp; at or below it the gauge uses p_ehp and
        // the unit bar uses dwnbar.
        party->escape = escape;
        party->position = {0, static_cast<float>(serial) * 100};
        for (const Pason& p : persons)
            party->AddMember(field, p, 0, 0);
        field.Register(party);
        return *party;
    }
    Pason Caster(std::initializer_list<const char*> skillNames) {
        Pason p = Make("Cid", "Caster", 1, 1);
        for (const char* name : skillNames)
            EXPECT_TRUE(PasonEditor(p, *rules).LearnSkill(name, 1)) << name;
        return p;
    }

    TestPlanes planes;
    TestWindows windows;
    GraphicsDevice camera;
    std::vector<std::string> sounds;
};

TEST_F(BattleWindows, GaugeLengthsAreCutToTheGauge) {
    struct Case {
        int32_t full;
        float value, max;
        int32_t want;
    } cases[] = {
        {40, 30, 120, 10},                                     // the bottom quarter
        {40, 119, 120, 39},                                    // truncated, never rounded up
        {40, 500, 120, 40},                                    // above the maximum: full
        {40, -5, 120, 0},                                      // below zero: empty
        {40, 7, 0, 40},                                        // no maximum: full
        {40, std::numeric_limits<float>::quiet_NaN(), 120, 0}, // not a number: empty
        {40, std::numeric_limits<float>::infinity(), 120, 40}, // no overflow
        {0, 30, 120, 0},                                       // no gauge
    };
    // Covers clamping at both ends, a zero maximum, a zero-length gauge, NaN and infinity.
    for (const Case& c : cases)
        EXPECT_EQ(PatyHpWindow::GaugeLength(c.full, c.value, c.max), c.want)
            << c.full << " " << c.value << "/" << c.max;
}

TEST_F(BattleWindows, GaugesFollowTheUnitsAndAFallenMemberShowsOnlyItsMark) {
    BattleParty& party =
        Party("user", {Caster({"Blast"}), Make("Ann", "Fighter", 1, 1), Make("Bert", "Fighter", 1, 1)}, 0.5f);
    Ref<PatyHpWindow> window = MakeRef<PatyHpWindow>(field);
    ASSERT_TRUE(window->InitByType(windows));
    window->SetPosition(100, 200);
    // InitByType already makes a row for the user party registered above.
    ASSERT_EQ(window->Rows().size(), 1u);
    BattleUnit& low = *party.Members()[0];
    BattleUnit& well = *party.Members()[1];
    BattleUnit& fallen = *party.Members()[2];
    // 25% is below the 0.5 escape line, so this hp gauge uses p_ehp rather than p_hp.
    low.CurrentForTest().hp = low.Max().hp * 0.25f; // at or below the escape line
    low.CurrentForTest().mp = low.Max().mp * 0.5f;
    well.CurrentForTest().hp = well.Max().hp * 0.75f;
    fallen.CurrentForTest().hp = 0;

    const std::vector<PatyHpWindow::Piece> pieces = window->Pieces(windows);
    // Cell j of the row: (100 + 4 + 44 + 30 j, 200 + 20 + 2).
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(pieces[0].plane, "p_ehp");
    // Rect is left, top, right, bottom: the 10-pixel fill is taken from the lowest rows of the
    // 40-pixel p_ehp plane.
    EXPECT_EQ(pieces[0].src, (Rect{4, 30, 8, 40})) << "the bottom 10 of 40 pixels";
    EXPECT_EQ(pieces[0].x, 148 + 2);
    // The hp plane sits at y 2 in the cell, and the fill starts 40 − 10 = 30 pixels lower, so the
    // gauge fills from the bottom.
    EXPECT_EQ(pieces[0].y, 222 + 2 + 30);
    EXPECT_EQ(pieces[1].plane, "p_mp");
    // 50% of 40 pixels is 20, so the source top is 20 and the piece is drawn 20 pixels below the
    // gauge top.
    EXPECT_EQ(pieces[1].src, (Rect{8, 20, 12, 40}));
    EXPECT_EQ(pieces[1].y, 222 + 2 + 20);
    EXPECT_EQ(pieces[2].plane, "p_star") << "Blast is still to be used";
    EXPECT_EQ(pieces[2].x, 148 + 16);
    EXPECT_EQ(pieces[3].plane, "p_hp");
    EXPECT_EQ(pieces[3].src, (Rect{0, 10, 4, 40}));
    // The second cell is 30 to the right of the first (148 + 30), plus the hp plane's x of 2.
    EXPECT_EQ(pieces[3].x, 178 + 2);
    EXPECT_EQ(pieces[4].plane, "p_mp");
    EXPECT_EQ(pieces[5].plane, "dead");
    // A fallen member draws only the dead mark, at the cell origin with no offset, and no gauges.
    EXPECT_EQ(pieces[5].x, 208);
    EXPECT_EQ(pieces[5].y, 222);
    EXPECT_EQ(window->Rows()[0].units.size(), 3u) << "the fallen member keeps its cell";

    // Once the skill is used the star goes.
    low.CurrentForTest().mp = low.Max().mp;
    // Using the skill makes it no longer pending, so the star is gone from the next Pieces call.
    ASSERT_TRUE(low.Attack().StartSkill(low, field, "Blast"));
    for (const PatyHpWindow::Piece& piece : window->Pieces(windows))
        EXPECT_NE(piece.plane, "p_star");
}

TEST_F(BattleWindows, ARowPerUserPartyAsItEntersAndClicksFocusItsUnits) {
    Ref<PatyHpWindow> window = MakeRef<PatyHpWindow>(field);
    ASSERT_TRUE(window->InitByType(windows));
    EXPECT_TRUE(window->Rows().empty());
    BattleParty& first = Party("user", {Make("Ann", "Fighter", 1, 1), Make("Bert", "Fighter", 1, 1)});
    BattleParty& enemy = Party("enemy", {Make("Bert", "Fighter", 1, 1)});
    // Returns how many user parties got a new row; enemy parties are skipped.
    EXPECT_EQ(window->TakeNewParties(), 1) << "the enemy gets no row";
    BattleParty& second = Party("user", {Make("Cid", "Caster", 1, 1)});
    EXPECT_EQ(window->TakeNewParties(), 1);
    EXPECT_EQ(window->TakeNewParties(), 0) << "a party is shown once";
    ASSERT_EQ(window->Rows().size(), 2u);
    EXPECT_EQ(window->Rows()[0].serial, first.Serial());
    EXPECT_EQ(window->Rows()[1].serial, second.Serial());
    // MatchArgument compares the serial against the rows, so only user parties with a row match.
    EXPECT_TRUE(window->MatchArgument(WindowArgument(second.Serial())));
    EXPECT_FALSE(window->MatchArgument(WindowArgument(enemy.Serial())));
    EXPECT_FALSE(window->Command(WindowArgument(first.Serial()))) << "already shown";
    EXPECT_FALSE(window->Command(WindowArgument(999))) << "no such party";
    EXPECT_FALSE(window->Command(WindowArgument("1"))) << "not a serial";

    // The second row lies one row height (50) below the first. Portrait of row 1, second cell of row 0.
    struct Click {
        int32_t x, y;
        BattleUnit* want;
    } clicks[] = {
        {4 + 10, 20 + 50 + 10, second.Members()[0].Get()},
        {4 + 44 + 30 + 5, 20 + 10, first.Members()[1].Get()},
        {4 + 44 + 60 + 5, 20 + 10, nullptr}, // no third member in row 0
        {2, 2, nullptr},                     // the frame
    };
    for (const Click& c : clicks) {
        field.Select(nullptr);
        // (-1, -1, 0) marks the camera as not moved, so a click that focuses nothing can be told
        // apart.
        camera.SetTarget(-1, -1, 0);
        // A press is consumed even when it lands on no unit.
        EXPECT_TRUE(window->OnLeftPress(c.x, c.y)) << "a press is always taken";
        EXPECT_EQ(field.Focus(), c.want) << c.x << "," << c.y;
        if (c.want) {
            EXPECT_EQ(camera.Target(), c.want->FocusPoint());
        } else {
            EXPECT_EQ(camera.Target(), glm::vec3(-1, -1, 0));
        }
    }

    // On the field, a click at the feet (or on the ground behind, under the body) of one of the
    // player's units points at it; enemies are not taken into command.
    BattleUnit& near = *second.Members()[0];
    const glm::vec2 at = near.Position();
    // 0.9 of the unit's height in −y is still under its body.
    EXPECT_EQ(field.UserUnitNear(at + glm::vec2(0, -near.Height() * 0.9f)), &near);
    // Twice the height plus the radius to the side is too far to count.
    EXPECT_EQ(field.UserUnitNear(at + glm::vec2(near.Height() * 2 + near.Radius(), 0)), nullptr);
    EXPECT_EQ(field.UserUnitNear(enemy.Members()[0]->Position()), nullptr);

    // The focus window turns the camera to the focus unit as well.
    Ref<SelectCharactorWindow> select = MakeRef<SelectCharactorWindow>(field);
    ASSERT_TRUE(select->InitByType(windows));
    field.Select(first.Members()[0].Get());
    camera.SetTarget(-1, -1, 0);
    // The press turns the camera to the unit that already has the focus.
    select->OnLeftPress(10, 10);
    EXPECT_EQ(camera.Target(), first.Members()[0]->FocusPoint());
}

TEST_F(BattleWindows, OnlyAnUsableSpecialAttackStartsFromTheWindow) {
    BattleParty& party = Party("user", {Caster({"Blast", "Mend", "Nothing"}), Make("Ann", "Fighter", 1, 1)});
    BattleUnit& caster = *party.Members()[0];
    Party("enemy", {Make("Bert", "Fighter", 1, 1)});
    Ref<SpecialAttackWindow> window = MakeRef<SpecialAttackWindow>(field);
    ASSERT_TRUE(window->InitByType(windows));
    field.Select(nullptr);
    // S_FALSE together with hidden means there is nothing to show when no unit has the focus.
    EXPECT_EQ(window->Layout(windows), S_FALSE) << "no focus: hidden";
    EXPECT_TRUE(window->hidden);

    field.Select(&caster);
    // Blast's mp cost: the bolt attack's cost at level 1, scaled by the caster's magic force.
    const float blastCost = attacks.Maker("bolt")->MpCost(1) * caster.Abilities().magForce;
    caster.CurrentForTest().mp = blastCost; // enough for Blast only once
    ASSERT_EQ(window->Layout(windows), S_OK);
    EXPECT_FALSE(window->hidden);
    const std::vector<SpecialAttackWindow::Row>& rows = window->Rows();
    ASSERT_EQ(rows.size(), 3u);
    // Three rows of 32 (the image plane's height), below a 20-pixel top and above an 8-pixel
    // margin.
    EXPECT_EQ(window->h, 3 * 32 + 20 + 8);
    // Row 1 lies one row below row 0, at top 20 + 32 = 52; it spans x 8 (image) to 44 + 140 = 184
    // (end of name).
    EXPECT_EQ(window->RowRect(1), (Rect{8, 52, 184, 84}));
    const int32_t blast = skills.IdOf("Blast"), nothing = skills.IdOf("Nothing");
    auto rowOf = [&](int32_t id) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].skill == id)
                return static_cast<int32_t>(i);
        return -1;
    };
    ASSERT_GE(rowOf(blast), 0);
    ASSERT_GE(rowOf(nothing), 0);
    // The cost shown in the row is the mp the skill would take.
    EXPECT_FLOAT_EQ(rows[static_cast<size_t>(rowOf(blast))].cost, blastCost);
    EXPECT_TRUE(rows[static_cast<size_t>(rowOf(blast))].usable);
    // A skill that fires no attack is listed but greyed out.
    EXPECT_FALSE(rows[static_cast<size_t>(rowOf(nothing))].usable) << "fires nothing";

    const auto press = [&](int32_t row) {
        const Rect r = window->RowRect(row);
        // Presses 4 pixels inside the row's top left corner.
        return window->OnLeftPress(r.left + 4, r.top + 4);
    };
    // A greyed row: nothing starts, nothing is paid, no sound.
    press(rowOf(nothing));
    EXPECT_NE(caster.State(), UnitState::Skill);
    // The mp is unchanged, so a greyed row takes no payment.
    EXPECT_FLOAT_EQ(caster.Current().mp, blastCost);
    EXPECT_TRUE(sounds.empty());
    // An usable row starts the skill through the controller.
    press(rowOf(blast));
    EXPECT_EQ(caster.State(), UnitState::Skill);
    EXPECT_EQ(caster.Attack().SkillInUse(), "Blast");
    // The whole cost is paid, leaving exactly 0 mp.
    EXPECT_FLOAT_EQ(caster.Current().mp, 0);
    EXPECT_EQ(sounds, std::vector<std::string>{"click"});
    // Steps the field until the skill ends, with at most 500 steps, so the test cannot hang.
    for (int i = 0; i < 500 && caster.State() == UnitState::Skill; ++i)
        field.Step();
    ASSERT_NE(caster.State(), UnitState::Skill);
    // Used now: greyed, and a second press does nothing (even with the mp back).
    caster.CurrentForTest().mp = caster.Max().mp;
    // CurrentRows reflects use: once used, the skill stays greyed even with full mp.
    EXPECT_FALSE(window->CurrentRows()[static_cast<size_t>(rowOf(blast))].usable);
    press(rowOf(blast));
    EXPECT_NE(caster.State(), UnitState::Skill);
    EXPECT_FLOAT_EQ(caster.Current().mp, caster.Max().mp);
    EXPECT_EQ(sounds.size(), 1u);

    // A focus without active skills hides the window; one with skills shows it again.
    field.Select(party.Members()[1].Get());
    // A focus unit without active skills hides the window just as no focus does.
    EXPECT_EQ(window->Layout(windows), S_FALSE);
    EXPECT_TRUE(window->hidden);
    field.Select(&caster);
    EXPECT_EQ(window->Layout(windows), S_OK);
    EXPECT_FALSE(window->hidden);
}

TEST_F(BattleWindows, TheTimerBarShrinksWithBattleTimeAndStandsStillUnderThePause) {
    Ref<TimerWindow> timer = MakeRef<TimerWindow>(field);
    ASSERT_TRUE(timer->InitByType(windows));
    // Makes SetPosition absolute, so the bar's x is 300 + 10 = 310 from the time plane.
    timer->keepRelative = false;
    timer->SetPosition(300, 10);
    EXPECT_TRUE(timer->FullBar().IsEmpty()) << "nothing started";
    // A countdown that is not a number is refused and starts nothing.
    EXPECT_FALSE(timer->Command(WindowArgument("soon")));
    double clock = 0;
    const auto advance = [&](double to) { // in short strides: a long gap counts as a lag
        for (; clock < to; clock = std::min(to, clock + 100))
            field.AdvanceTo(clock);
        field.AdvanceTo(to);
    };
    // The countdown starts at battle time 1000, so the elapsed time is measured from there.
    advance(1000); // the countdown starts at battle time 1000, not at 0
    ASSERT_DOUBLE_EQ(field.Total(), 1000);
    ASSERT_TRUE(timer->Command(WindowArgument("10000")));
    struct Case {
        double now;
        bool paused;
        int32_t right;
    } cases[] = {
        {1000, false, 310 + 80}, {6000, false, 310 + 40}, {8000, true, 310 + 40}, {9000, false, 310 + 32},
        {12000, false, 310 + 8}, {13000, false, 310},     {20000, false, 310},
    };
    for (const Case& c : cases) {
        if (c.paused)
            field.HoldPause();
        advance(c.now);
        if (c.paused)
            field.ReleasePause();
        const Rect bar = timer->FullBar();
        EXPECT_EQ(bar.right, c.right) << "at " << c.now;
        EXPECT_EQ(bar.left, 310);
        // 10 (window y) + 16 (time plane y) = 26.
        EXPECT_EQ(bar.top, 26);
    }
}

TEST_F(BattleWindows, AHitUnitCarriesABarInItsSideColourUntilItFalls) {
    BattleParty& user = Party("user", {Make("Ann", "Fighter", 1, 1), Make("Bert", "Fighter", 1, 1)}, 0.5f);
    BattleParty& enemy = Party("enemy", {Make("Bert", "Fighter", 1, 1)});
    BattleParty& neutral = Party("neutral", {Make("Cid", "Caster", 1, 1)});
    BattleUnit& ann = *user.Members()[0];
    BattleUnit& bert = *user.Members()[1];
    BattleUnit& foe = *enemy.Members()[0];
    BattleUnit& other = *neutral.Members()[0];
    // Without a hit the unit has no bar, not even a full one.
    EXPECT_EQ(UnitPainter::BarFill(ann), nullptr) << "not hit: no bar";
    for (BattleUnit* unit : {&ann, &bert, &foe, &other})
        unit->TakeHit(field, 1, 0, {0, 1});
    // Exactly on the 0.5 escape line, which counts as down.
    bert.CurrentForTest().hp = bert.Max().hp * 0.5f; // on the escape line
    struct Case {
        const BattleUnit* unit;
        const char* fill;
    } cases[] = {{&ann, "plybar"}, {&foe, "enebar"}, {&other, "fribar"}, {&bert, "dwnbar"}};
    for (const Case& c : cases) {
        ASSERT_NE(UnitPainter::BarFill(*c.unit), nullptr) << c.fill;
        EXPECT_STREQ(UnitPainter::BarFill(*c.unit), c.fill);
    }
    EXPECT_FLOAT_EQ(UnitPainter::BarFraction(bert), 0.5f);
    ann.CurrentForTest().hp = ann.Max().hp * 3;
    // hp of three times the maximum still gives a fraction of 1.
    EXPECT_FLOAT_EQ(UnitPainter::BarFraction(ann), 1.0f) << "never longer than the frame";
    foe.TakeHit(field, foe.Max().hp * 10, 0, {0, 1});
    // A hit of ten times the maximum fells the foe, and its bar goes.
    EXPECT_EQ(UnitPainter::BarFill(foe), nullptr) << "the fallen show none";
}

TEST_F(BattleWindows, TheCommandBarSwitchesWhatItShowsAndTakesEveryPress) {
    BattleParty& party = Party("user", {Make("Ann", "Fighter", 1, 1), Make("Bert", "Fighter", 1, 1)});
    Party("enemy", {Make("Cid", "Fighter", 1, 1)});
    // Starts the battle, so the Leave below can end it and take the stop hold with it.
    field.Enter(1);
    field.Select(party.Members()[1].Get());
    Ref<BattleCommandWindow> bar = MakeRef<BattleCommandWindow>(field);
    ASSERT_TRUE(bar->InitByType(windows));
    EXPECT_EQ(bar->ButtonOf(BattleCommandWindow::Stop).down, "s_down");
    const auto states = [&] {
        // Indexes follow the button values, Move, Stop and Speed, since the loop below compares i
        // with p.button.
        return std::array<bool, 3>{field.MoveOrder(), field.StopHeld(), field.Speed()};
    };
    struct Press {
        int32_t x, y;
        int32_t button; // -1: the frame
    } presses[] = {
        {4, 20, BattleCommandWindow::Move},
        {51, 55, BattleCommandWindow::Move},
        {60, 30, BattleCommandWindow::Stop},
        {103, 30, BattleCommandWindow::Stop},
        {150, 50, BattleCommandWindow::Speed},
        {120, 21, BattleCommandWindow::Speed},
        {54, 30, -1},
        {2, 2, -1},
        {4, 56, -1},
    };
    for (const Press& p : presses) {
        sounds.clear();
        const std::array<bool, 3> before = states();
        EXPECT_EQ(bar->ButtonAt(p.x, p.y), p.button) << p.x << "," << p.y;
        EXPECT_TRUE(bar->OnLeftPress(p.x, p.y)) << "every press is taken";
        const std::array<bool, 3> after = states();
        for (int32_t i = 0; i < 3; ++i) {
            // Only the pressed button's state flips, and IsOn reports the field's state.
            EXPECT_EQ(after[i], i == p.button ? !before[i] : before[i])
                << p.x << "," << p.y << " state " << i;
            EXPECT_EQ(bar->IsOn(i), after[i]);
        }
        EXPECT_EQ(sounds, p.button < 0 ? std::vector<std::string>{} : std::vector<std::string>{"click"});
        // The hot rect is the pressed button's plane rect, and empty on the frame.
        EXPECT_EQ(bar->GetHotRect(windows, p.x, p.y), p.button < 0 ? Rect{} : bar->ButtonOf(p.button).rect);
    }

    // Move orders go to the focus unit's leader; the key M and the bar switch the one mode.
    ASSERT_TRUE(bar->OnLeftPress(10, 30));
    EXPECT_TRUE(bar->IsOn(BattleCommandWindow::Move));
    // The order goes to the party's first member, its leader, even though the second member has
    // the focus.
    EXPECT_EQ(field.MoveOrders().Ordered(), party.Members()[0].Get());
    // Move-order mode holds one pause on the battle, and leaving the mode releases it.
    EXPECT_EQ(field.PauseCount(), 1) << "the orders hold the battle";
    // The M key toggles the same mode the bar shows.
    EXPECT_TRUE(field.KeyDown('M', false));
    EXPECT_FALSE(bar->IsOn(BattleCommandWindow::Move));
    EXPECT_EQ(field.PauseCount(), 0);
    EXPECT_TRUE(field.KeyDown('M', false));
    EXPECT_TRUE(bar->IsOn(BattleCommandWindow::Move));
    ASSERT_TRUE(bar->OnLeftPress(10, 30));
    EXPECT_FALSE(field.MoveOrder());

    // Without a focus unit the move button stays off (and still clicks); the stop hold goes with the
    // battle.
    field.Select(nullptr);
    // Without a focus unit the move button cannot turn on, though the press still counts.
    ASSERT_TRUE(bar->OnLeftPress(10, 30));
    EXPECT_FALSE(bar->IsOn(BattleCommandWindow::Move));
    ASSERT_TRUE(bar->OnLeftPress(60, 30));
    EXPECT_TRUE(bar->IsOn(BattleCommandWindow::Stop));
    field.Leave();
    // Leave clears the stop hold and leaves no pause behind.
    EXPECT_FALSE(bar->IsOn(BattleCommandWindow::Stop));
    EXPECT_EQ(field.PauseCount(), 0);
}

TEST_F(BattleWindows, ARightClickOnAUnitAndADoubleClickOnTheFocusShowOneStatusPerUnit) {
    EventManager events;
    EventContext context;
    // The field opens status windows through this manager.
    context.windows = &windows;
    events.SetContext(context);
    BattleTables tables = field.Tables();
    tables.events = &events;
    field.Connect(tables);
    Pason strong = Make("Ann", "Fighter", 1, 1);
    // A high attack makes Ann the stronger leader, so Bert gets a leader bonus below.
    strong.param.atc = 300;
    BattleParty& party = Party("user", {strong, Make("Bert", "Fighter", 1, 1)});
    BattleUnit& ann = *party.Members()[0];
    BattleUnit& bert = *party.Members()[1];
    BattleUnit& foe = *Party("enemy", {Make("Cid", "Caster", 1, 1)}).Members()[0];
    BattleUnit& fallen = *Party("enemy", {Make("Bert", "Fighter", 1, 1)}).Members()[0];
    // Units are set 200 apart so a click at one cannot land on the other.
    bert.SetPosition(field, ann.Position() + glm::vec2(200, 0));
    fallen.SetPosition(field, foe.Position() + glm::vec2(200, 0));
    // A hit of 1e6 fells the unit, and a fallen unit opens no status window.
    fallen.TakeHit(field, 1e6f, 0, glm::vec2(1, 0));
    // Finds the status window whose argument is the given unit.
    const auto statusOf = [&](const BattleUnit& unit) {
        return windows.FindWindow(StatusWindow::Type,
                                  WindowArgument(Ref<RefCounted>(const_cast<BattleUnit*>(&unit))));
    };

    struct Click {
        glm::vec2 at;
        BattleUnit* want;
    } clicks[] = {
        {ann.Position(), &ann},
        {foe.Position() + glm::vec2(0, -foe.Height() * 0.5f), &foe}, // an enemy too, at its body
        {fallen.Position(), nullptr},
        {ann.Position() + glm::vec2(-150, 0), nullptr}, // the ground
        {glm::vec2(std::numeric_limits<float>::quiet_NaN(), 0), nullptr},
    };
    for (const Click& c : clicks) {
        const size_t before = windows.Windows().size();
        BaseWindow* shown = field.ShowStatusAt(c.at);
        if (!c.want) {
            EXPECT_EQ(shown, nullptr) << c.at.x << "," << c.at.y;
            EXPECT_EQ(windows.Windows().size(), before) << "nothing opens";
            continue;
        }
        auto* status = dynamic_cast<StatusWindow*>(shown);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->Subject(), static_cast<const StatusSubject*>(c.want));
        EXPECT_EQ(status->PersonName(), c.want->Name());
        EXPECT_EQ(windows.Windows().size(), before + 1);
        // Clicking again brings the open window to the front instead of opening another.
        EXPECT_EQ(field.ShowStatusAt(c.at), shown) << "the open window comes forward";
        EXPECT_EQ(windows.Windows().size(), before + 1);
        EXPECT_EQ(windows.Windows().front().Get(), shown);
    }

    // The window shows the unit's values now and at most, and what its leader adds.
    auto* status = dynamic_cast<StatusWindow*>(statusOf(ann));
    ASSERT_NE(status, nullptr);
    // A current hp of 3 is shown, while the maximum stays the unit's maximum.
    ann.CurrentForTest().hp = 3;
    Pason shownPerson;
    ASSERT_TRUE(status->Current(shownPerson));
    EXPECT_EQ(shownPerson.level, ann.Person().level);
    EXPECT_EQ(status->Parameters(shownPerson).hp, 3);
    EXPECT_EQ(status->MaxParameters(shownPerson).hp, ann.Max().hp);
    // Ann is her own party's leader, so she gets no bonus.
    EXPECT_EQ(ann.StatusLeaderBonus(), StatBlock{}) << "a leader leads itself";
    // A lone Bert in a party of his own gives the values without a leader.
    BattleUnit& alone = *Party("user", {Make("Bert", "Fighter", 1, 1)}).Members()[0];
    EXPECT_GT(bert.StatusLeaderBonus().atc, 0) << "a strong leader lifts a weak member";
    for (size_t i = 0; i < StatBlock::Count; ++i)
        EXPECT_FLOAT_EQ(bert.Max()[i] - bert.StatusLeaderBonus()[i], alone.Max()[i]) << StatBlock::Names[i];

    // The small window is the one that shows the unit after the wheel swap; the focus window's double
    // click goes the same way.
    Ref<MiniStatusWindow> small = MakeRef<MiniStatusWindow>();
    // After the hand over the small window shows Ann, and the large one is gone once removals are
    // processed.
    ASSERT_TRUE(status->HandOver(windows, *small));
    windows.ProcessRemovals();
    EXPECT_EQ(statusOf(ann), nullptr);
    EXPECT_TRUE(small->MatchArgument(WindowArgument(Ref<RefCounted>(&ann))));
    EXPECT_FALSE(small->MatchArgument(WindowArgument(Ref<RefCounted>(&bert))));
    // A click at Ann now brings the small window forward.
    EXPECT_EQ(field.ShowStatusAt(ann.Position()), small.Get());
    Ref<SelectCharactorWindow> select = MakeRef<SelectCharactorWindow>(field);
    ASSERT_TRUE(select->InitByType(windows));
    windows.AddWindow(select.Get());
    field.Select(&bert);
    InputState doubleClick;
    doubleClick.kind = InputKind::LeftDouble;
    const size_t before = windows.Windows().size();
    // Two double clicks on the focus window must still leave just one status window for Bert.
    select->OnMouse(windows, doubleClick);
    select->OnMouse(windows, doubleClick);
    ASSERT_NE(statusOf(bert), nullptr);
    EXPECT_EQ(windows.Windows().size(), before + 1) << "one window per unit";
}

} // namespace
} // namespace banneret
