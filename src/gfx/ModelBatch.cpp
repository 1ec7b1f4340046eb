/*
 * Collects placed poly models into a few indexed vertex lists, and culls spheres against a view
 * volume. Unroll turns each part of a model into world-space vertices and 16-bit indices, grouped
 * by Key into a Cache. Add appends a cache's lists to the batch's own lists and offsets the
 * indices. Draw issues one draw per list. Clear keeps every list's storage, so a batch that is
 * refilled each frame reuses its allocations.
 */
#include "gfx/ModelBatch.h"

#include <cmath>

#include "gfx/RenderDevice.h"

namespace banneret {

// Adding column j to column 3, or subtracting it, bounds clip coordinate j from both sides. For
// example, planes[1] = column 3 - column 0 is w - x, which is at least 0 when x <= w.
ViewVolume::ViewVolume(const Matrix& m) {
    // Clip coordinate j of a point v is dot((v, 1), column j); each plane keeps -w <= x, y, z <= w.
    glm::vec4 column[4];
    for (int j = 0; j < 4; ++j)
        column[j] = {m[0][j], m[1][j], m[2][j], m[3][j]};
    planes[0] = column[3] + column[0];
    planes[1] = column[3] - column[0];
    planes[2] = column[3] + column[1];
    planes[3] = column[3] - column[1];
    planes[4] = column[3] + column[2];
    planes[5] = column[3] - column[2];
    // A unit-length (a, b, c) turns the plane equation into a distance in world units, which
    // Outside compares with a radius.
    for (glm::vec4& p : planes) {
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (length > 0 && std::isfinite(length))
            p /= length;
    }
}

// With a unit plane x >= 0, a centre at x = -3 is outside for radius 2 (-3 < -2) but is kept for
// radius 4.
bool ViewVolume::Outside(const glm::vec3& c, float radius) const {
    for (const glm::vec4& p : planes)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius)
            return true;
    return false;
}

namespace {

// The normal is made unit length again because a scaling world matrix would change its length, and
// so the lighting.
PolyVertex Moved(const PolyVertex& v, const Matrix& world) {
    const glm::vec3 p = TransformCoord({v.x, v.y, v.z}, world);
    glm::vec3 n = TransformNormal({v.nx, v.ny, v.nz}, world);
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0 && std::isfinite(length))
        n /= length;
    return {p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v};
}

constexpr size_t MaxListVertices = 65536; // 16-bit indices

bool HasRoom(const ModelBatch::List& l, size_t vertices) {
    return l.vertices.size() + vertices <= MaxListVertices;
}

// A part is never split across lists. Two parts of 40000 vertices with one key end up in two
// lists, since 80000 exceeds 65536.
ModelBatch::List& ListIn(std::vector<ModelBatch::List>& lists, const ModelBatch::Key& key, size_t vertices) {
    for (ModelBatch::List& l : lists)
        if (l.key == key && HasRoom(l, vertices))
            return l;
    lists.push_back({key, {}, {}});
    return lists.back();
}

} // namespace

void ModelBatch::Unroll(const PolyModel& model, const Matrix& world, Cache& out) {
    for (List& l : out.lists) {
        l.vertices.clear();
        l.indices.clear();
    }
    out.filled = true;
    for (const PolyPart& part : model.Parts()) {
        const uint32_t primitives = part.PrimitiveCount();
        if (primitives == 0)
            continue;
        Key key;
        key.texture = part.texture ? part.texture.Get() : model.Texture();
        key.hasMaterial = model.HasMaterial();
        if (key.hasMaterial)
            key.material = model.GetMaterial();
        key.smooth = part.smooth;
        key.lines = part.kind == PolyPart::Wire;
        const std::vector<PolyVertex>& in = part.vertices;
        if (in.size() > MaxListVertices)
            continue;
        List& list = ListIn(out.lists, key, in.size());
        const size_t base = list.vertices.size();
        for (const PolyVertex& p : in)
            list.vertices.push_back(Moved(p, world));
        auto put = [&](size_t i) { list.indices.push_back(static_cast<uint16_t>(base + i)); };
        switch (part.kind) {
        case PolyPart::Fan:
            // For 5 vertices this gives (0,1,2), (0,2,3), (0,3,4).
            for (size_t i = 2; i < in.size(); ++i) {
                put(0);
                put(i - 1);
                put(i);
            }
            break;
        case PolyPart::Strip:
            // Every other triangle of a strip is wound the other way round, as the strip draws it.
            for (size_t i = 2; i < in.size(); ++i) {
                // i = 2 gives (0,1,2), i = 3 gives (2,1,3) and i = 4 gives (2,3,4): the odd
                // triangles swap their first two vertices.
                put(i % 2 ? i - 1 : i - 2);
                put(i % 2 ? i - 2 : i - 1);
                put(i);
            }
            break;
        case PolyPart::Wire:
            // The line strip becomes separate lines (i - 1, i), n - 1 of them.
            for (size_t i = 1; i < in.size(); ++i) {
                put(i - 1);
                put(i);
            }
            break;
        case PolyPart::Indexed:
            for (const auto& t : part.triangles)
                if (t[0] < in.size() && t[1] < in.size() && t[2] < in.size()) {
                    put(t[0]);
                    put(t[1]);
                    put(t[2]);
                }
            break;
        default:
            break;
        }
    }
    // Lists that got no indices are dropped here. This includes lists kept from an earlier unroll
    // whose key no longer occurs.
    std::erase_if(out.lists, [](const List& l) { return l.indices.empty(); });
}

