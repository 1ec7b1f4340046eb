// The map editor: the slope limit, chip and paint, random heights, saving.
#include <gtest/gtest.h>

#include <cmath>

#include "TestPaths.h"
#include "core/Random.h"
#include "game/SystemMessageSink.h"
#include "gfx/CameraDevice.h"
#include "land/EditableLand.h"
#include "platform/InputState.h"

namespace banneret {
namespace {

class EditableLandTest : public ::testing::Test {
protected:
    void SetUp() override {
        land.Initialise(nullptr);
        ASSERT_EQ(land.Open("Field/8/8"), S_OK);
    }
    // Vertex (row, column).
    int32_t V(int32_t row, int32_t col) const { return row * (land.CellsPerRow() + 1) + col; }
    float Z(int32_t row, int32_t col) const { return land.Vertices()[static_cast<size_t>(V(row, col))].z; }
    // The largest rise along any triangle edge.
    float SteepestEdge() const {
        float steepest = 0;
        for (const LandTriangle& t : land.Triangles())
            for (int32_t k = 0; k < 3; ++k)
                steepest = std::max(steepest,
                                    std::fabs(land.Vertices()[t[k]].z - land.Vertices()[t[(k + 1) % 3]].z));
        return steepest;
    }
    EditableLand land;
};

TEST_F(EditableLandTest, RaisingSpreadsWithinTheSlopeLimit) {
    land.RaiseVertex(V(4, 4), 100);
    EXPECT_EQ(Z(4, 4), 100.0f);
    // The six neighbours of an even-row vertex: same row, and the rows above and below at columns
    // 3 and 4 (odd rows are shifted right by half a cell).
    for (auto [r, c] : {std::pair{4, 3}, {4, 5}, {3, 3}, {3, 4}, {5, 3}, {5, 4}})
        EXPECT_EQ(Z(r, c), 52.0f) << r << "," << c;
    EXPECT_EQ(Z(4, 2), 4.0f);
    EXPECT_EQ(Z(2, 4), 4.0f);
    EXPECT_EQ(Z(4, 1), 0.0f);
    EXPECT_LE(SteepestEdge(), EditableLand::MaxSlope);
    // The planes follow: the ground under the raised vertex is at its height.
    EXPECT_NEAR(land.HeightAt(land.Vertices()[V(4, 4)].x, 4 * 48.0f + 0.01f), 100.0f, 0.1f);
    // Lowering back spreads the same way.
    land.RaiseVertex(V(4, 4), -200);
    EXPECT_EQ(Z(4, 4), -100.0f);
    EXPECT_LE(SteepestEdge(), EditableLand::MaxSlope);
}

TEST_F(EditableLandTest, ChipMovesTheTriangleBetweenGroups) {
    land.SelectChip(0, "");
    EXPECT_FALSE(land.ApplyChip(5)) << "type 0 paints nothing";
    land.SelectChip(2, "road");
    EXPECT_EQ(land.CurrentTool(), EditableLand::Chip);
    EXPECT_TRUE(land.ApplyChip(5));
    EXPECT_EQ(land.Types()[5], 2);
    ASSERT_EQ(land.Groups().count("road"), 1u);
    EXPECT_EQ(land.Groups().at("road").triangles, std::vector<LandTriangle>{land.Triangles()[5]});
    EXPECT_EQ(land.Groups().at("").triangles.size(), 127u);
    EXPECT_FALSE(land.ApplyChip(128));
}

TEST_F(EditableLandTest, PaintFillsTheConnectedAreaOfOneType) {
    // A wall of type 2 across row 3 splits the land; a fill above it stays above it.
    land.SelectChip(2, "wall");
    for (int32_t t = 3 * 16; t < 4 * 16; ++t)
        land.ApplyChip(t);
    land.SelectChip(3, "water");
    EXPECT_EQ(land.PaintFill(0), 48);
    for (int32_t t = 0; t < land.TriangleCount(); ++t)
        EXPECT_EQ(land.Types()[static_cast<size_t>(t)], t < 48 ? 3 : t < 64 ? 2 : 1) << t;
    EXPECT_EQ(land.PaintFill(0), 0) << "nothing left to fill";
    EXPECT_EQ(land.Groups().size(), 3u);
    // Filling the whole of the rest ends too.
    EXPECT_EQ(land.PaintFill(100), 64);
    EXPECT_EQ(land.Groups().count(""), 0u) << "an emptied group goes";
}

TEST_F(EditableLandTest, NeighboursShareAnEdge) {
    for (int32_t t = 0; t < land.TriangleCount(); ++t) {
        for (int32_t n : land.Neighbours(t)) {
            int32_t shared = 0;
            for (uint16_t a : land.Triangles()[static_cast<size_t>(t)])
                for (uint16_t b : land.Triangles()[static_cast<size_t>(n)])
                    shared += a == b;
            EXPECT_EQ(shared, 2) << t << " and " << n;
        }
    }
}

TEST_F(EditableLandTest, RandomHeightsOnEmptyAndFilledLands) {
    EditableLand empty;
    empty.Initialise(nullptr);
    empty.RandomHeights(5, 10); // nothing to raise
    EXPECT_EQ(empty.VertexCount(), 0);
    Random::Seed(7);
    land.RandomHeights(20, 20);
    float total = 0;
    for (const LandVertex& v : land.Vertices()) {
        EXPECT_EQ(std::fmod(v.z, EditableLand::HeightStep), 0.0f);
        total += v.z;
    }
    EXPECT_GT(total, 0.0f);
    EXPECT_LE(total, 20 * 4 * EditableLand::HeightStep);
}

TEST_F(EditableLandTest, HeightToolThroughTheMouse) {
    CameraDevice camera;
    InputState input;
    auto at = [&](InputKind kind, float x, float y, bool left) {
        input.kind = kind;
        input.leftDown = left;
        input.pick[0] = x;
        input.pick[1] = y;
        return land.HandleMouse(camera, input);
    };
    land.SelectHeight();
    land.RaiseVertex(V(2, 2), 30);
    // Press on the raised vertex remembers 30; dragging onto a flat vertex raises it to 30.
    EXPECT_TRUE(at(InputKind::LeftPress, 96, 96, true));
    EXPECT_TRUE(at(InputKind::Move, 96 * 2, 96 * 2, true));
    EXPECT_EQ(Z(4, 4), 30.0f);
    EXPECT_EQ(land.PickedTriangle(), land.TriangleAt(192, 192));
    land.SetTool(EditableLand::Off);
    EXPECT_FALSE(at(InputKind::LeftPress, 96, 96, true))
        << "with the editor off the land takes no left press";
}

class RecordingMessages final : public SystemMessageSink {
public:
    bool ShowSystemMessage(const std::string& key) override {
        shown.push_back(key);
        return true;
    }
    std::vector<std::string> shown;
};

TEST_F(EditableLandTest, SaveWritesTheFileAndSaysSo) {
    test::ScratchDir scratch;
    RecordingMessages messages;
    SetSystemMessageSink(&messages);
    const std::string target = (scratch / "Land/Field.lnd").string();
    EXPECT_EQ(land.Save(target), S_OK);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"save"});
    EXPECT_TRUE(Failed(land.Save((scratch.Path()).string()))) << "a folder is not replaced";
    EXPECT_EQ(messages.shown.size(), 1u);
    SetSystemMessageSink(nullptr);
    EditableLand again;
    again.Initialise(nullptr);
    EXPECT_EQ(again.Open(target), S_OK);
    EXPECT_EQ(again.Vertices(), land.Vertices());
}

} // namespace
} // namespace banneret
