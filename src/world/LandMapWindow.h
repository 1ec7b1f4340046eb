#pragma once
// The minimap: the land shown now (the world map's or the battle's) seen from straight above, with
// marks for the marker and the houses on the world map, and a dark rectangle for the part of the land
// the screen shows. A left click or drag on the map moves the camera there at once. The land picture
// is drawn once into the window's texture and again only when the land changes; the marks and the
// view rectangle are drawn over it every frame.
//
// The definition "LandMap" gives the size, the map rectangle "land" (made square), and the colours
// "col" (the player's marks), "enecol" (everyone else's) and "housecol" (houses; "enecol" when
// missing), each 0xAARRGGBB.
#include <cstdint>

#include "gfx/Canvas.h"
#include "ui/BaseWindow.h"
#include "ui/WindowTypeRegistry.h"

namespace banneret {

class EventManager;
class LandAccess;
class WorldView;

class LandMapWindow final : public BaseWindow {
public:
    static constexpr const char* Type = "LandMap";
    static constexpr int32_t DefaultSize = 100;

    LandMapWindow(LandAccess& lands, WorldView& world, EventManager* events);
    std::string TypeName() const override { return Type; }
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    Result Render(RenderDevice* device, WindowManager& manager) override;
    bool OnMouse(WindowManager& manager, InputState& input) override;
    bool InitByType(WindowManager& manager) override;

    // Size, map rectangle, colours and scale from the definition and the current land; false without
    // a definition.
    bool Layout(WindowManager& manager);
    const Rect& MapRect() const { return mapRect; }
    // Map pixels per world unit (1 while no land picture can be drawn).
    float Scale() const { return scale; }
    const WorldView& World() const { return world; }
    // Screen point of a world point, and back, with the window where it is now.
    glm::vec2 ToScreen(float wx, float wy) const;
    glm::vec2 ToWorld(float px, float py) const;

private:
    Result DrawLandPicture(RenderDevice& device, Texture& target);
    glm::vec2 LandCentre() const;
    double Now() const;

    LandAccess& lands;
    WorldView& world;
    EventManager* events;
    double renderedAt = 0.0;
    Color4 playerColour{0, 0, 0, 0};
    Color4 enemyColour{0, 0, 0, 0};
    Color4 houseColour{0, 0, 0, 0};
    Rect mapRect;
    float scale = 1.0f;
};

// The window type "LandMap" over these subsystems, served while the returned scope lives: keep it
// beside them (the windows it makes must not outlive them).
[[nodiscard]] WindowTypeScope RegisterLandMapWindow(LandAccess& lands, WorldView& world,
                                                    EventManager* events);

} // namespace banneret
