/*
 * Reads, checks and writes ".lnd" files, builds flat lands and answers ground queries for a
 * LandMesh. ReadLandFile fills a local LandMeshData chunk by chunk and moves it into the caller's
 * copy only after every cross-check passes. Open then resets the mesh and takes the result,
 * building groups from land types when the file had none. Edits set the vertices-dirty or
 * groups-dirty flag, and PrepareBuffer, run from DrawGround, turns those flags into a rebuilt or
 * refreshed vertex buffer. TriangleAt inverts the staggered grid and serves HeightAt, TypeAt and
 * Pick.
 */
#include "land/LandMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/BinaryFile.h"
#include "core/Diagnostics.h"
#include "core/Number.h"
#include "gfx/CameraDevice.h"
#include "gfx/RenderDevice.h"
#include "gfx/TextureCache.h"
#include "gfx/VertexBuffer.h"
#include "land/LandTypeTable.h"

namespace banneret {

namespace {

// Position, normal and one texture coordinate pair: the layout of the 32-byte LandVertex that
// PrepareBuffer copies byte for byte.
constexpr uint32_t LandFvf = VertexFormat::Xyz | VertexFormat::Normal | VertexFormat::Tex1;

// Sets the message only when the caller asked for one, so ReadLandFile works with a null `error`.
Result Fail(std::string* error, Result r, std::string what) {
    if (error)
        *error = std::move(what);
    return r;
}

bool FiniteVertex(const LandVertex& v) {
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z) && IsFinite(v.nx) && IsFinite(v.ny) &&
           IsFinite(v.nz) && IsFinite(v.u) && IsFinite(v.v);
}

// Each triangle is three u16, hence 6 bytes per count in CheckCount; the count is checked against
// the bytes left before resize, so a huge count fails instead of allocating.
Result ReadTriangles(BinaryFile& file, int32_t count, std::vector<LandTriangle>& out) {
    if (count < 0 || !file.CheckCount(static_cast<uint64_t>(count), 6))
        return E_FAIL;
    out.resize(static_cast<size_t>(count));
    for (LandTriangle& t : out)
        for (uint16_t& i : t)
            if (Failed(file.ReadU16(i)))
                return E_FAIL;
    return S_OK;
}

Result WriteTriangles(BinaryFile& file, const std::vector<LandTriangle>& triangles) {
    // The count is written as int32, the form ReadTriangles expects; the first failed write stops
    // the rest.
    if (Result r = file.WriteI32(static_cast<int32_t>(triangles.size())); Failed(r))
        return r;
    for (const LandTriangle& t : triangles)
        for (uint16_t i : t)
            if (Result r = file.WriteU16(i); Failed(r))
                return r;
    return S_OK;
}

// Used against the vertex count, so every index later used to address vertices stays in range.
bool IndicesBelow(const std::vector<LandTriangle>& triangles, size_t limit) {
    for (const LandTriangle& t : triangles)
        for (uint16_t i : t)
            if (i >= limit)
                return false;
    return true;
}

} // namespace

