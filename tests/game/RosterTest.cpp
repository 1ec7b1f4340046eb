#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ItemFixture.h"
#include "core/JsonWriter.h"
#include "data/XmlNode.h"
#include "game/FormationTable.h"
#include "game/Paty.h"
#include "game/RosterState.h"
#include "game/SlotPicker.h"

namespace banneret {
namespace {

using Slot = std::pair<float, float>;

Slot SlotOf(const Paty& party, int32_t i) {
    const PatyMember& m = party.members[static_cast<size_t>(i)];
    return {m.x, m.y};
}

std::vector<std::string> Names(const Paty& party) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < party.Count(); ++i)
        names.push_back(party.members[static_cast<size_t>(i)].Name());
    return names;
}

TEST(Party, SlotsComeFromTheReachTableThenTheFallback) {
    Paty shortRange;
    for (int32_t i = 0; i < 7; ++i)
        ASSERT_TRUE(shortRange.Add("S" + std::to_string(i), 20, -1, 20));
    EXPECT_EQ(SlotOf(shortRange, 1), Slot(-0.5f, -1));
    EXPECT_EQ(SlotOf(shortRange, 6), Slot(-1, -2)); // the seventh
    for (int32_t i = 7; i < 13; ++i)
        ASSERT_TRUE(shortRange.Add("S" + std::to_string(i), 0, -1, 20));
    EXPECT_EQ(SlotOf(shortRange, 11), Slot(2, 0));
    EXPECT_EQ(SlotOf(shortRange, 12), Slot(-0.5f, 1)); // the thirteenth: first free fallback slot

    Paty longRange;
    longRange.Add("A", 100, -1, 8);
    longRange.Add("B", 160, -1, 8);
    longRange.Add("C", 99.5f, -1, 8);
    EXPECT_EQ(SlotOf(longRange, 1), Slot(-1, 0));
    EXPECT_EQ(SlotOf(longRange, 2), Slot(-0.5f, -1));

    // Every slot of both tables taken: (0, 0).
    SlotPicker picker;
    for (int32_t i = 0; i < 40; ++i)
        picker.Pick(i % 2 ? 0.0f : 200.0f);
    EXPECT_EQ(picker.Pick(0), Slot(0, 0));
}

