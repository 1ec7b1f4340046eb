/*
 * Gathers one person's skills into active, passive and leader groups, then sums their level values
 * per effect. Fill clears the groups and adds the person's own skill slots first and the skills of
 * the worn items after. Within a group entries are keyed by skill id, so a later Add of the same
 * skill replaces its level. Value adds pow and count over the entries with that effect and keeps
 * the largest range.
 */
#include "game/SkillSet.h"

#include <algorithm>

#include "game/ItemRegistry.h"
#include "game/Pason.h"
#include "game/SkillRegistry.h"

namespace banneret {

void SkillSet::Clear() {
    for (auto& group : groups)
        group.clear();
}

void SkillSet::Add(std::string_view skillName, int32_t level) {
    if (level <= 0)
        return;
    const SkillDef* skill = registry->ByName(skillName);
    if (!skill)
        return;
    Group group;
    if (skill->type == "a")
        group = Active;
    else if (skill->type == "p")
        group = Passive;
    else if (skill->type == "l")
        group = Leader;
    else
        return;
    // Items come after the slots in Fill: a person with "fire" at level 2 and a weapon granting
    // "fire" at level 1 ends with level 1.
    groups[group][skill->id] = Entry{skill->id, level, skill->effect};
}

void SkillSet::Fill(const Pason& person, const ItemRegistry& items) {
    Clear();
    for (int32_t slot = 0; slot < person.SkillCount(); ++slot)
        Add(person.SkillName(slot), person.skills[slot].level);
    for (uint32_t key : {person.wep, person.body, person.acs}) {
        if (key == 0)
            continue;
        for (const ItemSkill& skill : items.ById(ItemKeyId(key)).skills)
            Add(skill.name, skill.level);
    }
}

SkillLevelValue SkillSet::Value(Group group, int32_t effect) const {
    SkillLevelValue total;
    for (const auto& [id, entry] : groups[group]) {
        if (entry.effect != effect)
            continue;
        SkillLevelValue v = registry->LevelValue(entry.skill, entry.level);
        total.pow += v.pow;
        total.range = std::max(total.range, v.range);
        total.count += v.count;
    }
    return total;
}

SkillLevelValue SkillSet::Value(Group group, std::string_view effectKey) const {
    // An effect key with no id gives zeros.
    int32_t effect = registry->IdOf(effectKey);
    return effect < 0 ? SkillLevelValue{} : Value(group, effect);
}

} // namespace banneret