Result ReadLandFile(BinaryFile& file, LandMeshData& out, std::string* error) {
    // All reading goes into this local; `out` is assigned only at the end, so any failure leaves
    // the caller's data untouched.
    LandMeshData land;
    bool haveHeader = false, haveGeometry = false, haveGroups = false;
    while (file.Remaining() >= 4) {
        int32_t id = 0;
        // The loop condition guarantees four bytes, so this read cannot run short.
        file.ReadI32(id);
        if (id == 1) {
            int32_t typeCount = 0;
            if (Failed(file.ReadF32(land.version)) || Failed(file.ReadI32(land.trianglesPerRow)) ||
                Failed(file.ReadI32(land.rows)) || Failed(file.ReadF32(land.cellWidth)) ||
                Failed(file.ReadF32(land.cellHeight)) || Failed(file.ReadI32(typeCount)))
                return Fail(error, E_FAIL, "the header ends early");
            // trianglesPerRow must be even because each cell gives two triangles; for example 2
            // triangles per row and 1 row is the smallest land.
            if (land.trianglesPerRow < 2 || land.trianglesPerRow % 2 != 0 || land.rows < 1)
                return Fail(error, E_INVALIDARG,
                            "the grid of " + std::to_string(land.trianglesPerRow) +
                                " triangles per row and " + std::to_string(land.rows) + " rows is no land");
            // Computed in 64 bits so huge header values cannot overflow before the limit check;
            // e.g. 20 triangles per row and 10 rows need 11 × 11 = 121 vertices.
            const int64_t vertices = (int64_t{land.trianglesPerRow} / 2 + 1) * (int64_t{land.rows} + 1);
            if (vertices > LandMesh::MaxVertices)
                return Fail(error, E_INVALIDARG,
                            "the grid needs " + std::to_string(vertices) + " vertices, more than " +
                                std::to_string(LandMesh::MaxVertices));
            // Written as !(x > 0) so NaN sizes, which compare false, are rejected too.
            if (!IsFinite(land.cellWidth) || !IsFinite(land.cellHeight) || !(land.cellWidth > 0) ||
                !(land.cellHeight > 0))
                return Fail(error, E_INVALIDARG, "the cell sizes must be above 0");
            // One land type per triangle; the product is taken in 64 bits to avoid overflow.
            if (int64_t{typeCount} != int64_t{land.trianglesPerRow} * land.rows)
                return Fail(error, E_INVALIDARG,
                            "the header lists " + std::to_string(typeCount) + " land types for " +
                                std::to_string(int64_t{land.trianglesPerRow} * land.rows) + " triangles");
            if (!file.CheckCount(static_cast<uint64_t>(typeCount), 2))
                return Fail(error, E_FAIL, "the land types end early");
            land.types.resize(static_cast<size_t>(typeCount));
            for (int16_t& t : land.types) {
                uint16_t v = 0;
                file.ReadU16(v);
                // Read unsigned and cast back, so a stored value of 32768 or more turns negative
                // and fails the range check below.
                t = static_cast<int16_t>(v);
                if (t < 0 || t > 255)
                    return Fail(error, E_INVALIDARG, "land type " + std::to_string(t) + " is outside 0..255");
            }
            haveHeader = true;
        } else if (id == 3) {
            int32_t count = 0;
            if (Failed(file.ReadI32(count)))
                return Fail(error, E_FAIL, "the geometry ends early");
            // Checked before CheckCount so an oversized but complete file gets the clearer
            // message.
            if (count > LandMesh::MaxVertices)
                return Fail(error, E_INVALIDARG,
                            std::to_string(count) + " vertices are more than 16-bit indices address");
            if (count < 0 || !file.CheckCount(static_cast<uint64_t>(count), sizeof(LandVertex)))
                return Fail(error, E_FAIL, "the vertices end early");
            land.vertices.resize(static_cast<size_t>(count));
            // The raw records are read straight into the vertex array, relying on LandVertex being
            // exactly the 32-byte on-disk record.
            file.Read(land.vertices.data(), land.vertices.size() * sizeof(LandVertex));
            for (const LandVertex& v : land.vertices)
                if (!FiniteVertex(v))
                    return Fail(error, E_INVALIDARG, "a vertex holds a number that is not finite");
            if (Failed(file.ReadI32(count)) || Failed(ReadTriangles(file, count, land.triangles)))
                return Fail(error, E_FAIL, "the triangles end early");
            if (!IndicesBelow(land.triangles, land.vertices.size()))
                return Fail(error, E_INVALIDARG, "a triangle names a vertex beyond the vertices");
            // Each plane is four f32, so 16 bytes per count.
            if (Failed(file.ReadI32(count)) || count < 0 ||
                !file.CheckCount(static_cast<uint64_t>(count), 16))
                return Fail(error, E_FAIL, "the planes end early");
            land.planes.resize(static_cast<size_t>(count));
            for (glm::vec4& p : land.planes) {
                for (int32_t k = 0; k < 4; ++k)
                    file.ReadF32(p[k]);
                if (!IsFinite(p.x) || !IsFinite(p.y) || !IsFinite(p.z) || !IsFinite(p.w))
                    return Fail(error, E_INVALIDARG, "a plane holds a number that is not finite");
            }
            haveGeometry = true;
        } else if (id == 2) {
            int32_t count = 0;
            // Every group needs at least its name length and its triangle count, 8 bytes, before
            // the count can be trusted.
            if (Failed(file.ReadI32(count)) || count < 0 || !file.CheckCount(static_cast<uint64_t>(count), 8))
                return Fail(error, E_FAIL, "the groups end early");
            for (int32_t g = 0; g < count; ++g) {
                int32_t length = 0;
                std::vector<uint8_t> name;
                if (Failed(file.ReadI32(length)) || length < 0 ||
                    Failed(file.ReadBytes(name, static_cast<size_t>(length))))
                    return Fail(error, E_FAIL, "a group name ends early");
                int32_t triangles = 0;
                // A repeated name within the file reuses the same entry, and ReadTriangles resizes
                // and overwrites it, so the later group wins.
                LandGroup& group = land.groups[std::string(name.begin(), name.end())];
                if (Failed(file.ReadI32(triangles)) ||
                    Failed(ReadTriangles(file, triangles, group.triangles)))
                    return Fail(error, E_FAIL, "the triangles of a group end early");
            }
            haveGroups = true;
        }
        // Other ids carry no length: the next four bytes are read as the next id.
    }
    if (!haveHeader)
        return Fail(error, E_INVALIDARG, "the header (chunk 1) is missing");
    if (!haveGeometry)
        return Fail(error, E_INVALIDARG, "the geometry (chunk 3) is missing");
    // The header's type count is the triangle count every other array must match.
    const size_t triangles = land.types.size();
    const size_t vertices =
        static_cast<size_t>(land.trianglesPerRow / 2 + 1) * static_cast<size_t>(land.rows + 1);
    if (land.vertices.size() != vertices)
        return Fail(error, E_INVALIDARG,
                    "the grid has " + std::to_string(vertices) + " vertices, the file " +
                        std::to_string(land.vertices.size()));
    // Triangles and planes must both line up one to one with land types, since TriangleAt indexes
    // all of them with the same number.
    if (land.triangles.size() != triangles || land.planes.size() != triangles)
        return Fail(error, E_INVALIDARG,
                    "the grid has " + std::to_string(triangles) + " triangles, the file " +
                        std::to_string(land.triangles.size()) + " and " + std::to_string(land.planes.size()) +
                        " planes");
    if (haveGroups) {
        size_t grouped = 0;
        for (const auto& [name, group] : land.groups) {
            // Group indices are checked here, against the grid's vertex count, because chunk 2 may
            // come before chunk 3 in the file.
            if (!IndicesBelow(group.triangles, vertices))
                return Fail(error, E_INVALIDARG, "group \"" + name + "\" names a vertex beyond the vertices");
            grouped += group.triangles.size();
        }
        // Groups may cover fewer triangles than the land, but not more.
        if (grouped > triangles)
            return Fail(error, E_INVALIDARG,
                        "the groups hold " + std::to_string(grouped) + " triangles, the land " +
                            std::to_string(triangles));
    }
    out = std::move(land);
    return S_OK;
}

