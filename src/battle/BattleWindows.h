#pragma once
// The windows of the battle screen, served by type name over one battle field: "PatyHp" (the party
// gauges), "SpecialAttack" (the focus unit's special attacks), "SelectCharactor" (the focus unit),
// "BattleCommand" (the command bar) and "Timer" (a countdown on the battle clock).
#include <vector>

#include "ui/WindowTypeRegistry.h"

namespace banneret {

class BattleField;

// The scopes that serve these types while they live: keep them beside the field.
[[nodiscard]] std::vector<WindowTypeScope> RegisterBattleWindows(BattleField& field);

} // namespace banneret
