#pragma once
// The skills of one unit, in three groups chosen by the skill's type: "a" active skills, "p" passive
// abilities of the unit itself, "l" leader abilities its party receives. Each group is ordered by
// skill id and holds a skill once.
#include <cstdint>
#include <map>
#include <string_view>

#include "game/SkillDef.h"

namespace banneret {

class ItemRegistry;
class SkillRegistry;
struct Pason;

class SkillSet {
public:
    enum Group : int32_t { Active = 0, Passive = 1, Leader = 2, GroupCount = 3 };

    struct Entry {
        int32_t skill = 0;
        int32_t level = 0;
        int32_t effect = 0;
    };

    explicit SkillSet(const SkillRegistry& registry) : registry(&registry) {}

    void Clear();
    // Unregistered names, levels of 0 or less and skills of any other type are ignored; a skill
    // already in its group gets the new level.
    void Add(std::string_view skillName, int32_t level);
    // The person's skill slots, then the skills of the worn weapon, body and accessory.
    void Fill(const Pason& person, const ItemRegistry& items);
    // Over the entries of the group with that effect key: pow summed, range the largest (from 0),
    // count summed.
    SkillLevelValue Value(Group group, int32_t effect) const;
    SkillLevelValue Value(Group group, std::string_view effectKey) const;
    const std::map<int32_t, Entry>& Entries(Group group) const { return groups[group]; }

private:
    const SkillRegistry* registry;
    std::map<int32_t, Entry> groups[GroupCount];
};

} // namespace banneret