Result WriteLandFile(BinaryFile& file, const LandMeshData& mesh) {
    Result r = S_OK;
    // Writing goes on after a failure but only the first failure is kept and returned.
    auto put = [&](Result w) {
        if (Succeeded(r) && Failed(w))
            r = w;
    };
    put(file.WriteI32(1));
    put(file.WriteF32(mesh.version));
    put(file.WriteI32(mesh.trianglesPerRow));
    put(file.WriteI32(mesh.rows));
    put(file.WriteF32(mesh.cellWidth));
    put(file.WriteF32(mesh.cellHeight));
    put(file.WriteI32(static_cast<int32_t>(mesh.types.size())));
    for (int16_t t : mesh.types)
        put(file.WriteU16(static_cast<uint16_t>(t)));

    put(file.WriteI32(3));
    put(file.WriteI32(static_cast<int32_t>(mesh.vertices.size())));
    put(file.Write(mesh.vertices.data(), mesh.vertices.size() * sizeof(LandVertex)));
    put(WriteTriangles(file, mesh.triangles));
    put(file.WriteI32(static_cast<int32_t>(mesh.planes.size())));
    for (const glm::vec4& p : mesh.planes)
        for (int32_t k = 0; k < 4; ++k)
            put(file.WriteF32(p[k]));

    put(file.WriteI32(2));
    put(file.WriteI32(static_cast<int32_t>(mesh.groups.size())));
    for (const auto& [name, group] : mesh.groups) { // std::map: ascending name order
        put(file.WriteI32(static_cast<int32_t>(name.size())));
        put(file.Write(name.data(), name.size()));
        put(WriteTriangles(file, group.triangles));
    }
    return r;
}

