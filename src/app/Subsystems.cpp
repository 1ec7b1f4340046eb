#include "app/Subsystems.h"

#include "battle/BattleCommands.h"
#include "battle/BattleEffects.h"
#include "battle/BattleWatchers.h"
#include "battle/BattleWindows.h"
#include "battle/UnitAttacks.h"
#include "battle/UnitMoverImpl.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "platform/InputState.h"
#include "world/LandMapWindow.h"
#include "world/WorldEvents.h"

namespace banneret {

Subsystems::Subsystems() {
    InstallUnitAttacks(battle);
}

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

void Subsystems::InstallBattleParts(const PlaneList* planes, PolyModelCache* models) {
    BattleSeams seams = battle.Seams();
    seams.mover = [] { return std::make_unique<UnitMoverImpl>(); };
    seams.effects = [planes, models] { return std::make_unique<BattleEffects>(planes, models); };
    battle.SetSeams(std::move(seams));
    InstallUnitAttacks(battle);
}

void Subsystems::RegisterEvents(EventManager& manager) {
    events = &manager;
    // The land's commands ("Land", "Poly") and the map editor's verb ("landedit"); the world map's
    // roads, houses and travel ("AddLine", "House", "world", and "Rnd" with the arrival roll) and
    // the minimap window ("LandMap"); the battle's ("Paty", "Move", "Bat", "battle" and its "param"
    // values) and the windows of the battle screen.
    windowTypes.clear();
    windowTypes.push_back(RegisterLandEvents(manager, *this));
    RegisterWorldEvents(manager, world);
    windowTypes.push_back(RegisterLandMapWindow(*this, world, &manager));
    RegisterBattleEvents(manager, battle);
    RegisterBattleWatchers(manager, battle);
    for (WindowTypeScope& scope : RegisterBattleWindows(battle))
        windowTypes.push_back(std::move(scope));
}

void Subsystems::ConnectLands(const LandServices& services) {
    for (Land* land : {static_cast<Land*>(&world.WorldLand()), static_cast<Land*>(&battle.BattleLand())}) {
        land->Initialise(nullptr);
        land->SetServices(services);
    }
}

Land& Subsystems::LandOfMode(int32_t mode) {
    return mode == 0 ? world.WorldLand() : static_cast<Land&>(battle.BattleLand());
}

int32_t Subsystems::Mode() const {
    const AppControl* app = events ? events->Context().app : nullptr;
    return app ? app->Mode() : -1;
}

GraphicsDevice* Subsystems::Camera() {
    return events ? events->Context().graphics : nullptr;
}

} // namespace banneret

namespace banneret {

glm::vec3 Subsystems::PickedPoint() const {
    return input ? glm::vec3(input->pick[0], input->pick[1], input->pick[2]) : glm::vec3(0.0f);
}

} // namespace banneret
