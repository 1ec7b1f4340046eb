// The land type and move type tables.
#include <gtest/gtest.h>

#include "TestPaths.h"
#include "core/Diagnostics.h"
#include "land/LandTypeTable.h"

namespace banneret {
namespace {

class LandTypeTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Four types are listed but only three load, because num 256 is reported; the Tex with an
        // empty name is also reported.
        scratch.Write("Data/LandType.xml", R"(<LandType>
  <Type type="grass" num="1"/>
  <Type type="road" num="2"/>
  <Type type="water" num="7"/>
  <Type type="wild" num="256"/>
  <Tex name="road" path="Tex/Land/road.png"/>
  <Tex name="grass" path="Tex/Land/grass.png"/>
  <Tex name="" path="Tex/Land/none.png"/>
</LandType>)");
        // foot lists lava, which no land type names, and the last MoveType has no name; both end
        // up among the diagnostics counted below.
        scratch.Write("Data/MovType.xml", R"(<MovType>
  <MoveType name="foot" speed="0" default="0.5">
    <Mov name="road" mov="1.5" dmg="0"/>
    <Mov name="water" mov="0.2" dmg="2" unradar="1"/>
    <Mov name="lava" mov="0"/>
  </MoveType>
  <MoveType name="default" speed="2"/>
  <MoveType speed="3"/>
</MovType>)");
        // Points the game root at the scratch folder so Load finds the two Data files written
        // above.
        root.Set(scratch.Path());
    }
    test::ScratchDir scratch;
    test::ScopedGameRoot root;
    LandTypeTable table;
};

TEST_F(LandTypeTableTest, LoadsNamesTexturesAndMoveTypes) {
    CollectingSink sink;
    {
        ScopedDiagnosticSink scope(&sink);
        ASSERT_EQ(table.Load(), S_OK);
    }
    EXPECT_EQ(table.Names().size(), 3u);
    EXPECT_EQ(table.NameOf(7), "water");
    EXPECT_EQ(table.NameOf(99), "grass") << "unknown numbers name the smallest";
    EXPECT_EQ(table.TexturePathOf("road"), "Tex/Land/road.png");
    // Road's Tex comes first in the file, yet the fallback expected here is grass's path.
    EXPECT_EQ(table.TexturePathOf("water"), "Tex/Land/grass.png") << "unknown names take the first";
    const MoveType& foot = table.MoveTypeOf("foot");
    // The file gives foot speed 0 and road dmg 0, yet 1 is expected for both; grass, which is not
    // listed, takes the default of 0.5.
    EXPECT_EQ(foot.speed, 1.0f);
    EXPECT_EQ(foot.Entry(1).mov, 0.5f);
    EXPECT_EQ(foot.Entry(2).mov, 1.5f);
    EXPECT_EQ(foot.Entry(2).dmg, 1.0f);
    EXPECT_EQ(foot.Entry(7).dmg, 2.0f);
    EXPECT_TRUE(foot.Entry(7).unradar);
    EXPECT_FALSE(foot.Entry(2).unradar);
    // An empty name and an unknown name both resolve to the MoveType named default, with speed 2.
    EXPECT_EQ(table.MoveTypeOf("").speed, 2.0f);
    EXPECT_EQ(table.MoveTypeOf("horse").name, "default");
    // The number out of range, the unnamed Tex and MoveType, and the unknown land type are reported.
    EXPECT_EQ(sink.Count(), 4u);
}

TEST_F(LandTypeTableTest, MissingFilesLeaveEmptyTables) {
    CollectingSink sink;
    ScopedDiagnosticSink scope(&sink);
    // Load fills the tables from the SetUp files first, so the empty checks below show that a
    // failed LoadLandTypes clears names and textures already loaded.
    table.Load();
    EXPECT_EQ(table.LoadLandTypes("Data/None.xml") < 0, true);
    EXPECT_TRUE(table.Names().empty());
    EXPECT_EQ(table.NameOf(1), "");
    EXPECT_EQ(table.TexturePathOf("x"), "");
}

} // namespace
} // namespace banneret