LandMesh::LandMesh() = default;
LandMesh::~LandMesh() = default;

void LandMesh::Reset() {
    // Clearing the buffer and setting groupsDirty makes the next draw build a fresh buffer for
    // whatever mesh follows.
    mesh = LandMeshData{};
    path.clear();
    buffer = nullptr;
    verticesDirty = false;
    groupsDirty = true;
}

Result LandMesh::Open(const std::string& file) {
    if (file.empty())
        return E_INVALIDARG;
    // A land that has not been initialised refuses to load, so no data arrives before services and
    // device are set.
    if (!ready)
        return E_FAIL;
    BinaryFile in;
    if (Result r = in.Open(file); Failed(r)) {
        ReportProblem(file, 0, "the land file cannot be opened");
        return r;
    }
    LandMeshData read;
    std::string error;
    if (Result r = ReadLandFile(in, read, &error); Failed(r)) {
        ReportProblem(file, 0, error);
        return r;
    }
    // Reset happens only after a successful read, so a bad file leaves the previous land, its path
    // and its buffer in place.
    Reset();
    mesh = std::move(read);
    path = file;
    if (mesh.groups.empty()) {
        // A file without groups: every triangle in the group of its land type.
        for (size_t t = 0; t < mesh.types.size(); ++t)
            mesh.groups[TypeName(mesh.types[t])].triangles.push_back(mesh.triangles[t]);
    }
    return S_OK;
}

Result LandMesh::Initialise(RenderDevice* d) {
    // Any land held before is dropped; the device may be null, since queries never touch it.
    Reset();
    device = d;
    ready = true;
    return S_OK;
}

bool LandMesh::HandleMouse(CameraDevice& d, InputState& input) {
    (void)d;
    (void)input;
    // The base mesh takes no input and draws nothing; derived lands override these.
    return false;
}

Result LandMesh::Render(RenderDevice& d) {
    (void)d;
    return S_FALSE;
}

Result LandMesh::RenderObjects(RenderDevice& d) {
    (void)d;
    return S_FALSE;
}

std::string LandMesh::TypeName(int32_t number) const {
    return services.types ? services.types->NameOf(number) : std::string();
}

LandTriangle LandMesh::GridTriangle(int32_t cellsPerRow, int32_t t) {
    // Example with cellsPerRow = 4 and t = 9: perRow 8, row i = 1, k = 1, column j = 0, m = 5, l =
    // 10; the row is odd and k is odd, so the triangle is (10, 5, 11).
    const int32_t perRow = 2 * cellsPerRow;
    const int32_t i = t / perRow;
    const int32_t k = t % perRow;
    const int32_t j = k / 2;
    const auto m = static_cast<uint16_t>(i * (cellsPerRow + 1) + j);
    const auto l = static_cast<uint16_t>((i + 1) * (cellsPerRow + 1) + j);
    const bool odd = i % 2 != 0;
    if (k % 2 == 0)
        return odd ? LandTriangle{m, static_cast<uint16_t>(m + 1), static_cast<uint16_t>(l + 1)}
                   : LandTriangle{m, static_cast<uint16_t>(m + 1), l};
    return odd ? LandTriangle{l, m, static_cast<uint16_t>(l + 1)}
               : LandTriangle{l, static_cast<uint16_t>(m + 1), static_cast<uint16_t>(l + 1)};
}

