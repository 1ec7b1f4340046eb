// The party, person and town windows over the item fixture game, without a device: roster changes
// through drops and clicks, the rows the lists hold, the wheel hand-over, hiring and the news.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/XmlNode.h"
#include "game/ItemFixture.h"
#include "ui/AutoBuyWindow.h"
#include "ui/DivisionWindow.h"
#include "ui/DragRecord.h"
#include "ui/EqStatusWindow.h"
#include "ui/GameWindowManager.h"
#include "ui/ItemListWindow.h"
#include "ui/NewsWindow.h"
#include "ui/OpenWindow.h"
#include "ui/PatyEditWindow.h"
#include "ui/PersonCardWindow.h"
#include "ui/StatusWindow.h"
#include "ui/StockMemberWindow.h"
#include "ui/WindowTypeRegistry.h"

namespace banneret::test {
namespace {

// Division at (0, 0): two rows of 50 pixels from (10, 20), cells of 40 x 40 from (0, 5) inside a
// row; the buttons "stock" at (210, 20) and "employ" at (260, 20) (the "com" area starts at (200, 0)).
// PatyEdit at (0, 0): the grid's middle at (150, 150); ExPatyEdit the same with its equipment part
// (the EqStatus layout) at (300, 0). StockMember at (0, 0): rows of 30 pixels.
constexpr const char* PartyDefinitions = R"(<WindowDefine>
  <Window name="Division" x="0" y="0" w="320" h="140">
    <Plane name="patys" x="10" y="20" w="180" h="100"/>
    <Plane name="paty" x="0" y="0" w="180" h="50"/>
    <Plane name="member" x="0" y="5" w="40" h="40"/>
    <Plane name="levtag" x="0" y="28" w="40" h="12"/>
    <Plane name="com" x="200" y="0" w="110" h="60"/>
    <Plane name="stock" x="10" y="20" w="40" h="30"/>
    <Plane name="employ" x="60" y="20" w="40" h="30"/>
  </Window>
  <Window name="PatyEdit" x="0" y="0" w="300" h="300">
    <Plane name="fomation" x="50" y="50" w="200" h="200"/>
    <Plane name="tactics" x="10" y="260" w="80" h="20"/>
    <Plane name="ehp" x="100" y="260" w="50" h="20"/>
    <Plane name="eup" x="160" y="260" w="30" h="20"/>
    <Plane name="edown" x="200" y="260" w="30" h="20"/>
  </Window>
  <Window name="ExPatyEdit" base="PatyEdit" x="0" y="0" w="600" h="300">
    <Plane name="eqstatus" x="300" y="0" w="300" h="300"/>
  </Window>
  <Window name="StockMember" x="0" y="0" w="200" h="200">
    <Plane name="list" x="0" y="20" w="200" h="180"/>
    <Plane name="member" x="0" y="0" w="200" h="30"/>
  </Window>
  <Window name="Status" x="0" y="0" w="300" h="300">
    <Plane name="name" x="10" y="20" w="100" h="20"/>
  </Window>
  <Window name="MiniStatus" x="100" y="100" w="200" h="100"/>
  <Window name="ItemList" x="300" y="300" w="300" h="200"/>
  <Window name="ShopList" x="300" y="0" w="300" h="200"/>
  <Window name="EqStatus" base="Status" x="0" y="0" w="300" h="300">
    <Plane name="WEP" x="10" y="100" w="200" h="20"/>
    <Plane name="BODY" x="10" y="120" w="200" h="20"/>
    <Plane name="item" x="50" y="0" w="150" h="20"/>
  </Window>
  <Window name="Employ" x="0" y="0" w="200" h="200">
    <Plane name="accept" x="10" y="160" w="80" h="20"/>
    <Plane name="next" x="110" y="160" w="80" h="20"/>
  </Window>
  <Window name="Discharge" base="Employ" x="0" y="0" w="200" h="200"/>
  <Window name="AutoBuy" x="0" y="0" w="200" h="100">
    <Plane name="accept" x="50" y="60" w="100" h="20"/>
  </Window>
  <Window name="NewsList" x="0" y="0" w="300" h="200" path="Data/NewsBoard.xml">
    <Plane name="list" x="0" y="20" w="300" h="180"/>
    <Plane name="news" x="0" y="0" w="300" h="20"/>
    <Plane name="title" x="40" y="0" w="260" h="20"/>
  </Window>
  <Window name="News" x="0" y="0" w="300" h="100">
    <Plane name="title" x="10" y="20" w="280" h="20"/>
    <Plane name="msg" x="10" y="50" w="280" h="40"/>
  </Window>
</WindowDefine>)";

class PartyGame : public ItemGame {
protected:
    void SetUp() override {
        ItemGame::SetUp();
        rules.emplace(Rules());
        catalogue.emplace(RosterCatalogue{*rules, items, shop});
        XmlNode root;
        ASSERT_EQ(root.LoadText(PartyDefinitions), S_OK);
        ASSERT_GT(WindowDef::ReadAll(root, windows.Definitions()), 0);
        windows.SetScreenSize(800, 600);
        WindowHost host;
        host.variables = &vars;
        host.items = &items;
        host.shop = &shop;
        host.rules = &*rules;
        host.skills = &skills;
        host.playSound = [this](const std::string& name) { sounds.push_back(name); };
        windows.SetHost(host);
    }
    void TearDown() override {
        windows.ClearAll();
        ItemGame::TearDown();
    }

