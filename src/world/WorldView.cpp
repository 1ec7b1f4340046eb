/*
 * Keeps the world map's state and behaviour: the houses read from the house list, the open land,
 * the roads, the route of a journey and the marker walking it. Init reads the houses and opens the
 * land named in the list. Enter and Leave set up and tear down the map on a mode change, and
 * Update moves the marker by the event clock. Arrive sets the roll that the event commands test.
 * Render draws the land, then roads, icons and marker without depth, then the labels; drawing the
 * houses also refreshes each house's screen rectangle, which HouseAt and the mouse rely on.
 */
#include "world/WorldView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

#include "core/Diagnostics.h"
#include "core/JsonWriter.h"
#include "core/Number.h"
#include "core/Random.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "game/GameVariables.h"
#include "gfx/CharaCache.h"
#include "gfx/FontTable.h"
#include "gfx/GraphicsDevice.h"
#include "platform/GameClock.h"
#include "platform/InputState.h"
#include "ui/GameWindowManager.h"
#include "world/LandMapWindow.h"

namespace banneret {

namespace {

constexpr const char* HouseListPath = "Data/AllHouse.xml";
constexpr const char* HouseIconPath = "System/HouseTexture.xml";
constexpr float RoadLift = 0.5f; // roads lie just above the ground

} // namespace

// Only positive values replace the current speed and zooms, so a section can change one setting
// and keep the rest; "charascale" is the exception and falls back to 1.
void WorldView::ReadSection(const XmlNode& section) {
    const float s = section.GetAttrFloat("speed");
    // Step multiplies speed by the elapsed clock time; for example "speed" 200 becomes 0.2 per
    // unit of elapsed time, which over an elapsed 50 moves the marker 10 world units.
    if (s > 0)
        speed = s * 0.001f; // written in world units per second
    const std::string main = section.GetAttrString("main");
    if (!main.empty())
        markerName = main;
    if (float v = section.GetAttrFloat("movingzoom"); v > 0)
        movingZoom = v;
    if (float v = section.GetAttrFloat("maxzoom"); v > 0)
        maxZoom = v;
    if (float v = section.GetAttrFloat("minzoom"); v > 0)
        minZoom = v;
    // Swapping keeps minZoom <= maxZoom, which WheelZoom's clamp needs.
    if (minZoom > maxZoom)
        std::swap(minZoom, maxZoom);
    const float c = section.GetAttrFloat("charascale");
    charaScale = c > 0 ? c : 1.0f;
}

// The list replaces every house; a later House with the same name overwrites an earlier one, and a
// House without a name is reported and skipped.
void WorldView::ReadHouses(const XmlNode& root, const std::string& path) {
    houses.clear();
    landPath = root.GetAttrString("worldpath");
    XmlNodeList list;
    if (Failed(list.SelectNodes(root, "House")))
        return;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode element;
        if (Failed(list.Item(i, element)))
            continue;
        House house;
        house.name = element.GetAttrString("name");
        if (house.name.empty()) {
            ReportProblem(path, element.GetLine(), "a House without a \"name\" is left out");
            continue;
        }
        house.type = element.GetAttrString("type");
        house.str = element.GetAttrString("str");
        house.help = element.GetAttrString("help");
        house.position = {element.GetAttrFloat("x"), element.GetAttrFloat("y"), 0.0f};
        // A non-finite position puts the house at the origin; its height is taken from the land
        // open now, and ChangeLand takes it again.
        if (!std::isfinite(house.position.x) || !std::isfinite(house.position.y))
            house.position = glm::vec3(0.0f);
        house.position.z = land.HeightAt(house.position.x, house.position.y);
        houses[house.name] = std::move(house);
    }
}

Result WorldView::Init(GraphicsDevice& device) {
    (void)device;
    // Leave runs first, so roads, the route and the visibility of houses from an earlier map are
    // cleared before the list is read again.
    Leave();
    XmlNode root;
    if (Result r = root.Load(HouseListPath); Failed(r)) {
        ReportProblem(HouseListPath, 0, "the house list cannot be read");
        return r;
    }
    ReadHouses(root, HouseListPath);
    // Without an icon texture source, no icons are loaded, and IconQuad falls back to its default
    // quad for every house.
    if (iconSources.textures) {
        if (Result r = houseIcons.LoadFile(iconSources, HouseIconPath, false); Failed(r)) {
            ReportProblem(HouseIconPath, 0, "the house icons cannot be read: " + houseIcons.LastError());
            return r;
        }
    }
    // The land comes from the list's "worldpath", which ReadHouses stored in landPath.
    return ChangeLand(landPath);
}

