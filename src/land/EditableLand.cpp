/*
 * Adds the map editor to the land: the current tool, chosen by SetTool, SelectChip or
 * SelectHeight, decides what a mouse event on the picked triangle does. HandleMouse passes every
 * event the editor does not consume on to Land's camera drag. Land types change through
 * ChangeTypes, which keeps the triangle groups in step. Heights change through RaiseVertex or
 * SetHeights, which recompute planes and normals using vertex-to-triangle lists that are built
 * lazily and cached. The tool edits end in Changed, so the revision and the change time move.
 */
#include "land/EditableLand.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_set>

#include "core/Number.h"
#include "core/Random.h"
#include "core/SlashList.h"
#include "game/SystemMessageSink.h"
#include "gfx/CameraDevice.h"
#include "gfx/RenderDevice.h"
#include "gfx/TextureCache.h"
#include "platform/InputState.h"

namespace banneret {

// Dropping vertexTriangles makes VertexTriangles rebuild for whatever mesh comes next; picked -1
// hides the cursor triangle in Render.
void EditableLand::Reset() {
    Land::Reset();
    picked = -1;
    vertexTriangles.clear();
}

Result EditableLand::Open(const std::string& text) {
    // Any occurrence of ".lnd" counts, so "Land/Hill.lnd" loads a file while "Hill/16/8" builds a
    // flat land; the cached lists are cleared only when the load succeeded.
    if (text.find(".lnd") != std::string::npos) {
        const Result r = Land::Open(text);
        if (Succeeded(r))
            vertexTriangles.clear();
        return r;
    }
    const std::vector<std::string_view> parts = SplitSlash(text);
    if (parts.size() < 3 || text.empty())
        return E_INVALIDARG;
    // Example: "Hill/16/8/32" gives cells 16, rows 8, w 32 and h 0; a missing w or h reaches
    // CreateFlat as 0.
    const int32_t cells = LeadingInt(parts[1]);
    const int32_t rows = LeadingInt(parts[2]);
    const float w = parts.size() > 3 ? LeadingFloat(parts[3]) : 0.0f;
    const float h = parts.size() > 4 ? LeadingFloat(parts[4]) : 0.0f;
    const Result r = CreateFlat(cells, rows, w, h);
    if (Failed(r))
        return r;
    // The path is set only after CreateFlat succeeded; "Hill/16/8" gives "Land/Hill.lnd".
    path = "Land/" + std::string(parts[0]) + ".lnd";
    return r;
}

Result EditableLand::Save(const std::string& target) {
    const Result r = WriteFile(target);
    if (Failed(r))
        return r;
    // The message shows only when the write succeeded.
    ShowSystemMessage("save");
    return r;
}

void EditableLand::SelectChip(int32_t type, const std::string& name) {
    tool = Chip;
    // The type is clamped to 0..255, so 300 becomes 255 and -1 becomes 0; type 0 makes ApplyChip
    // and PaintFill do nothing.
    chipType = static_cast<int16_t>(std::clamp(type, 0, 255));
    chipName = name.empty() ? TypeName(chipType) : name;
}

void EditableLand::SelectHeight() {
    tool = Height;
    // With heightRemembered false a drag does nothing until a press over the land remembers a
    // height.
    rememberedHeight = 0.0f;
    heightRemembered = false;
}

void EditableLand::RandomHeights(int32_t n, int32_t m) {
    if (mesh.vertices.empty())
        return;
    // With n 3 and m 5, count is 3 plus Rand() % 3, so 3 to 5; when m <= n it is exactly n, and a
    // count <= 0 raises nothing. Vertices are drawn with repetition, so one can be raised twice.
    int32_t count = n + (m > n ? Rand() % (m - n + 1) : 0);
    const auto vertexCount = static_cast<int32_t>(mesh.vertices.size());
    for (int32_t k = 0; k < count; ++k) {
        const int32_t v = Rand() % vertexCount;
        // Rand() % 5 times HeightStep gives 0, 6, 12, 18 or 24; the slope limit is not applied
        // here.
        mesh.vertices[static_cast<size_t>(v)].z += static_cast<float>(Rand() % 5) * HeightStep;
    }
    RecomputeNormals();
}

bool EditableLand::ApplyChip(int32_t t) {
    if (chipType == 0 || t < 0 || t >= TriangleCount())
        return false;
    ChangeTypes({t}, chipType, chipName);
    return true;
}

std::vector<int32_t> EditableLand::Neighbours(int32_t t) const {
    std::vector<int32_t> out;
    const int32_t perRow = mesh.trianglesPerRow;
    if (t < 0 || t >= TriangleCount() || perRow <= 0)
        return out;
    const int32_t row = t / perRow, col = t % perRow;
    // Along an even row the triangles lie in number order; along an odd row each cell's pair lies
    // the other way round (2j + 1 left of 2j).
    const int32_t left = row % 2 == 0 ? col - 1 : col % 2 == 0 ? col + 1 : col - 3;
    const int32_t right = row % 2 == 0 ? col + 1 : col % 2 == 0 ? col + 3 : col - 1;
    for (int32_t c : {left, right})
        if (c >= 0 && c < perRow)
            out.push_back(row * perRow + c);
    // In every row an even column has its flat edge on the row above and an odd one on the row
    // below; the triangle across it is one column over, since the rows are shifted half a cell.
    if (col % 2 == 0) {
        // Example with perRow 8: t 10 (row 1, col 2) reaches 3 across its flat edge; t 11 (col 3)
        // reaches 18 when a row below exists.
        if (row > 0)
            out.push_back(t - perRow + 1);
    } else if (row < mesh.rows - 1) {
        out.push_back(t + perRow - 1);
    }
    return out;
}

int32_t EditableLand::PaintFill(int32_t start) {
    if (chipType == 0 || start < 0 || start >= TriangleCount())
        return 0;
    // The fill spreads over the start's current type; when that already is the chip type there is
    // nothing to change, which also keeps a second click from refilling its own result.
    const int16_t old = mesh.types[static_cast<size_t>(start)];
    if (old == chipType)
        return 0;
    std::vector<bool> visited(mesh.types.size(), false);
    std::vector<int32_t> fill;
    std::deque<int32_t> open{start};
    // A triangle is marked when queued, not when taken, so none is queued twice and fill holds
    // each triangle once.
    visited[static_cast<size_t>(start)] = true;
    while (!open.empty()) {
        const int32_t t = open.front();
        open.pop_front();
        fill.push_back(t);
        for (int32_t n : Neighbours(t)) {
            if (visited[static_cast<size_t>(n)] || mesh.types[static_cast<size_t>(n)] != old)
                continue;
            visited[static_cast<size_t>(n)] = true;
            open.push_back(n);
        }
    }
    // The whole region goes through one ChangeTypes call, so the groups are rewritten and the
    // revision moves once.
    ChangeTypes(fill, chipType, chipName);
    return static_cast<int32_t>(fill.size());
}

void EditableLand::ChangeTypes(const std::vector<int32_t>& triangles, int16_t type, const std::string& name) {
    // A triangle is identified by its three 16-bit vertex indices in order: t[0] from bit 32 up,
    // t[1] in bits 16..31, t[2] in bits 0..15.
    auto key = [](const LandTriangle& t) {
        return (uint64_t{t[0]} << 32) | (uint64_t{t[1]} << 16) | uint64_t{t[2]};
    };
    std::unordered_set<uint64_t> moving;
    for (int32_t t : triangles) {
        mesh.types[static_cast<size_t>(t)] = type;
        moving.insert(key(mesh.triangles[static_cast<size_t>(t)]));
    }
    // Every group loses the moving triangles and a group left empty is erased; erase returns the
    // next iterator, so the walk goes on.
    for (auto it = mesh.groups.begin(); it != mesh.groups.end();) {
        std::erase_if(it->second.triangles, [&](const LandTriangle& t) { return moving.count(key(t)) != 0; });
        it = it->second.triangles.empty() ? mesh.groups.erase(it) : std::next(it);
    }
    // operator[] creates the named group when it is missing; the triangles were removed from it
    // above, so a triangle already in it is not held twice.
    LandGroup& group = mesh.groups[name];
    for (int32_t t : triangles)
        group.triangles.push_back(mesh.triangles[static_cast<size_t>(t)]);
    GroupsChanged();
    Changed();
}

Result EditableLand::SetHeights(const std::vector<float>& heights) {
    if (heights.size() != mesh.vertices.size())
        return E_INVALIDARG;
    // Every height is checked before any is written, so rejected input leaves the mesh as it was.
    for (float z : heights)
        if (!IsFinite(z))
            return E_INVALIDARG;
    for (size_t i = 0; i < heights.size(); ++i)
        mesh.vertices[i].z = heights[i];
    RecomputeNormals();
    Changed();
    return S_OK;
}

const std::vector<std::vector<int32_t>>& EditableLand::VertexTriangles() {
    // The lists are rebuilt whenever their count differs from the vertex count; each lists the
    // triangles using that vertex, in triangle order.
    if (vertexTriangles.size() != mesh.vertices.size()) {
        vertexTriangles.assign(mesh.vertices.size(), {});
        for (size_t t = 0; t < mesh.triangles.size(); ++t)
            for (uint16_t i : mesh.triangles[t])
                vertexTriangles[i].push_back(static_cast<int32_t>(t));
    }
    return vertexTriangles;
}

void EditableLand::RecomputeAround(int32_t v) {
    const auto& around = VertexTriangles();
    std::vector<int32_t> touched;
    for (int32_t t : around[static_cast<size_t>(v)]) {
        // All planes around v are redone first, because each corner's normal below reads the
        // planes of every triangle around that corner.
        RecomputePlane(t);
        for (uint16_t i : mesh.triangles[static_cast<size_t>(t)])
            touched.push_back(i);
    }
    // A corner shared by several of these triangles is listed once per triangle and recomputed
    // each time to the same result.
    for (int32_t i : touched) {
        glm::vec3 sum(0.0f);
        for (int32_t t : around[static_cast<size_t>(i)])
            sum += glm::vec3(mesh.planes[static_cast<size_t>(t)]);
        // The normal is the normalized sum of the planes' first three components, with (0, -1, 0)
        // passed as the fallback.
        const glm::vec3 n = SafeNormalize(sum, glm::vec3(0, -1, 0));
        LandVertex& vertex = mesh.vertices[static_cast<size_t>(i)];
        vertex.nx = n.x;
        vertex.ny = n.y;
        vertex.nz = n.z;
    }
    VerticesChanged();
}

void EditableLand::RaiseVertex(int32_t v, float delta) {
    // Out-of-range vertices and NaN or infinite deltas are ignored before anything changes.
    if (v < 0 || v >= VertexCount() || !IsFinite(delta))
        return;
    // The reference stays valid through RecomputeAround, since the vertex count does not change
    // and the lists are not rebuilt.
    const auto& around = VertexTriangles();
    mesh.vertices[static_cast<size_t>(v)].z += delta;
    RecomputeAround(v);
    // Each moved vertex pulls its neighbours to within the slope limit of itself, and those pull
    // theirs: every pull is smaller than the one before by the limit, so the spread ends.
    std::deque<int32_t> work{v};
    std::vector<int32_t> neighbours;
    while (!work.empty()) {
        const int32_t vertex = work.front();
        work.pop_front();
        const float z = mesh.vertices[static_cast<size_t>(vertex)].z;
        neighbours.clear();
        for (int32_t t : around[static_cast<size_t>(vertex)])
            for (uint16_t n : mesh.triangles[static_cast<size_t>(t)])
                if (n != vertex && std::find(neighbours.begin(), neighbours.end(), n) == neighbours.end())
                    neighbours.push_back(n);
        for (int32_t n : neighbours) {
            float& nz = mesh.vertices[static_cast<size_t>(n)].z;
            // Example with MaxSlope 48: v raised from 0 to 100 pulls a neighbour at 0 up to 52,
            // which pulls its own neighbour at 0 up to 4; a neighbour within 48 is left alone and
            // not queued.
            if (nz - z > MaxSlope)
                nz = z + MaxSlope;
            else if (nz - z < -MaxSlope)
                nz = z - MaxSlope;
            else
                continue;
            // Each moved neighbour gets its planes and normals redone at once and is queued to
            // pull its own neighbours.
            RecomputeAround(n);
            work.push_back(n);
        }
    }
    Changed();
}

int32_t EditableLand::NearestVertex(int32_t t, float x, float y) const {
    if (t < 0 || t >= TriangleCount())
        return -1;
    // Squared x-y distances are compared; on a tie the earlier corner stays.
    int32_t best = -1;
    float bestDistance = 0;
    for (uint16_t i : mesh.triangles[static_cast<size_t>(t)]) {
        const LandVertex& v = mesh.vertices[i];
        const float d = (v.x - x) * (v.x - x) + (v.y - y) * (v.y - y);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool EditableLand::ApplyTool(const glm::vec3& pick, bool press, bool shift) {
    // A pick off the land hits no triangle, and no tool acts.
    const int32_t t = TriangleAt(pick.x, pick.y);
    if (t < 0)
        return false;
    switch (tool) {
    case Chip:
        return ApplyChip(t);
    case Height: {
        const int32_t v = NearestVertex(t, pick.x, pick.y);
        LandVertex& vertex = mesh.vertices[static_cast<size_t>(v)];
        // A press only remembers the nearest vertex's height; the following drag moves vertices to
        // it.
        if (press) {
            rememberedHeight = vertex.z;
            heightRemembered = true;
            return true;
        }
        if (!heightRemembered)
            return false;
        // With Shift the vertex is set directly and neighbours are not pulled; without it the move
        // goes through RaiseVertex, so the slope limit spreads to the neighbours.
        if (shift) {
            vertex.z = rememberedHeight;
            RecomputeAround(v);
            Changed();
        } else {
            RaiseVertex(v, rememberedHeight - vertex.z);
        }
        return true;
    }
    case Paint:
        // Paint acts only on a press, never while dragging, and reports true only when at least
        // one triangle changed.
        return press && PaintFill(t) > 0;
    // The Edit tool lands here: it only moves the cursor triangle.
    default:
        return false;
    }
}

bool EditableLand::HandleMouse(CameraDevice& device, InputState& input) {
    if (tool == Off)
        return Land::HandleMouse(device, input);
    const glm::vec3 pick(input.pick[0], input.pick[1], input.pick[2]);
    // Shift counts only when the host supplied a shiftHeld callback.
    const bool shift = services.shiftHeld && services.shiftHeld();
    switch (input.kind) {
    case InputKind::Move:
        // The cursor triangle follows every move; a drag applies the tool only while nothing holds
        // the capture, such as the right-button camera drag.
        picked = TriangleAt(pick.x, pick.y);
        if (input.leftDown && !input.captured && ApplyTool(pick, false, shift))
            return true;
        break;
    case InputKind::LeftPress:
        if (ApplyTool(pick, true, shift))
            return true;
        break;
    case InputKind::WheelForward:
    case InputKind::WheelBackward:
        if (shift) {
            const int32_t v = NearestVertex(TriangleAt(pick.x, pick.y), pick.x, pick.y);
            if (v >= 0)
                RaiseVertex(v, input.kind == InputKind::WheelForward ? HeightStep : -HeightStep);
            // Shift + wheel is consumed even with no vertex under the cursor, so it never reaches
            // the camera.
            return true;
        }
        break;
    default:
        break;
    }
    // Events no tool used, including the right-button press and capture end, go to Land's camera
    // drag.
    return Land::HandleMouse(device, input);
}

Result EditableLand::Render(RenderDevice& device) {
    Result r = Land::Render(device);
    if (tool == Off || picked < 0 || picked >= TriangleCount() || Failed(r))
        return r;
    if (!cursorLoaded) {
        // cursorLoaded is set before the lookup, so a missing texture is asked for once, not every
        // frame; without it only the ground is drawn.
        cursorLoaded = true;
        if (services.textures)
            cursor = services.textures->Get(CursorTexture).texture;
    }
    if (!cursor)
        return r;
    // The picked triangle's three vertices are copied and drawn as one triangle with the cursor
    // texture, which is unbound afterwards so later draws do not inherit it.
    LandVertex corners[3];
    for (int32_t k = 0; k < 3; ++k)
        corners[k] = mesh.vertices[mesh.triangles[static_cast<size_t>(picked)][static_cast<size_t>(k)]];
    device.SetTexture(cursor.Get());
    device.SetVertexFormat(VertexFormat::Xyz | VertexFormat::Normal | VertexFormat::Tex1);
    r = device.DrawPrimitiveUP(PrimitiveType::TriangleList, 1, corners, sizeof(LandVertex));
    device.SetTexture(nullptr);
    return r;
}

} // namespace banneret