Result LandMesh::CreateFlat(int32_t cellsPerRow, int32_t rows, float w, float h) {
    if (!ready)
        return E_FAIL;
    // Counts and sizes are clamped rather than rejected; !(w >= 1) also catches NaN.
    cellsPerRow = std::max(cellsPerRow, 1);
    rows = std::max(rows, 1);
    if (!(w >= 1) || !IsFinite(w))
        w = DefaultCellSize;
    if (!(h >= 1) || !IsFinite(h))
        h = DefaultCellSize;
    // Checked before Reset, so a size too large for 16-bit indices leaves the current land
    // unchanged.
    if ((int64_t{cellsPerRow} + 1) * (int64_t{rows} + 1) > MaxVertices)
        return E_INVALIDARG;
    Reset();
    mesh.trianglesPerRow = 2 * cellsPerRow;
    mesh.rows = rows;
    mesh.cellWidth = w;
    mesh.cellHeight = h;
    mesh.vertices.reserve(static_cast<size_t>((cellsPerRow + 1) * (rows + 1)));
    for (int32_t i = 0; i <= rows; ++i) {
        const bool odd = i % 2 != 0;
        for (int32_t j = 0; j <= cellsPerRow; ++j) {
            LandVertex v;
            // Odd rows shift by half the cell height, matching the vertex layout TriangleAt
            // assumes.
            v.x = static_cast<float>(j) * w + (odd ? h / 2 : 0.0f);
            v.y = static_cast<float>(i) * h;
            v.u = static_cast<float>(j) + (odd ? 0.5f : 0.0f);
            v.v = static_cast<float>(i);
            mesh.vertices.push_back(v);
        }
    }
    const int32_t count = mesh.trianglesPerRow * rows;
    mesh.triangles.reserve(static_cast<size_t>(count));
    for (int32_t t = 0; t < count; ++t)
        mesh.triangles.push_back(GridTriangle(cellsPerRow, t));
    // Needs triangles and vertices in place first; it also sizes the planes and marks the vertices
    // dirty.
    RecomputeNormals();
    mesh.types.assign(static_cast<size_t>(count), int16_t{1});
    // Every triangle gets type 1, so one group holds them all; its name is "" without a type
    // table.
    mesh.groups[TypeName(1)].triangles = mesh.triangles;
    return S_OK;
}

Result LandMesh::WriteFile(const std::string& target) const {
    BinaryFile out;
    // The second argument asks for a temporary file, so `target` is replaced only by Commit after
    // every write succeeded.
    if (Result r = out.Create(target, true); Failed(r))
        return r;
    if (Result r = WriteLandFile(out, mesh); Failed(r))
        return r; // the temporary file goes with `out`
    return out.Commit();
}

void LandMesh::RecomputePlane(int32_t t) {
    // No range check: t must index both triangles and planes, which RecomputeNormals sizes
    // beforehand.
    const LandTriangle& tri = mesh.triangles[static_cast<size_t>(t)];
    auto at = [&](uint16_t i) {
        const LandVertex& v = mesh.vertices[i];
        return glm::vec3(v.x, v.y, v.z);
    };
    mesh.planes[static_cast<size_t>(t)] = PlaneFromPoints(at(tri[0]), at(tri[1]), at(tri[2]));
}

