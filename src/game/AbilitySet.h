#pragma once
// The numbers a unit's skills give: its own abilities (from the passive group of its own skills) and
// the leader abilities (from the leader group of its party leader's skills), and the battle
// parameters built from the person, those abilities and the worn equipment.
#include <cstdint>

#include "game/SkillDef.h"
#include "game/StatBlock.h"

namespace banneret {

class ItemRegistry;
class SkillSet;
struct Pason;

struct AbilitySet {
    // Own abilities.
    float regene = 0;
    int32_t avoid = 0;
    int32_t counter = 0;
    int32_t antimagic = 0;
    int32_t antitrap = 0;
    float fly = 0;
    SkillLevelValue selfbomb;
    float overdrivePow = 0;
    float overdriveRange = 0;
    float unshake = 0;
    int32_t rush = 0;
    float hardhit = 1;
    float mEater = 0;
    float curse = 0;
    float soulStr = 0;
    float potionPow = 0;
    int32_t potionCount = 0;
    StatBlock multiplier{1, 1, 1, 1, 1, 1, 1}; // mov always 1

    // Leader abilities.
    float medical = 1;
    float spdForm = 1;
    float solidForm = 1;
    float gurdForm = 1;
    float grow = 1;
    float military = 1;
    float magForce = 1;
    float rangeup = 1;
    float active = 1;
    int32_t gutsMagic = 0;
    int32_t gutsLife = 0;
    float braveup = 0;
    float lifetrans = 0;
    float revivePow = 0;
    int32_t reviveCount = 0;

    // The own abilities from the passive group of `own`.
    void ComputeOwn(const SkillSet& own);
    // The leader abilities from the leader group of the leader's skills (a unit without a leader,
    // and a leader, pass their own).
    void ComputeLeader(const SkillSet& leaders);

    // The maximum parameters of a unit: the person's parameters times the own multipliers, the
    // "soul_str" bonus for kills (`soul` the exponent of the Battle section), the leader bonus when
    // `leader` is another person (with `leaderMilitary` the leader's own "military" value), then
    // the bonuses of the worn weapon, body and accessory.
    static StatBlock BattleParameters(const Pason& person, const AbilitySet& own, float soul,
                                      const Pason* leader, float leaderMilitary, const ItemRegistry& items);
};

} // namespace banneret
