#pragma once
// One item of the catalogue: its kind and type key, parameter bonuses, price, the values attacks use,
// the effect text of power items and up to four skills granted while it is worn.
#include <cstdint>
#include <string>
#include <vector>

#include "game/ItemLookup.h"
#include "game/StatBlock.h"

namespace banneret {

// A skill an item grants: the name (at most 15 bytes) and its level.
struct ItemSkill {
    std::string name;
    uint8_t level = 0;
};

struct ItemDef {
    static constexpr size_t MaxSkills = 4;

    int32_t id = 0; // 16-bit signed in the data; 0 is the default item
    std::string str;
    std::string help;
    std::string type;              // type-name key; empty fits everybody
    int32_t kind = 0;              // kind of `type`; 0 for an unregistered type
    StatBlock param;               // bonuses while worn
    int32_t price = 0;             // never negative
    bool rare = false;             // automatic buying never replaces a rare item
    float len = 0;                 // reach of a weapon
    float pow = 1.0f;              // attack power factor; never 0 or below
    int32_t count = 1;             // at least 1
    std::string mtype;             // magic type of the attack; empty for plain weapons
    std::string ex;                // effect text of power items
    std::string tex;               // icon plane name; empty in the file means the type key
    std::vector<ItemSkill> skills; // at most four

    uint32_t Key() const { return MakeItemKey(kind, id); }
};

} // namespace banneret
