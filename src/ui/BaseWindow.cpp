/*
 * Implements the behaviour every window shares. Render makes the texture and draws the frame and
 * contents into it in one pass; Draw then blits that texture each frame; OnMouse handles
 * activation, right-button dragging and the right double click that closes. Windows are placed by
 * fractions of the free screen space plus a pixel offset. The texture acts as a cache: Notify and
 * derived windows release it to make the next Draw render again. relX and relY keep the fractions
 * last applied, which keepRelative and RequestClose reuse.
 */
#include "ui/BaseWindow.h"

#include <algorithm>

#include "data/XmlNode.h"
#include "gfx/ColorKeyCanvas.h"
#include "gfx/TextureFormatRule.h"
#include "ui/WindowManager.h"

namespace banneret {

BaseWindow::~BaseWindow() = default;

Result BaseWindow::Draw(Canvas& canvas, WindowManager& manager) {
    if (hidden)
        return S_FALSE;
    if (texture.Empty()) {
        // A texture that cannot be made now is tried again next frame.
        if (Result r = Render(canvas.Device(), manager); Failed(r))
            return r;
    }
    // With keepRelative, x and y are worked out again each frame from relX and relY, so the window
    // follows a change in screen size.
    if (keepRelative)
        SetRelativePosition(canvas.Width(), canvas.Height(), relX, relY);
    return canvas.DrawAt(texture, static_cast<float>(x), static_cast<float>(y));
}

void BaseWindow::DrawHover(Canvas& canvas, WindowManager& manager, const InputState& input) {
    if (hidden)
        return;
    // Converts screen coordinates to window-local ones, as GetHotRect expects.
    DrawHoverAt(canvas, manager, input.x - x, input.y - y);
}

int32_t BaseWindow::Notify(RenderDevice* device, WindowManager& manager, int32_t kind) {
    // Resized and Redraw release the texture and then render at once, returning Render's Result as
    // the integer. Unknown kinds give 0.
    switch (static_cast<WindowNotice>(kind)) {
    case WindowNotice::Resized:
    case WindowNotice::Redraw:
        texture.Release();
        return Render(device, manager);
    case WindowNotice::DeviceLost:
        texture.Release();
        return 1;
    case WindowNotice::Remove:
        manager.ScheduleRemoval(this);
        return 1;
    default:
        return 0;
    }
}

bool BaseWindow::Command(const WindowArgument&) {
    return false;
}
bool BaseWindow::AcceptDrop(const DragRecord&) {
    return false;
}
bool BaseWindow::MatchArgument(const WindowArgument&) const {
    return false;
}

bool BaseWindow::HitTest(int32_t px, int32_t py) const {
    // The test is half-open: a point at x + w or y + h is outside.
    return !hidden && px >= x && px < x + w && py >= y && py < y + h;
}

bool BaseWindow::OnMouse(WindowManager& manager, InputState& input) {
    if (hidden)
        return false;
    const InputKind kind = input.kind;
    // The first switch brings the window forward for presses, double clicks and wheel turns; the
    // second dispatches them.
    switch (kind) {
    case InputKind::LeftPress:
    case InputKind::RightPress:
    case InputKind::ChordPress:
    case InputKind::LeftDouble:
    case InputKind::RightDouble:
    case InputKind::WheelForward:
    case InputKind::WheelBackward:
        manager.Activate(this);
        break;
    default:
        break;
    }
    switch (kind) {
    case InputKind::LeftPress:
    case InputKind::LeftDouble:
        return OnLeftPress(input.x - x, input.y - y);
    case InputKind::RightPress:
        // A right press while the mouse is already captured falls through to the shared end.
        if (input.captured)
            break;
        if (OnRightPress(manager, input))
            return true;
        if (!draggable)
            break;
        manager.SetCaptureWindow(this);
        manager.CaptureMouse(true);
        input.captureKind = InputKind::RightPress;
        input.captured = true;
        // The grab offset keeps the same point of the window under the cursor. For example, a
        // window at x 100 pressed at 130 gives dragX 30, and a move to 200 then places it at 170.
        dragX = input.x - x;
        dragY = input.y - y;
        return true;
    case InputKind::RightDouble:
        RequestClose(manager);
        return true;
    case InputKind::CaptureEnd:
        input.captured = false;
        manager.CaptureMouse(false);
        return true;
    case InputKind::Move:
        // Without capture, a move goes to OnMouseMove and its answer is returned; a captured move
        // over a window that is not draggable reaches the shared end.
        if (!input.captured)
            return OnMouseMove(input.x - x, input.y - y);
        if (!draggable)
            break;
        x = input.x - dragX;
        y = input.y - dragY;
        KeepOnScreen(manager);
        return true;
    default:
        break;
    }
    // Everything else stops here: the window swallows the mouse messages that reach it.
    manager.SetCaptureWindow(nullptr);
    return true;
}

bool BaseWindow::InitByType(WindowManager& manager) {
    return PlaceFromDefinition(manager);
}

std::string BaseWindow::Caption(const WindowManager& manager) const {
    const WindowDef* def = manager.FindDefinition(TypeName());
    std::string caption = def && !def->node.IsEmpty() ? def->node.GetAttrString("caption") : std::string();
    return caption.empty() ? TypeName() : caption;
}

void BaseWindow::ApplySettings(const XmlNode& element) {
    if (element.IsEmpty())
        return;
    // "lock" sets three flags together. "close" is read after it, so it overrides lock's closeNow:
    // lock 1 with close 1 still lets the player close the window.
    if (element.HasAttr("lock")) {
        const bool locked = element.GetAttrInt("lock") != 0;
        keepRelative = locked;
        closeNow = !locked;
        draggable = !locked;
    }
    if (element.HasAttr("close"))
        closeNow = element.GetAttrInt("close") != 0;
    if (element.HasAttr("layer")) {
        const int32_t value = element.GetAttrInt("layer");
        // The value is clamped to 0 .. MaxLayer, so -3 becomes 0 and 20 becomes 9.
        layer = static_cast<uint32_t>(std::clamp(value, 0, MaxLayer));
    }
    if (element.HasAttr("back"))
        stayBack = element.GetAttrInt("back") != 0;
}

bool BaseWindow::PlaceFromDefinition(WindowManager& manager) {
    const WindowDef* def = manager.FindDefinition(TypeName());
    if (!def)
        return false;
    ApplySettings(def->node);
    // The definition gives its place in percent, so 50 becomes the fraction 0.5.
    PlaceRelative(manager, def->x * 0.01f, def->y * 0.01f);
    return true;
}

void BaseWindow::SetPosition(int32_t px, int32_t py) {
    x = px;
    y = py;
}

void BaseWindow::SetRelativePosition(int32_t screenW, int32_t screenH, float fx, float fy) {
    // NaN from data falls to 0.
    fx = fx > 0 ? std::min(fx, 1.0f) : 0.0f;
    fy = fy > 0 ? std::min(fy, 1.0f) : 0.0f;
    relX = fx;
    relY = fy;
    // The fraction spreads over the screen space the window leaves free. For example, a screen
    // width of 800, w 200 and fx 0.5 give 0.5 * 600 = 300, plus offsetX.
    x = static_cast<int32_t>(fx * static_cast<float>(screenW - w) + offsetX);
    y = static_cast<int32_t>(fy * static_cast<float>(screenH - h) + offsetY);
}

Result BaseWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    // Any result but S_OK from PrepareRender, S_FALSE included, ends the render before a texture
    // exists.
    if (Result r = PrepareRender(manager); r != S_OK)
        return r;
    if (Result r = texture.CreateBlank(device, w, h); Failed(r))
        return r;
    Ref<DeviceTexture> surface;
    if (Result r = texture.GetSurface(surface); Failed(r))
        return r;
    // Render targets without alpha key white out; otherwise a plain canvas keeps the alpha.
    ColorKeyCanvas keyed(manager.Textures());
    Canvas plain;
    Canvas& canvas = TextureFormatRule::Current().colorKeyWindows ? static_cast<Canvas&>(keyed) : plain;
    if (Result r = canvas.Begin(device, surface.Get()); Failed(r)) {
        // Releasing the texture leaves it empty, so the next Draw retries from the start.
        texture.Release();
        return r;
    }
    canvas.Clear();
    DrawFrame(canvas, manager);
    Result contents = RenderContents(canvas, manager);
    // End is called even when the contents failed, and a contents failure is reported ahead of a
    // failure from End.
    Result ended = canvas.End();
    if (Failed(contents))
        return contents;
    return Failed(ended) ? ended : S_OK;
}

