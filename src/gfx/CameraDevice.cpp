#include "gfx/CameraDevice.h"

#include <algorithm>

namespace banneret {

void CameraDevice::ZoomTo(float scale, double durationMs) {
    zoomTarget = scale > 0 ? 1.0f / scale : baseZoom;
    if (durationMs <= 0) {
        zoom = zoomTarget;
        zoomRemaining = 0;
        CameraChanged();
        return;
    }
    zoomRemaining = durationMs;
}

Result CameraDevice::SetBaseZoom(float scale, bool immediate) {
    if (!(scale > 0))
        return E_INVALIDARG;
    baseZoom = 1.0f / scale;
    if (immediate) {
        zoom = zoomTarget = baseZoom;
        zoomRemaining = 0;
        CameraChanged();
    } else {
        ZoomTo(scale, 500.0);
    }
    return S_OK;
}

void CameraDevice::Shake(float amplitude, double durationMs) {
    if (durationMs <= 0) {
        shakeRemaining = 0;
        shakeAmplitude = 0;
        return;
    }
    if (shakeRemaining > 0) {
        shakeAmplitude = std::max(shakeAmplitude, amplitude);
        shakeRemaining = std::max(shakeRemaining, durationMs);
    } else {
        shakeAmplitude = amplitude;
        shakeRemaining = durationMs;
    }
}

void CameraDevice::StopAnimations() {
    shakeRemaining = 0;
    zoomRemaining = 0;
}

void CameraDevice::SetBounds(float x0, float y0, float x1, float y1) {
    bounds[0] = x0;
    bounds[1] = y0;
    bounds[2] = x1;
    bounds[3] = y1;
}

void CameraDevice::Update(double now) {
    time = now;
    double elapsed = now - lastUpdate;
    if (elapsed < UpdateInterval)
        return;
    if (shakeRemaining > 0)
        shakeRemaining -= elapsed;
    if (zoomRemaining > 0) {
        if (zoomRemaining <= elapsed)
            zoom = zoomTarget;
        else
            zoom += static_cast<float>((zoomTarget - zoom) * elapsed / zoomRemaining);
        zoomRemaining -= elapsed;
        CameraChanged();
    }
    lastUpdate = now;
}

} // namespace banneret
