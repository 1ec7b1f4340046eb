#pragma once
// What a drag carries to the window it is dropped on: a person (kind 3) or an item (kind 4), and the
// drop point relative to that window.
#include <cstdint>
#include <string>

#include "game/Pason.h"

namespace banneret {

struct DragRecord {
    static constexpr int32_t PersonKind = 3;
    static constexpr int32_t ItemKind = 4;

    int32_t kind = 0;
    // Items: the display name and the item key (kind low, id high).
    std::string itemName;
    uint32_t itemKey = 0;
    // Persons: a copy of the record, its name and whether it came out of the stock.
    Pason person{};
    std::string personName;
    bool fromStock = false;
    int32_t dropX = 0, dropY = 0;
};

} // namespace banneret
