// The party edit, status and hiring windows of the shipped game drawn on a hidden window: the parts
// that change with the roster change on screen, and nothing else does.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ShippedWindowsTest.h"
#include "core/Random.h"
#include "game/BattleSettings.h"
#include "game/GameVariables.h"
#include "game/ItemDef.h"
#include "game/ItemRegistry.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/RosterState.h"
#include "game/Shop.h"
#include "game/SkillRegistry.h"
#include "gfx/CharaCache.h"
#include "ui/DivisionWindow.h"
#include "ui/DragRecord.h"
#include "ui/DragWindow.h"
#include "ui/OpenWindow.h"
#include "ui/PatyEditWindow.h"
#include "ui/PersonCardWindow.h"
#include "ui/StatusWindow.h"
#include "ui/WindowDef.h"

namespace banneret {
namespace {

class PartyWindowDrawTest : public ShippedWindowsTest {
protected:
    void SetUp() override {
        OpenDevice(800, 600, true);
        ASSERT_FALSE(HasFatalFailure());
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Succeeded(skills.Load()));
        ASSERT_TRUE(Succeeded(items.Load()));
        ASSERT_TRUE(Succeeded(jobs.Load()));
        ASSERT_TRUE(Succeeded(pasons.Load()));
        testing::internal::GetCapturedStderr();
        rules.emplace(PasonRules{pasons, jobs, battle, &vars, &items});
        charas.SetSources(PlaneSources{&textures, &planeFiles});
        WindowHost host;
        host.variables = &vars;
        host.items = &items;
        host.shop = &shop;
        host.rules = &*rules;
        host.skills = &skills;
        host.charas = &charas;
        manager.SetHost(host);
        Random::Seed(1);
    }
    void TearDown() override { CloseDevice(); }

    void Own(const char* name, const char* job, int32_t party) {
        Pason p = EmptyPason();
        ASSERT_TRUE(PasonEditor(p, *rules).CreateByName(name, job, 1)) << name;
        const RosterCatalogue catalogue{*rules, items, shop};
        ASSERT_TRUE(vars.Roster().AddPerson(p, false, catalogue));
        if (party >= 0) {
            ASSERT_TRUE(vars.Roster().AddToParty(p, party, -1, catalogue));
        }
    }
    std::vector<uint8_t> DrawFrame() {
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgba = Frame(input, w, h);
        EXPECT_EQ(w, 800);
        return rgba;
    }
    // A plane of a window's definition on the screen.
    Rect OnScreen(const BaseWindow& window, const char* plane) {
        Rect r;
        EXPECT_TRUE(manager.FindDefinition(window.TypeName())->FindPlane(plane, r)) << plane;
        return Rect{r.left + window.x, r.top + window.y, r.right + window.x, r.bottom + window.y};
    }
    static Rect Moved(const Rect& r, int32_t dx, int32_t dy) {
        return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }

