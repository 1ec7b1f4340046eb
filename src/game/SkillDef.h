#pragma once
// One skill: its display texts, the group it belongs to ("a" active, "p" passive, "l" leader), the
// effect key that names what it does, and its values per level.
#include <cstdint>
#include <map>
#include <string>

namespace banneret {

struct SkillLevelValue {
    float pow = 0;
    float range = 0;
    int32_t count = 0;
};

// A rectangle of the skill icon texture.
struct SkillPlane {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

struct SkillDef {
    int32_t id = 0; // from the registry's name table, from 1
    std::string name;
    std::string str;
    std::string type; // "a", "p" or "l"; any other type is never used by a unit
    std::string help;
    std::string act;
    float shake = 0;
    int32_t effect = 0; // id of the effect key; the skill's own id when it names none
    std::map<int32_t, SkillLevelValue> levels;
    SkillPlane icon; // on the file's icon texture
};

} // namespace banneret
