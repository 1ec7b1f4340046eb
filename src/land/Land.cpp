/*
 * Places poly models on the land mesh and answers where things may stand. PlacedObject builds a
 * world matrix and its inverse once, in its constructor, for footprint tests and drawing. Land
 * holds the objects in per-kind layers and draws the visible ones in RenderObjects. IsFree and
 * ReachablePoint test against the block and glass layers and the walkable rectangle from
 * SetupAttributeGrid. Loading, creation and object changes go through Changed, which moves the
 * revision and the change time; Reset moves only the revision.
 */
#include "land/Land.h"

#include <algorithm>
#include <cmath>

#include "core/JsonWriter.h"
#include "data/XmlNode.h"
#include "gfx/CameraDevice.h"
#include "gfx/PolyModelCache.h"
#include "gfx/RenderDevice.h"
#include "platform/GameClock.h"
#include "platform/InputState.h"

namespace banneret {

PlacedObject::PlacedObject(Ref<PolyModel> m, const glm::vec3& p, float s, float angleDegrees, float dir,
                           bool r, bool fog)
    : model(std::move(m)), position(p), scale(s > 0 ? s : 1.0f), rev(r), noneFog(fog),
      bounds2D(model ? model->Bounds2D() : std::array<float, 4>{0, 0, 0, 0}),
      radius(model ? model->Radius() : 0.0f) {
    // The matrix is built as scale, then a turn about x with degrees converted to radians, then a
    // turn about z by dir times pi, then the move to the position; dir 0.5 is a quarter turn.
    world = MatrixScaling(scale, scale, scale);
    world = MatrixMultiply(world, MatrixRotationX(static_cast<float>(angleDegrees * kPi / 180.0)));
    world = MatrixMultiply(world, MatrixRotationZ(static_cast<float>(dir * kPi)));
    world = MatrixMultiply(world, MatrixTranslation(position.x, position.y, position.z));
    inverse = MatrixInverse(world);
}

bool PlacedObject::Contains(const glm::vec3& point, float r) const {
    // The sphere test rejects far points before the matrix transform.
    if (glm::length(point - position) > radius * scale + r)
        return false;
    const glm::vec3 local = TransformCoord(point, inverse);
    // Local coordinates are unscaled, so the widening shrinks with scale: r 10 at scale 2 widens
    // the bounds by 5 model units; the tests are half-open.
    const float widen = r / scale;
    return bounds2D[0] - widen <= local.x && local.x < bounds2D[2] + widen &&
           bounds2D[1] - widen <= local.y && local.y < bounds2D[3] + widen;
}

const ModelBatch::Cache& PlacedObject::Unrolled() const {
    // The world matrix never changes after construction, so the copy made on first use stays
    // valid.
    if (!unrolled.filled && model)
        ModelBatch::Unroll(*model, world, unrolled);
    return unrolled;
}

Result PlacedObject::Draw(RenderDevice& device) const {
    if (!model)
        return S_FALSE;
    // The common case draws without touching render states.
    if (!noneFog && !rev)
        return model->DrawWorld(device, world, scale != 1.0f);
    RenderStateSaver fog(device, RenderState::FogEnable);
    RenderStateSaver depth(device, RenderState::ZEnable);
    RenderStateSaver lighting(device, RenderState::Lighting);
    RenderStateSaver cull(device, RenderState::CullMode);
    if (noneFog)
        device.SetRenderState(RenderState::FogEnable, 0);
    if (rev) {
        device.SetRenderState(RenderState::ZEnable, 0);
        device.SetRenderState(RenderState::Lighting, 0);
        device.SetRenderState(RenderState::CullMode, CullMode::None);
    }
    return model->DrawWorld(device, world, scale != 1.0f);
}

void Land::Reset() {
    // The revision moves here without Changed, so the change time stays as it was.
    LandMesh::Reset();
    ++revision;
    for (TerrainObjectLayer& layer : layers)
        layer.clear();
    attributes = AttributeGrid{};
}

Result Land::Open(const std::string& file) {
    const Result r = LandMesh::Open(file);
    if (Failed(r))
        return r;
    // A loaded file drops the previous land's objects; CreateFlat below leaves them.
    ClearObjects();
    SetupAttributeGrid();
    Changed();
    return r;
}

Result Land::CreateFlat(int32_t cellsPerRow, int32_t rows, float w, float h) {
    const Result r = LandMesh::CreateFlat(cellsPerRow, rows, w, h);
    if (Failed(r))
        return r;
    SetupAttributeGrid();
    Changed();
    return r;
}

void Land::SetupAttributeGrid() {
    // Example: cellHeight 32, trianglesPerRow 16 and rows 8 give x0 = y0 = 16, x1 = 32 * 8 = 256
    // and y1 = 256 - 16 = 240; trianglesPerRow / 2 uses integer division.
    const float h = mesh.cellHeight;
    attributes.trianglesPerRow = mesh.trianglesPerRow;
    attributes.rows = mesh.rows;
    attributes.cellSize = h;
    attributes.x0 = h / 2;
    attributes.y0 = h / 2;
    attributes.x1 = h * static_cast<float>(mesh.trianglesPerRow / 2);
    attributes.y1 = h * static_cast<float>(mesh.rows) - h / 2;
}

bool Land::HandleMouse(CameraDevice& device, InputState& input) {
    switch (input.kind) {
    case InputKind::RightPress:
        // The capture makes the following moves drag the camera until CaptureEnd.
        input.captureKind = InputKind::RightPress;
        input.captured = true;
        return true;
    case InputKind::Move: {
        if (!input.captured)
            return false;
        // a and b are the ground points under the previous and current cursor; moving the target
        // by a - b keeps the grabbed ground under the cursor, and the second move sets the
        // target's z to the ground height there.
        const glm::vec3 a =
            device.ScreenToGround(static_cast<float>(input.prevX), static_cast<float>(input.prevY), 0);
        const glm::vec3 b =
            device.ScreenToGround(static_cast<float>(input.x), static_cast<float>(input.y), 0);
        device.MoveTarget(a.x - b.x, a.y - b.y, 0);
        const glm::vec3 t = device.Target();
        device.MoveTarget(0, 0, HeightAt(t.x, t.y) - t.z);
        if (services.listenerMoved)
            services.listenerMoved(device.Target());
        return true;
    }
    case InputKind::CaptureEnd:
        input.captured = false;
        input.captureKind = InputKind::None;
        return true;
    default:
        return false;
    }
}

Result Land::Render(RenderDevice& device) {
    return DrawGround(device);
}

Result Land::RenderObjects(RenderDevice& device) {
    // The objects are placed in world space: what the view and the projection show of it is drawn.
    const ViewVolume view(MatrixMultiply(device.GetTransform(TransformState::View),
                                         device.GetTransform(TransformState::Projection)));
    objectBatch.Clear();
    ownDraws.clear();
    objectsDrawn = 0;
    // The glass layer is left out of this list, so it is never drawn.
    for (ObjectLayer layer : {ObjectLayer::Bridge, ObjectLayer::Block, ObjectLayer::Decoration})
        for (const Ref<PlacedObject>& object : layers[static_cast<size_t>(layer)]) {
            if (!object->Model() || view.Outside(object->Position(), object->Reach()))
                continue;
            ++objectsDrawn;
            if (object->Batched())
                objectBatch.Add(object->Unrolled());
            else
                ownDraws.push_back(object);
        }
    Result result = objectBatch.Draw(device);
    // S_FALSE from the batch is reported as S_OK; a failing own draw overwrites the result, so the
    // last failure is returned.
    if (result == S_FALSE)
        result = S_OK;
    // Held by reference: a handler may change the layers while an object draws.
    for (const Ref<PlacedObject>& object : ownDraws)
        if (Result r = object->Draw(device); Failed(r))
            result = r;
    // Clearing drops this frame's references once drawn.
    ownDraws.clear();
    return result;
}

bool Land::IsFree(const glm::vec3& point, float radius, float margin) const {
    for (ObjectLayer layer : {ObjectLayer::Block, ObjectLayer::Glass})
        for (const Ref<PlacedObject>& object : layers[static_cast<size_t>(layer)])
            if (object->Contains(point, radius))
                return false;
    // Example: x0 16 and margin 48 need point.x - 48 >= 16, so point.x >= 64; the upper bounds are
    // exclusive.
    return attributes.x0 <= point.x - margin && attributes.y0 <= point.y - margin &&
           point.x + margin < attributes.x1 && point.y + margin < attributes.y1;
}

glm::vec3 Land::ReachablePoint(const glm::vec3& target, const glm::vec3& start, float radius) const {
    glm::vec3 result = target;
    const glm::vec3 d = target - start;
    const float length = glm::length(d);
    if (length > 0 && IsFinite(length)) {
        const glm::vec3 step = d * (ReachStep / length);
        glm::vec3 current = start;
        // Example: length 40 tests points 16 and 32 along the way; if both are free the target
        // itself is returned, its last 8 units untested. Zero or non-finite lengths skip the walk
        // and give the target.
        for (float walked = 0; walked + ReachStep <= length; walked += ReachStep) {
            const glm::vec3 next = current + step;
            if (!IsFree(next, radius, ReachMargin)) {
                result = current;
                break;
            }
            current = next;
        }
    }
    // z always comes from the ground, whatever the target's z was.
    result.z = HeightAt(result.x, result.y);
    return result;
}

bool Land::AddObject(const XmlNode& element) {
    const std::string type = element.GetAttrString("type");
    const glm::vec3 at(element.GetAttrFloat("x"), element.GetAttrFloat("y"), 0.0f);
    // A delete matches footprints at x, y with the given z; no model is looked up.
    if (type == "delete") {
        glm::vec3 p = at;
        p.z = element.GetAttrFloat("z");
        return RemoveObjectsAt(p) > 0;
    }
    // Any type not listed, including a missing one, becomes a decoration.
    ObjectLayer layer = ObjectLayer::Decoration;
    if (type == "block")
        layer = ObjectLayer::Block;
    else if (type == "glass")
        layer = ObjectLayer::Glass;
    else if (type == "bridge")
        layer = ObjectLayer::Bridge;
    Ref<PolyModel> model = services.models ? services.models->Get(element.GetAttrString("name")) : nullptr;
    if (!model)
        return false;
    // The z attribute is a height above the ground at x, y.
    const glm::vec3 position(at.x, at.y, HeightAt(at.x, at.y) + element.GetAttrFloat("z"));
    layers[static_cast<size_t>(layer)].push_back(MakeRef<PlacedObject>(
        model, position, element.GetAttrFloat("scale"), element.GetAttrFloat("angle"),
        element.GetAttrFloat("dir"), element.GetAttrInt("rev") != 0, element.GetAttrInt("nonefog") != 0));
    Changed();
    return true;
}

Ref<PlacedObject> Land::AddObject(const Ref<PolyModel>& model, const glm::vec3& position, float scale,
                                  float dir, ObjectLayer layer) {
    // Count is no real layer and is rejected.
    if (!model || layer == ObjectLayer::Count)
        return nullptr;
    Ref<PlacedObject> object = MakeRef<PlacedObject>(model, position, scale, 0.0f, dir, false, false);
    layers[static_cast<size_t>(layer)].push_back(object);
    Changed();
    return object;
}

int32_t Land::RemoveObjectsAt(const glm::vec3& point) {
    int32_t removed = 0;
    for (TerrainObjectLayer& layer : layers) {
        const size_t before = layer.size();
        // A zero radius tests the bare footprint; matching objects are removed from every layer.
        std::erase_if(layer, [&](const Ref<PlacedObject>& o) { return o->Contains(point, 0.0f); });
        removed += static_cast<int32_t>(before - layer.size());
    }
    if (removed > 0)
        Changed();
    return removed;
}

int32_t Land::RemoveObject(const PlacedObject* object) {
    for (TerrainObjectLayer& layer : layers) {
        // Objects match by address; only the first match is removed.
        auto it = std::find_if(layer.begin(), layer.end(),
                               [&](const Ref<PlacedObject>& o) { return o.Get() == object; });
        if (it != layer.end()) {
            layer.erase(it);
            Changed();
            return 1;
        }
    }
    return 0;
}

void Land::ClearObjects() {
    bool any = false;
    for (TerrainObjectLayer& layer : layers) {
        any = any || !layer.empty();
        layer.clear();
    }
    // Changed runs only when something was removed, so clearing an empty land keeps its revision.
    if (any)
        Changed();
}

int32_t Land::ObjectCount() const {
    size_t n = 0;
    for (const TerrainObjectLayer& layer : layers)
        n += layer.size();
    return static_cast<int32_t>(n);
}

void Land::WriteDump(JsonWriter& json) const {
    json.BeginObject();
    if (!Empty()) {
        json.Key("path");
        json.String(path);
        json.Key("cells");
        json.Int(CellsPerRow());
        json.Key("rows");
        json.Int(Rows());
        json.Key("cell_size");
        json.Number(CellHeight());
        json.Key("objects");
        json.Int(ObjectCount());
    }
    json.EndObject();
}

bool Land::ChangedRecently(double since) const {
    // Before any change lastChange is -1e300, so this is false for any later `since`.
    return lastChange > since && Now() - lastChange < RecentChangeMs;
}

void Land::Changed() {
    ++revision;
    lastChange = Now();
}

double Land::Now() const {
    // Without a clock every change is stamped 0.
    return services.clock ? services.clock->Now() : 0.0;
}

} // namespace banneret