void ModelBatch::Clear() {
    for (size_t i = 0; i < used; ++i) {
        lists[i].vertices.clear();
        lists[i].indices.clear();
    }
    used = 0;
}

ModelBatch::List& ModelBatch::ListFor(const Key& key, size_t vertices) {
    for (size_t i = 0; i < used; ++i)
        if (lists[i].key == key && HasRoom(lists[i], vertices))
            return lists[i];
    // A slot is appended only when all slots are in use. Otherwise the next unused list, with its
    // old capacity, is given the new key and emptied.
    if (used == lists.size())
        lists.push_back({});
    List& l = lists[used++];
    l.key = key;
    l.vertices.clear();
    l.indices.clear();
    return l;
}

void ModelBatch::Add(const PolyModel& model, const Matrix& world) {
    Unroll(model, world, scratch);
    Add(scratch);
}

void ModelBatch::Add(const Cache& cache) {
    for (const List& l : cache.lists) {
        // ListFor has checked that there is room for all of l's vertices, so base + i never passes
        // 65535.
        List& to = ListFor(l.key, l.vertices.size());
        const auto base = static_cast<uint16_t>(to.vertices.size());
        to.vertices.insert(to.vertices.end(), l.vertices.begin(), l.vertices.end());
        for (uint16_t i : l.indices)
            to.indices.push_back(static_cast<uint16_t>(base + i));
    }
}

size_t ModelBatch::VertexCount() const {
    size_t n = 0;
    for (size_t i = 0; i < used; ++i)
        n += lists[i].vertices.size();
    return n;
}

Result ModelBatch::Draw(RenderDevice& device) const {
    if (VertexCount() == 0)
        return S_FALSE;
    TransformSaver keepWorld(device, TransformState::World);
    RenderStateSaver keepShade(device, RenderState::ShadeMode);
    // Normalizing normals is not needed here: Unroll already made each normal unit length, and the
    // world transform is the identity.
    RenderStateSaver keepNormalize(device, RenderState::NormalizeNormals, 0);
    Ref<DeviceTexture> keepTexture(device.GetTexture());
    const Material keepMaterial = device.GetMaterial();
    device.SetTransform(TransformState::World, MatrixIdentity());
    Result result = S_OK;
    for (size_t i = 0; i < used; ++i) {
        const List& l = lists[i];
        if (l.indices.empty())
            continue;
        device.SetTexture(l.key.texture);
        device.SetMaterial(l.key.hasMaterial ? l.key.material : keepMaterial);
        device.SetRenderState(RenderState::ShadeMode, l.key.smooth ? ShadeMode::Gouraud : ShadeMode::Flat);
        device.SetVertexFormat(PolyModel::Fvf);
        // 12 indices make 4 triangles, or 6 lines.
        const auto count = static_cast<uint32_t>(l.indices.size() / (l.key.lines ? 2 : 3));
        const Result r =
            device.DrawIndexedPrimitiveUP(l.key.lines ? PrimitiveType::LineList : PrimitiveType::TriangleList,
                                          static_cast<uint32_t>(l.vertices.size()), count, l.indices.data(),
                                          l.vertices.data(), sizeof(PolyVertex));
        // One failed list does not stop the others; the last failure is returned.
        if (Failed(r))
            result = r;
    }
    device.SetMaterial(keepMaterial);
    device.SetTexture(keepTexture.Get());
    return result;
}

} // namespace banneret