Result WorldView::ChangeLand(const std::string& path) {
    // When the land cannot be opened, landPath and the house heights keep their old values.
    if (Result r = land.Open(path); Failed(r))
        return r;
    landPath = path;
    for (auto& [name, house] : houses)
        house.position.z = land.HeightAt(house.position.x, house.position.y);
    return S_OK;
}

void WorldView::Leave() {
    if (GraphicsDevice* camera = Camera())
        camera->HoldViewInBounds(false);
    arrivalRoll = NoRoll;
    const EventContext* c = events ? &events->Context() : nullptr;
    // Without a clock, lastUpdate keeps its old value.
    lastUpdate = c && c->clock ? c->clock->Now() : lastUpdate;
    roads.clear();
    route.clear();
    for (auto& [name, house] : houses)
        house.visible = false;
}

void WorldView::Enter(int32_t mode) {
    // Only mode 0 sets up the world map; any other mode is ignored here.
    if (mode != 0)
        return;
    if (GraphicsDevice* camera = Camera()) {
        camera->HoldViewInBounds(true);
        camera->SetTarget(markerPos.x, markerPos.y, 0.0f);
    }
    land.ClearObjects();
    if (const House* house = FindHouse(location))
        markerPos = house->position;
}

GraphicsDevice* WorldView::Camera() const {
    return events ? events->Context().graphics : nullptr;
}

// Returns a pointer into the map, valid until houses are read again.
House* WorldView::FindHouse(const std::string& name) {
    auto it = houses.find(name);
    return it == houses.end() ? nullptr : &it->second;
}

// Nothing moves without an event manager or a clock.
void WorldView::Update() {
    const EventContext* c = events ? &events->Context() : nullptr;
    if (c && c->clock)
        Step(c->clock->Now());
}

// The marker advances only once at least StepMs has passed since the last step; a NaN gap fails
// the test and is skipped too.
void WorldView::Step(double now) {
    double elapsed = now - lastUpdate;
    if (!(elapsed >= StepMs))
        return;
    lastUpdate = now;
    if (elapsed > LongGapMs)
        elapsed = StepMs; // after a long pause the marker does not jump
    markerTime += static_cast<int64_t>(elapsed);
    const glm::vec3 old = markerPos;

    if (!route.empty()) {
        const House* stop = FindHouse(route.front());
        if (!stop) {
            route.clear(); // the houses were replaced under the journey
        } else {
            const glm::vec3 d = stop->position - markerPos;
            markerFacing = DirectionToFacing(d.x, d.y, markerFacing);
            // The marker moves straight toward the next stop by step units. For example, from (0,
            // 0) toward (30, 40), a length of 50, a step of 10 moves it to (6, 8).
            const float step = speed * static_cast<float>(elapsed);
            const float length = glm::length(d);
            // When the stop is no farther than one step, the marker lands exactly on it and does
            // not overshoot.
            if (!(length > step)) {
                markerPos = stop->position;
                Arrive(stop->name);
            } else {
                markerPos += d * (step / length);
            }
        }
    }

    // Event objects such as the House watchers are checked on every step, journey or not.
    if (events)
        events->TickObjects();
    // While following, the camera moves by the marker's movement in this step, so a drag-free view
    // keeps its offset from the marker.
    if (follow)
        if (GraphicsDevice* camera = Camera())
            camera->MoveTarget(markerPos.x - old.x, markerPos.y - old.y, 0.0f);
}

void WorldView::Arrive(const std::string& name) {
    location = name;
    StoreLocation(name);
    // The reached stop is always the front of the route, so the route shrinks one house per
    // arrival.
    route.erase(route.begin());
    // A roll of 0..99 at every stop; the event commands compare it with their percentages.
    arrivalRoll = Rand() % 100;
    // At the last stop the camera zooms back to the world zoom, and the roll is divided by 9: 99
    // becomes 11, so rolls run 0..11.
    if (route.empty()) {
        if (GraphicsDevice* camera = Camera())
            camera->ZoomTo(worldZoom, ZoomMs);
        arrivalRoll /= 9; // the journey's end is kinder: 0 .. 11
    }
}

