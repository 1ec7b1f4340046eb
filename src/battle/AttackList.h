#pragma once
// The attacks one unit can use, from its equipment and the default weapons of its person and job.
#include <cstdint>
#include <string>
#include <vector>

namespace banneret {

class AttackMaker;
class BattleUnit;
struct BattleTables;
struct ItemDef;

struct AttackEntry {
    int32_t itemId = 0;
    const AttackMaker* maker = nullptr; // none: a melee weapon
    int32_t actionId = 0;               // the sprite action played (0: the sprite's own attack pose)
    std::string icon;
    float reach = 0;
    float minReach = 0;
    float power = 1;
    int32_t count = 1;

    // What the entry costs a person of `level` (0 without maker).
    float MpCost(int32_t level) const;
};

// The entry of one item for `unit`: its attack (none: melee), sprite action, reach and power.
AttackEntry MakeAttackEntry(const ItemDef& item, const BattleUnit& unit, const BattleTables& tables);

// At most this many entries come from item chains ("ch/<id>").
constexpr int32_t MaxChainedEntries = 16;

// The unit's attacks: the weapon slot (always), then the body armour, the accessory and the default
// weapons of the person and the job, each only when it is a weapon or its effect text begins with
// "sw"; every entry's "ch" chain follows. Sorted by reach, shortest first; reaches equal in their
// tens go by MP cost at level 10, highest first. Unknown item ids are skipped.
std::vector<AttackEntry> BuildAttackList(const BattleUnit& unit, const BattleTables& tables);

} // namespace banneret
