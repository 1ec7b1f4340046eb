#pragma once
// The application's drawing device: the camera from the "Display" settings and the back-buffer size,
// and the camera's animations on the game clock (zoom, pitch, target moves and temporary moves,
// shake), all stepped at most every 20 ms of game time.
#include <cstdint>

#include "core/Result.h"
#include "gfx/CameraDevice.h"
#include "gfx/DisplaySettings.h"

struct SDL_Window;

namespace banneret {

class DisplayAdapter;
class XmlNode;

class GraphicsDevice : public CameraDevice {
public:
    static constexpr double UpdateInterval = 20.0; // ms of game time between animation steps
    static constexpr uint32_t DefaultClearColor = 0xFFDFFFDF;

    GraphicsDevice();

    // Makes the device for the window through the adapter's attempts (windowed). The adapter must
    // have been created. On failure a message box says so and the code is returned.
    Result Create(DisplayAdapter& adapter, SDL_Window* window);

    // "Display" section of the system file: base scale and angle, field of view, clear colour and
    // the two materials. Read before the device is made so its first setup uses them.
    void ReadDisplay(const XmlNode& section);
    const DisplaySettings& Display() const { return display; }

    // + the camera from the back-buffer size.
    Result ApplyCaps(const DeviceCaps& caps) override;
    // + the camera at the new size: the same part of the world, larger or smaller.
    Result Resize(int32_t width, int32_t height) override;
    Result SetFullScreen(int32_t width, int32_t height) override;
    // + the animation end point, and the target kept inside the bounds.
    void SetTarget(float x, float y, float z) override;
    void MoveTarget(float dx, float dy, float dz) override;

    // The view from the back-buffer size, zoom and angle.
    void UpdateCamera(int32_t width, int32_t height);

    // The game time that the animation calls below start from; Update sets it too.
    void SetTime(double now) { time = now; }
    // Zoom towards 1 / scale (the base zoom when scale <= 0) over `durationMs`; at once when <= 0.
    void ZoomTo(float scale, double durationMs);
    // Pitch towards `degrees` (the base angle when <= 0; at most 89).
    void AngleTo(float degrees, double durationMs);
    // Target towards the point.
    void MoveTo(float x, float y, float z, double durationMs);
    // A temporary move; the last PopTarget returns to where the first push started.
    void PushTarget(float x, float y, float z, double durationMs);
    void PopTarget(double durationMs);
    // Overlapping shakes keep the larger amplitude and the longer remaining time; duration <= 0 stops.
    void Shake(float amplitude, double durationMs);
    // Base zoom = 1 / scale, at once or over 500 ms. Scale <= 0 gives E_INVALIDARG.
    Result SetBaseZoom(float scale, bool immediate);
    // Every animation stops where it is; no temporary move is pending any more.
    void StopAnimations();
    // The rectangle the target is kept in: x0 <= x < x1, y0 <= y < y1. An empty rectangle keeps
    // nothing (there is no land yet).
    void SetBounds(float x0, float y0, float x1, float y1);
    // With `on`, the target is also kept where the whole screen shows ground inside the bounds (a view
    // wider or deeper than the rectangle is centred on it), so nothing past the land's edge is seen.
    void HoldViewInBounds(bool on);
    bool HoldsViewInBounds() const { return holdView; }
    // One animation step when at least 20 ms of game time passed since the last one.
    void Update(double now);

    float ShakeAmplitude() const { return shakeRemaining > 0 ? shakeAmplitude : 0.0f; }
    float Zoom() const { return zoom; }
    float BaseZoom() const { return baseZoom; }
    float Angle() const { return angle; }
    float BaseAngle() const { return baseAngle; }
    float BaseScale() const { return baseScale; }
    int32_t PushDepth() const { return pushDepth; }
    const glm::vec3& MoveTargetPoint() const { return moveTarget; }
    const float* Bounds() const { return bounds; }

private:
    void CameraFromViewport();
    bool Bounded() const { return bounds[2] > bounds[0] && bounds[3] > bounds[1]; }
    // (x, y) moved so the screen's ground stays inside the bounds.
    glm::vec2 ViewHeldInside(float x, float y) const;
    void HoldView();

    DisplaySettings display;
    float baseScale = 1.0f;
    float zoom = 1.0f;
    float baseZoom = 1.0f;
    float zoomTarget = 0.0f;
    double zoomRemaining = 0.0, zoomStart = 0.0;
    float angle = 30.0f;
    float baseAngle = 30.0f;
    float angleTarget = 0.0f;
    double angleRemaining = 0.0, angleStart = 0.0;
    glm::vec3 moveTarget{0, 0, 0};
    double moveRemaining = 0.0;
    int32_t pushDepth = 0;
    glm::vec3 savedTarget{0, 0, 0};
    double updateInterval = UpdateInterval;
    double lastUpdate = 0.0;
    double time = 0.0;
    float shakeAmplitude = 0.0f;
    double shakeRemaining = 0.0, shakeStart = 0.0;
    float bounds[4] = {0, 0, 0, 0};
    bool holdView = false;
};

} // namespace banneret
