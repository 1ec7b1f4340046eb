/*
 * Keeps the camera state in fields and mirrors each change into the device. SetView builds the
 * view matrix, UpdateProjection builds the projection and the fog, and SetTarget sets the world
 * translation. Each of these ends in UpdateMatrices, which rebuilds the screen conversions from
 * the stored matrices and the current viewport. The projection reads pitch and distance, so after
 * SetView the projection must be rebuilt with UpdateProjection to match.
 */
#include "gfx/CameraDevice.h"

#include <algorithm>
#include <cmath>

namespace banneret {

namespace {

float Radians(float degrees) {
    return degrees * static_cast<float>(kPi / 180.0);
}

} // namespace

CameraDevice::CameraDevice()
    : world(MatrixIdentity()), view(MatrixIdentity()), projection(MatrixIdentity()),
      screenFromWorld(MatrixIdentity()), worldFromScreen(MatrixIdentity()), billboard(MatrixIdentity()) {}

void CameraDevice::ApplyLight() {
    Light l;
    // White diffuse light with alpha 0, along the normalised direction, with (0, 0, -1) as
    // SafeNormalize's fallback.
    l.diffuse = Color4{1, 1, 1, 0};
    l.direction = SafeNormalize(lightDirection, glm::vec3(0, 0, -1));
    SetLight(l);
}

Result CameraDevice::ApplyCaps(const DeviceCaps& c) {
    // The base result is returned, but the scene states are set whether it failed or not.
    Result r = RenderDevice::ApplyCaps(c);
    SetRenderState(RenderState::Lighting, 1);
    SetRenderState(RenderState::Ambient, AmbientColor);
    ApplyLight();
    SetMaterial(material3D);
    LightEnable(true);
    SetView(450.0f, 30.0f);
    UpdateProjection(1.0f);
    return r;
}

Result CameraDevice::RestoreAfterReset() {
    Result r = RenderDevice::RestoreAfterReset();
    if (Failed(r))
        return r;
    // Sends the stored matrices again, so the scene returns to what it was before the reset.
    ApplyLight();
    SetTransform(TransformState::Projection, projection);
    SetTransform(TransformState::View, view);
    SetTransform(TransformState::World, world);
    return r;
}

Result CameraDevice::SetView(float dist, float degrees) {
    if (!IsFinite(dist) || !IsFinite(degrees) || !(dist > 0))
        return E_INVALIDARG;
    distance = dist;
    // Capped only from above: pitch 0 puts the eye straight above the target, and a negative pitch
    // tilts it towards -y.
    pitch = std::min(degrees, MaxPitch);
    float a = Radians(pitch);
    // Example: distance 450 and pitch 30 put the eye at (0, 225, about 389.7).
    eye = glm::vec3(0.0f, distance * std::sin(a), distance * std::cos(a));
    view = MatrixLookAtLH(eye, glm::vec3(0.0f), glm::vec3(0.0f, -1.0f, 0.0f));
    SetTransform(TransformState::View, view);
    UpdateMatrices();
    return S_OK;
}

Result CameraDevice::UpdateProjection(float aspect) {
    if (!IsFinite(aspect) || !(aspect > 0))
        return E_INVALIDARG;
    // Below 30 degrees the depth range of a 30-degree pitch is kept; the view keeps the real pitch.
    float effective = std::max(pitch, MinProjectionPitch);
    float s = std::fabs(std::sin(Radians(effective)));
    float zn = distance * (1.0f - s);
    // Example: distance 450 and pitch 30 give s 0.5, near 225, far 675, fog from 450 to 675 and a
    // depth factor of 1 / 900.
    float zf = distance * (1.0f + s);
    projection = MatrixPerspectiveFovLH(Radians(fieldOfView), aspect, zn, zf);
    // Everything beyond the target fades into the clear colour.
    SetFog(distance, zf);
    SetTransform(TransformState::Projection, projection);
    float product = (1.0f + 2.0f * s) * distance;
    depthFactor = product > 0 ? 1.0f / product : 0.01f;
    UpdateMatrices();
    return S_OK;
}

void CameraDevice::SetFieldOfView(float degrees) {
    // A non-finite value resets the field of view to the default 60.
    fieldOfView = IsFinite(degrees) ? std::clamp(degrees, MinFieldOfView, MaxFieldOfView) : 60.0f;
}

void CameraDevice::SetMaterials(const Material& model, const Material& bill) {
    material3D = model;
    billboardMaterial = bill;
}

void CameraDevice::SetTargetPlain(float x, float y, float z) {
    // Non-finite coordinates are ignored, which leaves the target and all matrices unchanged.
    if (!IsFinite(glm::vec3(x, y, z)))
        return;
    target = glm::vec3(x, y, z);
    world = MatrixTranslation(-x, -y, -z);
    SetTransform(TransformState::World, world);
    UpdateMatrices();
}

void CameraDevice::SetTarget(float x, float y, float z) {
    SetTargetPlain(x, y, z);
}

void CameraDevice::MoveTarget(float dx, float dy, float dz) {
    // Goes through SetTargetPlain, so an override of SetTarget is not called from here.
    SetTargetPlain(target.x + dx, target.y + dy, target.z + dz);
}

void CameraDevice::UpdateMatrices() {
    const Viewport& vp = GetViewport();
    Matrix m = MatrixMultiply(MatrixMultiply(world, view), projection);
    // With a zero-sized viewport the pixel step is skipped, and the matrix stays in projection
    // space.
    if (vp.width > 0 && vp.height > 0) {
        Matrix pixels = MatrixOrthoOffCenterLH(0.0f, static_cast<float>(vp.width),
                                               static_cast<float>(vp.height), 0.0f, vp.minZ, vp.maxZ);
        // Multiplying by the inverse of the pixel-to-clip ortho matrix turns clip coordinates into
        // back-buffer pixels, with y growing downwards.
        m = MatrixMultiply(m, MatrixInverse(pixels));
    }
    screenFromWorld = m;
    worldFromScreen = MatrixInverse(m);
    billboard = MatrixRotationX(-Radians(pitch));
}

glm::vec3 CameraDevice::WorldToScreen(const glm::vec3& point) const {
    return TransformCoord(point, screenFromWorld);
}

glm::vec3 CameraDevice::ScreenToGround(float px, float py, float height) const {
    glm::vec3 nearPoint = TransformCoord(glm::vec3(px, py, 0.0f), worldFromScreen);
    glm::vec3 farPoint = TransformCoord(glm::vec3(px, py, GetViewport().maxZ), worldFromScreen);
    // A ray with no change in z cannot reach another height, so the near point is returned.
    if (farPoint.z == nearPoint.z)
        return nearPoint;
    // The absolute value keeps t non-negative, so the result lies on the near-to-far side of the
    // ray.
    float t = std::fabs((height - nearPoint.z) / (farPoint.z - nearPoint.z));
    return nearPoint + t * (farPoint - nearPoint);
}

float CameraDevice::PixelsPerUnit(const glm::vec3& point) const {
    // Measured over one world unit along x, centred on the point.
    return WorldToScreen(point + glm::vec3(0.5f, 0, 0)).x - WorldToScreen(point - glm::vec3(0.5f, 0, 0)).x;
}

} // namespace banneret
