/*
 * Makes the minimap window and registers it as a window type. Layout reads the definition and the
 * current land into a square map rectangle and a scale in map pixels per world unit. Render draws
 * the land once, from straight above, into the window's texture, and does nothing more while that
 * texture exists. Draw releases the texture when the land has changed since renderedAt, then lays
 * marks and the view rectangle over it each frame. ToScreen and ToWorld use the same scale and
 * centre, so a click on the map lands where the marks are drawn.
 */
#include "world/LandMapWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/Math.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "gfx/FontTable.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PlaneList.h"
#include "gfx/RenderDevice.h"
#include "land/LandCommands.h"
#include "platform/GameClock.h"
#include "platform/InputState.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowDef.h"
#include "ui/WindowTypeRegistry.h"
#include "world/WorldView.h"

namespace banneret {

namespace {

// The font and the offset for the "Map" caption, in window pixels.
constexpr const char* TagFont = "wnd_tag";
constexpr int32_t TagX = 8, TagY = 1;
constexpr float MarkSize = 4.0f;             // pixels: houses and the marker
constexpr Color4 ViewColour{0, 0, 0, 0.25f}; // the part of the land on the screen

// Splits 0xAARRGGBB into channels of 0..1 in Color4's order (r, g, b, a); for example 0x80FF0000
// gives r = 1, g = 0, b = 0, a = 128/255 ≈ 0.5.
Color4 ColourOf(uint32_t argb) {
    return Color4{static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                  static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
                  static_cast<float>((argb >> 24) & 0xFF) / 255.0f};
}

// The overlap of two rectangles. When they do not meet, the result has right < left or bottom <
// top, so callers test IsEmpty before drawing it.
Rect ClipTo(const Rect& r, const Rect& bounds) {
    return Rect{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
                std::min(r.bottom, bounds.bottom)};
}

} // namespace

LandMapWindow::LandMapWindow(LandAccess& lands, WorldView& world, EventManager* events)
    : lands(lands), world(world), events(events) {}

// Seconds or ticks of the event clock, and 0 without an event manager or clock; only compared with
// land change times through renderedAt.
double LandMapWindow::Now() const {
    const GameClock* clock = events ? events->Context().clock : nullptr;
    return clock ? clock->Now() : 0.0;
}

// Layout runs before the base initialisation, so that w, h and the colours are set when BaseWindow
// sets itself up; a missing definition fails both.
bool LandMapWindow::InitByType(WindowManager& manager) {
    if (!Layout(manager))
        return false;
    return BaseWindow::InitByType(manager);
}

bool LandMapWindow::Layout(WindowManager& manager) {
    const WindowDef* def = manager.FindDefinition(Type);
    if (!def)
        return false;
    // A definition size below 1 falls back to DefaultSize (100) on that axis.
    w = def->w >= 1 ? def->w : DefaultSize;
    h = def->h >= 1 ? def->h : DefaultSize;
    const XmlNode& node = def->node;
    playerColour = ColourOf(static_cast<uint32_t>(node.GetAttrIntHex("col")));
    enemyColour = ColourOf(static_cast<uint32_t>(node.GetAttrIntHex("enecol")));
    // When "housecol" is missing, houses take the enemy colour read just above.
    houseColour = node.HasAttr("housecol") ? ColourOf(static_cast<uint32_t>(node.GetAttrIntHex("housecol")))
                                           : enemyColour;
    mapRect = Rect{};
    scale = 1.0f;
    Rect land;
    // Without a "land" plane the map rectangle stays empty and scale stays 1, and Draw then draws
    // no marks.
    if (!def->FindPlane("land", land))
        return true;
    // Negative sizes count as their size; the map is square, as wide as given.
    const int32_t side = std::abs(land.right - land.left);
    // The square keeps the plane's top left corner and uses the plane's width for both sides. For
    // example, a plane of 100 x 60 at (4, 20) gives (4, 20)-(104, 120).
    mapRect = Rect{land.left, land.top, land.left + side, land.top + side};
    if (const Land* current = lands.CurrentLand(); current && side > 0) {
        const AttributeGrid& a = current->Attributes();
        // The longer side of the land fits the map side. For example, a side of 100 and land x
        // 0..400, y 0..200 give e = 400 and scale = 0.25; the shorter axis leaves part of the
        // square blank.
        const float e = std::max(a.x1 - a.x0, a.y1 - a.y0);
        if (e > 0)
            scale = static_cast<float>(side) / e;
    }
    return true;
}

// The midpoint of the land's attribute bounds, which maps to the centre of mapRect; it is (0, 0)
// when no land is open.
glm::vec2 LandMapWindow::LandCentre() const {
    const Land* land = lands.CurrentLand();
    if (!land)
        return glm::vec2(0.0f);
    const AttributeGrid& a = land->Attributes();
    return glm::vec2((a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2);
}

// Scales the offset from the land centre into the window's current screen position. For example, a
// window at (10, 20) with mapRect (5, 15)-(105, 115) has its map centre at (65, 85); with the land
// centre at (200, 100) and scale 0.25, world (300, 100) lands at (90, 85).
glm::vec2 LandMapWindow::ToScreen(float wx, float wy) const {
    const glm::vec2 l = LandCentre();
    const float mx = static_cast<float>(x) + static_cast<float>(mapRect.left + mapRect.right) / 2;
    const float my = static_cast<float>(y) + static_cast<float>(mapRect.top + mapRect.bottom) / 2;
    return glm::vec2(mx + (wx - l.x) * scale, my + (wy - l.y) * scale);
}

// The exact inverse of ToScreen. Layout leaves scale at 1 or sets it to side / e with both
// positive, so the division never meets 0.
glm::vec2 LandMapWindow::ToWorld(float px, float py) const {
    const glm::vec2 l = LandCentre();
    const float mx = static_cast<float>(x) + static_cast<float>(mapRect.left + mapRect.right) / 2;
    const float my = static_cast<float>(y) + static_cast<float>(mapRect.top + mapRect.bottom) / 2;
    return glm::vec2(l.x + (px - mx) / scale, l.y + (py - my) / scale);
}

// Draws only while the texture is empty; Draw releases the texture when the land changes, which is
// what makes this draw again.
Result LandMapWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    if (!device)
        return E_POINTER;
    if (!Layout(manager))
        return E_FAIL;
    // The time is taken before the land is read, so a change made after this moment still counts
    // as recent in Draw.
    renderedAt = Now();
    if (Result r = texture.CreateBlank(device, w, h); Failed(r))
        return r;
    Texture picture;
    // A zero side, from a missing "land" plane, skips the land picture but still draws the frame
    // and the caption.
    const int32_t side = mapRect.right - mapRect.left;
    if (side > 0) {
        Result r = picture.CreateBlank(device, side, side);
        if (Succeeded(r))
            r = DrawLandPicture(*device, picture);
        // A failed land picture also sets scale back to 1, and Draw then shows no marks over a map
        // without its land.
        if (Failed(r)) {
            texture.Release();
            scale = 1.0f;
            return r;
        }
    }
    Ref<DeviceTexture> surface;
    if (Result r = texture.GetSurface(surface); Failed(r)) {
        texture.Release();
        return r;
    }
    Canvas canvas;
    if (Result r = canvas.Begin(device, surface.Get()); Failed(r)) {
        texture.Release();
        return r;
    }
    canvas.Clear();
    DrawFrame(canvas, manager);
    manager.Fonts().DrawTextAt(TagFont, "Map", TagX, TagY, FontTable::DefaultTextColor());
    // The picture is copied into the map rectangle from its top left side x side pixels, which is
    // the part DrawLandPicture fills even when the texture came out larger.
    if (side > 0)
        canvas.DrawAt(picture, static_cast<float>(mapRect.left), static_cast<float>(mapRect.top),
                      Rect{0, 0, side, side});
    return canvas.End();
}

// Renders the current land into `target` with a temporary top-down camera. The savers put the
// device's transforms and the two render states back when this returns, on every path.
Result LandMapWindow::DrawLandPicture(RenderDevice& device, Texture& target) {
    Land* land = lands.CurrentLand();
    if (!land)
        return E_FAIL;
    Ref<DeviceTexture> surface;
    if (Result r = target.GetSurface(surface); Failed(r))
        return r;
    const AttributeGrid& a = land->Attributes();
    const float e = std::max(a.x1 - a.x0, a.y1 - a.y0);
    const int32_t side = mapRect.right - mapRect.left;
    // The texture needs a positive size and the land positive extents on both axes; otherwise the
    // projection below would be degenerate.
    if (surface->Width() <= 0 || surface->Height() <= 0 || !(a.x1 > a.x0) || !(a.y1 > a.y0))
        return E_FAIL;
    const glm::vec2 c = LandCentre();
    // Straight down on the centre, the square of side e filling the requested part of the texture
    // (top left, when the texture came out larger than asked).
    const float coverW = e * static_cast<float>(surface->Width()) / static_cast<float>(side);
    // For example, with e = 400 and side 100, a texture of 128 pixels gives a cover of 512 units,
    // so the 400 units of land fill exactly 100 pixels.
    const float coverH = e * static_cast<float>(surface->Height()) / static_cast<float>(side);
    TransformSaver worldSaved(device, TransformState::World);
    TransformSaver viewSaved(device, TransformState::View);
    TransformSaver projectionSaved(device, TransformState::Projection);
    RenderStateSaver fog(device, RenderState::FogEnable, 0);
    RenderStateSaver normals(device, RenderState::NormalizeNormals, 1);
    device.SetTransform(TransformState::World, MatrixIdentity());
    // Eye at height e over the centre, looking down. The up vector (0, -1, 0) puts world y
    // downward in the picture, the same way ToScreen maps it.
    device.SetTransform(TransformState::View,
                        MatrixLookAtLH(glm::vec3(c.x, c.y, e), glm::vec3(c.x, c.y, 0), glm::vec3(0, -1, 0)));
    // Left and top sit at the land's edges (-e/2 and e/2 around the centre); the right and bottom
    // edges move out by the cover, and the depth range 0..2e holds the ground seen from height e.
    device.SetTransform(TransformState::Projection,
                        MatrixOrthoOffCenterLH(-e / 2, -e / 2 + coverW, e / 2 - coverH, e / 2, 0.0f, 2 * e));
    // The previous target is put back after drawing even when the land fails to render, so the
    // rest of the frame draws to the right surface.
    DeviceTexture* previous = device.GetRenderTarget();
    if (Result r = device.SetRenderTarget(surface.Get()); Failed(r))
        return r;
    device.Clear(0, true);
    Result drawn = land->Render(device);
    if (Succeeded(drawn))
        drawn = land->RenderObjects(device);
    device.SetRenderTarget(previous);
    return drawn;
}

// Land marks are placed with ToScreen each frame, so they follow the window wherever it is and
// need no redraw of the texture.
Result LandMapWindow::Draw(Canvas& canvas, WindowManager& manager) {
    if (const Land* land = lands.CurrentLand(); land && land->ChangedRecently(renderedAt))
        texture.Release(); // drawn again below
    if (Result r = BaseWindow::Draw(canvas, manager); Failed(r) || hidden)
        return r;
    // Marks are drawn only while scale is below 1, that is, while the land is larger than the map
    // in pixels; a failed picture leaves scale at 1 and so skips them.
    if (scale >= 1.0f || mapRect.IsEmpty())
        return S_OK;
    const PlaneDef mark = manager.SystemPlanes().Find("white");
    if (!mark.texture)
        return S_OK;
    const Rect src = Rect::FromXYWH(mark.x, mark.y, mark.w, mark.h);
    const Rect window{x, y, x + w, y + h};
    // A square of `size` pixels, at least 1, centred on the world point and clipped to the window,
    // drawn with the system's "white" plane tinted by `colour`.
    const auto dot = [&](const glm::vec3& at, float size, const Color4& colour) {
        const glm::vec2 p = ToScreen(at.x, at.y);
        const int32_t s = std::max(1, static_cast<int32_t>(size));
        const Rect dst =
            Rect::FromXYWH(static_cast<int32_t>(p.x - size / 2), static_cast<int32_t>(p.y - size / 2), s, s);
        canvas.SetColor(colour);
        return canvas.DrawStretched(mark.texture.Get(), src, ClipTo(dst, window));
    };
    // The canvas colour in force before is kept and put back at the end, so later drawing is not
    // tinted.
    const Color4 before = canvas.SetColor(1, 1, 1, 1);
    Result result = S_OK;
    // The houses and the marker belong to the world map, so they are not drawn while the battle's
    // land is current.
    if (!lands.BattleLandIsCurrent()) {
        for (const auto& [name, house] : world.Houses())
            if (house.visible)
                dot(house.position, MarkSize, houseColour);
        dot(world.MarkerPosition(), MarkSize, playerColour);
    }
    // The battle's units get their marks here once the battle has units.
    if (GraphicsDevice* camera = lands.Camera()) {
        // A non-positive or NaN value falls back to 1 pixel per unit, so the divisions below stay
        // finite.
        float perUnit = camera->PixelsPerUnit(camera->Target());
        if (!(perUnit > 0))
            perUnit = 1;
        // The screen's size in world units, times the map scale. For example, an 800 x 600 canvas
        // at 4 pixels per unit is 200 x 150 units, which at scale 0.25 is a 50 x 37 pixel
        // rectangle.
        const float vw = scale * static_cast<float>(canvas.Width()) / perUnit;
        const float vh = scale * static_cast<float>(canvas.Height()) / perUnit;
        const glm::vec2 p = ToScreen(camera->Target().x, camera->Target().y);
        const Rect view = ClipTo(Rect{static_cast<int32_t>(p.x - vw / 2), static_cast<int32_t>(p.y - vh / 2),
                                      static_cast<int32_t>(p.x + vw / 2), static_cast<int32_t>(p.y + vh / 2)},
                                 window);
        canvas.SetColor(ViewColour);
        if (!view.IsEmpty())
            result = canvas.DrawStretched(mark.texture.Get(), src, view);
    }
    canvas.SetColor(before);
    return result;
}

// While a message window waits, every mouse event is reported as handled here, so it reaches
// neither the map nor the base window.
bool LandMapWindow::OnMouse(WindowManager& manager, InputState& input) {
    if (auto* game = dynamic_cast<GameWindowManager*>(&manager); game && game->HasMessageWindow())
        return true; // a waiting message swallows the mouse
    // A capture already held goes to the base window and never moves the camera.
    if (input.captured)
        return BaseWindow::OnMouse(manager, input);
    const bool press = input.kind == InputKind::LeftPress;
    const bool drag = input.kind == InputKind::Move && input.leftDown;
    // The input is in screen pixels; mapRect is relative to the window, so the test uses
    // window-local coordinates.
    const int32_t lx = input.x - x, ly = input.y - y;
    if ((press || drag) && lx >= mapRect.left && lx < mapRect.right && ly >= mapRect.top &&
        ly < mapRect.bottom && scale > 0) {
        GraphicsDevice* camera = lands.Camera();
        const Land* land = lands.CurrentLand();
        if (camera && land) {
            const glm::vec2 p = ToWorld(static_cast<float>(input.x), static_cast<float>(input.y));
            // The camera target takes the land's height at that point, so it rests on the ground.
            camera->SetTarget(p.x, p.y, land->HeightAt(p.x, p.y));
        }
        // A hit on the map is handled even when there is no camera or no land, so the base window
        // does not start a drag of its own there.
        return true;
    }
    return BaseWindow::OnMouse(manager, input);
}

// The factory captures `lands` and `world` by reference and `events` by value; each window it
// makes keeps those references.
WindowTypeScope RegisterLandMapWindow(LandAccess& lands, WorldView& world, EventManager* events) {
    return WindowTypeScope(LandMapWindow::Type, [&lands, &world, events]() -> Ref<BaseWindow> {
        return MakeRef<LandMapWindow>(lands, world, events);
    });
}

} // namespace banneret
