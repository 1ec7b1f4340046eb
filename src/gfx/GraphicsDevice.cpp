/*
 * Drives the CameraDevice camera from the Display settings, the back-buffer size and a set of
 * timed animations. Every size change recomputes the view as height x base scale x zoom at the
 * current pitch; zoom and pitch move towards their targets in straight lines, and the target point
 * either jumps through SetTarget or is stepped by Update. Update advances all animations only once
 * UpdateInterval of game time has gathered, and HoldView then moves the target so the visible
 * ground stays inside the bounds when that is switched on.
 */
#include "gfx/GraphicsDevice.h"

#include <algorithm>
#include <cstdio>

#include "data/Labels.h"
#include "gfx/DisplayAdapter.h"
#include "platform/PlatformWindow.h"

namespace banneret {

namespace {

// A value moved in a straight line that lands exactly on `end` when the remaining time runs out.
float Step(float value, float end, double elapsed, double remaining) {
    // Value 0 moving towards 10 with 100 ms left goes to 2 after 20 ms, then to 4 with 80 ms left;
    // once no more time remains than has passed, the end is returned exactly.
    if (remaining <= elapsed)
        return end;
    return value + static_cast<float>((end - value) * elapsed / remaining);
}

} // namespace

GraphicsDevice::GraphicsDevice() {
    SetClearColour(DefaultClearColor);
}

Result GraphicsDevice::Create(DisplayAdapter& adapter, SDL_Window* win) {
    Destroy();
    void* context = nullptr;
    Result r = adapter.CreateDevice(win, false, context);
    if (Succeeded(r))
        r = Attach(win, context);
    if (Failed(r)) {
        ShowMessageBox(Label("message.caption"), Label("message.graphics.nodevice"), MessageIcon::Warning);
        return r;
    }
    return S_OK;
}

void GraphicsDevice::ReadDisplay(const XmlNode& section) {
    display.Read(section);
    // Only the bases change here; the current zoom and angle stay until an animation or
    // SetBaseZoom moves them.
    baseScale = display.scale;
    baseAngle = std::min(display.angle, MaxPitch);
    SetFieldOfView(display.fisheye);
    SetClearColour(display.backColor);
    SetMaterials(display.material, display.billboard);
}

Result GraphicsDevice::ApplyCaps(const DeviceCaps& c) {
    Result r = CameraDevice::ApplyCaps(c);
    // The camera is set from the viewport even when the base call failed.
    CameraFromViewport();
    return r;
}

Result GraphicsDevice::Resize(int32_t width, int32_t height) {
    Result r = CameraDevice::Resize(width, height);
    UpdateCamera(Width(), Height());
    return r;
}

Result GraphicsDevice::SetFullScreen(int32_t width, int32_t height) {
    Result r = CameraDevice::SetFullScreen(width, height);
    UpdateCamera(Width(), Height());
    return r;
}

void GraphicsDevice::CameraFromViewport() {
    UpdateCamera(GetViewport().width, GetViewport().height);
}

void GraphicsDevice::UpdateCamera(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        return;
    // The view size is height x base scale x zoom: 600 at base scale 1 and zoom 0.5 (after
    // ZoomTo(2)) gives 300.
    if (Succeeded(SetView(static_cast<float>(height) * baseScale * zoom, angle)))
        UpdateProjection(static_cast<float>(width) / static_cast<float>(height));
}

void GraphicsDevice::SetTarget(float x, float y, float z) {
    if (!IsFinite(glm::vec3(x, y, z)))
        return;
    // The requested point, not the clamped one, becomes the end point of the move animation.
    moveTarget = glm::vec3(x, y, z);
    bool bounded = Bounded();
    bool inside = x >= bounds[0] && x < bounds[2] && y >= bounds[1] && y < bounds[3];
    // A point outside the bounds is pulled to one unit inside the edge it crossed: with bounds
    // 0..100, x = 150 becomes 99; a point already inside stays as given.
    if (bounded && !inside) {
        if (x < bounds[0] + 1)
            x = bounds[0] + 1;
        else if (x > bounds[2] - 1)
            x = bounds[2] - 1;
        if (y < bounds[1] + 1)
            y = bounds[1] + 1;
        else if (y > bounds[3] - 1)
            y = bounds[3] - 1;
    }
    SetTargetPlain(x, y, z);
    HoldView();
}

void GraphicsDevice::HoldViewInBounds(bool on) {
    holdView = on;
    HoldView();
}

void GraphicsDevice::HoldView() {
    if (!holdView || !Bounded())
        return;
    // The target is set again only when holding actually moves it.
    const glm::vec2 held = ViewHeldInside(target.x, target.y);
    if (held.x != target.x || held.y != target.y)
        SetTargetPlain(held.x, held.y, target.z);
}

glm::vec2 GraphicsDevice::ViewHeldInside(float x, float y) const {
    const Viewport& v = GetViewport();
    // An empty viewport gives no screen to hold, so the point is kept.
    if (v.width == 0 || v.height == 0)
        return {x, y};
    // Where the screen's edges meet the ground at the target's height, relative to the target (the
    // same wherever the target is): the near corners, the ends of the middle row and the middle of the
    // far edge. The far corners spread widest under the tilt; holding them in would keep the target
    // far from the sides, so a sliver past the side may show up there. A point above the horizon
    // meets no ground in front of the eye and is left out.
    const glm::vec3 forward = target - eye;
    // Ground points farther than eight times the camera distance from the target are ignored.
    const float reach = 8.0f * distance;
    // The extent starts at zero, so it always contains the target itself.
    float lo[2] = {0, 0}, hi[2] = {0, 0};
    const float w = static_cast<float>(v.width), h = static_cast<float>(v.height);
    for (const glm::vec2 corner :
         {glm::vec2(w / 2, 0), glm::vec2(0, h / 2), glm::vec2(w, h / 2), glm::vec2(0, h), glm::vec2(w, h)}) {
        const glm::vec3 p =
            ScreenToGround(static_cast<float>(v.x) + corner.x, static_cast<float>(v.y) + corner.y, target.z);
        const glm::vec3 offset = p - target;
        if (!IsFinite(offset) || glm::dot(p - eye, forward) <= 0 || glm::length(offset) > reach)
            continue;
        for (int i = 0; i < 2; ++i) {
            lo[i] = std::min(lo[i], offset[i]);
            hi[i] = std::max(hi[i], offset[i]);
        }
    }
    float at[2] = {x, y};
    for (int i = 0; i < 2; ++i) {
        const float b0 = bounds[i], b1 = bounds[i + 2];
        // An extent as wide as the bounds or wider is centred on them: bounds 0..100 with lo -60
        // and hi 50 give 50 + 5 = 55. Otherwise the target is clamped so the extent fits: lo -20
        // and hi 30 allow 20..70.
        if (hi[i] - lo[i] >= b1 - b0)
            at[i] = (b0 + b1) / 2 - (lo[i] + hi[i]) / 2;
        else
            at[i] = std::clamp(at[i], b0 - lo[i], b1 - hi[i]);
    }
    return {at[0], at[1]};
}

void GraphicsDevice::MoveTarget(float dx, float dy, float dz) {
    SetTarget(target.x + dx, target.y + dy, target.z + dz);
}

void GraphicsDevice::ZoomTo(float scale, double durationMs) {
    float inverse = scale > 0 ? 1.0f / scale : 0.0f;
    // A non-positive scale, or one whose inverse is not finite, zooms back to the base zoom.
    zoomTarget = inverse > 0 && IsFinite(inverse) ? inverse : baseZoom;
    zoomStart = time;
    // Written as a negated test so a NaN duration also applies at once.
    if (!(durationMs > 0)) {
        zoom = zoomTarget;
        zoomRemaining = 0;
        CameraFromViewport();
        return;
    }
    zoomRemaining = durationMs;
}

void GraphicsDevice::AngleTo(float degrees, double durationMs) {
    if (!IsFinite(degrees))
        return;
    // Non-positive degrees mean the base angle; either way the pitch is capped at MaxPitch.
    angleTarget = std::min(degrees > 0 ? degrees : baseAngle, MaxPitch);
    angleStart = time;
    if (!(durationMs > 0)) {
        angle = angleTarget;
        angleRemaining = 0;
        CameraFromViewport();
        return;
    }
    angleRemaining = durationMs;
}

void GraphicsDevice::MoveTo(float x, float y, float z, double durationMs) {
    if (!IsFinite(glm::vec3(x, y, z)))
        return;
    moveTarget = glm::vec3(x, y, z);
    // An immediate move goes through SetTarget and its bounds clamp.
    if (!(durationMs > 0)) {
        moveRemaining = 0;
        SetTarget(x, y, z);
        return;
    }
    moveRemaining = durationMs;
}

void GraphicsDevice::PushTarget(float x, float y, float z, double durationMs) {
    // Only the outermost push saves a point, and it saves the end point of any running move rather
    // than the current position; after nested pushes, only the pop that brings the depth to zero
    // moves back.
    if (pushDepth == 0)
        savedTarget = moveTarget;
    ++pushDepth;
    MoveTo(x, y, z, durationMs);
}

void GraphicsDevice::PopTarget(double durationMs) {
    // A pop without a matching push is ignored.
    if (pushDepth <= 0)
        return;
    if (--pushDepth == 0)
        MoveTo(savedTarget.x, savedTarget.y, savedTarget.z, durationMs);
}

void GraphicsDevice::Shake(float amplitude, double durationMs) {
    // A non-positive or NaN duration, or a non-finite amplitude, stops any shake.
    if (!(durationMs > 0) || !IsFinite(amplitude)) {
        shakeRemaining = 0;
        shakeAmplitude = 0;
        return;
    }
    // Example: a shake of 5 with 300 ms left and a new one of 3 for 500 ms give 5 for 500 ms,
    // timed from now.
    if (shakeRemaining > 0) {
        shakeAmplitude = std::max(shakeAmplitude, amplitude);
        shakeRemaining = std::max(shakeRemaining, durationMs);
    } else {
        shakeAmplitude = amplitude;
        shakeRemaining = durationMs;
    }
    shakeStart = time;
}

Result GraphicsDevice::SetBaseZoom(float scale, bool immediate) {
    // Also refuses a scale so small that its inverse overflows.
    if (!(scale > 0) || !IsFinite(1.0f / scale) || !IsFinite(scale))
        return E_INVALIDARG;
    baseZoom = 1.0f / scale;
    if (immediate) {
        zoom = zoomTarget = baseZoom;
        zoomRemaining = 0;
        CameraFromViewport();
    } else {
        // ZoomTo recomputes 1 / scale, which equals the new base zoom.
        ZoomTo(scale, 500.0);
    }
    return S_OK;
}

void GraphicsDevice::StopAnimations() {
    shakeRemaining = 0;
    zoomRemaining = 0;
    angleRemaining = 0;
    moveRemaining = 0;
    // Resetting the depth makes a later PopTarget do nothing; zoom, angle and target stay where
    // they are.
    pushDepth = 0;
}

void GraphicsDevice::SetBounds(float x0, float y0, float x1, float y1) {
    bounds[0] = x0;
    bounds[1] = y0;
    bounds[2] = x1;
    bounds[3] = y1;
    // New bounds hold the view at once, but the one-unit clamp of SetTarget is not reapplied to
    // the current target.
    HoldView();
}

void GraphicsDevice::Update(double now) {
    time = now;
    double elapsed = now - lastUpdate;
    // lastUpdate moves only when a step runs, so short frames add up: calls 10 and 25 ms after a
    // step make one step of 25 ms.
    if (elapsed < updateInterval)
        return;
    if (shakeRemaining > 0)
        shakeRemaining -= elapsed;
    bool camera = false;
    if (zoomRemaining > 0) {
        zoom = Step(zoom, zoomTarget, elapsed, zoomRemaining);
        zoomRemaining -= elapsed;
        camera = true;
    }
    if (angleRemaining > 0) {
        angle = Step(angle, angleTarget, elapsed, angleRemaining);
        angleRemaining -= elapsed;
        camera = true;
    }
    // The camera is redone after zoom and pitch change and before HoldView, whose ground points
    // come from the camera.
    if (camera)
        CameraFromViewport();
    // Animated steps bypass SetTarget's clamp; HoldView below is the only bound applied to them.
    if (moveRemaining > 0) {
        SetTargetPlain(Step(target.x, moveTarget.x, elapsed, moveRemaining),
                       Step(target.y, moveTarget.y, elapsed, moveRemaining),
                       Step(target.z, moveTarget.z, elapsed, moveRemaining));
        moveRemaining -= elapsed;
        camera = true;
    }
    if (camera)
        HoldView();
    lastUpdate = now;
}

} // namespace banneret