    // Owns a level-`level` person; into party `party` when 0 or more.
    void Own(const char* name, int32_t party = -1, int32_t level = 1) {
        Pason p = Make(name, name == std::string("Dan") ? "Monk" : "Swordsman", 1);
        p.level = level;
        ASSERT_TRUE(vars.Roster().AddPerson(p, false, *catalogue)) << name;
        if (party >= 0) {
            ASSERT_TRUE(vars.Roster().AddToParty(p, party, -1, *catalogue)) << name;
        }
    }
    DragRecord PersonDrop(const char* name, int32_t px, int32_t py) {
        DragRecord d;
        d.kind = DragRecord::PersonKind;
        d.personName = name;
        EXPECT_TRUE(vars.Roster().Person(name, d.person)) << name;
        d.dropX = px;
        d.dropY = py;
        return d;
    }
    template <class W> W* Open(const char* type, const WindowArgument& argument = {}) {
        return dynamic_cast<W*>(OpenWindow(windows, type, argument));
    }
    // The parties by member names.
    std::vector<std::vector<std::string>> Parties() const {
        std::vector<std::vector<std::string>> out;
        for (const Paty& party : vars.Roster().Parties()) {
            out.emplace_back();
            for (int32_t i = 0; i < party.Count(); ++i)
                out.back().push_back(party.members[static_cast<size_t>(i)].Name());
        }
        return out;
    }
    bool Mouse(InputKind kind, int32_t px, int32_t py) {
        input.kind = kind;
        input.x = px;
        input.y = py;
        return windows.HandleMouse(input);
    }