void LandMesh::RecomputeNormals() {
    // Planes are sized before RecomputePlane writes into them by index.
    mesh.planes.assign(mesh.triangles.size(), glm::vec4(0.0f));
    std::vector<glm::vec3> sums(mesh.vertices.size(), glm::vec3(0.0f));
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        RecomputePlane(static_cast<int32_t>(t));
        for (uint16_t i : mesh.triangles[t])
            sums[i] += glm::vec3(mesh.planes[t]);
    }
    for (size_t i = 0; i < sums.size(); ++i) {
        // A vertex in no triangle sums to zero, so it gets the (0, -1, 0) fallback handed to
        // SafeNormalize.
        const glm::vec3 n = SafeNormalize(sums[i], glm::vec3(0, -1, 0));
        mesh.vertices[i].nx = n.x;
        mesh.vertices[i].ny = n.y;
        mesh.vertices[i].nz = n.z;
    }
    VerticesChanged();
}

int32_t LandMesh::TriangleAt(float xf, float yf) const {
    // Negative and NaN coordinates, and a land with no rows, fall outside at once.
    if (mesh.rows <= 0 || !(xf >= 0) || !(yf >= 0))
        return -1;
    const double w = mesh.cellWidth, h = mesh.cellHeight;
    const double x = xf, y = yf;
    const double rowF = std::trunc(y / h);
    if (rowF >= mesh.rows)
        return -1;
    const auto row = static_cast<int32_t>(rowF);
    // f is the distance into the row; in an even row g = -f/2 follows the slanted cell edge that
    // runs to the shifted row above.
    const double f = y - row * h;
    const bool odd = row % 2 != 0;
    const double g = odd ? f / 2 - w / 2 : -f / 2;
    const double colF = std::trunc((x + g) / w);
    if (colF >= mesh.trianglesPerRow)
        return -1;
    const auto col = static_cast<int32_t>(colF);
    // r is the position inside the slanted cell. Example with w = h = 48 at (10, 10): row 0, f =
    // 10, g = -5, col = 0, r = 5; 5 > 38 fails, so triangle 0.
    const double r = g + x - col * w;
    int32_t index;
    // Odd row example with w = h = 48 at (30, 58): row 1, f = 10, g = -19, col = 0, r = 11 >= 10,
    // so index 0, triangle 1 × trianglesPerRow.
    if (odd)
        index = r >= f ? 2 * col : 2 * col + 1;
    else
        index = r > h - f ? 2 * col + 1 : 2 * col;
    // Drops points to the right of the last triangle of the row, which the column check alone lets
    // through.
    if (index < 0 || index >= mesh.trianglesPerRow)
        return -1;
    return row * mesh.trianglesPerRow + index;
}

float LandMesh::HeightAt(float x, float y) const {
    const int32_t t = TriangleAt(x, y);
    if (t < 0 || static_cast<size_t>(t) >= mesh.planes.size())
        return 0.0f;
    const glm::vec4& p = mesh.planes[static_cast<size_t>(t)];
    // The plane is a x + b y + c z + d = 0, so z = -(d + a x + b y) / c; a vertical plane (c = 0)
    // falls back to -s.
    const float s = p.w + p.x * x + p.y * y;
    return p.z != 0.0f ? -s / p.z : -s;
}

int16_t LandMesh::TypeAt(float x, float y) const {
    const int32_t t = TriangleAt(x, y);
    if (t < 0 || static_cast<size_t>(t) >= mesh.types.size())
        return 0;
    return mesh.types[static_cast<size_t>(t)];
}

glm::vec3 LandMesh::Centre() const {
    // trianglesPerRow / 4 cell widths is half of cellsPerRow; e.g. 20 triangles per row of width
    // 48 gives x = 240.
    return glm::vec3(static_cast<float>(mesh.trianglesPerRow) * mesh.cellWidth / 4,
                     static_cast<float>(mesh.rows) * mesh.cellHeight / 2, 0.0f);
}

glm::vec3 LandMesh::PositionFromText(std::string_view text) const {
    glm::vec3 p = LeadingPosition(text);
    p.z += HeightAt(p.x, p.y);
    return p;
}