Result BaseWindow::PrepareRender(WindowManager&) {
    return S_OK;
}

void BaseWindow::DrawFrame(Canvas& canvas, WindowManager& manager) {
    // inner is the area the nine-slice frame over the whole window leaves for the contents.
    inner = DrawNineSlice(canvas, manager.Skin().Image(), manager.Skin().Pieces(), Rect{0, 0, w, h});
}

Result BaseWindow::RenderContents(Canvas&, WindowManager&) {
    return S_OK;
}

bool BaseWindow::OnLeftPress(int32_t, int32_t) {
    // By default a left press is swallowed.
    return true;
}
bool BaseWindow::OnMouseMove(int32_t, int32_t) {
    return false;
}
bool BaseWindow::OnRightPress(WindowManager&, InputState&) {
    return false;
}

void BaseWindow::DrawHoverAt(Canvas& canvas, WindowManager& manager, int32_t localX, int32_t localY) {
    Rect hot = GetHotRect(manager, localX, localY);
    // An empty hot rectangle clears the manager's hover tracking. Otherwise the rectangle is
    // tracked together with hoverSound.
    if (hot.IsEmpty()) {
        manager.TrackHover(nullptr, Rect{}, false);
        return;
    }
    manager.TrackHover(this, hot, hoverSound);
    PlaneDef cursor = manager.SystemPlanes().Find("cursor");
    if (cursor.Empty())
        return;
    // The local hot rectangle is shifted by the window position, because the cursor plane is drawn
    // in screen coordinates.
    Rect dst{hot.left + x, hot.top + y, hot.right + x, hot.bottom + y};
    canvas.DrawStretched(cursor.texture.Get(), Rect::FromXYWH(cursor.x, cursor.y, cursor.w, cursor.h), dst);
}

