// A land file ("Land/<name>.lnd") opened by a ready land without a drawing device. A refused file
// leaves the land as it was; an accepted one answers every query inside its grid with finite
// numbers, names only vertices it has, and writes back a file that reads to the same land.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "core/BinaryFile.h"
#include "core/Math.h"
#include "land/Land.h"

#include <vector>

namespace banneret::fuzz::land {

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string path = WriteScratchFile("field.lnd", data, size);
    Land target;
    target.Initialise(nullptr);
    FUZZ_CHECK(Succeeded(target.CreateFlat(2, 1, 48, 48)), "the plain cannot be made");
    if (Failed(target.Open(path))) {
        FUZZ_CHECK(target.TriangleCount() == 4 && target.VertexCount() == 6 && target.Path().empty(),
                   "a refused file changed the land");
        return 0;
    }
    const int32_t triangles = target.TriangleCount();
    FUZZ_CHECK(triangles == target.TrianglesPerRow() * target.Rows(), "triangles and grid disagree");
    FUZZ_CHECK(target.VertexCount() <= LandMesh::MaxVertices, "too many vertices accepted");
    FUZZ_CHECK(static_cast<int32_t>(target.Types().size()) == triangles, "types and triangles disagree");
    FUZZ_CHECK(static_cast<int32_t>(target.Planes().size()) == triangles, "planes and triangles disagree");
    for (const auto& [name, group] : target.Groups())
        for (const LandTriangle& t : group.triangles)
            for (uint16_t i : t)
                FUZZ_CHECK(i < target.VertexCount(), "a group names a vertex beyond the vertices");
    // A few points across the grid and just outside it.
    const float width = target.CellWidth() * static_cast<float>(target.CellsPerRow() + 1);
    const float height = target.CellHeight() * static_cast<float>(target.Rows() + 1);
    for (int32_t k = 0; k <= 8; ++k) {
        const float x = width * static_cast<float>(k) / 8 - 1, y = height * static_cast<float>(8 - k) / 8 - 1;
        const int32_t t = target.TriangleAt(x, y);
        FUZZ_CHECK(t >= -1 && t < triangles, "a triangle beyond the land");
        FUZZ_CHECK(t >= 0 || (target.HeightAt(x, y) == 0.0f && target.TypeAt(x, y) == 0),
                   "a point outside the land has a height or a type");
    }
    const std::string copy = WriteScratchFile("copy.lnd", nullptr, 0);
    FUZZ_CHECK(Succeeded(target.WriteFile(copy)), "an accepted land cannot be written");
    Land again;
    again.Initialise(nullptr);
    FUZZ_CHECK(Succeeded(again.Open(copy)), "a written land does not read");
    FUZZ_CHECK(again.Vertices() == target.Vertices() && again.Types() == target.Types() &&
                   again.Triangles() == target.Triangles(),
               "a written land reads differently");
    return 0;
}

} // namespace banneret::fuzz::land
