#include <gtest/gtest.h>

#include <cmath>

#include "ItemFixture.h"
#include "data/XmlNode.h"
#include "game/AbilitySet.h"
#include "game/SkillSet.h"
#include "game/TypeNameTable.h"

namespace banneret {
namespace {

using test::ItemGame;

TEST(TypeNames, CategoriesGiveKindsAndLaterKeysReplaceEarlierOnes) {
    EXPECT_EQ(TypeNameTable::KindOfCategory("All"), 0);
    EXPECT_EQ(TypeNameTable::KindOfCategory("Wepon"), 1);
    EXPECT_EQ(TypeNameTable::KindOfCategory("Event"), 5);
    EXPECT_EQ(TypeNameTable::KindOfCategory("Weapon"), 0xFFFF);
    EXPECT_EQ(TypeNameTable::KindOfCategory("wepon"), 0xFFFF);

    XmlNode root;
    ASSERT_TRUE(Succeeded(root.LoadText(R"(<T><Body><Type name="x" str="Body x"/></Body>
        <Wepon><Type name="x" str="Weapon x"/><Type name="y" str=""/></Wepon></T>)")));
    TypeNameTable table;
    testing::internal::CaptureStderr();
    table.LoadFrom(root);
    std::string errors = testing::internal::GetCapturedStderr();
    // Categories are read in kind order: Wepon before Body, so the Body entry wins.
    EXPECT_EQ(table.KindOf("x"), 2);
    EXPECT_EQ(table.Find("x")->str, "Body x");
    EXPECT_EQ(table.Find("y"), nullptr);
    EXPECT_NE(errors.find("\"str\""), std::string::npos) << errors;
    EXPECT_EQ(table.KindOf("unregistered"), 0);
}

TEST_F(ItemGame, CatalogueReadsItemFilesThenItsOwnItems) {
    EXPECT_EQ(items.Types().KindOf("blade"), 1);
    EXPECT_EQ(items.Types().KindOf("mail"), 2);
    EXPECT_EQ(items.Types().KindOf("event"), 5); // the later category wins
    EXPECT_EQ(items.Types().Find("nostr"), nullptr);
    EXPECT_EQ(items.Types().Find("ghost"), nullptr); // no such category

    // The list's own item 2 replaces the one of the item file; the file named with "\" and in
    // another case is found; the missing file, the item without id and the one too big are reported.
    EXPECT_EQ(items.ById(2).str, "Sword from the list");
    EXPECT_EQ(items.ById(2).price, 700);
    EXPECT_EQ(items.ById(30).ex, "pow/atc/3");
    EXPECT_FALSE(items.Contains(70000 & 0xFFFF));
    for (const char* part : {"Missing.xml", "without \"id\"", "70000", "\"strange\" is not registered"})
        EXPECT_NE(loadErrors.find(part), std::string::npos) << part << "\n" << loadErrors;

    // Unregistered ids and id 0 answer with the default item; id 0 is never listed.
    EXPECT_EQ(items.ById(999).str, "Nothing");
    EXPECT_EQ(items.ById(0).str, "Nothing");
    EXPECT_FALSE(items.Contains(0));
    EXPECT_EQ(items.All().count(0), 0u);
    EXPECT_EQ(items.ItemKeyOf(999), 0u);
    EXPECT_EQ(items.ItemKeyOf(11), MakeItemKey(ItemKindBody, 11));

    const ItemDef& bow = items.ById(5);
    EXPECT_EQ(bow.kind, ItemKindWeapon);
    EXPECT_EQ(bow.count, 2);        // truncated
    EXPECT_FLOAT_EQ(bow.pow, 1.0f); // a negative power is 1
    EXPECT_FLOAT_EQ(bow.len, 160.0f);
    EXPECT_EQ(bow.tex, "bow"); // no tex: the type key
    EXPECT_EQ(items.IconName(0), "blank");

    // An empty help takes the default item's; a fifth skill is ignored.
    const ItemDef& charm = items.ById(20);
    EXPECT_EQ(charm.help, "Default help.");
    ASSERT_EQ(charm.skills.size(), 4u);
    EXPECT_EQ(charm.skills[3].name, "Sharp");

    // An unregistered type gives kind 0 and keeps its key.
    EXPECT_EQ(items.ById(21).kind, 0);
    EXPECT_EQ(items.ById(21).type, "strange");
}

TEST_F(ItemGame, NegativePricesAreReportedAndNeverCharged) {
    // A positive id with a negative price gets the computed price; a negative id gets 0.
    EXPECT_EQ(items.ById(22).price, 20);
    EXPECT_EQ(items.ById(-3).price, 0);
    EXPECT_NE(loadErrors.find("price -5 is negative"), std::string::npos) << loadErrors;
    EXPECT_NE(loadErrors.find("price -40 is negative"), std::string::npos) << loadErrors;
}

TEST(ItemPrice, ComputedFromValuesAndSkills) {
    struct Case {
        const char* what;
        StatBlock param;
        const char* mtype;
        int skillLevel;
        int64_t readPrice;
        int64_t price;
    };
    const Case cases[] = {
        {"atc 30", {0, 0, 30, 0, 0, 0, 0}, "", 0, 0, 900},
        {"hp 10 and mp 10", {10, 10, 0, 0, 0, 0, 0}, "", 0, 0, 200},
        {"atc 31 rounds and drops to a multiple of 20", {0, 0, 31, 0, 0, 0, 0}, "", 0, 0, 960},
        {"mag doubled by a magic type", {0, 0, 0, 0, 10, 0, 0}, "fire", 0, 0, 400},
        {"a level-2 skill adds 8000", {0, 0, 10, 0, 0, 0, 0}, "", 2, 0, 8100},
        {"two divisions for 10000", {0, 0, 100, 0, 0, 0, 0}, "", 0, 0, 10000},
        {"mov takes no part", {0, 0, 0, 0, 0, 0, 50}, "", 0, 0, 20},
        {"a negative price read is added", {0, 0, 0, 0, 0, 0, 0}, "", 0, -50, 40},
        {"huge values saturate", {0, 0, 3e18f, 0, 0, 0, 0}, "", 0, 0, -1},
    };
    for (const Case& c : cases) {
        ItemDef item;
        item.param = c.param;
        item.mtype = c.mtype;
        if (c.skillLevel)
            item.skills.push_back({"Skill", static_cast<uint8_t>(c.skillLevel)});
        int64_t price = ItemRegistry::ComputePrice(item, c.readPrice);
        if (c.price < 0)
            EXPECT_GT(price, 0) << c.what;
        else
            EXPECT_EQ(price, c.price) << c.what;
    }
}

TEST_F(ItemGame, SkillsShareOneIdTableWithEffectKeys) {
    int32_t tough = skills.IdOf("Tough");
    ASSERT_GT(tough, 0);
    int32_t hpUp = skills.IdOf("hp_up");
    EXPECT_GT(hpUp, 0);                    // an effect key without a skill of that name
    EXPECT_EQ(skills.ById(hpUp), nullptr); // ... has no skill
    EXPECT_EQ(skills.ById(tough)->effect, hpUp);
    EXPECT_EQ(skills.ByName("Sharp")->effect, skills.IdOf("Sharp")); // no effect: its own id
    EXPECT_EQ(skills.IdOf("nothing"), -1);
    EXPECT_NE(loadErrors.find("a Skill without \"name\""), std::string::npos) << loadErrors;

    // Exactly the level asked for: level 3 is not defined and gives zeros, not level 2's values.
    EXPECT_FLOAT_EQ(skills.LevelValue(tough, 2).pow, 0.2f);
    EXPECT_FLOAT_EQ(skills.LevelValue(tough, 3).pow, 0.0f);
    EXPECT_FLOAT_EQ(skills.LevelValue(tough, 4).pow, 0.4f);
    EXPECT_FLOAT_EQ(skills.LevelValue(-1, 1).pow, 0.0f);

    // Icons: from the BasePlane of the same name, else the skill's own rectangle.
    EXPECT_EQ(skills.IconTexture(), "Tex/skills.png");
    EXPECT_EQ(skills.ByName("Tough")->icon.x, 24);
    EXPECT_EQ(skills.ByName("Hardy")->icon.x, 48);
    EXPECT_EQ(skills.ByName("Hardy")->icon.y, 24);
    EXPECT_EQ(skills.LevelPlanes().at(1).h, 8);
}

TEST_F(ItemGame, SkillSetAggregatesByEffectIntoMultipliers) {
    SkillSet set(skills);
    AbilitySet own;
    auto hpMultiplier = [&] {
        own.ComputeOwn(set);
        return own.multiplier.hp;
    };
    EXPECT_FLOAT_EQ(hpMultiplier(), 1.0f); // empty set
    set.Add("Tough", 1);                   // hp_up 0.1
    set.Add("Hardy", 1);                   // hp_up 0.2
    EXPECT_FLOAT_EQ(hpMultiplier(), 1.3f);
    set.Add("Frail", 1); // hp_dwn 0.5
    EXPECT_FLOAT_EQ(hpMultiplier(), 0.8f);
    set.Add("Tough", 2); // replaces level 1
    EXPECT_FLOAT_EQ(hpMultiplier(), 0.9f);
    set.Add("Tough", 3); // no level 3: contributes nothing
    EXPECT_FLOAT_EQ(hpMultiplier(), 0.7f);
    // Ignored: another type, an unknown name, a level of 0.
    set.Add("Oddity", 1);
    set.Add("Nobody", 1);
    set.Add("Hardy", 0);
    EXPECT_FLOAT_EQ(hpMultiplier(), 0.7f);
    EXPECT_FLOAT_EQ(own.multiplier.mov, 1.0f);

    // pow summed (then truncated for "avoid"), range the largest, count summed.
    set.Add("Dodge", 1);
    set.Add("Dodge2", 1);
    SkillLevelValue avoid = set.Value(SkillSet::Passive, "avoid");
    EXPECT_FLOAT_EQ(avoid.pow, 15.3f);
    EXPECT_FLOAT_EQ(avoid.range, 5.0f);
    EXPECT_EQ(avoid.count, 2);
    own.ComputeOwn(set);
    EXPECT_EQ(own.avoid, 15);
    EXPECT_EQ(set.Entries(SkillSet::Active).size(), 0u);
}

TEST_F(ItemGame, BattleParametersTakeSkillsOfPersonAndEquipmentLeaderAndBonuses) {
    // The person knows Quick; the charm adds Tough 2 (its second Tough replaces the first), Quick,
    // Sharp, and not its fifth skill (def_up 1.0).
    Pason p = Make("Ann", "Swordsman", 3, 0, 20);
    p.param = StatBlock{100, 50, 20, 20, 10, 10, 100};
    p.skills[0] = PasonSkill{"Quick", 1};
    SkillSet set(skills);
    set.Fill(p, items);
    EXPECT_EQ(set.Entries(SkillSet::Active).size(), 1u);
    AbilitySet own;
    own.ComputeOwn(set);
    EXPECT_FLOAT_EQ(own.multiplier.hp, 1.2f);
    EXPECT_FLOAT_EQ(own.multiplier.spd, 1.25f);
    EXPECT_FLOAT_EQ(own.multiplier.def, 1.0f);

    StatBlock alone = AbilitySet::BattleParameters(p, own, 1.0f, nullptr, 1.0f, items);
    EXPECT_FLOAT_EQ(alone.hp, 100 * 1.2f + 10); // charm hp 10
    EXPECT_FLOAT_EQ(alone.atc, 20 + 30);        // great sword
    EXPECT_FLOAT_EQ(alone.spd, 12.5f);
    EXPECT_FLOAT_EQ(alone.mov, 100);

    // A leader with Command (military 1.5): hp 150 > 100 gives 25, atc 60 > 20 gives 20; spd 9
    // does not reach 10 and gives nothing.
    Pason leader = Make("Bert", "Bowman");
    leader.param = StatBlock{100, 10, 40, 10, 10, 6, 100};
    leader.skills[0] = PasonSkill{"Command", 1};
    SkillSet leaderSet(skills);
    leaderSet.Fill(leader, items);
    AbilitySet leaderAbilities;
    leaderAbilities.ComputeLeader(leaderSet);
    EXPECT_FLOAT_EQ(leaderAbilities.military, 1.5f);
    StatBlock led = AbilitySet::BattleParameters(p, own, 1.0f, &leader, leaderAbilities.military, items);
    EXPECT_FLOAT_EQ(led.hp - alone.hp, 25);
    EXPECT_FLOAT_EQ(led.atc - alone.atc, 20);
    EXPECT_FLOAT_EQ(led.spd, alone.spd);
    EXPECT_FLOAT_EQ(led.mov, alone.mov);
}

TEST_F(ItemGame, CompatibilityByTypeKeyParts) {
    struct Case {
        int32_t item;
        const char* key;
        bool fits;
    };
    const Case cases[] = {
        {22, "Anyone", true},                  // empty type fits everybody
        {21, "Walker/blade/cloth/acs", false}, // unregistered type ...
        {21, "Odd/strange", true},             // ... fits a key with that exact part
        {1, "Swordsman/blade/mail", true},
        {1, "Swordsman/blades", false},
        {1, "blade", true},
        {11, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shop::Compatible(items.ById(c.item), c.key), c.fits) << c.item << " " << c.key;
    EXPECT_TRUE(Shop::Compatible(items.ById(5), Make("Bert", "Bowman"), Rules()));
    EXPECT_FALSE(Shop::Compatible(items.ById(5), Make("Ann", "Swordsman"), Rules()));
}

TEST_F(ItemGame, ShopListsAndAutomaticWeapon) {
    XmlNode section;
    ASSERT_TRUE(Succeeded(section.LoadText(R"(<Item wepon="1/0/x/5" pow="30/31"/>)")));
    testing::internal::CaptureStderr();
    shop.ReadSection(section);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shop.DefaultWeapons(), (std::vector<int32_t>{1, 0, 5})); // zero stays, "x" is reported
    EXPECT_NE(errors.find("\"x\""), std::string::npos) << errors;
    EXPECT_EQ(shop.RefundItems(), (std::vector<int32_t>{30, 31}));
    ASSERT_TRUE(Succeeded(section.LoadText(R"(<Item pow="32"/>)")));
    shop.ReadSection(section);
    EXPECT_EQ(shop.DefaultWeapons().size(), 3u); // a missing attribute keeps its list
    EXPECT_EQ(shop.RefundItems(), (std::vector<int32_t>{32}));

    Pason bowman = Make("Bert", "Bowman");
    EXPECT_TRUE(shop.AutoWeapon(bowman, items, Rules()));
    EXPECT_EQ(bowman.wep, MakeItemKey(ItemKindWeapon, 5)); // the knife does not fit
    Pason monk = Make("Dan", "Monk");
    EXPECT_FALSE(shop.AutoWeapon(monk, items, Rules()));
    EXPECT_EQ(monk.wep, 0u);
    Pason armed = Make("Ann", "Swordsman", 3);
    EXPECT_TRUE(shop.AutoWeapon(armed, items, Rules()));
    EXPECT_EQ(armed.wep, items.ItemKeyOf(3));

    // Items on sale: unknown ids are reported and left out.
    testing::internal::CaptureStderr();
    shop.SetForSale({2, 77, 11}, items);
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shop.ForSale(), (std::vector<int32_t>{2, 11}));
    EXPECT_NE(errors.find("77"), std::string::npos);
    EXPECT_TRUE(shop.HasKind(ItemKindBody, items));
    EXPECT_FALSE(shop.HasKind(ItemKindAccessory, items));
}

TEST_F(ItemGame, AutoBuyTakesTheDearestBetterItemsItCanPay) {
    shop.SetForSale({2, 3, 11, 12, 5, 6}, items);
    Pason p = Make("Ann", "Swordsman", 1, 10);
    int64_t money = 1200;
    // Body first: mail (500) for the shirt (40): 480. The great sword (1000 - 50) is then too dear.
    EXPECT_EQ(shop.AutoBuy(p, money, items, Rules()), 1);
    EXPECT_EQ(money, 720);
    EXPECT_EQ(p.body, items.ItemKeyOf(11));
    EXPECT_EQ(p.wep, items.ItemKeyOf(1));
    money = 2000;
    EXPECT_EQ(shop.AutoBuy(p, money, items, Rules()), 1);
    EXPECT_EQ(p.wep, items.ItemKeyOf(3));
    EXPECT_EQ(money, 2000 - (1000 - 50));

    // A rare item is never replaced; a weapon is replaced only by one of its type and magic type.
    Pason heir = Make("Eve", "Swordsman", 4, 11);
    Pason bowman = Make("Bert", "Bowman", 5, 12);
    money = 100000;
    EXPECT_EQ(shop.AutoBuy(heir, money, items, Rules()), 0);
    EXPECT_EQ(shop.AutoBuy(bowman, money, items, Rules()), 0); // fire bow differs, mail does not fit
    EXPECT_EQ(money, 100000);
    Pason both = Make("Cara", "Swordsman", 2, 10);
    EXPECT_EQ(shop.AutoBuy(both, money, items, Rules()), 2);
}

TEST_F(ItemGame, RefundReturnsEquipmentAndPowerBonusesAsItems) {
    shop.SetRefundItems({99, 31, 30, 32});
    Pason p = Make("Ann", "Swordsman", 1, 10, 20);
    p.power = StatBlock{25, 0, 7, 4, 0, 0, 0};
    p.lowered = 2;
    vars.Roster().AddItem(1, 98);
    shop.Refund(p, vars.Roster(), items);
    EXPECT_EQ(vars.Roster().ItemCount(1), 99);
    EXPECT_EQ(vars.Roster().ItemCount(10), 1);
    EXPECT_EQ(vars.Roster().ItemCount(20), 1);
    EXPECT_EQ(vars.Roster().ItemCount(30), 2);       // atc 7 at 3 each
    EXPECT_EQ(vars.Roster().ItemCount(31), 2);       // hp 25 at 10 each
    EXPECT_EQ(vars.Roster().ItemCount(32), 2);       // two lowered levels
    EXPECT_EQ(vars.Roster().Inventory().size(), 6u); // no item for def: nothing
    EXPECT_EQ(p.wep | p.body | p.acs, 0u);
    EXPECT_EQ(p.lowered, 0);
    EXPECT_EQ(p.power, StatBlock());

    // Less than one item's worth still gives one.
    Pason small = Make("Eve", "Swordsman");
    small.power.atc = 2;
    shop.Refund(small, vars.Roster(), items);
    EXPECT_EQ(vars.Roster().ItemCount(30), 3);
}

TEST_F(ItemGame, InventoryAndBuyingKeepCountsWithinTheCap) {
    EXPECT_EQ(vars.Roster().AddItem(1, 150), 99);
    EXPECT_EQ(vars.Roster().AddItem(1, 1), 0);
    EXPECT_EQ(vars.Roster().AddItem(2, 0), 0);
    EXPECT_EQ(vars.Roster().AddItem(2, -4), 0);
    EXPECT_EQ(vars.Roster().AddItem(0, 1), 0);
    EXPECT_EQ(vars.Roster().ItemCount(2), 0);
    EXPECT_TRUE(vars.Roster().TakeItem(1));
    EXPECT_EQ(vars.Roster().ItemCount(1), 98);
    EXPECT_FALSE(vars.Roster().TakeItem(2));

    // Buying pays only for the pieces the inventory takes.
    vars.Roster().AddMoney(10000);
    EXPECT_EQ(shop.Buy(vars.Roster(), items, 1, 5), 1);
    EXPECT_EQ(vars.Roster().Money(), 10000 - 100);
    EXPECT_EQ(shop.Buy(vars.Roster(), items, 1, 5), 0);
    EXPECT_EQ(vars.Roster().Money(), 10000 - 100);
    // Short of money: "poormoney", nothing changes.
    EXPECT_EQ(shop.Buy(vars.Roster(), items, 3, 20), 0);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"poormoney"}));
    EXPECT_EQ(vars.Roster().ItemCount(3), 0);
    EXPECT_EQ(shop.Buy(vars.Roster(), items, 3, 9), 9);
    EXPECT_EQ(vars.Roster().Money(), 900);
    EXPECT_EQ(shop.Buy(vars.Roster(), items, 999, 1), 0); // not registered
}