TEST(Party, AddMovesMembersAndRefusesAFullParty) {
    Paty party;
    EXPECT_FALSE(party.Add("", 0, -1, 3));
    party.Add("A", 0, -1, 3);
    party.Add("B", 0, -1, 3);
    party.Add("C", 0, 1, 3); // inserted before B
    EXPECT_EQ(Names(party), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_TRUE(party.IsFull(3));
    EXPECT_FALSE(party.Add("D", 0, -1, 3));
    // A member moves inside its full party and keeps its slot.
    Slot b = SlotOf(party, 2);
    EXPECT_TRUE(party.Add("B", 0, 0, 3));
    EXPECT_EQ(Names(party), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(SlotOf(party, 0), b);
    EXPECT_TRUE(party.Add("A", 0, 9, 3)); // clamped to the count
    EXPECT_EQ(Names(party), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_TRUE(party.Remove("C"));
    EXPECT_FALSE(party.Remove("C"));
    EXPECT_EQ(Names(party), (std::vector<std::string>{"B", "A"}));

    // Two members on one slot: the later one gets a fresh slot.
    Paty clash;
    clash.Append("L", 0, 0);
    clash.Append("M", 0, 0);
    clash.Append("N", 0.5f, -1);
    clash.ResolveSlots([](const std::string&) { return 0.0f; });
    EXPECT_EQ(SlotOf(clash, 0), Slot(0, 0));
    EXPECT_EQ(SlotOf(clash, 1), Slot(-0.5f, -1));
    EXPECT_EQ(SlotOf(clash, 2), Slot(0.5f, -1));
}

TEST(Party, TacticsWrapAndEscapeStaysWithinBounds) {
    Paty party;
    EXPECT_EQ(party.escape, 40.0f);
    int32_t seen[5];
    for (int32_t& t : seen) {
        t = party.tactics;
        party.NextTactics();
    }
    EXPECT_EQ(std::vector<int32_t>(seen, seen + 5), (std::vector<int32_t>{0, 1, 2, 3, 0}));
    party.escape = 98;
    party.StepEscape(5);
    EXPECT_EQ(party.escape, 100.0f);
    party.escape = 3;
    party.StepEscape(-10);
    EXPECT_EQ(party.escape, 0.0f);
}

TEST(Party, SideNames) {
    const std::pair<const char*, Side> cases[] = {
        {"user", Side::User},   {"fri", Side::User},    {"friend", Side::User},     {"ene", Side::Enemy},
        {"enemy", Side::Enemy}, {"ntl", Side::Neutral}, {"neutral", Side::Neutral}, {"Neutral", Side::Enemy},
        {"User", Side::Enemy},  {"", Side::Enemy},      {"ally", Side::Enemy}};
    for (const auto& [name, side] : cases)
        EXPECT_EQ(SideFromName(name), side) << name;
}

TEST(Formations, ArmyAndPartyFormationsWithFallback) {
    XmlNode root;
    ASSERT_TRUE(Succeeded(root.LoadText(R"(<F>
        <Formation name="wedge"><Paty id="1" x="1" y="2" dir="0.5"/><Paty id="0"/></Formation>
        <Formation name="column"><Paty id="2" y="3"/></Formation>
        <Formation><Paty id="9"/></Formation>
        <Paty name="pair"><Member x="-1" y="0"/><Member x="1" y="0.5"/></Paty>
        <Paty/></F>)")));
    FormationTable table;
    testing::internal::CaptureStderr();
    table.LoadFrom(root);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Formation without"), std::string::npos) << errors;
    ASSERT_NE(table.Army("wedge"), nullptr);
    ASSERT_EQ(table.Army("wedge")->size(), 2u);
    EXPECT_EQ((*table.Army("wedge"))[0].id, 1);
    EXPECT_FLOAT_EQ((*table.Army("wedge"))[0].dir, 0.5f);
    // Unregistered: the first in name order.
    EXPECT_EQ(table.Army("nothing"), table.Army("column"));
    ASSERT_NE(table.Party("pair"), nullptr);
    EXPECT_FLOAT_EQ((*table.Party("pair"))[1].y, 0.5f);
    EXPECT_EQ(table.Party("nothing"), nullptr);
    EXPECT_EQ(FormationTable().Army("any"), nullptr);
}

class RosterGame : public test::ItemGame {
protected:
    void SetUp() override {
        ItemGame::SetUp();
        XmlNode settings;
        ASSERT_TRUE(Succeeded(settings.LoadText(R"(<GameData maxmember="2" maxpaty="3" maxstock="3"
            empprice="100" lock="Lord"/>)")));
        vars.Roster().ReadSettings(settings);
        shop.SetDefaultWeapons({1, 5});
        shop.SetRefundItems({30, 31});
    }

    // Owns a person, in no party.
    Pason Own(const char* person, const char* job, int32_t wep = 0, int32_t body = 0) {
        Pason p = Make(person, job, wep, body);
        EXPECT_TRUE(vars.Roster().AddPerson(p, false, catalogue)) << person;
        return p;
    }
    std::vector<std::string> PartyNames(int32_t index) {
        Paty party;
        EXPECT_TRUE(vars.Roster().PartyAt(index, party));
        return Names(party);
    }

    PasonRules rules = Rules();
    RosterCatalogue catalogue{rules, items, shop};
};

TEST_F(RosterGame, PartiesGrowCloseUpAndRefuseWhatTheyCannotTake) {
    RosterState& roster = vars.Roster();
    Pason ann = Own("Ann", "Swordsman"), bert = Own("Bert", "Bowman", 5), cara = Own("Cara", "Swordsman");
    Pason lord = Own("Lord", "Swordsman");
    EXPECT_EQ(vars.Roster().UnassignedCount(), 4);

    // An index equal to the number of parties appends a new party; one beyond does not exist.
    EXPECT_TRUE(roster.AddToParty(ann, 0, -1, catalogue));
    EXPECT_EQ(vars.Roster().Parties()[0].escape, 40.0f);
    EXPECT_EQ(vars.Roster().Parties()[0].tactics, 0);
    EXPECT_TRUE(roster.AddToParty(bert, 0, -1, catalogue));
    EXPECT_EQ(SlotOf(vars.Roster().Parties()[0], 1),
              Slot(-1, 0)); // the bow's reach picks the long-range table
    EXPECT_TRUE(roster.AddToParty(cara, 1, -1, catalogue));
    EXPECT_FALSE(roster.AddToParty(cara, 3, -1, catalogue)); // maxpaty 3
    EXPECT_EQ(vars.Roster().Parties().size(), 2u);
    EXPECT_EQ(vars.Roster().PartyOf("Cara"), 1);
    EXPECT_EQ(vars.Roster().FirstPartyWithRoom(), 1);

    // Into a full party: "memberover"; moving inside it works.
    EXPECT_FALSE(roster.AddToParty(cara, 0, -1, catalogue));
    EXPECT_EQ(recorder.messages.back(), "memberover");
    EXPECT_EQ(vars.Roster().PartyOf("Cara"), 1);
    EXPECT_TRUE(roster.AddToParty(bert, 0, 0, catalogue));
    EXPECT_EQ(PartyNames(0), (std::vector<std::string>{"Bert", "Ann"}));
    Pason leader;
    EXPECT_TRUE(vars.Roster().LeaderOrSelf("Ann", leader));
    EXPECT_EQ(leader.Name(), "Bert");
    EXPECT_TRUE(vars.Roster().LeaderOrSelf("Lord", leader));
    EXPECT_EQ(leader.Name(), "Lord");

    // A locked person does not leave its party.
    EXPECT_TRUE(roster.AddToParty(lord, 1, -1, catalogue));
    EXPECT_FALSE(roster.AddToParty(lord, 2, -1, catalogue));
    EXPECT_EQ(recorder.messages.back(), "lockmember");
    EXPECT_EQ(vars.Roster().Parties().size(), 2u); // the party it would have opened is not left behind
    EXPECT_FALSE(vars.Roster().RemoveFromParty("Lord", 1, false));
    EXPECT_EQ(vars.Roster().FirstPartyWithRoom(), 2);

    // Removing: a party that does not exist and a person not in it fail.
    EXPECT_FALSE(vars.Roster().RemoveFromParty("Cara", 7, false));
    EXPECT_FALSE(vars.Roster().RemoveFromParty("Cara", 0, false));
    EXPECT_FALSE(vars.Roster().RemoveFromParty("Nobody", -1, false));
    EXPECT_FALSE(vars.Roster().RemoveFromParty("Cara", RosterState::StockIndex, false));

    // Moving Cara to a new party 2 leaves party 1 with the lord; removing the only member of a
    // party closes the list up.
    EXPECT_TRUE(roster.AddToParty(cara, 2, -1, catalogue));
    EXPECT_TRUE(vars.Roster().RemoveFromParty("Bert", -1, false));
    EXPECT_TRUE(vars.Roster().RemoveFromParty("Ann", 0, false));
    ASSERT_EQ(vars.Roster().Parties().size(), 2u);
    EXPECT_EQ(PartyNames(0), (std::vector<std::string>{"Lord"}));
    EXPECT_EQ(PartyNames(1), (std::vector<std::string>{"Cara"}));
    Paty none;
    EXPECT_FALSE(vars.Roster().PartyAt(2, none));

    // The stock holds maxmember persons.
    EXPECT_TRUE(roster.AddToParty(ann, RosterState::StockIndex, -1, catalogue));
    EXPECT_TRUE(roster.AddToParty(bert, RosterState::StockIndex, -1, catalogue));
    EXPECT_FALSE(roster.AddToParty(cara, RosterState::StockIndex, -1, catalogue));
    EXPECT_EQ(recorder.messages.back(), "memberover");
    EXPECT_FALSE(
        roster.AddToParty(bert, RosterState::StockIndex, 0, catalogue)); // a full stock takes no move
    EXPECT_EQ(PartyNames(RosterState::StockIndex), (std::vector<std::string>{"Ann", "Bert"}));
    EXPECT_TRUE(vars.Roster().RemoveEverywhere("Ann", false));
    EXPECT_TRUE(vars.Roster().RemoveEverywhere("Cara", false));
    EXPECT_FALSE(vars.Roster().RemoveEverywhere("Cara", false));
}

TEST_F(RosterGame, AddingPersonsNeedsARegisteredNewName) {
    RosterState& roster = vars.Roster();
    Pason nobody = EmptyPason();
    nobody.SetName("Stranger");
    EXPECT_FALSE(roster.AddPerson(nobody, false, catalogue));
    Pason ann = Make("Ann", "Swordsman");
    EXPECT_TRUE(roster.AddPerson(ann, true, catalogue));
    EXPECT_FALSE(roster.AddPerson(ann, true, catalogue)); // already owned
    EXPECT_EQ(vars.Roster().Members().size(), 1u);
    EXPECT_EQ(vars.Roster().PartyOf("Ann"), 0);
    EXPECT_EQ(vars.Roster().Stock().IndexOf("Ann"), 0);
    ann.level = 9;
    EXPECT_TRUE(vars.Roster().UpdatePerson(ann));
    Pason copy;
    ASSERT_TRUE(vars.Roster().Person("Ann", copy));
    EXPECT_EQ(copy.level, 9);
    EXPECT_FALSE(vars.Roster().UpdatePerson(nobody));
}

// Placement puts a new person into the stock and into the first party with room; "memberover" shows
// only when neither took the person (maxmember 2: the stock is full after two persons).
TEST_F(RosterGame, PlacementWarnsOnlyWhenNeitherTheStockNorAPartyTakesThePerson) {
    RosterState& roster = vars.Roster();
    ASSERT_TRUE(roster.AddPerson(Make("Ann", "Swordsman"), true, catalogue));
    ASSERT_TRUE(roster.AddPerson(Make("Bert", "Swordsman"), true, catalogue));
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(PartyNames(RosterState::StockIndex), (std::vector<std::string>{"Ann", "Bert"}));

    // The stock is full, a new party takes the person: no refusal.
    ASSERT_TRUE(roster.AddPerson(Make("Cara", "Swordsman"), true, catalogue));
    EXPECT_EQ(roster.PartyOf("Cara"), 1);
    EXPECT_LT(roster.Stock().IndexOf("Cara"), 0);
    EXPECT_TRUE(recorder.messages.empty()) << recorder.messages.front();
    ASSERT_TRUE(roster.SetMaxPaty(2));
    ASSERT_TRUE(roster.AddPerson(Make("Dan", "Swordsman"), true, catalogue));
    EXPECT_EQ(PartyNames(1), (std::vector<std::string>{"Cara", "Dan"}));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.messages.front();

    // Nothing has room: the person is owned, in no party, and the refusal shows once.
    ASSERT_TRUE(roster.AddPerson(Make("Eve", "Swordsman"), true, catalogue));
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"memberover"}));
    EXPECT_EQ(roster.PartyOf("Eve"), -1);
    EXPECT_LT(roster.Stock().IndexOf("Eve"), 0);
    EXPECT_EQ(roster.Members().size(), 5u);
}

TEST_F(RosterGame, DischargeRefusesMainAndLockedPersonsBeforeAnyRefund) {
    RosterState& roster = vars.Roster();
    Own("Lord", "Swordsman", 1);
    int32_t lordId = pasons.IdOf("Lord");
    EXPECT_FALSE(roster.Discharge(lordId, true, catalogue));
    EXPECT_EQ(recorder.messages.back(), "dontdischage");

    // A locked person: refused, equipment and bonuses kept, nothing enters the inventory.
    XmlNode settings;
    ASSERT_TRUE(Succeeded(settings.LoadText(R"(<GameData lock="Ann"/>)")));
    vars.Roster().ReadSettings(settings);
    Pason ann = Make("Ann", "Swordsman", 3, 11);
    ann.power.atc = 7;
    ASSERT_TRUE(roster.AddPerson(ann, true, catalogue));
    int32_t annId = pasons.IdOf("Ann");
    EXPECT_FALSE(roster.Discharge(annId, false, catalogue));
    EXPECT_EQ(recorder.messages.back(), "lockmember");
    EXPECT_TRUE(vars.Roster().Inventory().empty());
    EXPECT_EQ(vars.Roster().Members().at(annId).wep, items.ItemKeyOf(3));
    EXPECT_EQ(vars.Roster().PartyOf("Ann"), 0);

    // With force: refund, out of every party, out of the roster.
    EXPECT_TRUE(roster.Discharge(annId, true, catalogue));
    EXPECT_EQ(vars.Roster().ItemCount(3), 1);
    EXPECT_EQ(vars.Roster().ItemCount(11), 1);
    EXPECT_EQ(vars.Roster().ItemCount(30), 2);
    EXPECT_EQ(vars.Roster().Members().count(annId), 0u);
    EXPECT_EQ(vars.Roster().PartyOf("Ann"), -1);
    EXPECT_EQ(vars.Roster().Stock().IndexOf("Ann"), -1);
    EXPECT_TRUE(vars.Roster().Parties().empty());
    EXPECT_FALSE(roster.Discharge(annId, true, catalogue)); // no longer owned
}

TEST_F(RosterGame, UsingAndEquippingItems) {
    RosterState& roster = vars.Roster();
    Own("Ann", "Swordsman", 1);
    vars.Roster().AddItem(3, 1);
    vars.Roster().AddItem(5, 1);
    vars.Roster().AddItem(30, 2);
    Pason ann;

    // Equipping: the old weapon goes back, the new one leaves the inventory.
    EXPECT_TRUE(roster.UseItem("Ann", items.ItemKeyOf(3), catalogue));
    ASSERT_TRUE(vars.Roster().Person("Ann", ann));
    EXPECT_EQ(ann.wep, items.ItemKeyOf(3));
    EXPECT_EQ(vars.Roster().ItemCount(1), 1);
    EXPECT_EQ(vars.Roster().ItemCount(3), 0);
    EXPECT_EQ(recorder.sounds.back(), "useitem");

    // Unequipping (id 0) takes nothing from the inventory.
    EXPECT_TRUE(roster.UseItem("Ann", MakeItemKey(ItemKindWeapon, 0), catalogue));
    ASSERT_TRUE(vars.Roster().Person("Ann", ann));
    EXPECT_EQ(ann.wep, 0u);
    EXPECT_EQ(vars.Roster().ItemCount(3), 1);
    EXPECT_EQ(vars.Roster().ItemCount(1), 1);
    EXPECT_EQ(vars.Roster().Inventory().size(), 4u);

    // A power item applies its effect and is used up.
    EXPECT_TRUE(roster.UseItem("Ann", items.ItemKeyOf(30), catalogue));
    ASSERT_TRUE(vars.Roster().Person("Ann", ann));
    EXPECT_FLOAT_EQ(ann.power.atc, 3);
    EXPECT_EQ(vars.Roster().ItemCount(30), 1);

    // Refusals change nothing: not compatible ("dontequip"), not in the inventory, not owned,
    // a kind that does not match the item, an event item.
    uint32_t before = vars.ChangeCount();
    EXPECT_FALSE(roster.UseItem("Ann", items.ItemKeyOf(5), catalogue));
    EXPECT_EQ(recorder.messages.back(), "dontequip");
    EXPECT_FALSE(roster.UseItem("Ann", items.ItemKeyOf(11), catalogue));
    EXPECT_FALSE(roster.UseItem("Bert", items.ItemKeyOf(3), catalogue));
    EXPECT_FALSE(roster.UseItem("Ann", MakeItemKey(ItemKindBody, 3), catalogue));
    vars.Roster().AddItem(40, 1);
    before = vars.ChangeCount();
    EXPECT_FALSE(roster.UseItem("Ann", items.ItemKeyOf(40), catalogue));
    EXPECT_EQ(vars.ChangeCount(), before);
    EXPECT_EQ(vars.Roster().ItemCount(5), 1);
}

TEST_F(RosterGame, HiringPaysAndRespectsTheStockLimit) {
    RosterState& roster = vars.Roster();
    Pason ann = Make("Ann", "Swordsman");
    EXPECT_FALSE(roster.Hire(ann, catalogue)); // no money
    EXPECT_EQ(recorder.messages.back(), "poormoney");
    vars.Roster().AddMoney(1000);
    EXPECT_TRUE(roster.Hire(ann, catalogue));
    EXPECT_EQ(vars.Roster().Money(), 1000 - 100); // empprice x level 1 x emprate 1
    EXPECT_EQ(recorder.sounds.back(), "money");
    EXPECT_FALSE(roster.Hire(ann, catalogue)); // already owned: no charge
    EXPECT_EQ(vars.Roster().Money(), 900);
    Own("Bert", "Bowman");
    Own("Cara", "Swordsman");
    EXPECT_FALSE(roster.Hire(Make("Eve", "Swordsman"), catalogue));
    EXPECT_EQ(recorder.messages.back(), "stockover");
    EXPECT_EQ(vars.Roster().Money(), 900);
}

TEST_F(RosterGame, RecruitOffersAnUnownedPersonWithItsJobAndGear) {
    RosterState& roster = vars.Roster();
    Own("Bert", "Bowman");
    Own("Cara", "Swordsman");
    Own("Dan", "Monk");
    Own("Eve", "Swordsman");
    Pason out;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(roster.Recruit(out, 0, catalogue));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.Name(), "Ann"); // the only candidate
    EXPECT_EQ(out.JobName(), "Swordsman");
    EXPECT_EQ(out.level, vars.MonsterLevel());
    EXPECT_EQ(out.body, items.ItemKeyOf(10)); // empeq decides the slot by kind
    EXPECT_EQ(out.acs, items.ItemKeyOf(20));
    EXPECT_EQ(out.wep, items.ItemKeyOf(1)); // then the automatic weapon
    EXPECT_NE(errors.find("empeq item 30"), std::string::npos) << errors;

    // With one candidate and one job the generator is not asked for either: the record equals one
    // created directly from the same seed.
    Random::Seed(11);
    ASSERT_TRUE(roster.Recruit(out, 2, catalogue));
    Random::Seed(11);
    Pason direct = EmptyPason();
    ASSERT_TRUE(PasonEditor(direct, rules).Create(pasons.IdOf("Ann"), "Swordsman", 2));
    EXPECT_EQ(out.param, direct.param);

    Own("Ann", "Swordsman");
    EXPECT_FALSE(roster.Recruit(out, 3, catalogue)); // nobody left
    // Persons the shop offers join the candidates.
    shop.SetForHire({pasons.IdOf("Lord")});
    ASSERT_TRUE(roster.Recruit(out, 3, catalogue));
    EXPECT_EQ(out.Name(), "Lord");
    EXPECT_EQ(out.level, 3);
}

TEST_F(RosterGame, AutoBuyAllVisitsMembersByPositionAndNeverOverspends) {
    RosterState& roster = vars.Roster();
    shop.SetForSale({3}, items);
    const char* names[] = {"Ann", "Cara", "Eve", "Lord"};
    for (const char* name : names)
        Own(name, "Swordsman", 1);
    // Party 0: Ann, Cara; party 1: Eve, Lord.
    Pason p;
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(vars.Roster().Person(names[i], p));
        ASSERT_TRUE(roster.AddToParty(p, i / 2, -1, catalogue));
    }
    // The great sword costs 1000 - 50 each: money for two.
    int64_t money = 1999;
    EXPECT_EQ(roster.AutoBuyAll(money, false, catalogue), 2);
    EXPECT_EQ(money, 99);
    ASSERT_TRUE(vars.Roster().Person("Ann", p));
    EXPECT_EQ(p.wep, items.ItemKeyOf(1)); // without commit nobody changes

    money = 1999;
    EXPECT_EQ(roster.AutoBuyAll(money, true, catalogue), 2);
    // Member 0 of party 0, then member 0 of party 1.
    for (const auto& [name, bought] :
         {std::pair{"Ann", true}, {"Eve", true}, {"Cara", false}, {"Lord", false}}) {
        ASSERT_TRUE(vars.Roster().Person(name, p));
        EXPECT_EQ(p.wep == items.ItemKeyOf(3), bought) << name;
    }
    money = 949;
    EXPECT_EQ(roster.AutoBuy("Cara", money, true, catalogue), 0);
    EXPECT_EQ(money, 949);
    EXPECT_EQ(roster.AutoBuy("Nobody", money, true, catalogue), 0);
}

TEST_F(RosterGame, DumpListsInventoryAndPartiesWithSlots) {
    RosterState& roster = vars.Roster();
    Pason ann = Own("Ann", "Swordsman");
    roster.AddToParty(ann, 0, -1, catalogue);
    // Placed on joining: the stock and the first party with room both take Bert; Cara stays out.
    ASSERT_TRUE(roster.AddPerson(Make("Bert", "Bowman"), true, catalogue));
    ASSERT_TRUE(roster.AddPerson(Make("Cara", "Swordsman"), false, catalogue));
    ASSERT_GE(roster.Stock().IndexOf("Bert"), 0);
    vars.Roster().Parties()[0].tactics = 2;
    vars.Roster().AddItem(30, 4);
    JsonWriter json;
    json.BeginObject();
    vars.WriteDump(json);
    json.EndObject();
    std::string text = json.Str();
    std::string flat;
    for (char c : text)
        if (c != ' ' && c != '\n')
            flat += c;
    for (const char* part : {R"("inventory":[{"id":30,"count":4}])", R"("tactics":2,"escape":40)",
                             R"({"name":"Ann","x":0,"y":0})", R"("reserve":["Cara"])"})
        EXPECT_NE(flat.find(part), std::string::npos) << part << "\n" << text;
}

} // namespace
} // namespace banneret
