#pragma once
// The land mesh: a triangle mesh over a staggered grid of square cells, read from and written to a
// ".lnd" file.
//
// A land has `cellsPerRow` cells per row and `rows` rows, each cell split into two triangles, so a
// row holds trianglesPerRow = 2 x cellsPerRow triangles and triangle t lies in row
// t / trianglesPerRow. Vertex (i, j) (row i, column j) sits at x = j w + (i odd ? h / 2 : 0),
// y = i h and has the index i (cellsPerRow + 1) + j: odd rows are shifted by half a cell. With
// m = vertex (i, j) and l = vertex (i + 1, j), the cell's triangles are
//   even row: 2j = (m, m + 1, l), 2j + 1 = (l, m + 1, l + 1)
//   odd row:  2j = (m, m + 1, l + 1), 2j + 1 = (l, m, l + 1).
// Texture coordinates count cells (u = j + (i odd ? 0.5 : 0), v = i). Every triangle has a land
// type number and belongs to the group of its land type name; the ground draws one group at a time.
//
// ".lnd" files are little-endian sequences of chunks, each an int32 id and its body; the reader
// takes them in any order, skips unknown ids and stops when fewer than four bytes are left:
//   1: f32 version, i32 trianglesPerRow, i32 rows, f32 cellWidth, f32 cellHeight,
//      i32 typeCount, typeCount x i16 land type numbers
//   3: i32 vertexCount, vertexCount x 32-byte vertex records (x y z nx ny nz u v),
//      i32 triangleCount, triangleCount x 3 u16, i32 planeCount, planeCount x 4 f32 (a b c d)
//   2: i32 groupCount, per group: i32 nameLength, name bytes (UTF-8), i32 count, count x 3 u16
// The writer writes chunks 1, 3, 2, the groups in name order. A file is read whole and checked
// (grid sizes, counts against each other and the bytes left, indices below the vertex count,
// finite numbers, land types 0..255) before the land takes it: a bad file changes nothing.
//
// The mesh answers every query without a drawing device; the GL buffer is made from memory at the
// first draw on the main thread.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/DeviceTexture.h"
#include "gfx/VertexBuffer.h"

namespace banneret {

class BinaryFile;
class CameraDevice;
class GameClock;
class LandTypeTable;
class PolyModelCache;
class RenderDevice;
class TextureCache;
struct InputState;

// 32 bytes: the on-disk and vertex-buffer record.
struct LandVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 1;
    float u = 0, v = 0;
    bool operator==(const LandVertex&) const = default;
};
static_assert(sizeof(LandVertex) == 32);

using LandTriangle = std::array<uint16_t, 3>;

struct LandGroup {
    std::vector<LandTriangle> triangles;
    // Drawing state, made at the first draw.
    Ref<DeviceTexture> texture;
    bool textureLoaded = false;
    uint32_t firstIndex = 0; // in the land's draw buffer
};

// What a land file holds.
struct LandMeshData {
    float version = 1.0f;
    int32_t trianglesPerRow = 0;
    int32_t rows = 0;
    float cellWidth = 48.0f;
    float cellHeight = 48.0f;
    std::vector<int16_t> types;
    std::vector<LandVertex> vertices;
    std::vector<LandTriangle> triangles;
    std::vector<glm::vec4> planes;
    std::map<std::string, LandGroup> groups;
};

// What a land reaches outside itself; any of them may be missing (tests, the battle simulator).
struct LandServices {
    const LandTypeTable* types = nullptr; // group names and textures
    TextureCache* textures = nullptr;     // group textures, the editor cursor
    PolyModelCache* models = nullptr;     // terrain objects
    const GameClock* clock = nullptr;     // the time of the last change
    // The camera moved by a drag: positioned sounds follow the new target.
    std::function<void(const glm::vec3&)> listenerMoved;
    // Whether Shift is held (the editor's tools).
    std::function<bool()> shiftHeld;
};

// Reads a ".lnd" file from an open BinaryFile into `out` (unchanged on failure). On failure `error`
// says what is wrong. E_FAIL for a truncated chunk, E_INVALIDARG for values that contradict each
// other or a land beyond the 16-bit vertex range.
Result ReadLandFile(BinaryFile& file, LandMeshData& out, std::string* error = nullptr);
// Writes chunks 1, 3, 2 into a file being written.
Result WriteLandFile(BinaryFile& file, const LandMeshData& mesh);

class LandMesh {
public:
    static constexpr float DefaultCellSize = 48.0f;
    // Vertices are addressed by 16-bit indices.
    static constexpr int64_t MaxVertices = 65536;

    LandMesh();
    virtual ~LandMesh();
    LandMesh(const LandMesh&) = delete;
    LandMesh& operator=(const LandMesh&) = delete;

