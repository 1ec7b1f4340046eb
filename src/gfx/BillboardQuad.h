#pragma once
// A plane stood up in the 3D scene: four vertices around the plane's bottom centre with the plane's
// rectangle of its texture. Negative sizes mirror (w) or flip (h) the picture; `a` turns it by half
// turns about the bottom centre; px, py shift it after the turn. The world view places it with its
// world transform and draws it like a canvas quad.
#include <array>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/Canvas.h"
#include "gfx/TextureRegion.h"

namespace banneret {

class RenderDevice;
class Texture;

struct BillboardQuad {
    std::array<QuadVertex, 4> vertices{}; // fan order: top left, top right, bottom right, bottom left
    Ref<DeviceTexture> texture;

    // Fills the quad from the plane and the texture its coordinates refer to (the texture's image
    // size divides x, y, w, h).
    void Build(const PlaneDef& plane, const Texture& tex);
    // The same with the plane's own texture.
    void Build(const PlaneDef& plane);
    // Draws with the device's current transforms and states. S_FALSE without a texture.
    Result Draw(RenderDevice& device) const;
};

} // namespace banneret
