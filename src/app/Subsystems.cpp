#include "app/Subsystems.h"

#include "battle/BattleCommands.h"
#include "event/EventManager.h"

namespace banneret {

GameMode* Subsystems::ModeObject(int32_t mode) {
    switch (mode) {
    case -1:
        return &menus;
    case 0:
        return &world;
    case 1:
    case 2:
        return &battle;
    default:
        return nullptr;
    }
}

std::vector<GameMode*> Subsystems::Modes() {
    return {&menus, &world, &battle};
}

std::vector<const GameMode*> Subsystems::Modes() const {
    return {&menus, &world, &battle};
}

void Subsystems::RegisterEvents(EventManager& events) {
    // The world map brings no commands, verbs, event objects or window types yet: its names stay
    // "not available" in the event language.
    RegisterBattleEvents(events, battle);
}

} // namespace banneret
