#pragma once
// The game's catalogues the battle benchmarks build their armies from, loaded once per program.
#include <string>

#include "battle/AttackRegistry.h"
#include "battle/BattleField.h"
#include "core/Paths.h"
#include "game/BattleSettings.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/SkillRegistry.h"

namespace banneret::bench {

struct GameTables {
    SkillRegistry skills;
    ItemRegistry items;
    JobRegistry jobs;
    PasonRegistry pasons;
    AttackRegistry attacks;
    BattleSettings settings;
    GameVariables variables;
    PasonRules rules{pasons, jobs, settings, &variables, &items};
    GameTables() {
        SetGameRoot(std::string(BANNERET_SOURCE_DIR) + "/game");
        skills.Load();
        items.Load();
        jobs.Load();
        pasons.Load();
        attacks.Load();
        // The persons stand at the highest level: no level-up refreshes a unit (and drops the
        // benchmark's guts), so every unit stays on the field.
        settings.maxlev = 3;
    }
    GameTables(const GameTables&) = delete;
    GameTables& operator=(const GameTables&) = delete;

    // The battle's view of these tables.
    BattleTables ForBattle() {
        BattleTables tables;
        tables.rules = &rules;
        tables.items = &items;
        tables.skills = &skills;
        tables.settings = &settings;
        tables.attacks = &attacks;
        return tables;
    }
};

inline GameTables& SharedTables() {
    static GameTables tables;
    return tables;
}

} // namespace banneret::bench
