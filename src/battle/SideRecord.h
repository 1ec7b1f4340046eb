#pragma once
// The counts of one side of a battle, kept by side name.
#include <cstdint>
#include <string>

#include "core/JsonWriter.h"

namespace banneret {

struct SideRecord {
    std::string name;
    int32_t side = 1; // 0 the player's side, 1 enemy, 2 neutral
    int32_t alive = 0;
    int32_t total = 0;
    int32_t defeated = 0;
    int32_t money = 0; // counted per fallen unit, saturated

    // Writes "alive", "total" and "defeated" into the open JSON object.
    void WriteCounts(JsonWriter& json) const {
        json.Key("alive");
        json.Int(alive);
        json.Key("total");
        json.Int(total);
        json.Key("defeated");
        json.Int(defeated);
    }
};

} // namespace banneret