    std::optional<PasonRules> rules;
    std::optional<RosterCatalogue> catalogue;
    GameWindowManager windows;
    InputState input;
    std::vector<std::string> sounds;
};

TEST_F(PartyGame, EveryTypeOfTheRegistryOpensByName) {
    for (const char* type : {"Money", "StockMember", "Division", "PatyEdit", "ExPatyEdit", "Status",
                             "MiniStatus", "News", "NewsList", "ItemList", "ShopList", "Load", "Save", "Buy",
                             "Sell", "AutoBuy", "EqStatus", "Employ", "Discharge"}) {
        Ref<BaseWindow> made = CreateWindowByType(type);
        ASSERT_TRUE(made) << type;
        EXPECT_EQ(made->TypeName(), type);
    }
    EXPECT_FALSE(CreateWindowByType("division"));
}

TEST_F(PartyGame, DivisionRowsAndDropsFollowTheRosterRules) {
    ASSERT_TRUE(vars.Roster().SetMaxPaty(3));
    Own("Lord", 0);
    Own("Ann", 1);
    Own("Bert");
    auto* division = Open<DivisionWindow>("Division");
    ASSERT_NE(division, nullptr);
    EXPECT_EQ(division->Rows(), 3); // two parties and the empty row

    // Bert dropped on the empty row (row 2 at y = 20 + 100 + 5 - the pane shows rows 0 and 1 at
    // once, so the drop goes through the cell test of the content) founds party 2.
    EXPECT_EQ(division->CellAt(15, 30).row, 0);
    EXPECT_EQ(division->CellAt(55, 80).column, 1);
    ASSERT_TRUE(vars.Roster().AddToParty(PersonDrop("Bert", 0, 0).person, 2, 0, *catalogue));
    EXPECT_EQ(Parties(), (std::vector<std::vector<std::string>>{{"Lord"}, {"Ann"}, {"Bert"}}));
    EXPECT_EQ(division->Rows(), 3); // full: no empty row

    // Ann, the last member of party 1, dropped on "stock": the party goes, the later one moves up.
    EXPECT_TRUE(division->AcceptDrop(PersonDrop("Ann", 215, 25)));
    EXPECT_EQ(Parties(), (std::vector<std::vector<std::string>>{{"Lord"}, {"Bert"}}));
}

TEST_F(PartyGame, RefusedDropsLeaveTheRosterAsItWas) {
    ASSERT_TRUE(vars.Roster().SetMaxMember(2));
    Own("Lord", 0);
    Own("Ann", 0);
    Own("Bert", 1);
    Own("Cara");
    XmlNode settings;
    ASSERT_EQ(settings.LoadText(R"(<GameData lock="Bert"/>)"), S_OK);
    vars.Roster().ReadSettings(settings);
    auto* division = Open<DivisionWindow>("Division");
    auto* edit = Open<PatyEditWindow>("PatyEdit", WindowArgument(int32_t{0}));
    ASSERT_NE(division, nullptr);
    ASSERT_NE(edit, nullptr);
    const auto before = Parties();
    const uint32_t changes = vars.ChangeCount();
    // A drop on a button is handled whatever the roster says.
    struct Case {
        BaseWindow* target;
        const char* person;
        int32_t x, y;
        const char* message;
        bool handled;
    };
    for (const Case& c : {Case{division, "Cara", 15, 30, "memberover", false}, // party 0 is full
                          Case{division, "Bert", 15, 30, "lockmember", false}, // Bert may not leave party 1
                          Case{division, "Bert", 215, 25, "lockmember", true}, // nor go to the reserve
                          Case{edit, "Cara", 150, 150, "memberover", false}}) {
        recorder.messages.clear();
        EXPECT_EQ(c.target->AcceptDrop(PersonDrop(c.person, c.x, c.y)), c.handled) << c.person;
        EXPECT_EQ(recorder.messages, std::vector<std::string>{c.message}) << c.person;
        EXPECT_EQ(Parties(), before);
    }
    EXPECT_EQ(vars.ChangeCount(), changes);
}

TEST_F(PartyGame, PartyEditMovesMembersAndChangesTacticsAndEscape) {
    Own("Lord", 0);
    Own("Ann", 0);
    Own("Eve", 0);
    auto* edit = Open<PatyEditWindow>("PatyEdit");
    ASSERT_NE(edit, nullptr);
    Paty party = edit->Shown();
    const PatyMember lord = party.members[0];
    const Rect leaderCell = edit->SlotCell(lord.x, lord.y);

    // The leader cannot be dragged or dropped elsewhere.
    EXPECT_TRUE(edit->AcceptDrop(PersonDrop("Lord", 150 + 64, 150 + 64)));
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"dontmove_l"});
    // Eve dropped on the leader's cell leads; no two members share a slot.
    EXPECT_TRUE(edit->AcceptDrop(PersonDrop("Eve", leaderCell.left + 16, leaderCell.top + 16)));
    party = edit->Shown();
    ASSERT_EQ(party.Count(), 3);
    EXPECT_EQ(party.members[0].Name(), "Eve");
    EXPECT_EQ(party.members[0].x, lord.x);
    EXPECT_EQ(party.members[0].y, lord.y);
    for (int32_t i = 1; i < 3; ++i)
        EXPECT_FALSE(party.members[i].x == party.members[0].x && party.members[i].y == party.members[0].y);

    Paty set = party;
    set.escape = 95;
    set.tactics = 3;
    ASSERT_TRUE(vars.Roster().SetPartyAt(0, set));
    edit->OnLeftPress(165, 265); // up
    edit->OnLeftPress(15, 265);  // tactics
    party = edit->Shown();
    EXPECT_EQ(party.escape, 100.0f);
    EXPECT_EQ(party.tactics, 0);
    EXPECT_EQ(PatyEditWindow::TacticsText(0), "待機");
    EXPECT_EQ(PatyEditWindow::TacticsText(2), "遊撃");
}

