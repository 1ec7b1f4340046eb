#pragma once
// A rectangle of a texture, as the caches hand it out: the record carries its own reference to the
// texture, so a cache cleared meanwhile cannot free what it shows.
#include <cstdint>

#include "core/RefCounted.h"
#include "gfx/DeviceTexture.h"

namespace banneret {

struct TextureRegion {
    int32_t x = 0, y = 0, w = 0, h = 0;
    Ref<DeviceTexture> texture;

    // All zero with no texture.
    bool Empty() const { return !texture; }
};

// A named plane of a plane list: its rectangle, the placement offset and rotation (half turns) used
// when it is drawn, and the texture of the file it came from.
struct PlaneDef {
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t px = 0, py = 0;
    float a = 0.0f;
    Ref<DeviceTexture> texture;

    bool Empty() const { return !texture; }
};

} // namespace banneret
