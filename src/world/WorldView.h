#pragma once
// The world map shown in mode 0. It holds its land, but no houses or roads yet: entering, leaving and
// stepping it change nothing.
#include "land/Land.h"
#include "ui/GameMode.h"

namespace banneret {

class WorldView final : public GameMode {
public:
    const char* SectionName() const override { return "World"; }
    // The land of the world map.
    Land& WorldLand() { return land; }
    const Land& WorldLand() const { return land; }

private:
    Land land;
};

} // namespace banneret