TEST_F(PartyGame, ReserveListsByLevelThenNameAndTakesMembersBack) {
    Own("Lord", 0);
    Own("Ann", 0);
    Own("Eve", -1, 5);
    Own("Bert", -1, 5);
    Own("Cara", -1, 12);
    auto* stock = Open<StockMemberWindow>("StockMember");
    ASSERT_NE(stock, nullptr);
    stock->FillEntries();
    std::vector<std::string> names;
    for (const auto& e : stock->Entries())
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Cara", "Bert", "Eve"}));
    // Rows of 30 pixels from the top of "list" (20); nothing below the last one.
    EXPECT_EQ(stock->RowAt(10, 20), 0);
    EXPECT_EQ(stock->RowAt(10, 20 + 2 * 30 + 29), 2);
    EXPECT_EQ(stock->RowAt(10, 20 + 3 * 30), -1);
    // A party member dropped on the reserve leaves its party.
    EXPECT_TRUE(stock->AcceptDrop(PersonDrop("Ann", 10, 30)));
    EXPECT_EQ(Parties(), (std::vector<std::vector<std::string>>{{"Lord"}}));
}

TEST_F(PartyGame, ReserveWithoutMemberPlaneHasNoRows) {
    XmlNode root;
    ASSERT_EQ(root.LoadText(R"(<WindowDefine><Window name="StockMember" w="200" h="200">
        <Plane name="list" x="0" y="20" w="200" h="180"/></Window></WindowDefine>)"),
              S_OK);
    WindowDef::ReadAll(root, windows.Definitions());
    Own("Ann");
    auto* stock = Open<StockMemberWindow>("StockMember");
    ASSERT_NE(stock, nullptr);
    stock->FillEntries();
    ASSERT_EQ(stock->Entries().size(), 1u);
    for (int32_t y : {20, 25, 100, 199})
        EXPECT_EQ(stock->RowAt(10, y), -1) << y;
    EXPECT_TRUE(stock->GetHotRect(windows, 10, 25).IsEmpty());
}

TEST_F(PartyGame, WheelSwapsTheStatusWindowsOnlyWhenTheOtherTakesOver) {
    Own("Ann", 0);
    auto* mini = Open<MiniStatusWindow>("MiniStatus", WindowArgument("Ann"));
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->PersonName(), "Ann");
    float fx = 0, fy = 0;
    mini->CurrentRelativePosition(windows, fx, fy);
    Ref<MiniStatusWindow> keep(mini);
    EXPECT_TRUE(Mouse(InputKind::WheelBackward, mini->x + 5, mini->y + 5));
    windows.ProcessRemovals();
    EXPECT_FALSE(windows.IsOpen(mini));
    auto* full = dynamic_cast<StatusWindow*>(windows.FindOpenWindow("Status"));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->PersonName(), "Ann");
    float gx = 0, gy = 0;
    full->CurrentRelativePosition(windows, gx, gy);
    EXPECT_NEAR(gx, fx, 0.01f);
    EXPECT_NEAR(gy, fy, 0.01f);

    // A person who has left the roster cannot be handed over: the old window stays.
    vars.Roster().DeleteMember("Ann");
    Ref<StatusWindow> status(full);
    EXPECT_TRUE(Mouse(InputKind::WheelForward, full->x + 5, full->y + 5));
    windows.ProcessRemovals();
    EXPECT_TRUE(windows.IsOpen(full));
    EXPECT_EQ(windows.FindOpenWindow("MiniStatus"), nullptr);
}

