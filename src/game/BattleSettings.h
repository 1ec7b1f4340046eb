#pragma once
// The values of the "Battle" section of the system file. Persons (levels, experience, skill levels)
// and items (the kill-count bonus) read them here; the battle reads the rest.
#include <array>
#include <cstdint>
#include <string_view>

namespace banneret {

class XmlNode;

struct BattleSettings {
    int32_t maxlev = 99;   // highest level a person can reach
    int32_t nextexp = 50;  // experience per level step
    float combo = 0.01f;   // damage factor per hit taken while stunned
    float soul = 1.0f;     // exponent of the kill-count bonus
    int32_t skilllev = 4;  // highest skill level
    float minscale = 0.5f; // camera scale limits in battle
    float maxscale = 2.0f;
    int32_t patymove = 0;
    // Range
    float batin = 256;
    float batkeep = 308;
    float formation = 48;
    float tactics = 170;
    float escape = 128;
    float runmax = 256;
    // BraveRate
    float braveUp = 2.0f;
    float braveDown = -5.0f;
    float braveLeader = -100.0f;
    // Money per fallen unit, by the side of the fallen unit.
    std::array<int32_t, 3> money = {300, 100, 100};

    // Reads the section. A value is taken only when present and in range (most: greater than 0);
    // otherwise the default stays, and a present value that is not a number or out of range is
    // reported on stderr.
    void Read(const XmlNode& section);
};

} // namespace banneret
