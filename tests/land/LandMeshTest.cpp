// The land mesh without a drawing device: the grid and its look-ups, the land file, the creation
// spec.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "TestPaths.h"
#include "core/BinaryFile.h"
#include "core/Diagnostics.h"
#include "land/EditableLand.h"

namespace banneret {
namespace {

using test::ScratchDir;

TEST(LandMesh, CreationSpecGivesFlatGridOfTypeOne) {
    EditableLand land;
    ASSERT_EQ(land.Initialise(nullptr), S_OK);
    ASSERT_EQ(land.Open("Plain/2/1"), S_OK);
    EXPECT_EQ(land.CellsPerRow(), 2);
    EXPECT_EQ(land.Rows(), 1);
    EXPECT_EQ(land.CellWidth(), 48.0f);
    EXPECT_EQ(land.CellHeight(), 48.0f);
    EXPECT_EQ(land.TriangleCount(), 4);
    EXPECT_EQ(land.VertexCount(), 6);
    EXPECT_EQ(land.Types(), std::vector<int16_t>(4, 1));
    EXPECT_EQ(land.Path(), "Land/Plain.lnd");
    ASSERT_EQ(land.Groups().size(), 1u);
    EXPECT_EQ(land.Groups().begin()->second.triangles.size(), 4u);
    for (const LandVertex& v : land.Vertices())
        EXPECT_EQ(glm::vec3(v.nx, v.ny, v.nz), glm::vec3(0, 0, 1));
}

TEST(LandMesh, CreationSpecEdges) {
    EditableLand land;
    land.Initialise(nullptr);
    EXPECT_EQ(land.Open("Plain/2"), E_INVALIDARG);
    ASSERT_EQ(land.Open("Tiny/0/-3/0.5"), S_OK); // counts below 1 become 1, sizes below 1 become 48
    EXPECT_EQ(land.CellsPerRow(), 1);
    EXPECT_EQ(land.Rows(), 1);
    EXPECT_EQ(land.CellWidth(), 48.0f);
    // 256 x 256 vertices still fit 16-bit indices; one more column does not.
    EXPECT_EQ(land.Open("Big/255/255"), S_OK);
    EXPECT_EQ(land.Open("Huge/256/255"), E_INVALIDARG);
    EXPECT_EQ(land.CellsPerRow(), 255) << "a refused size keeps the land";
}

TEST(LandMesh, NotReadyRefusesToLoadOrCreate) {
    EditableLand land;
    EXPECT_EQ(land.Open("Plain/2/1"), E_FAIL);
    EXPECT_EQ(land.Open("Land/x.lnd"), E_FAIL);
    EXPECT_EQ(land.Open(""), E_INVALIDARG);
}

TEST(LandMesh, TriangleNumberingFollowsTheStaggeredGrid) {
    // Vertex indices of the triangles of a 2 x 2 grid (3 vertices per row).
    EXPECT_EQ(LandMesh::GridTriangle(2, 0), (LandTriangle{0, 1, 3}));
    EXPECT_EQ(LandMesh::GridTriangle(2, 1), (LandTriangle{3, 1, 4}));
    EXPECT_EQ(LandMesh::GridTriangle(2, 3), (LandTriangle{4, 2, 5}));
    EXPECT_EQ(LandMesh::GridTriangle(2, 4), (LandTriangle{3, 4, 7}));
    EXPECT_EQ(LandMesh::GridTriangle(2, 5), (LandTriangle{6, 3, 7}));
}

TEST(LandMesh, TriangleAtAndQueriesOutside) {
    Land land;
    land.Initialise(nullptr);
    ASSERT_EQ(land.CreateFlat(2, 2, 48, 48), S_OK);
    struct Case {
        float x, y;
        int32_t triangle;
    };
    const Case cases[] = {
        {2, 2, 0},       // even row, upper left
        {46, 46, 1},     // even row, lower right half of the first cell
        {50, 2, 2},      // second cell
        {95, 10, 3},     //
        {30, 50, 4},     // odd row: shifted by half a cell
        {5, 90, 5},      // odd row, left edge below the shifted vertex
        {2, 96, -1},     // y at rows x h
        {200, 10, -1},   // beyond the last column
        {-1, 10, -1},    // negative coordinates
        {10, -0.5f, -1}, //
        {1e30f, 1e30f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(land.TriangleAt(c.x, c.y), c.triangle) << c.x << ", " << c.y;
    EXPECT_EQ(land.HeightAt(-10, -10), 0.0f);
    EXPECT_EQ(land.TypeAt(-10, 10), 0);
    EXPECT_EQ(land.TypeAt(10, 10), 1);
    EXPECT_EQ(land.HeightAt(30, 30), 0.0f);
    EXPECT_EQ(land.Centre(), glm::vec3(48, 48, 0));
}

TEST(LandMesh, PositionFromTextAddsTheGroundHeight) {
    EditableLand land;
    land.Initialise(nullptr);
    land.Open("Hill/4/4");
    land.RaiseVertex(land.NearestVertex(land.TriangleAt(96, 96), 96, 96), 30);
    const float ground = land.HeightAt(90, 90);
    EXPECT_GT(ground, 0.0f);
    EXPECT_EQ(land.PositionFromText("90/90/5"), glm::vec3(90, 90, ground + 5));
    EXPECT_EQ(land.PositionFromText("90/90"), glm::vec3(90, 90, ground));
    EXPECT_EQ(land.PositionFromText(""), glm::vec3(0, 0, 0));
}

class LandFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        land.Initialise(nullptr);
        land.Open("Field/5/4");
        land.SelectChip(3, "water");
        land.ApplyChip(7);
        land.ApplyChip(12);
        land.RaiseVertex(8, 30);
        file = (scratch / "Field.lnd").string();
        ASSERT_EQ(land.WriteFile(file), S_OK);
        bytes = test::Slurp(file);
    }
    // Writes a patched copy of the file and opens it in a land that holds the 2 x 1 plain.
    Result OpenPatched(const std::string& patched, EditableLand& target) {
        const auto p = scratch.Write("patched.lnd", patched);
        target.Initialise(nullptr);
        target.Open("Plain/2/1");
        return target.Open(p.string());
    }
    template <class T> void Put(std::string& s, size_t offset, T value) {
        std::memcpy(s.data() + offset, &value, sizeof value);
    }

    ScratchDir scratch;
    EditableLand land;
    std::string file;
    std::string bytes;
};

TEST_F(LandFileTest, SaveAndReopenReproducesEverything) {
    EditableLand again;
    again.Initialise(nullptr);
    ASSERT_EQ(again.Open(file), S_OK);
    EXPECT_EQ(again.Types(), land.Types());
    EXPECT_EQ(again.Vertices(), land.Vertices());
    EXPECT_EQ(again.Triangles(), land.Triangles());
    EXPECT_EQ(again.Planes(), land.Planes());
    ASSERT_EQ(again.Groups().size(), land.Groups().size());
    for (const auto& [name, group] : land.Groups())
        EXPECT_EQ(again.Groups().at(name).triangles, group.triangles) << name;
    EXPECT_EQ(again.Path(), file);
    // Written again, the file is the same byte for byte.
    ASSERT_EQ(again.WriteFile((scratch / "again.lnd").string()), S_OK);
    EXPECT_EQ(test::Slurp(scratch / "again.lnd"), bytes);
}

TEST_F(LandFileTest, ChunksInAnyOrderAndUnknownIdsSkipped) {
    // Chunk 1 is 28 + 2 x 40 bytes; move it after the rest and put an unknown id in front.
    const size_t header = 28 + 2 * 40;
    std::string reordered =
        std::string("\x07\x00\x00\x00", 4) + bytes.substr(header) + bytes.substr(0, header);
    EditableLand again;
    ASSERT_EQ(OpenPatched(reordered, again), S_OK);
    EXPECT_EQ(again.Types(), land.Types());
    EXPECT_EQ(again.Vertices(), land.Vertices());
}

TEST_F(LandFileTest, BadFilesAreRefusedAndKeepTheOldLand) {
    CollectingSink sink;
    ScopedDiagnosticSink scope(&sink);
    struct Case {
        const char* what;
        std::string patched;
        Result expected;
    };
    std::string lyingTypes = bytes, badType = bytes, badIndex = bytes, badCell = bytes, tooBig = bytes;
    Put<int32_t>(lyingTypes, 24, 41);                // type count against 40 triangles
    Put<int16_t>(badType, 28, 300);                  // a land type beyond 255
    const size_t geometry = 28 + 2 * 40;             // chunk 3's id
    const size_t triangles = geometry + 8 + 30 * 32; // the triangle count
    Put<uint16_t>(badIndex, triangles + 4, 30);      // vertex 30 of 30
    Put<float>(badCell, 16, 0.0f);                   // cell width 0
    Put<int32_t>(tooBig, 8, 600);                    // 301 x 301 vertices
    Put<int32_t>(tooBig, 12, 300);
    const Case cases[] = {
        {"truncated", bytes.substr(0, bytes.size() - 5), E_FAIL},
        {"header only", bytes.substr(0, geometry), E_INVALIDARG},
        {"lying type count", lyingTypes, E_INVALIDARG},
        {"land type", badType, E_INVALIDARG},
        {"vertex index", badIndex, E_INVALIDARG},
        {"cell size", badCell, E_INVALIDARG},
        {"beyond 16-bit", tooBig, E_INVALIDARG},
        {"empty", "", E_INVALIDARG},
    };
    for (const Case& c : cases) {
        EditableLand target;
        EXPECT_EQ(OpenPatched(c.patched, target), c.expected) << c.what;
        EXPECT_EQ(target.TriangleCount(), 4) << c.what;
        EXPECT_EQ(target.Path(), "Land/Plain.lnd") << c.what;
        const auto problems = sink.Take();
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_NE(problems[0].path.find("patched.lnd"), std::string::npos) << c.what;
        EXPECT_FALSE(problems[0].what.empty()) << c.what;
    }
    EditableLand target;
    EXPECT_EQ(OpenPatched(bytes, target), S_OK) << "the unpatched file reads";
}

TEST_F(LandFileTest, MissingFileIsReported) {
    CollectingSink sink;
    ScopedDiagnosticSink scope(&sink);
    EXPECT_TRUE(Failed(land.Open((scratch / "none.lnd").string())));
    EXPECT_EQ(land.TriangleCount(), 40);
    EXPECT_EQ(sink.Count(), 1u);
}

} // namespace
} // namespace banneret
