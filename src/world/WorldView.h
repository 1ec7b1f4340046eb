#pragma once
// The world map shown in mode 0: the world land, the towns ("houses") placed on it, the roads that
// join them, and the marker, the party's leading character, walking from house to house along the
// roads. A house stays hidden until a road touches it. The marker walks in steps of at least 20 ms of
// game time; every stop it reaches draws a number (the arrival roll) that events read for encounters.
//
// Every visible house carries its name (the list's "str", else its key) under its icon, in the window
// font "place" with the fonts' dark outline and a drop shadow; the names are drawn with the map, under
// every window.
//
// The model answers without a drawing device: its clock, game variables, camera, character cache and
// event manager come from the event manager it is attached to, and each may be missing.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/RefCounted.h"
#include "gfx/BillboardQuad.h"
#include "gfx/CharaSet.h"
#include "gfx/PlaneList.h"
#include "land/Land.h"
#include "ui/GameMode.h"

namespace banneret {

class EventManager;
class FontTable;

struct House {
    std::string name;
    std::string type; // the icon plane's name
    std::string str;  // the label
    std::string help;
    glm::vec3 position{0.0f};
    bool visible = false;
    // Screen rectangle of the icon as last drawn (left, top, right, bottom); empty until drawn.
    int32_t rect[4] = {0, 0, 0, 0};
};

struct Road {
    std::string from, to;
    glm::vec3 a{0.0f}, b{0.0f};
};

class WorldView final : public GameMode {
public:
    static constexpr double StepMs = 20.0;
    static constexpr double LongGapMs = 1000.0; // a longer gap counts as one step
    static constexpr int32_t NoRoll = 100;
    static constexpr double ZoomMs = 500.0;
    static constexpr float WheelFraction = 0.2f; // of the zoom range per wheel step

    WorldView() = default;
    WorldView(const WorldView&) = delete;
    WorldView& operator=(const WorldView&) = delete;

    // The event manager whose context gives the clock, variables, camera and characters, and whose
    // event objects the map ticks. May be null (nothing outside the model is reached).
    void Attach(EventManager* manager) { events = manager; }
    // Where the house icons ("System/HouseTexture.xml") are read from; without textures the icons
    // are not loaded and the houses are drawn as nothing (they can still be clicked).
    void SetIconSources(const PlaneSources& sources) { iconSources = sources; }

    // GameMode
    const char* SectionName() const override { return "World"; }
    void ReadSection(const XmlNode& section) override;
    Result Init(GraphicsDevice& device) override;
    void Enter(int32_t mode) override;
    void Leave() override;
    void Update() override;
    Result Render(InputState& input) override;
    bool Mouse(InputState& input) override;
    void WriteDump(JsonWriter& json) const override;

    // The houses of a house list ("Data/AllHouse.xml" form): the root's "worldpath" and its "House"
    // elements. Elements without a name are skipped with a problem report. Replaces the houses.
    void ReadHouses(const XmlNode& root, const std::string& path);
    // Opens the world land (a file or a creation spec) and puts every house on its ground.
    Result ChangeLand(const std::string& path);

    // One step of the simulation at game time `now` (ms).
    void Step(double now);

    bool SetLocation(const std::string& name);
    bool TravelTo(const std::string& name);
    bool StopTravel();
    bool IsStaying() const { return route.empty(); }
    bool SetZoom(float scale);
    bool SetMarkerCharacter(const std::string& name);
    bool Connect(const std::string& name1, const std::string& name2);
    bool ArrivalRollBelow(int32_t percent) const;
    // The roll is used up (an event has answered it).
    void ClearArrivalRoll() { arrivalRoll = NoRoll; }
    // One wheel step forward (closer) or backward, within the zoom limits; the new zoom.
    float WheelZoom(bool forward);

    // Icon size of a house whose type has no plane, in world units.
    static constexpr float DefaultIconSize = 32.0f;
    // Works out every visible house's icon rectangle on the screen (as drawn) with `camera`.
    void PlaceIcons(const CameraDevice& camera);

    // Place names under the icons.
    static constexpr const char* LabelFont = "place";
    static constexpr int32_t LabelGap = 1;              // pixels between the icon's foot and its name
    static constexpr uint32_t LabelColour = 0xFFFFF0CC; // warm parchment, over the fonts' black outline
    // The drop shadow one pixel down and right: opaque black, which the fonts draw without an outline.
    static constexpr uint32_t LabelShadowColour = 0xFF000000;
    // Where a name of `width` x `height` pixels goes under an icon drawn at `icon` (left, top, right,
    // bottom): centred under it, LabelGap below its foot. Empty for an empty icon or name.
    static Rect LabelRect(const int32_t icon[4], int32_t width, int32_t height);
    // The name a house shows: its "str", else its key.
    static const std::string& LabelText(const House& house) {
        return house.str.empty() ? house.name : house.str;
    }
    // Draws the name of every visible house under its icon as last placed (PlaceIcons). S_FALSE when
    // no font can be made; a name that cannot be drawn leaves the others drawn.
    Result DrawLabels(FontTable& fonts) const;

    // The visible house whose icon rectangle holds the screen point, the last drawn first; null for none.
    const House* HouseAt(int32_t x, int32_t y) const;

    Land& WorldLand() { return land; }
    const Land& WorldLand() const { return land; }
    const std::string& LandPath() const { return landPath; }
    const std::map<std::string, House>& Houses() const { return houses; }
    House* FindHouse(const std::string& name);
    const std::vector<Road>& Roads() const { return roads; }
    const std::vector<std::string>& Route() const { return route; }
    const std::string& Location() const { return location; }
    const glm::vec3& MarkerPosition() const { return markerPos; }
    float MarkerFacing() const { return markerFacing; }
    int32_t ArrivalRoll() const { return arrivalRoll; }
    float Zoom() const { return worldZoom; }
    float MinZoom() const { return minZoom; }
    float MaxZoom() const { return maxZoom; }
    float Speed() const { return speed; }
    void SetSpeed(float unitsPerMs) { speed = unitsPerMs; }
    const std::string& MarkerName() const { return markerName; }
    bool Follows() const { return follow; }

private:
    void Arrive(const std::string& name);
    void StoreLocation(const std::string& name);
    GraphicsDevice* Camera() const;
    // The icon quad of a house (around its foot, before the billboard turn).
    BillboardQuad IconQuad(const House& house) const;
    Result DrawRoads(GraphicsDevice& device);
    Result DrawHouses(GraphicsDevice& device);
    Result DrawMarker(GraphicsDevice& device);

    EventManager* events = nullptr;
    Land land;
    std::string landPath;
    PlaneSources iconSources;
    PlaneList houseIcons;
    std::map<std::string, House> houses;
    std::vector<Road> roads;
    std::vector<std::string> route;
    std::string location;
    glm::vec3 markerPos{0.0f};
    float markerFacing = 0.0f;
    int64_t markerTime = 0;
    std::string markerName = "roid";
    Ref<CharaSet> marker;
    std::string missingMarker; // a marker set that could not be loaded
    float speed = 0.2f;
    float movingZoom = 1.0f;
    float minZoom = 0.2f, maxZoom = 0.5f;
    float worldZoom = 1.0f;
    float charaScale = 1.0f;
    bool follow = true;
    int32_t arrivalRoll = 99;
    double lastUpdate = 0.0;
};

} // namespace banneret
