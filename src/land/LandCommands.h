#pragma once
// What the land adds to the event language: the commands "Land" (open the battle's land and look at
// it) and "Poly" (terrain objects on the current land), and the command-string verb "landedit" (the
// map editor of the battle's land), and the editor's read-out window "Infomation". The application
// reaches its lands through LandAccess.
#include <string>

#include "core/Math.h"
#include "ui/WindowTypeRegistry.h"

namespace banneret {

class EditableLand;
class EventManager;
class GraphicsDevice;
class Land;
class LandMesh;

class LandAccess {
public:
    virtual ~LandAccess() = default;
    // The battle's land (the editor's), or null when there is none.
    virtual EditableLand* BattleLand() = 0;
    // The land the game shows: the world's in mode 0, the battle's in every other mode.
    virtual Land* CurrentLand() = 0;
    // Whether the battle's land is the one shown (modes 1 and 2).
    virtual bool BattleLandIsCurrent() const = 0;
    // The camera, or null without one.
    virtual GraphicsDevice* Camera() = 0;
    // The land point under the cursor (the pick of the last mouse message).
    virtual glm::vec3 PickedPoint() const = 0;
};

// Keeps the camera target over the land's walkable rectangle.
void SetCameraBounds(GraphicsDevice& camera, const Land& land);

// Registers "Land", "Poly" and "landedit"; `access` must outlive the manager's use of them. The window
// type "Infomation" is served while the returned scope lives: keep it beside `access`.
[[nodiscard]] WindowTypeScope RegisterLandEvents(EventManager& events, LandAccess& access);

} // namespace banneret