glm::vec3 LandMesh::Pick(const CameraDevice& d, float px, float py) const {
    // Starts from the point where the pixel's ray meets height 0, then takes the ground height
    // there.
    glm::vec3 p = d.ScreenToGround(px, py, 0.0f);
    p.z = HeightAt(p.x, p.y);
    float guess = 0.0f;
    for (int32_t step = 0; step < 15; ++step) {
        const glm::vec3 s = d.WorldToScreen(p);
        if (std::fabs(s.x - px) < 2.0f && std::fabs(s.y - py) < 2.0f)
            break;
        // The guessed plane height moves halfway toward the last found ground height each step,
        // damping the search so it settles on slopes instead of swinging.
        guess = (p.z + guess) / 2;
        p = d.ScreenToGround(px, py, guess);
        p.z = HeightAt(p.x, p.y);
    }
    return p;
}

bool LandMesh::PrepareBuffer() {
    if (mesh.vertices.empty())
        return false;
    // A missing buffer or changed groups forces a full rebuild of indices and vertices; otherwise
    // only changed vertices are uploaded.
    if (!buffer || groupsDirty) {
        std::vector<uint16_t> indices;
        indices.reserve(mesh.triangles.size() * 3);
        for (auto& [name, group] : mesh.groups) {
            // Each group's index range is recorded as it is appended, in map order, so DrawGround
            // can draw one group per call.
            group.firstIndex = static_cast<uint32_t>(indices.size());
            for (const LandTriangle& t : group.triangles)
                indices.insert(indices.end(), t.begin(), t.end());
        }
        std::vector<uint8_t> bytes(mesh.vertices.size() * sizeof(LandVertex));
        std::memcpy(bytes.data(), mesh.vertices.data(), bytes.size());
        buffer = VertexBuffer::Create(LandFvf, sizeof(LandVertex), std::move(bytes), std::move(indices));
        groupsDirty = false;
        // A rebuild also uploads the current vertices, so both flags are cleared together.
        verticesDirty = false;
    } else if (verticesDirty) {
        std::vector<uint8_t> bytes(mesh.vertices.size() * sizeof(LandVertex));
        std::memcpy(bytes.data(), mesh.vertices.data(), bytes.size());
        buffer->UpdateVertices(bytes);
        verticesDirty = false;
    }
    return buffer != nullptr;
}

Result LandMesh::DrawGround(RenderDevice& d) {
    if (!PrepareBuffer())
        return S_FALSE;
    // The saver objects set cull mode, lighting and the world transform for this draw only.
    RenderStateSaver cull(d, RenderState::CullMode, CullMode::CounterClockwise);
    RenderStateSaver lighting(d, RenderState::Lighting, 1);
    TransformSaver world(d, TransformState::World);
    d.SetTextureStageState(TextureStageState::AddressU, TextureAddress::Wrap);
    d.SetTextureStageState(TextureStageState::AddressV, TextureAddress::Wrap);
    d.SetTransform(TransformState::World, MatrixIdentity());
    Result result = S_OK;
    for (auto& [name, group] : mesh.groups) {
        if (!group.textureLoaded) {
            // Marked loaded before the lookup, so a missing texture is tried once and not again
            // every frame.
            group.textureLoaded = true;
            if (services.textures && services.types)
                group.texture = services.textures->Get(services.types->TexturePathOf(name)).texture;
        }
        // Groups without a texture or without triangles are skipped, not drawn untextured.
        if (!group.texture || group.triangles.empty())
            continue;
        d.SetTexture(group.texture.Get());
        const Result r = d.DrawBuffer(*buffer, PrimitiveType::TriangleList, group.firstIndex,
                                      static_cast<uint32_t>(group.triangles.size()), true);
        // A failed group keeps its error but the remaining groups are still drawn; the last
        // failure is returned.
        if (Failed(r))
            result = r;
    }
    // Unbinds the last group's texture so later draws do not inherit it.
    d.SetTexture(nullptr);
    return result;
}

} // namespace banneret
