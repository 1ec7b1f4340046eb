#pragma once
// The subsystems above the event language: the modes (the menus, the world map, the battle field) and
// the event commands, command-string verbs, event objects and window types they bring. The
// application owns one set; the data checker makes one of its own to learn the whole event language.
// A new subsystem joins here, and nowhere else in app/.
#include <cstdint>
#include <vector>

#include "app/MenuMode.h"
#include "battle/BattleField.h"
#include "gfx/PlaneList.h"
#include "land/LandCommands.h"
#include "land/LandMesh.h"
#include "world/WorldView.h"

namespace banneret {

class EventManager;
class PolyModelCache;
struct InputState;

struct Subsystems final : LandAccess {
    // Installs the battle's unit attacks.
    Subsystems();
    BattleField battle;
    WorldView world;
    MenuMode menus;
    EventManager* events = nullptr;    // set by RegisterEvents: its context names the mode and camera
    const InputState* input = nullptr; // the application's mouse record (its pick)
    // The window types served over these subsystems; declared last, so they go first.
    std::vector<WindowTypeScope> windowTypes;

    // Makes both lands ready (they answer queries and open files without a drawing device) and
    // hands them what they reach outside themselves.
    void ConnectLands(const LandServices& services);
    // The land shown in `mode`: the world's in mode 0, the battle's in every other mode.
    Land& LandOfMode(int32_t mode);

    // LandAccess, with the mode and camera of the event manager's context.
    EditableLand* BattleLand() override { return &battle.BattleLand(); }
    Land* CurrentLand() override { return &LandOfMode(Mode()); }
    bool BattleLandIsCurrent() const override { return Mode() != 0; }
    GraphicsDevice* Camera() override;
    glm::vec3 PickedPoint() const override;

    // The object that runs mode `mode` (-1..2), or null for another number.
    GameMode* ModeObject(int32_t mode);
    // The distinct mode objects (the battle field serves two modes).
    std::vector<GameMode*> Modes();
    std::vector<const GameMode*> Modes() const;
    // Gives the battle field its replaceable parts (the mover of units, the effect layer drawing from
    // `planes`, the system planes; null: effects run but draw nothing).
    void InstallBattleParts(const PlaneList* planes = nullptr, PolyModelCache* models = nullptr);
    // Registers what the subsystems add to the event language and the window types.
    void RegisterEvents(EventManager& events);

private:
    int32_t Mode() const;
};

} // namespace banneret