    void SetServices(const LandServices& s) { services = s; }
    const LandServices& Services() const { return services; }

    // Empties the mesh (the defaults of a new land).
    virtual void Reset();
    // Reads a ".lnd" file. E_INVALIDARG for an empty path, E_FAIL before Initialise; a file that
    // cannot be opened or is not a good land file is reported as "path: what is wrong" and leaves
    // the land as it was.
    virtual Result Open(const std::string& path);
    // Resets the land and makes it ready. The device may be null: the land then answers every query
    // and draws once it is handed a device.
    virtual Result Initialise(RenderDevice* device);
    // Mouse input on the land; true when taken. The mesh takes none.
    virtual bool HandleMouse(CameraDevice& device, InputState& input);
    // The ground; the mesh alone draws nothing.
    virtual Result Render(RenderDevice& device);
    virtual Result RenderObjects(RenderDevice& device);

    // A flat land of the given size (counts below 1 become 1, sizes below 1 become 48), every
    // triangle of land type 1. E_FAIL before Initialise, E_INVALIDARG beyond 65536 vertices.
    virtual Result CreateFlat(int32_t cellsPerRow, int32_t rows, float w, float h);
    // Writes the land file (through a temporary file that replaces `path` only when every write
    // succeeded).
    Result WriteFile(const std::string& path) const;

    // --- Queries -----------------------------------------------------------------------------

    // The triangle under (x, y), or -1 outside the land.
    int32_t TriangleAt(float x, float y) const;
    // The height of the ground at (x, y): its triangle's plane; 0 outside the land.
    float HeightAt(float x, float y) const;
    // The land type number at (x, y); 0 outside.
    int16_t TypeAt(float x, float y) const;
    // The middle of the grid at height 0.
    glm::vec3 Centre() const;
    // "x/y/z" -> (x, y, HeightAt(x, y) + z); missing parts read 0.
    glm::vec3 PositionFromText(std::string_view text) const;
    // The ground point seen at a screen pixel: refined from the point at height 0 until its
    // projection lies within 2 pixels of the pixel (at most 15 steps), so it converges on slopes.
    glm::vec3 Pick(const CameraDevice& device, float px, float py) const;
    // The three vertex indices of triangle t of a grid (no range check).
    static LandTriangle GridTriangle(int32_t cellsPerRow, int32_t t);

    // --- State ------------------------------------------------------------------------------

    bool Ready() const { return ready; }
    bool Empty() const { return mesh.types.empty(); }
    const std::string& Path() const { return path; }
    float Version() const { return mesh.version; }
    int32_t TrianglesPerRow() const { return mesh.trianglesPerRow; }
    int32_t CellsPerRow() const { return mesh.trianglesPerRow / 2; }
    int32_t Rows() const { return mesh.rows; }
    float CellWidth() const { return mesh.cellWidth; }
    float CellHeight() const { return mesh.cellHeight; }
    int32_t TriangleCount() const { return static_cast<int32_t>(mesh.triangles.size()); }
    int32_t VertexCount() const { return static_cast<int32_t>(mesh.vertices.size()); }
    const std::vector<int16_t>& Types() const { return mesh.types; }
    const std::vector<LandVertex>& Vertices() const { return mesh.vertices; }
    const std::vector<LandTriangle>& Triangles() const { return mesh.triangles; }
    const std::vector<glm::vec4>& Planes() const { return mesh.planes; }
    const std::map<std::string, LandGroup>& Groups() const { return mesh.groups; }
    const LandMeshData& Data() const { return mesh; }
    // The name of a land type number (the land type table's; "" without one).
    std::string TypeName(int32_t number) const;
    // The draw buffer, once drawn (tests).
    const VertexBuffer* DrawBuffer() const { return buffer.Get(); }

protected:
    // Planes of every triangle and the vertex normals (each the normalised sum of the face normals
    // around it).
    void RecomputeNormals();
    // The plane of one triangle from its vertices.
    void RecomputePlane(int32_t t);
    // The vertices changed: the GL copy follows at the next draw.
    void VerticesChanged() { verticesDirty = true; }
    // The groups changed: the draw buffer is made again at the next draw.
    void GroupsChanged() { groupsDirty = true; }
    // Draws every group that has a texture, one draw each, over the vertex buffer.
    Result DrawGround(RenderDevice& device);
    // Makes or refreshes the draw buffer; false when there is nothing to draw.
    bool PrepareBuffer();

    LandServices services;
    LandMeshData mesh;
    std::string path;
    bool ready = false;
    RenderDevice* device = nullptr;
    Ref<VertexBuffer> buffer;
    bool verticesDirty = false;
    bool groupsDirty = true;
};

} // namespace banneret