Rect BaseWindow::GetHotRect(WindowManager&, int32_t, int32_t) {
    return Rect{};
}

std::vector<Rect> BaseWindow::KeyTargets(WindowManager&) {
    return {};
}

bool BaseWindow::PlaceRelative(WindowManager& manager, float fx, float fy) {
    // The size comes from the definition only when both w and h are zero or less.
    if (w <= 0 && h <= 0) {
        const WindowDef* def = manager.FindDefinition(TypeName());
        if (!def)
            return false;
        w = def->w;
        h = def->h;
    }
    int32_t sw = 0, sh = 0;
    manager.ScreenSize(sw, sh);
    SetRelativePosition(sw, sh, fx, fy);
    return true;
}

bool BaseWindow::KeepOnScreen(WindowManager& manager) {
    int32_t sw = 0, sh = 0;
    manager.ScreenSize(sw, sh);
    const int32_t oldX = x, oldY = y;
    // For example, a screen width of 800 with w 200 and x 700 moves the window to 600.
    if (x < 0)
        x = 0;
    else if (x + w > sw)
        x = sw - w;
    if (y < 0)
        y = 0;
    else if (y + h > sh)
        y = sh - h;
    return x != oldX || y != oldY;
}

void BaseWindow::CurrentRelativePosition(WindowManager& manager, float& fx, float& fy) const {
    int32_t sw = 0, sh = 0;
    manager.ScreenSize(sw, sh);
    // This inverts SetRelativePosition. A dimension where the window fills the screen or more
    // gives 0.
    fx = sw - w > 0 ? (static_cast<float>(x) - offsetX) / static_cast<float>(sw - w) : 0.0f;
    fy = sh - h > 0 ? (static_cast<float>(y) - offsetY) / static_cast<float>(sh - h) : 0.0f;
}

bool BaseWindow::RequestClose(WindowManager& manager) {
    // Remove only schedules the removal, so closing from inside a handler is allowed.
    if (closeNow) {
        Notify(manager.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return true;
    }
    if (!tuckable)
        return false;
    // Without closeNow, a tuckable window toggles offsetX between 0 and three quarters of its
    // width toward its nearer side. For example, w 200 with relX 0.2 gives -150, which pushes 150
    // pixels past the left edge. Tucking returns false.
    if (offsetX != 0) {
        offsetX = 0;
    } else {
        int32_t tuck = w * 3 / 4;
        offsetX = static_cast<float>(relX < 0.5f ? -tuck : tuck);
    }
    PlaceRelative(manager, relX, relY);
    return false;
}

} // namespace banneret