    SkillRegistry skills;
    ItemRegistry items;
    JobRegistry jobs;
    PasonRegistry pasons;
    BattleSettings battle;
    std::optional<PasonRules> rules;
    GameVariables vars;
    Shop shop;
    CharaCache charas;
    InputState input;
};

TEST_F(PartyWindowDrawTest, PartyEditRedrawsTheMovedMembersAndTheTacticsOnly) {
    Own("Aldric", "Squire", 0);
    Own("Aldous", "Knight", 0);
    auto* edit = dynamic_cast<PatyEditWindow*>(OpenWindow(manager, "PatyEdit", WindowArgument(int32_t{0})));
    ASSERT_NE(edit, nullptr);
    const std::vector<uint8_t> before = DrawFrame();
    Paty party = edit->Shown();
    ASSERT_EQ(party.Count(), 2);
    const Rect leader = Moved(edit->SlotCell(party.members[0].x, party.members[0].y), edit->x, edit->y);
    const Rect second = Moved(edit->SlotCell(party.members[1].x, party.members[1].y), edit->x, edit->y);
    const Rect empty = Moved(edit->SlotCell(2, 0), edit->x, edit->y);
    const Rect tactics = OnScreen(*edit, "tactics");

    // Aldous dropped on the leader's cell: both cells change, an empty position and the tactics do not.
    DragRecord drag;
    drag.kind = DragRecord::PersonKind;
    drag.personName = "Aldous";
    drag.dropX = leader.left - edit->x + 16;
    drag.dropY = leader.top - edit->y + 16;
    ASSERT_TRUE(edit->AcceptDrop(drag));
    const std::vector<uint8_t> swapped = DrawFrame();
    EXPECT_GT(Differing(before, swapped, 800, leader), 40);
    EXPECT_GT(Differing(before, swapped, 800, second), 40);
    EXPECT_EQ(Differing(before, swapped, 800, empty), 0);
    EXPECT_EQ(Differing(before, swapped, 800, tactics), 0);

    // A click on the tactics changes their text and nothing in the grid.
    edit->OnLeftPress(tactics.left - edit->x + 2, tactics.top - edit->y + 2);
    const std::vector<uint8_t> next = DrawFrame();
    EXPECT_GT(Differing(swapped, next, 800, tactics), 20);
    EXPECT_EQ(Differing(swapped, next, 800, OnScreen(*edit, "fomation")), 0);
}

TEST_F(PartyWindowDrawTest, PartyEditWithEquipmentShowsTheClickedMemberAndThePreviewInItsPart) {
    Own("Aldric", "Squire", 0);
    Own("Aldous", "Knight", 0);
    auto* edit =
        dynamic_cast<ExPatyEditWindow*>(OpenWindow(manager, "ExPatyEdit", WindowArgument(int32_t{0})));
    ASSERT_NE(edit, nullptr);
    ASSERT_FALSE(edit->EquipmentRect().IsEmpty());
    // A plane of the equipment layout on the screen; a row part is moved by its row's origin.
    auto part = [&](const char* plane, const char* row = nullptr) {
        const WindowDef* def = manager.FindDefinition("EqStatus");
        Rect r, origin;
        EXPECT_TRUE(def->FindPlane(plane, r)) << plane;
        if (row) {
            EXPECT_TRUE(def->FindPlane(row, origin)) << row;
        }
        return Moved(r, edit->x + edit->EquipmentRect().left + origin.left,
                     edit->y + edit->EquipmentRect().top + origin.top);
    };
    const std::vector<uint8_t> leader = DrawFrame();
    EXPECT_EQ(edit->Equipment().PersonName(), "Aldric");
    const Rect grid = OnScreen(*edit, "fomation");
    // The part lies beside the grid, inside the window.
    EXPECT_GE(part("image").left, grid.right);
    EXPECT_LE(part("skillarea").bottom, edit->y + edit->h);

    // A click on Aldous shows him in the part: portrait, name and job change, the grid does not.
    const Paty party = edit->Shown();
    const Rect second = edit->SlotCell(party.members[1].x, party.members[1].y);
    edit->OnLeftPress(second.left + 16, second.top + 16);
    EXPECT_EQ(edit->Equipment().PersonName(), "Aldous");
    const std::vector<uint8_t> clicked = DrawFrame();
    for (const char* plane : {"image", "name", "job"})
        EXPECT_GT(Differing(leader, clicked, 800, part(plane)), 20) << plane;
    EXPECT_EQ(Differing(leader, clicked, 800, grid), 0);
    EXPECT_EQ(Differing(leader, clicked, 800, OnScreen(*edit, "tactics")), 0);

    // A weapon previewed from the packs (as the inventory list sends it) shows the attack's change
    // in the part and leaves the name alone.
    BaseWindow* target = manager.FindOpenWindow("EqStatus");
    ASSERT_EQ(target, &edit->Equipment());
    Pason aldous;
    ASSERT_TRUE(vars.Roster().Person("Aldous", aldous));
    int32_t weapon = 0;
    for (int32_t id = 1; id < 100 && !weapon; ++id)
        if (ItemKeyKind(items.ItemKeyOf(id)) == 1 && items.ById(id).param.atc > 0 &&
            items.ItemKeyOf(id) != aldous.wep)
            weapon = id;
    ASSERT_GT(weapon, 0);
    ASSERT_TRUE(target->Command(WindowArgument(static_cast<int32_t>(items.ItemKeyOf(weapon)))));
    ASSERT_NE(edit->Equipment().PreviewDifference().atc, 0.0f);
    const std::vector<uint8_t> previewed = DrawFrame();
    EXPECT_GT(Differing(clicked, previewed, 800, part("updown", "Attack")), 20);
    EXPECT_EQ(Differing(clicked, previewed, 800, part("name")), 0);
    EXPECT_EQ(Differing(clicked, previewed, 800, grid), 0);
}

TEST_F(PartyWindowDrawTest, PartyListScrollBarFollowsTheWheelClicksAndDrags) {
    // Four parties in the shipped list: 4 x 52 + 8 = 216 pixels of content in a pane 164 high (at
    // 22), the wheel step 13, the bar in the column from 326 to 334.
    ASSERT_TRUE(vars.Roster().SetMaxPaty(4));
    Own("Aldric", "Squire", 0);
    Own("Aldous", "Knight", 1);
    Own("Hedda", "Squire", 2);
    Own("Wendel", "Cleric", 3);
    auto* division = dynamic_cast<DivisionWindow*>(OpenWindow(manager, "Division"));
    ASSERT_NE(division, nullptr);
    const std::vector<uint8_t> top = DrawFrame();
    const ScrollPane& pane = division->Panes()[0];
    ASSERT_TRUE(pane.NeedsBar());
    ASSERT_EQ(pane.ContentHeight(), 216);
    EXPECT_EQ(division->CellAt(24, 32).row, 0);

    struct Step {
        const char* what;
        InputKind kind;
        int32_t x, y; // window-local
        bool leftDown;
        int32_t offset;
    };
    const Step steps[] = {
        {"wheel back", InputKind::WheelBackward, 100, 60, false, 13},
        {"wheel forward", InputKind::WheelForward, 100, 60, false, 0},
        {"wheel forward at the top", InputKind::WheelForward, 100, 60, false, 0},
        {"a press 3/4 down the bar centres there, clamped to the end", InputKind::LeftPress, 330, 145, true,
         52},
        {"dragged up, off the bar column", InputKind::Move, 100, 104, true, 26},
        {"dragged on, outside the pane", InputKind::Move, 200, 200, true, 52},
        {"let go", InputKind::LeftRelease, 200, 200, false, 52},
        {"a move with the button down again does not scroll", InputKind::Move, 100, 104, true, 52},
        {"a press at the top of the bar", InputKind::LeftPress, 330, 22, true, 0},
        {"a move without the button lets go", InputKind::Move, 100, 150, false, 0},
        {"and later moves do not drag", InputKind::Move, 100, 150, true, 0},
    };
    for (const Step& step : steps) {
        input.kind = step.kind;
        input.x = division->x + step.x;
        input.y = division->y + step.y;
        input.leftDown = step.leftDown;
        manager.HandleMouse(input);
        EXPECT_EQ(pane.Offset(), step.offset) << step.what;
    }
    input.leftDown = false;

    // At the end the bar's thumb has moved down and the rows with it: the first row seen is party 1.
    input.kind = InputKind::WheelBackward;
    for (int32_t i = 0; i < 5; ++i)
        manager.HandleMouse(input);
    ASSERT_EQ(pane.Offset(), 52);
    EXPECT_EQ(division->CellAt(24, 32).row, 1);
    const std::vector<uint8_t> end = DrawFrame();
    const Rect column{division->x + 326, division->y + 22, division->x + 334, division->y + 186};
    EXPECT_GT(Differing(top, end, 800, column), 40);
}

TEST_F(PartyWindowDrawTest, DraggedPersonWalksUnderTheCursor) {
    Own("Aldric", "Squire", 0);
    Own("Hedda", "Squire", -1);
    double clock = 0;
    WindowHost host = manager.Host();
    host.now = [&clock] { return clock; };
    manager.SetHost(host);
    const std::vector<uint8_t> none = DrawFrame();

    Pason hedda;
    ASSERT_TRUE(vars.Roster().Person("Hedda", hedda));
    Ref<DragWindow> drag = MakeRef<DragWindow>();
    ASSERT_TRUE(drag->StartPersonDrag(manager, hedda, true, "Hedda"));
    input.kind = InputKind::RightPress;
    input.x = 400;
    input.y = 300;
    drag->BeginDrag(manager, input);
    const std::vector<uint8_t> start = DrawFrame();
    // The figure stands on a point below the cursor: around the cursor it shows, far off it does not.
    const Rect around{360, 240, 440, 360};
    EXPECT_GT(Differing(none, start, 800, around), 100);
    EXPECT_EQ(Differing(none, start, 800, Rect{0, 0, 300, 600}), 0);

    // The pose changes as the game clock runs (a walk, not a still picture) ...
    int32_t changed = 0;
    for (clock = 50; clock <= 1000; clock += 50)
        changed += Differing(start, DrawFrame(), 800, around) > 20 ? 1 : 0;
    EXPECT_GT(changed, 0);
    // The wheel over a window that does not scroll leaves the drag going.
    auto* division = dynamic_cast<DivisionWindow*>(OpenWindow(manager, "Division"));
    ASSERT_NE(division, nullptr);
    input.kind = InputKind::WheelBackward;
    input.x = division->x + 20;
    input.y = division->y + division->h - 20; // the buttons, outside the list
    manager.HandleMouse(input);
    EXPECT_EQ(manager.CaptureWindow(), drag.Get());
    division->RequestClose(manager);
    // ... and follows the cursor.
    input.kind = InputKind::Move;
    input.x = 200;
    input.y = 300;
    manager.HandleMouse(input);
    clock = 0;
    const std::vector<uint8_t> moved = DrawFrame();
    EXPECT_GT(Differing(none, moved, 800, Rect{160, 240, 240, 360}), 100);
    EXPECT_EQ(Differing(none, moved, 800, around), 0);
}

TEST_F(PartyWindowDrawTest, StatusShowsTheNewsMarkOnlyForAPersonWithAnArticle) {
    Own("Aldric", "Squire", 0); // has an article
    Own("Hedda", "Squire", -1); // has none
    auto* status = dynamic_cast<StatusWindow*>(OpenWindow(manager, "Status", WindowArgument("Aldric")));
    ASSERT_NE(status, nullptr);
    const std::vector<uint8_t> aldric = DrawFrame();
    ASSERT_TRUE(status->Command(WindowArgument("Hedda")));
    const std::vector<uint8_t> hedda = DrawFrame();
    const Rect news = OnScreen(*status, "news");
    const PlaneDef mark = systemPlanes.Find("chnew");
    ASSERT_FALSE(mark.Empty());
    const Rect drawn = Rect::FromXYWH(news.left, news.top, mark.w, mark.h);
    EXPECT_GT(Differing(aldric, hedda, 800, drawn), mark.w * mark.h / 4);
    EXPECT_GT(Differing(aldric, hedda, 800, OnScreen(*status, "name")), 20);
    // Same job, same level, no equipment: the job line and the level row read the same.
    EXPECT_EQ(Differing(aldric, hedda, 800, OnScreen(*status, "job")), 0);
}

TEST_F(PartyWindowDrawTest, HiringShowsACandidateWithPortraitNameAndPrice) {
    Own("Aldric", "Squire", 0);
    // Recruits are offered where a town names them, as Millbrook names Hedda.
    ASSERT_GE(pasons.IdOf("Hedda"), 1);
    shop.SetForHire({pasons.IdOf("Hedda")});
    auto* employ = dynamic_cast<EmployWindow*>(OpenWindow(manager, "Employ", WindowArgument(true)));
    ASSERT_NE(employ, nullptr);
    const std::vector<uint8_t> shown = DrawFrame();
    ASSERT_TRUE(employ->HasPerson());
    // The same card without a person: a dismissal window for nobody, at the same place.
    auto* empty = dynamic_cast<PersonCardWindow*>(OpenWindow(manager, "Discharge", WindowArgument("Nobody")));
    ASSERT_NE(empty, nullptr);
    empty->x = employ->x;
    empty->y = employ->y;
    const std::vector<uint8_t> none = DrawFrame();
    for (const char* part : {"img", "name", "job", "level"})
        EXPECT_GT(Differing(shown, none, 800, OnScreen(*employ, part)), 20) << part;
    EXPECT_GT(Differing(shown, none, 800, OnScreen(*employ, "money")), 20);
}

} // namespace
} // namespace banneret