void WorldView::StoreLocation(const std::string& name) {
    if (events && events->Context().variables)
        events->Context().variables->SetPosition(name);
}

// An empty name falls back to the position stored in the game variables. The marker is placed at
// once, with its time and facing reset, and the place is stored again.
bool WorldView::SetLocation(const std::string& name) {
    std::string target = name;
    if (target.empty() && events && events->Context().variables)
        target = events->Context().variables->Position();
    const House* house = FindHouse(target);
    if (!house)
        return false;
    location = target;
    markerTime = 0;
    markerFacing = 1.0f;
    markerPos = house->position;
    StoreLocation(target);
    // The camera looks at the marker where it was put.
    if (GraphicsDevice* camera = follow ? Camera() : nullptr)
        camera->SetTarget(markerPos.x, markerPos.y, markerPos.z);
    return true;
}

// Refuses an empty name, the current location, and any new journey while one is under way.
bool WorldView::TravelTo(const std::string& name) {
    if (name.empty() || !route.empty() || name == location)
        return false;
    // Breadth first over the roads, both ways, in list order; each house remembers where it was
    // reached from.
    std::map<std::string, std::string> from;
    std::deque<std::string> open{location};
    // The start is its own predecessor, so it is never queued twice and the walk back below stops
    // there.
    from[location] = location;
    bool found = false;
    while (!open.empty() && !found) {
        const std::string at = open.front();
        open.pop_front();
        for (const Road& road : roads) {
            const std::string* next = nullptr;
            if (road.from == at)
                next = &road.to;
            else if (road.to == at)
                next = &road.from;
            // A house already reached is skipped, so each house is queued once and the first route
            // found uses the fewest roads, with ties going to the earlier road in the list.
            if (!next || from.count(*next))
                continue;
            from[*next] = at;
            if (*next == name) {
                found = true;
                break;
            }
            open.push_back(*next);
        }
    }
    if (!found)
        return false;
    std::vector<std::string> stops;
    // Walks back from the goal through the predecessors. For example, with roads A-B and B-C and
    // the marker at A, a journey to C collects C then B, and the route becomes B, C.
    for (std::string at = name; at != location; at = from[at])
        stops.push_back(at);
    route.assign(stops.rbegin(), stops.rend());
    return true;
}

// The roll is cleared even when there is no journey; the result says only whether a journey was
// cut short.
bool WorldView::StopTravel() {
    arrivalRoll = NoRoll;
    if (route.empty())
        return false;
    route.clear();
    return true;
}

// Rejects zero, negative, NaN and infinite values. The zoom is not clamped to minZoom..maxZoom,
// and the camera changes at once (duration 0).
bool WorldView::SetZoom(float scale) {
    if (!(scale > 0) || !std::isfinite(scale))
        return false;
    worldZoom = scale;
    if (GraphicsDevice* camera = Camera())
        camera->ZoomTo(scale, 0);
    return true;
}

bool WorldView::SetMarkerCharacter(const std::string& name) {
    // Asking again for the character already loaded answers false without loading it again.
    if (name.empty() || (name == markerName && marker))
        return false;
    CharaCache* charas = events ? events->Context().charas : nullptr;
    if (!charas)
        return false;
    Ref<CharaSet> set = charas->Get(name);
    // A name the cache does not know leaves markerName and the marker as they were.
    if (!set)
        return false;
    markerName = name;
    marker = set;
    return true;
}

bool WorldView::Connect(const std::string& name1, const std::string& name2) {
    House* a = FindHouse(name1);
    House* b = FindHouse(name2);
    // An unknown house or a road from a house to itself is refused. The same pair can be joined
    // more than once, which adds a second road.
    if (!a || !b || a == b)
        return false;
    a->visible = true;
    b->visible = true;
    // The road keeps the houses' positions as they are at this call.
    roads.push_back({name1, name2, a->position, b->position});
    return true;
}

