#pragma once
// Many placed poly models drawn with few draws. Each model's parts are moved into world space by the
// model's world matrix on the CPU and appended, as indexed triangle (or line) lists, to one list per
// texture, material and shading (a list holds at most 65536 vertices; more start another); Draw then
// sends one draw a list with the identity world transform. Triangles keep the vertex order of the
// model's own primitives, so flat shading takes the same vertex's normal as a draw of the model itself.
//
// Models that stay where they are (terrain objects) unroll once into a ModelBatch::Cache and are
// appended from it every frame; moving models (attack effects) are unrolled as they are added.
#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/DeviceTexture.h"
#include "gfx/DisplaySettings.h"
#include "gfx/PolyModel.h"

namespace banneret {

class RenderDevice;

// The six planes of what a view-projection matrix shows; a sphere wholly outside one is not seen.
class ViewVolume {
public:
    explicit ViewVolume(const Matrix& viewProjection);
    bool Outside(const glm::vec3& centre, float radius) const;

private:
    glm::vec4 planes[6];
};

class ModelBatch {
public:
    // What the lists are drawn with.
    struct Key {
        DeviceTexture* texture = nullptr;
        bool hasMaterial = false;
        Material material;
        bool smooth = false;
        bool lines = false;
        bool operator==(const Key& o) const {
            return texture == o.texture && hasMaterial == o.hasMaterial &&
                   (!hasMaterial || material == o.material) && smooth == o.smooth && lines == o.lines;
        }
    };
    struct List {
        Key key;
        std::vector<PolyVertex> vertices;
        std::vector<uint16_t> indices; // three a triangle, or two a line
    };
    // The unrolled parts of one placed model, in world space.
    struct Cache {
        std::vector<List> lists;
        bool filled = false;
    };

    // Unrolls `model` moved by `world` (normals turned by it and made unit length) into `out`.
    static void Unroll(const PolyModel& model, const Matrix& world, Cache& out);

    void Clear();
    // Appends `model` placed by `world`.
    void Add(const PolyModel& model, const Matrix& world);
    // Appends an unrolled model.
    void Add(const Cache& cache);
    // One draw a list, with the world transform the identity; the device's world transform,
    // material, texture and shade mode are restored. S_FALSE when there was nothing to draw.
    Result Draw(RenderDevice& device) const;

    size_t ListCount() const { return used; }
    size_t VertexCount() const;

private:
    // A list of `key` with room for `vertices` more.
    List& ListFor(const Key& key, size_t vertices);

    std::vector<List> lists; // the first `used` hold this frame's vertices; the rest keep capacity
    size_t used = 0;
    Cache scratch;
};

} // namespace banneret