TEST_F(PartyGame, SkillIconsOverlapToFitTheirArea) {
    const Rect cell{0, 0, 24, 24};
    const std::vector<Rect> fit = StatusWindow::LayoutIcons(Rect{10, 5, 10 + 3 * 24, 29}, cell, 8);
    ASSERT_EQ(fit.size(), 8u);
    const double step = (3 * 24 - 24) / 7.0;
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(fit[static_cast<size_t>(i)].left, 10 + static_cast<int32_t>(i * step)) << i;
    const std::vector<Rect> roomy = StatusWindow::LayoutIcons(Rect{0, 0, 200, 24}, cell, 2);
    EXPECT_EQ(roomy[1].left, 24);
}

TEST_F(PartyGame, EquipmentPreviewsEquipsAndKeepsTheWeapon) {
    Own("Ann", 0);
    vars.Roster().AddItem(3, 1);
    auto* eq = Open<EqStatusWindow>("EqStatus", WindowArgument("Ann"));
    ASSERT_NE(eq, nullptr);
    EXPECT_FALSE(eq->Command(WindowArgument("Nobody")));
    Pason ann;
    ASSERT_TRUE(vars.Roster().Person("Ann", ann));
    const float atcBefore = eq->Parameters(ann).atc;
    EXPECT_TRUE(eq->Command(WindowArgument(static_cast<int32_t>(items.ItemKeyOf(3)))));
    const float gain = eq->PreviewDifference().atc;
    EXPECT_EQ(gain, items.ById(3).param.atc - items.ById(ItemKeyId(ann.wep)).param.atc);
    EXPECT_TRUE(eq->Command(WindowArgument(true)));
    ASSERT_TRUE(vars.Roster().Person("Ann", ann));
    EXPECT_EQ(ann.wep, items.ItemKeyOf(3));
    EXPECT_EQ(eq->Parameters(ann).atc, atcBefore + gain);
    EXPECT_EQ(eq->previewKey, 0u);

    // A double click on the weapon row keeps the weapon.
    EXPECT_TRUE(Mouse(InputKind::LeftDouble, eq->x + 20, eq->y + 105));
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"wepislock"});
    ASSERT_TRUE(vars.Roster().Person("Ann", ann));
    EXPECT_EQ(ann.wep, items.ItemKeyOf(3));
}