bool WorldView::ArrivalRollBelow(int32_t percent) const {
    if (percent >= 0)
        return arrivalRoll < percent;
    // A non-negative percent compares it with the roll; a negative one asks only whether a roll
    // below NoRoll is held and no journey is left.
    return arrivalRoll < NoRoll && route.empty();
}

float WorldView::WheelZoom(bool forward) {
    // Each wheel notch moves the zoom by a fixed fraction of the whole min..max range, clamped at
    // both ends.
    const float step = (maxZoom - minZoom) * WheelFraction;
    worldZoom = std::clamp(worldZoom + (forward ? step : -step), minZoom, maxZoom);
    if (GraphicsDevice* camera = Camera())
        camera->ZoomTo(worldZoom, ZoomMs);
    return worldZoom;
}

// Uses the screen rectangles from the last PlaceIcons, so the result matches the frame most
// recently drawn.
const House* WorldView::HouseAt(int32_t x, int32_t y) const {
    // Drawn in name order, so the last one drawn lies in front.
    for (auto it = houses.rbegin(); it != houses.rend(); ++it) {
        const House& h = it->second;
        // Half-open: the right and bottom edges belong to the next pixel. Hidden houses are never
        // hit.
        if (h.visible && x >= h.rect[0] && x < h.rect[2] && y >= h.rect[1] && y < h.rect[3])
            return &h;
    }
    return nullptr;
}

bool WorldView::Mouse(InputState& input) {
    GraphicsDevice* camera = Camera();
    const House* house = HouseAt(input.x, input.y);
    switch (input.kind) {
    case InputKind::LeftPress:
        // A press on a house starts a journey only when TravelTo accepts it; the camera then moves
        // to the marker, zooms to the moving zoom and follows it.
        if (house && TravelTo(house->name)) {
            if (camera) {
                camera->MoveTo(markerPos.x, markerPos.y, markerPos.z, ZoomMs);
                camera->ZoomTo(movingZoom, ZoomMs);
            }
            follow = true;
            return true;
        }
        break;
    case InputKind::Move:
        // A captured move is a camera drag, which stops the camera following the marker; a plain
        // move over a house shows its help text anchored to its icon.
        if (input.captured) {
            follow = false;
        } else if (house && events && events->Context().windows) {
            const Rect anchor{house->rect[0], house->rect[1], house->rect[2], house->rect[3]};
            events->Context().windows->ShowHelpText(house->help, &house->str, anchor);
        }
        break;
    case InputKind::WheelForward:
        WheelZoom(true);
        return true;
    case InputKind::WheelBackward:
        WheelZoom(false);
        return true;
    default:
        break;
    }
    // Anything not handled above goes to the land's own mouse handling; without a camera nothing
    // is handled.
    return camera && land.HandleMouse(*camera, input);
}

Result WorldView::Render(InputState& input) {
    (void)input;
    GraphicsDevice* device = Camera();
    if (!device)
        return S_FALSE;
    if (Result r = land.Render(*device); Failed(r))
        return r;
    if (Result r = land.RenderObjects(*device); Failed(r))
        return r;

    // Roads, icons and the marker: flat, unlit, over everything on the ground.
    const uint32_t addressU = device->GetTextureStageState(TextureStageState::AddressU);
    // The address modes and the material are saved by hand and put back after the block below,
    // whatever it returns.
    const uint32_t addressV = device->GetTextureStageState(TextureStageState::AddressV);
    const Material material = device->GetMaterial();
    device->SetTextureStageState(TextureStageState::AddressU, TextureAddress::Border);
    device->SetTextureStageState(TextureStageState::AddressV, TextureAddress::Border);
    device->SetMaterial(device->BillboardMaterial());
    Result result = S_OK;
    {
        // Depth testing is off and the world transform is identity only inside this block; the
        // savers restore both before the labels are drawn.
        RenderStateSaver depth(*device, RenderState::ZEnable, 0);
        TransformSaver world(*device, TransformState::World);
        device->SetTransform(TransformState::World, MatrixIdentity());
        result = DrawRoads(*device);
        if (Succeeded(result))
            result = DrawHouses(*device);
        if (Succeeded(result))
            result = DrawMarker(*device);
    }
    device->SetMaterial(material);
    device->SetTextureStageState(TextureStageState::AddressU, addressU);
    device->SetTextureStageState(TextureStageState::AddressV, addressV);
    // The names over everything on the map; a name that cannot be drawn does not fail the map.
    if (Succeeded(result) && events && events->Context().windows)
        DrawLabels(events->Context().windows->Fonts());
    // A label failure is not part of the result; only the land, roads, houses and marker decide
    // it.
    return result;
}

