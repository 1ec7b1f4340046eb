#pragma once
// Person definitions: the templates that persons in play are created from.
#include <cstdint>
#include <string>
#include <vector>

#include "game/StatBlock.h"

namespace banneret {

// One entry of a skill list: the skill is learned when the total of levels gained reaches `lev`.
struct SkillGrant {
    std::string name; // at most 15 bytes, cut at a character boundary
    int32_t lev = 1;  // at least 1

    bool operator==(const SkillGrant&) const = default;
};

struct PasonDef {
    int32_t id = 0; // given by the registry, from 1
    std::string name;
    std::string str; // display name
    std::string help;
    std::string news;
    bool main = false; // from the "main" attribute of the file that holds the definition
    std::string job;   // start job
    std::string equip; // sprite variant appended to the job's sprite key
    std::string tex;   // sprite; empty = the job's battle sprite
    std::string logic; // unit logic; empty = the job's
    float emprate = 1.0f;
    StatBlock param; // fractions (file value / 100)
    StatBlock grow;  // fractions (file value / 100)
    std::vector<SkillGrant> skills;
    std::vector<int16_t> empeq;  // items equipped when recruited
    std::vector<int16_t> defwep; // innate attacks
    // Where the definition was read, for reports about it.
    std::string sourcePath;
    int32_t sourceLine = 0;
};

} // namespace banneret
