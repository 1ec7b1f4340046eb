#pragma once
// A battle over the item fixture game (tests/fixtures/game/items): the registries, the roster and a
// field connected to them, with helpers that put parties of chosen persons on the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "data/XmlNode.h"
#include "game/FormationTable.h"
#include "game/ItemFixture.h"

namespace banneret::test {

class BattleGame : public ItemGame {
protected:
    void SetUp() override {
        ItemGame::SetUp();
        rules = std::make_unique<PasonRules>(Rules());
        BattleTables t;
        t.rules = rules.get();
        t.items = &items;
        t.skills = &skills;
        t.formations = &formations;
        t.settings = &battle;
        field.Connect(t);
        field.Enter(1);
    }
    void TearDown() override {
        field.Leave();
        ItemGame::TearDown();
    }

    // A party of the persons `names` (each "Ann", "Bert", ...) on `side`, at (x, y) facing `dir`,
    // placed through the field's own army reader.
    BattleParty* Army(const std::string& side, float x, float y, const std::vector<std::string>& names,
                      const std::string& extra = "") {
        std::string xml = "<Paty army=\"" + side + "\" x=\"" + std::to_string(x) + "\" y=\"" +
                          std::to_string(y) + "\" " + extra + ">";
        for (const std::string& n : names)
            xml += "<Member pason=\"" + n + "\" job=\"Swordsman\" lev=\"1\"/>";
        xml += "</Paty>";
        XmlNode doc;
        EXPECT_TRUE(Succeeded(doc.LoadText(xml)));
        return field.CreateArmy(doc).Get();
    }

    // A lone unit whose person has exactly these hit points (and no equipment).
    BattleUnit* Lone(const std::string& side, glm::vec2 at, float hp) {
        Pason p = Make("Eve", "Swordsman");
        p.param.hp = hp;
        auto party = MakeRef<BattleParty>(900 + ++lone, side, static_cast<int32_t>(SideFromName(side)));
        party->position = at;
        keep.push_back(party);
        return party->AddMember(field, p, 0, 0);
    }

    std::unique_ptr<PasonRules> rules;
    FormationTable formations;
    BattleField field;
    std::vector<Ref<BattleParty>> keep;
    int32_t lone = 0;
};

} // namespace banneret::test
