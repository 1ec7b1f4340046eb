#pragma once
// The land of a scene: the mesh, the walkable rectangle, and the terrain objects in four layers.
//
// Terrain objects are poly models placed on the ground:
//   block       drawn, blocks movement
//   glass       never drawn, blocks movement (an invisible wall)
//   decoration  drawn, does not block
//   bridge      drawn, does not block
// An object's footprint is the model's 2D bounds in model space, within its radius of its position,
// both widened by the radius of whatever asks.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/RefCounted.h"
#include "gfx/ModelBatch.h"
#include "gfx/PolyModel.h"
#include "land/LandMesh.h"

namespace banneret {

class JsonWriter;
class XmlNode;

class PlacedObject final : public RefCounted {
public:
    // A model at `position` (its z the final height), scaled (<= 0 means 1), turned about x by
    // `angleDegrees` and about z by `dir` half turns.
    PlacedObject(Ref<PolyModel> model, const glm::vec3& position, float scale, float angleDegrees, float dir,
                 bool rev, bool noneFog);

    // Whether `point` lies in the footprint widened by `r`.
    bool Contains(const glm::vec3& point, float r) const;
    Result Draw(RenderDevice& device) const;
    // Whether the object draws with the land's objects in one batch (not "rev" or "nonefog").
    bool Batched() const { return !rev && !noneFog; }
    // The model's triangles in world space, unrolled at the first use.
    const ModelBatch::Cache& Unrolled() const;
    // The sphere about the position that holds the whole model.
    float Reach() const { return radius * scale; }

    const Ref<PolyModel>& Model() const { return model; }
    const glm::vec3& Position() const { return position; }
    float Scale() const { return scale; }
    const Matrix& World() const { return world; }
    bool Rev() const { return rev; }
    bool NoneFog() const { return noneFog; }

private:
    Ref<PolyModel> model;
    glm::vec3 position;
    float scale;
    Matrix world;
    Matrix inverse;
    bool rev;
    bool noneFog;
    std::array<float, 4> bounds2D;
    float radius;
    mutable ModelBatch::Cache unrolled;
};

using TerrainObjectLayer = std::vector<Ref<PlacedObject>>;

enum class ObjectLayer : int32_t { Block = 0, Glass = 1, Decoration = 2, Bridge = 3, Count = 4 };

// The walkable area: x0 <= x < x1, y0 <= y < y1.
struct AttributeGrid {
    int32_t trianglesPerRow = 0;
    int32_t rows = 0;
    float cellSize = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class Land : public LandMesh {
public:
    static constexpr double RecentChangeMs = 500.0;
    static constexpr float ReachStep = 16.0f;
    static constexpr float ReachMargin = 48.0f;

    // + the object layers.
    void Reset() override;
    // + the walkable area and the time of the change.
    Result Open(const std::string& path) override;
    Result CreateFlat(int32_t cellsPerRow, int32_t rows, float w, float h) override;
    // The camera drag with the right button: the ground follows the cursor.
    bool HandleMouse(CameraDevice& device, InputState& input) override;
    // The ground, lit and fogged, one draw per land type.
    Result Render(RenderDevice& device) override;
    // The bridge, block and decoration layers; the glass layer is never drawn. Objects out of the
    // view are skipped; the others draw in one batch (few draws for the whole land), except the
    // "rev" and "nonefog" ones, which draw on their own with their states.
    Result RenderObjects(RenderDevice& device) override;
    // How many objects the last RenderObjects drew.
    size_t ObjectsDrawn() const { return objectsDrawn; }

    // Sets up the walkable area from the grid (after a load or a creation).
    void SetupAttributeGrid();
    const AttributeGrid& Attributes() const { return attributes; }

    // False when a block or glass object's footprint widened by `radius` holds the point; else true
    // exactly when the point lies in the walkable area shrunk by `margin` on every side.
    bool IsFree(const glm::vec3& point, float radius, float margin) const;
    // Walks from `start` towards `target` in steps of 16 and returns the last point before one that
    // is not free (radius, margin 48), or the target; z is the ground's height there.
    glm::vec3 ReachablePoint(const glm::vec3& target, const glm::vec3& start, float radius) const;

    // From the element of the "Poly" command: "type" (block, glass, bridge, delete, anything else a
    // decoration), "name", "x", "y", "z" (above the ground), "scale", "angle", "dir", "rev",
    // "nonefog". False for an unknown model, or a "delete" that removed nothing.
    bool AddObject(const XmlNode& element);
    // A decoration from code.
    Ref<PlacedObject> AddObject(const Ref<PolyModel>& model, const glm::vec3& position, float scale = 1.0f,
                                float dir = 0.0f, ObjectLayer layer = ObjectLayer::Decoration);
    // Removes, from every layer, each object whose footprint holds the point; the count removed.
    int32_t RemoveObjectsAt(const glm::vec3& point);
    // Removes one object; 1 when it was there, else 0.
    int32_t RemoveObject(const PlacedObject* object);
    // Removes every object.
    void ClearObjects();
    const TerrainObjectLayer& Layer(ObjectLayer layer) const { return layers[static_cast<size_t>(layer)]; }
    int32_t ObjectCount() const;

    // {path, cells, rows, cell_size, objects} for the state dump; {} for an empty land.
    void WriteDump(JsonWriter& json) const;

    // True when the last load or object change came after `since` and less than 500 ms ago.
    bool ChangedRecently(double since) const;
    double LastChange() const { return lastChange; }
    // Counts every change of the mesh or the objects (caches built over the land compare it).
    uint64_t Revision() const { return revision; }

protected:
    void Changed();
    double Now() const;

    AttributeGrid attributes;
    std::array<TerrainObjectLayer, static_cast<size_t>(ObjectLayer::Count)> layers;
    double lastChange = -1.0e300;
    uint64_t revision = 0;
    ModelBatch objectBatch;
    std::vector<Ref<PlacedObject>> ownDraws; // reused every frame
    size_t objectsDrawn = 0;
};

} // namespace banneret