TEST_F(ItemGame, PersonsFromXmlWearRegisteredItemsInTheirSlots) {
    XmlNode element;
    ASSERT_TRUE(Succeeded(
        element.LoadText(R"(<Pason pason="Ann" job="Swordsman" lev="2" wep="3" body="999" acs="20"/>)")));
    Pason p = EmptyPason();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PasonEditor(p, Rules()).ReadFromXml(element));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.wep, MakeItemKey(ItemKindWeapon, 3));
    EXPECT_EQ(p.body, 0u);
    EXPECT_EQ(p.acs, MakeItemKey(ItemKindAccessory, 20));
    EXPECT_NE(errors.find("999"), std::string::npos) << errors;
}

TEST(ItemFiles, MissingRequiredFilesReturnTheError) {
    test::ScopedGameRoot scopedRoot((test::FixtureDir() / "game").string()); // a game without item files
    ItemRegistry items;
    SkillRegistry skills;
    EXPECT_TRUE(Failed(items.Load("Data/TypeName.xml", "Data/Item.xml")));
    EXPECT_TRUE(Failed(items.LoadItems("Data/Item.xml")));
    EXPECT_TRUE(Failed(skills.Load("Data/Skill.xml")));
    EXPECT_EQ(items.ById(4).str, "");
}

} // namespace
} // namespace banneret
