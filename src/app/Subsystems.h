#pragma once
// The subsystems above the event language: the modes (the menus, the world map, the battle field) and
// the event commands, command-string verbs, event objects and window types they bring. The
// application owns one set; the data checker makes one of its own to learn the whole event language.
// A new subsystem joins here, and nowhere else in app/.
#include <cstdint>
#include <vector>

#include "app/MenuMode.h"
#include "battle/BattleField.h"
#include "world/WorldView.h"

namespace banneret {

class EventManager;

struct Subsystems {
    BattleField battle;
    WorldView world;
    MenuMode menus;

    // The object that runs mode `mode` (-1..2), or null for another number.
    GameMode* ModeObject(int32_t mode);
    // The distinct mode objects (the battle field serves two modes).
    std::vector<GameMode*> Modes();
    std::vector<const GameMode*> Modes() const;
    // Registers what the subsystems add to the event language and the window types.
    void RegisterEvents(EventManager& events);
};

} // namespace banneret
