/*
 * Loads the shipped game's skill, item, job, person and formation catalogues, plus the shop's Item
 * section of System/System.xml, from the source tree's game folder, and checks them against each
 * other. Every load runs while stderr is captured, so a warning printed by any loader fails the
 * test even when the load succeeds. Items, skills and jobs are then walked. Each job gets a fresh
 * level-1 person who is handed a default weapon and sent shopping from a fixed stock.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "game/BattleSettings.h"
#include "game/FormationTable.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/Shop.h"
#include "game/SkillRegistry.h"

namespace banneret {
namespace {

// The shipped game's catalogues fit together: every name an item, job or person gives is registered,
// and every job can be handed a default weapon and wear something sold.
TEST(ShippedGame, ItemsSkillsJobsAndFormationsFitTogether) {
    test::ScopedGameRoot scopedRoot((test::SourceDir() / "game").string());
    // The capture spans all five registry loads and the shop read; an empty capture means none of
    // them wrote a diagnostic.
    testing::internal::CaptureStderr();
    SkillRegistry skills;
    ItemRegistry items;
    JobRegistry jobs;
    PasonRegistry pasons;
    FormationTable formations;
    ASSERT_TRUE(Succeeded(skills.Load()));
    ASSERT_TRUE(Succeeded(items.Load()));
    ASSERT_TRUE(Succeeded(jobs.Load()));
    ASSERT_TRUE(Succeeded(pasons.Load()));
    ASSERT_TRUE(Succeeded(formations.Load()));
    XmlNode system, section;
    ASSERT_TRUE(Succeeded(system.Load("System/System.xml")));
    ASSERT_TRUE(Succeeded(system.SelectNode("Item", section)));
    Shop shop;
    shop.ReadSection(section);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "");

    EXPECT_GE(items.All().size(), 30u);
    for (const auto& [id, item] : items.All()) {
        EXPECT_NE(items.Types().Find(item.type), nullptr) << id << " " << item.type;
        EXPECT_GT(item.price, 0) << id;
        EXPECT_FALSE(item.help.empty()) << id;
        for (const ItemSkill& skill : item.skills)
            EXPECT_NE(skills.ByName(skill.name), nullptr) << id << " " << skill.name;
    }
    EXPECT_EQ(items.ById(1).price, 100); // atc 10
    EXPECT_EQ(items.ById(71).price, 2900);
    for (int32_t id : shop.DefaultWeapons())
        EXPECT_EQ(items.ById(id).kind, ItemKindWeapon) << id;
    for (int32_t id : shop.RefundItems())
        EXPECT_EQ(items.ById(id).ex.rfind("pow/", 0), 0u) << id;

    for (const auto& [id, skill] : skills.All()) {
        EXPECT_TRUE(skill.type == "a" || skill.type == "p" || skill.type == "l") << skill.name;
        EXPECT_GT(skill.icon.w, 0) << skill.name;
        EXPECT_FALSE(skill.levels.empty()) << skill.name;
    }

    BattleSettings battle;
    GameVariables vars;
    ASSERT_TRUE(Succeeded(system.SelectNode("GameData", section)));
    vars.Roster().ReadSettings(section);
    PasonRules rules{pasons, jobs, battle, &vars, &items};
    // A fixed stock keeps AutoBuy's count dependent only on these ids and each job's
    // compatibility.
    shop.SetForSale({1, 2, 10, 20, 30, 40, 60, 61, 63, 64}, items);
    const std::set<std::string> creatures = {"Wolf", "Skeleton", "Wraith", "Golem", "Drake"};
    for (const auto& [name, job] : jobs.All()) {
        for (const SkillGrant& grant : job.skills)
            EXPECT_NE(skills.ByName(grant.name), nullptr) << name << " " << grant.name;
        Pason p = EmptyPason();
        ASSERT_TRUE(PasonEditor(p, rules).CreateByName("Aldric", name, 1));
        // The purse is far above item 71's price of 2900, so a zero count reflects what fits
        // rather than what is affordable.
        int64_t money = 100000;
        if (creatures.count(name) != 0) {
            // Beasts and the dead fight with what they are: no shop sells them anything.
            EXPECT_FALSE(Shop::Compatible(items.ById(70), p, rules)) << name;
            EXPECT_EQ(shop.AutoBuy(p, money, items, rules), 0) << name;
            continue;
        }
        EXPECT_TRUE(shop.AutoWeapon(p, items, rules)) << name;
        EXPECT_TRUE(Shop::Compatible(items.ById(70), p, rules)) << name; // accessories fit all
        EXPECT_TRUE(Shop::Compatible(items.ById(80), p, rules)) << name; // so do tonics
        EXPECT_GE(shop.AutoBuy(p, money, items, rules), 1) << name;      // some armour is sold for it
    }
    EXPECT_NE(formations.Army("line"), nullptr);
    for (const auto& [name, slots] : formations.Armies())
        EXPECT_GE(static_cast<int32_t>(slots.size()), vars.Roster().MaxPaty()) << name;
}

} // namespace
} // namespace banneret
