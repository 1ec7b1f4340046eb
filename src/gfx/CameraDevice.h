#pragma once
// The scene conventions on top of the render device: one camera looking down at a target point at a
// tilt, a projection whose depth range hugs the ground, linear fog over the far half of the view, one
// directional light and the two materials, and the conversions between world and screen.
//
// World x grows to the screen's right, y towards the bottom of the screen (the viewer's side), z is
// height. The world is translated by minus the target, so the target sits at the view's origin, and
// the eye lies at `distance` from it, tilted by `pitch` degrees away from straight down towards +y.
#include <cstdint>

#include "core/Math.h"
#include "gfx/RenderDevice.h"

namespace banneret {

class CameraDevice : public RenderDevice {
public:
    static constexpr float MaxPitch = 89.0f; // at 90 the eye lies on the up vector
    static constexpr float MinProjectionPitch = 30.0f;
    static constexpr float MinFieldOfView = 10.0f;
    static constexpr float MaxFieldOfView = 170.0f; // at 180 the projection degenerates

    CameraDevice();

    // + lighting on, ambient, the light, the 3D material, view 450 / 30, projection of aspect 1.
    Result ApplyCaps(const DeviceCaps& caps) override;
    // + the light and the stored transforms again.
    Result RestoreAfterReset() override;

    virtual void SetTarget(float x, float y, float z);
    virtual void MoveTarget(float dx, float dy, float dz);
    // Recomputes the screen matrices from the stored transforms and the viewport.
    virtual void UpdateMatrices();

    // Eye at `distance` from the target, `pitch` degrees from straight down (at most 89). Refuses a
    // distance that is not positive and values that are not finite (E_INVALIDARG, nothing changes).
    Result SetView(float distance, float pitch);
    // Perspective of `aspect` (width / height) with near and far planes hugging the ground, and the
    // fog from the target to the far plane.
    Result UpdateProjection(float aspect);

    // Field of view in degrees, 10 to 170; takes effect with the next projection.
    void SetFieldOfView(float degrees);
    float FieldOfView() const { return fieldOfView; }
    void SetMaterials(const Material& model, const Material& billboard);
    const Material& ModelMaterial() const { return material3D; }
    const Material& BillboardMaterial() const { return billboardMaterial; }

    // (x, y) in back-buffer pixels and the depth 0..1 of a world point.
    glm::vec3 WorldToScreen(const glm::vec3& point) const;
    // The point at height `height` on the ray through pixel (px, py).
    glm::vec3 ScreenToGround(float px, float py, float height) const;
    // How many pixels one world unit spans across the screen at `point`.
    float PixelsPerUnit(const glm::vec3& point) const;

    const glm::vec3& Target() const { return target; }
    float Distance() const { return distance; }
    float Pitch() const { return pitch; }
    const glm::vec3& Eye() const { return eye; }
    float DepthFactor() const { return depthFactor; }
    const Matrix& WorldMatrix() const { return world; }
    const Matrix& ViewMatrix() const { return view; }
    const Matrix& ProjectionMatrix() const { return projection; }
    const Matrix& ScreenFromWorld() const { return screenFromWorld; }
    const Matrix& WorldFromScreen() const { return worldFromScreen; }
    // Rotation about x by minus the pitch: stands sprites up towards the camera.
    const Matrix& BillboardRotation() const { return billboard; }
    // The light's direction as configured, before normalising.
    const glm::vec3& LightDirection() const { return lightDirection; }

protected:
    void ApplyLight();
    void SetTargetPlain(float x, float y, float z);

    glm::vec3 target{0, 0, 0};
    float distance = 300.0f;
    float pitch = 45.0f;
    glm::vec3 eye{0, 0, 0};
    float fieldOfView = 60.0f;
    Matrix world;
    Matrix view;
    Matrix projection;
    Matrix screenFromWorld;
    Matrix worldFromScreen;
    Matrix billboard;
    glm::vec3 lightDirection{0.25f, -1.0f, -0.7f};
    Material material3D;
    Material billboardMaterial;
    float depthFactor = 0.01f;
};

} // namespace banneret