// A label of the given size, centred under the icon and LabelGap pixels below its bottom edge; an
// empty icon or size gives an empty rectangle.
Rect WorldView::LabelRect(const int32_t icon[4], int32_t width, int32_t height) {
    if (icon[2] <= icon[0] || icon[3] <= icon[1] || width <= 0 || height <= 0)
        return Rect{};
    // In 64 bits: an icon far off the screen has saturated corners.
    const int64_t centre = (static_cast<int64_t>(icon[0]) + icon[2]) / 2;
    // For example, an icon from x 100 to 140 with its bottom at 90 and a label 30 wide gives
    // centre 120 and left 105, with its top at 90 plus LabelGap.
    const int64_t left = centre - width / 2;
    const int64_t top = static_cast<int64_t>(icon[3]) + LabelGap;
    return Rect{ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + width),
                ClampToInt32(top + height)};
}

Result WorldView::DrawLabels(FontTable& fonts) const {
    if (!fonts.GetFont(LabelFont))
        return S_FALSE;
    Result result = S_OK;
    for (const auto& [name, house] : houses) {
        if (!house.visible)
            continue;
        const std::string& text = LabelText(house);
        const Rect size = fonts.MeasureText(LabelFont, text);
        const Rect at = LabelRect(house.rect, size.Width(), size.Height());
        if (at.IsEmpty())
            continue;
        // NoClip lets a label stick out past its rectangle; the shadow is drawn first, one pixel
        // right and down, so the text lies over it.
        const uint32_t format = TextFormat::Left | TextFormat::NoClip;
        const Rect shadow{at.left + 1, at.top + 1, at.right + 1, at.bottom + 1};
        Result r = fonts.DrawText(LabelFont, text, shadow, format, LabelShadowColour);
        if (Succeeded(r))
            r = fonts.DrawText(LabelFont, text, at, format, LabelColour);
        if (Failed(r))
            result = r;
    }
    return result;
}

BillboardQuad WorldView::IconQuad(const House& house) const {
    BillboardQuad quad;
    PlaneDef plane = houseIcons.Find(house.type);
    // A type without an icon plane gets a default square standing on its base (y from
    // -DefaultIconSize to 0), centred on x; its texture comes from the failed lookup, and
    // DrawHouses skips it when that is null.
    if (plane.w == 0 || plane.h == 0) {
        const float half = DefaultIconSize / 2;
        quad.vertices = {QuadVertex{-half, -DefaultIconSize, 0, 0, 0},
                         QuadVertex{half, -DefaultIconSize, 0, 1, 0}, QuadVertex{half, 0, 0, 1, 1},
                         QuadVertex{-half, 0, 0, 0, 1}};
        quad.texture = plane.texture;
        return quad;
    }
    quad.Build(plane);
    return quad;
}

// Each visible house's icon corners are turned to face the camera, moved to the house and
// projected to the screen; the clamped pixels go into house.rect.
void WorldView::PlaceIcons(const CameraDevice& camera) {
    const Matrix& turn = camera.BillboardRotation();
    for (auto& entry : houses) {
        House& house = entry.second;
        if (!house.visible)
            continue;
        const BillboardQuad quad = IconQuad(house);
        const glm::vec3 at = house.position;
        const auto corner = [&](const QuadVertex& v) {
            return camera.WorldToScreen(TransformCoord(glm::vec3(v.x, v.y, v.z), turn) + at);
        };
        // Vertex 0 and vertex 2 are taken as the top-left and bottom-right corners of the icon on
        // screen.
        const glm::vec3 topLeft = corner(quad.vertices[0]);
        const glm::vec3 bottomRight = corner(quad.vertices[2]);
        house.rect[0] = SaturateToInt32(topLeft.x);
        house.rect[1] = SaturateToInt32(topLeft.y);
        house.rect[2] = SaturateToInt32(bottomRight.x);
        house.rect[3] = SaturateToInt32(bottomRight.y);
    }
}

