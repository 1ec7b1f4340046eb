#pragma once
// The world map shown in mode 0. It holds no land, houses or roads yet: entering, leaving and
// stepping it change nothing, and it draws nothing under the windows.
#include "ui/GameMode.h"

namespace banneret {

class WorldView final : public GameMode {
public:
    const char* SectionName() const override { return "World"; }
};

} // namespace banneret
