#pragma once
// The camera's animated state on the game clock: zoom and its base, shake, bounds. Plain C++ so the
// rules run without a device; the graphics device builds its view from it.
#include <cstdint>

#include "core/Result.h"

namespace banneret {

class CameraDevice {
public:
    static constexpr double UpdateInterval = 20.0; // ms between animation steps

    virtual ~CameraDevice() = default;

    // Zoom animation towards 1 / scale (or the base zoom when scale <= 0) over `durationMs`;
    // a duration of 0 or less jumps at once.
    void ZoomTo(float scale, double durationMs);
    // Base zoom = 1 / scale; immediately or animated over 500 ms. Scale <= 0 is refused.
    Result SetBaseZoom(float scale, bool immediate);
    // Overlapping shakes keep the larger amplitude and the longer remaining time; duration <= 0 stops.
    void Shake(float amplitude, double durationMs);
    float ShakeAmplitude() const { return shakeRemaining > 0 ? shakeAmplitude : 0.0f; }
    // Every animation stops where it is.
    void StopAnimations();
    void SetBounds(float x0, float y0, float x1, float y1);
    // One animation step when at least 20 ms of game time passed since the last one.
    void Update(double now);
    // The game time the animations read; set by the owner before ZoomTo and friends.
    void SetTime(double now) { time = now; }

    float Zoom() const { return zoom; }
    float BaseZoom() const { return baseZoom; }
    const float* Bounds() const { return bounds; }

protected:
    // Called when zoom (or later angle) changed so the view is rebuilt.
    virtual void CameraChanged() {}

    float zoom = 1.0f;
    float baseZoom = 1.0f;
    float zoomTarget = 1.0f;
    double zoomRemaining = 0.0;
    double lastUpdate = 0.0;
    double time = 0.0;
    float shakeAmplitude = 0.0f;
    double shakeRemaining = 0.0;
    float bounds[4] = {0, 0, 0, 0};
};

} // namespace banneret