TEST_F(PartyGame, PartyEditWithEquipmentShowsMembersAndEquipsInItsPart) {
    Own("Ann", 0);
    Own("Eve", 0);
    vars.Roster().AddItem(3, 1);
    auto* edit = Open<ExPatyEditWindow>("ExPatyEdit", WindowArgument(int32_t{0}));
    ASSERT_NE(edit, nullptr);
    EqStatusWindow& part = edit->Equipment();
    EXPECT_EQ(edit->EquipmentRect(), (Rect{300, 0, 600, 300}));

    // The part is where others look for an equipment window; opening one gives the part, not a
    // window of its own.
    EXPECT_EQ(windows.FindOpenWindow("EqStatus"), &part);
    EXPECT_EQ(OpenWindow(windows, "EqStatus", WindowArgument("Ann")), &part);
    EXPECT_EQ(part.PersonName(), "Ann");
    EXPECT_EQ(windows.FindWindow("EqStatus"), nullptr);

    // A click on Eve's cell shows her in the part and opens no status window.
    const Paty party = edit->Shown();
    const Rect eve = edit->SlotCell(party.members[1].x, party.members[1].y);
    EXPECT_TRUE(Mouse(InputKind::LeftPress, eve.left + 16, eve.top + 16));
    EXPECT_EQ(part.PersonName(), "Eve");
    EXPECT_EQ(windows.FindWindow("Status"), nullptr);

    // The inventory's preview reaches the part; an item dropped on the part is equipped on Eve;
    // dropped beside the grid it is refused.
    EXPECT_TRUE(windows.FindOpenWindow("EqStatus")
                    ->Command(WindowArgument(static_cast<int32_t>(items.ItemKeyOf(3)))));
    EXPECT_EQ(part.previewKey, items.ItemKeyOf(3));
    DragRecord sword;
    sword.kind = DragRecord::ItemKind;
    sword.itemKey = items.ItemKeyOf(3);
    sword.dropX = 20; // beside the grid
    sword.dropY = 20;
    EXPECT_FALSE(edit->AcceptDrop(sword));
    sword.dropX = 320;
    sword.dropY = 105;
    EXPECT_TRUE(edit->AcceptDrop(sword));
    Pason person;
    ASSERT_TRUE(vars.Roster().Person("Eve", person));
    EXPECT_EQ(person.wep, items.ItemKeyOf(3));
    ASSERT_TRUE(vars.Roster().Person("Ann", person));
    EXPECT_NE(person.wep, items.ItemKeyOf(3));

    // An item dropped on Ann's cell is equipped on her, and she is shown.
    vars.Roster().AddItem(3, 1);
    const Rect ann = edit->SlotCell(party.members[0].x, party.members[0].y);
    sword.dropX = ann.left + 16;
    sword.dropY = ann.top + 16;
    EXPECT_TRUE(edit->AcceptDrop(sword));
    ASSERT_TRUE(vars.Roster().Person("Ann", person));
    EXPECT_EQ(person.wep, items.ItemKeyOf(3));
    EXPECT_EQ(part.PersonName(), "Ann");

    // A double click on the part's weapon row keeps the weapon; the part never joins the manager.
    EXPECT_TRUE(Mouse(InputKind::LeftDouble, 320, 105));
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"wepislock"});
    EXPECT_FALSE(windows.IsOpen(&part));

    // The party list's leader click goes to this window, not to a second party edit window.
    Own("Cara", 1);
    auto* division = Open<DivisionWindow>("Division");
    ASSERT_NE(division, nullptr);
    division->x = 0;
    division->y = 400;
    EXPECT_TRUE(Mouse(InputKind::LeftPress, 15, 400 + 20 + 50 + 10)); // row 1, the leader
    EXPECT_EQ(edit->partyIndex, 1);
    EXPECT_EQ(windows.FindWindow("PatyEdit"), nullptr);
    EXPECT_EQ(part.PersonName(), "Cara");
}

// The equipment rows open the goods and the packs at their category: the lists already open change
// their tab instead of a second pair opening over them.
TEST_F(PartyGame, EquipmentRowsReuseTheOpenLists) {
    for (const char* type : {"ItemList", "ShopList"}) {
        auto* first = dynamic_cast<ItemListWindow*>(OpenWindow(windows, type, WindowArgument(int16_t{1})));
        ASSERT_NE(first, nullptr) << type;
        EXPECT_EQ(OpenWindow(windows, type, WindowArgument(int16_t{2})), first) << type;
        EXPECT_EQ(first->Category(), 2) << type;
        // A text (the person the list is about) is not a category and finds no list.
        EXPECT_EQ(windows.FindWindow(type, WindowArgument("Ann")), nullptr) << type;
    }
}

TEST_F(PartyGame, HiringDrawsCandidatesAndFollowsTheRules) {
    Own("Lord", 0);
    auto* employ = Open<EmployWindow>("Employ", WindowArgument(true));
    ASSERT_NE(employ, nullptr);
    ASSERT_TRUE(employ->HasPerson());
    EXPECT_EQ(sounds, std::vector<std::string>{"click"});
    EXPECT_FALSE(employ->Command(WindowArgument("Ann")));

    const Pason candidate = employ->Person();
    const int32_t price = employ->Price();
    ASSERT_GT(price, 0);
    vars.Roster().AddMoney(price - 1);
    EXPECT_FALSE(employ->Accept());
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"poormoney"});
    Pason owned;
    EXPECT_FALSE(vars.Roster().Person(candidate.Name(), owned));
    EXPECT_NE(windows.FindOpenWindow("StockMember"), nullptr); // the reserve is shown either way

    vars.Roster().AddMoney(1);
    EXPECT_TRUE(employ->Accept());
    EXPECT_TRUE(vars.Roster().Person(candidate.Name(), owned));
    EXPECT_EQ(vars.Roster().Money(), 0);

    // The main person cannot be dismissed; another can.
    auto* discharge = Open<PersonCardWindow>("Discharge", WindowArgument("Lord"));
    ASSERT_NE(discharge, nullptr);
    recorder.messages.clear();
    EXPECT_FALSE(discharge->Accept());
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"dontdischage"});
    EXPECT_TRUE(discharge->Command(WindowArgument(candidate.Name())));
    EXPECT_TRUE(discharge->Accept());
    EXPECT_FALSE(vars.Roster().Person(candidate.Name(), owned));
}

