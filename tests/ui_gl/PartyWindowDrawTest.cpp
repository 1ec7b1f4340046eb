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
#include "game/ItemRegistry.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/RosterState.h"
#include "game/Shop.h"
#include "game/SkillRegistry.h"
#include "gfx/CharaCache.h"
#include "ui/DragRecord.h"
#include "ui/OpenWindow.h"
#include "ui/PatyEditWindow.h"
#include "ui/PersonCardWindow.h"
#include "ui/StatusWindow.h"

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