Result WorldView::DrawRoads(GraphicsDevice& device) {
    const PlaneDef line = houseIcons.Find("line");
    // Without a "line" plane in the icon set, no roads are drawn and this still succeeds.
    if (!line.texture || line.h == 0)
        return S_OK;
    BillboardQuad strip;
    strip.Build(line);
    // The plane's height is the length of the strip, used below to stretch it to the road's
    // length.
    const float height = static_cast<float>(std::abs(line.h));
    for (const Road& road : roads) {
        const glm::vec3 d = road.b - road.a;
        const float length = glm::length(glm::vec2(d));
        if (!(length > 0))
            continue;
        const float facing = DirectionToFacing(d.x, d.y);
        std::array<QuadVertex, 4> v = strip.vertices;
        for (QuadVertex& q : v) {
            // The strip's y is stretched so its height covers the road's length, then turned to
            // the road's direction and moved to start at house a.
            const glm::vec2 p = TurnVector(glm::vec2(q.x, q.y * length / height), facing);
            q.x = road.a.x + p.x;
            q.y = road.a.y + p.y;
            // The whole road lies at the higher end's height plus RoadLift, so it is not hidden
            // under the ground near either house.
            q.z = std::max(road.a.z, road.b.z) + RoadLift;
        }
        device.SetTexture(strip.texture.Get());
        device.SetVertexFormat(VertexFormat::Xyz | VertexFormat::Tex1);
        if (Result r = device.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, v.data(), sizeof(QuadVertex));
            Failed(r))
            return r;
    }
    return S_OK;
}

Result WorldView::DrawHouses(GraphicsDevice& device) {
    // The screen rectangles are refreshed before drawing, so mouse tests and labels use this
    // frame's placement.
    PlaceIcons(device);
    const Matrix& turn = device.BillboardRotation();
    for (const auto& [name, house] : houses) {
        if (!house.visible)
            continue;
        BillboardQuad quad = IconQuad(house);
        if (!quad.texture)
            continue; // a type without an icon: nothing to draw, still clickable
        for (QuadVertex& v : quad.vertices) {
            const glm::vec3 p = TransformCoord(glm::vec3(v.x, v.y, v.z), turn) + house.position;
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
        }
        if (Result r = quad.Draw(device); Failed(r))
            return r;
    }
    return S_OK;
}

Result WorldView::DrawMarker(GraphicsDevice& device) {
    if (!marker && markerName != missingMarker && !SetMarkerCharacter(markerName))
        missingMarker = markerName; // asked once, not every frame
    if (!marker)
        return S_OK;
    // Without a character cache the marker is not drawn, and this still succeeds.
    CharaCache* charas = events ? events->Context().charas : nullptr;
    if (!charas)
        return S_OK;
    // The frame is chosen by the "move" action, the facing from the last step and the time the
    // marker has walked.
    const CharaFrame& frame = marker->GetFrame(charas->Actions(), "move", markerFacing, markerTime);
    TransformSaver world(device, TransformState::World);
    // The billboard rotation turns the frame to face the camera before it is moved to the marker.
    device.SetTransform(
        TransformState::World,
        MatrixMultiply(device.BillboardRotation(), MatrixTranslation(markerPos.x, markerPos.y, markerPos.z)));
    return CharaSet::DrawBillboard(device, frame, charaScale);
}

void WorldView::WriteDump(JsonWriter& json) const {
    json.Key("world");
    json.BeginObject();
    json.Key("location");
    json.String(location);
    json.Key("travelling");
    json.Bool(!route.empty());
    json.Key("destination");
    // The destination is the last stop of the route, and empty when there is no journey.
    json.String(route.empty() ? std::string() : route.back());
    json.Key("route");
    json.BeginArray();
    for (const std::string& stop : route)
        json.String(stop);
    json.EndArray();
    json.Key("visible_houses");
    json.BeginArray();
    for (const auto& [name, house] : houses)
        if (house.visible)
            json.String(name);
    json.EndArray();
    json.Key("zoom");
    json.Number(worldZoom);
    json.EndObject();
}

} // namespace banneret