TEST_F(PartyGame, AutoBuyShowsThePlanAndBuysOnAccept) {
    shop.SetForSale({3}, items);
    Own("Ann", 0);
    Own("Eve", 1);
    Own("Cara", 0);
    vars.Roster().AddMoney(1999);
    auto* buy = Open<AutoBuyWindow>("AutoBuy", WindowArgument(true));
    ASSERT_NE(buy, nullptr);
    int64_t cost = 0;
    // Money for two: member 0 of each party, before member 1 of the first.
    EXPECT_EQ(buy->Plan(cost), 2);
    EXPECT_EQ(vars.Roster().Money(), 1999);
    Ref<AutoBuyWindow> keep(buy);
    EXPECT_TRUE(buy->OnLeftPress(60, 65));
    EXPECT_EQ(vars.Roster().Money(), 1999 - cost);
    Pason p;
    for (const auto& [name, bought] : {std::pair{"Ann", true}, {"Eve", true}, {"Cara", false}}) {
        ASSERT_TRUE(vars.Roster().Person(name, p));
        EXPECT_EQ(p.wep == items.ItemKeyOf(3), bought) << name;
    }
    EXPECT_EQ(FillLabel("費用 %6d %s", {42}, {"G"}), "費用     42 G");
    EXPECT_EQ(FillLabel("%s%s%n%d 100%%", {}, {"a"}), "a%n 100%");
}

TEST_F(PartyGame, NewsListsUnreadFirstAndMarksWhatWasRead) {
    vars.Flags().SetFlag("seen_second", true);
    auto* list = Open<NewsListWindow>("NewsList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ListPath(), "Data/NewsBoard.xml");
    list->LoadList(list->ListPath(), vars);
    list->WaitForTitles();
    std::vector<std::string> shown;
    for (const auto& e : list->Entries())
        shown.push_back(e->name + (e->unread ? "*" : "") + "=" + list->Title(*e));
    EXPECT_EQ(shown, (std::vector<std::string>{"first*=The first article", "third*=The third article",
                                               "gone*=No File", "second=The second article"}));
    EXPECT_TRUE(NewsListWindow::HasUnread("Data/NewsBoard.xml", vars));

    // Opening a row shows the article and sets "n_" + its name; the row keeps its place.
    EXPECT_TRUE(list->OpenRow(0));
    EXPECT_TRUE(vars.Flags().TestFlag("n_first"));
    auto* article = dynamic_cast<NewsWindow*>(windows.FindOpenWindow("News"));
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->ArticleName(), "first");
    EXPECT_EQ(article->MsgArea().text, "Body of the first article.");
    EXPECT_EQ(list->Entries()[0]->name, "first");
    EXPECT_FALSE(article->Command(WindowArgument("gone")));
    EXPECT_EQ(article->ArticleName(), "first");

    vars.Flags().SetFlag("n_third", true);
    vars.Flags().SetFlag("n_gone", true);
    EXPECT_FALSE(NewsListWindow::HasUnread("Data/NewsBoard.xml", vars));
    vars.Flags().SetFlag("story", true); // "late" is listed now, and unread
    EXPECT_TRUE(NewsListWindow::HasUnread("Data/NewsBoard.xml", vars));
}

} // namespace
} // namespace banneret::test
