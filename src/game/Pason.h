#pragma once
// A person in play: the fixed 256-byte record that parties, the stock, battle units and save files
// copy by value. Text fields hold UTF-8 cut at a character boundary and are read bounded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/StatBlock.h"

namespace banneret {

// One learned skill: the name (empty = a free slot) and its level.
struct PasonSkill {
    static constexpr size_t NameSize = 16;
    char name[NameSize];
    uint8_t level;
};

struct Pason {
    static constexpr size_t NameSize = 16;
    static constexpr int32_t SkillSlots = 8;

    StatBlock param;     // current parameters; growth never changes mov
    char name[NameSize]; // the person definition's name
    char job[NameSize];  // the job definition's name
    int32_t alllevel;    // every level ever gained; never lowered, drives skill learning
    int32_t level;
    int32_t exp; // experience towards the next level
    int32_t kill;
    uint32_t wep; // item keys: kind in the low half, item id in the high half; 0 = nothing
    uint32_t body;
    uint32_t acs;
    int32_t lowered;               // levels taken away by power items on "lev"
    StatBlock power;               // permanent bonuses from power items; they enter every level-up
    PasonSkill skills[SkillSlots]; // occupied slots form a packed run at the front

    std::string Name() const;
    std::string JobName() const;
    std::string SkillName(int32_t slot) const;
    void SetName(std::string_view text);
    void SetJobName(std::string_view text);
    // Number of occupied skill slots, and the slot of a skill name (-1 when not known).
    int32_t SkillCount() const;
    int32_t FindSkill(std::string_view skillName) const;
};

// The record is written whole to save files: its layout is fixed.
static_assert(std::is_trivially_copyable_v<Pason> && std::is_standard_layout_v<Pason>);
static_assert(sizeof(PasonSkill) == 17);
static_assert(sizeof(Pason) == 256);
static_assert(offsetof(Pason, param) == 0);
static_assert(offsetof(Pason, name) == 28);
static_assert(offsetof(Pason, job) == 44);
static_assert(offsetof(Pason, alllevel) == 60);
static_assert(offsetof(Pason, level) == 64);
static_assert(offsetof(Pason, exp) == 68);
static_assert(offsetof(Pason, kill) == 72);
static_assert(offsetof(Pason, wep) == 76);
static_assert(offsetof(Pason, body) == 80);
static_assert(offsetof(Pason, acs) == 84);
static_assert(offsetof(Pason, lowered) == 88);
static_assert(offsetof(Pason, power) == 92);
static_assert(offsetof(Pason, skills) == 120);

// A record with every byte zero.
Pason EmptyPason();

} // namespace banneret
