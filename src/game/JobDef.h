#pragma once
// Job definitions: the class a person holds, with its growth, battle behaviour and skills.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/PasonDef.h"
#include "game/StatBlock.h"

namespace banneret {

// The battle behaviour keyword of a job: "nomove", "nobat", "raging", "escape", "block"; anything
// else (the empty text included) is normal. Compared exactly.
enum class BattleBehaviour : int32_t { Normal = 0, NoMove = 1, NoBat = 2, Raging = 3, Escape = 4, Block = 5 };

BattleBehaviour BattleBehaviourFromName(std::string_view keyword);

struct JobDef {
    std::string name;
    std::string str; // display name
    std::string help;
    StatBlock grow; // fractions (file value / 100)
    // From the Battle child.
    BattleBehaviour behaviour = BattleBehaviour::Normal;
    std::string tex; // battle sprite
    std::string mov; // movement type name
    int32_t weprnd = 0;
    // From the Ex child.
    std::string type; // sprite key
    std::string next; // "/"-separated jobs reachable by class change
    std::string logic;
    std::vector<int16_t> defwep;
    std::vector<SkillGrant> skills;
    int32_t sourceLine = 0; // where the definition was read, for reports about it
};

} // namespace banneret
