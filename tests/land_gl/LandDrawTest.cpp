// A textured, lit land with terrain objects drawn on a hidden window through the game's camera.
#include <gtest/gtest.h>

#include <vector>

#include "../gfx/ImageFiles.h"
#include "TestPaths.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PolyModelCache.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"
#include "land/EditableLand.h"
#include "land/LandTypeTable.h"
#include "platform/PlatformWindow.h"

namespace banneret {
namespace {

struct Rgb {
    int r, g, b;
};

// An 8 x 6 land of grass (green) with a road (red) along its second row, a hill raised in its
// lower right, a white block on the grass and a glass wall (never drawn) on the road.
class LandDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        TextureFormatRule::Set(TextureFormatRule{});
        ASSERT_TRUE(test::WriteImage(scratch / "Tex/grass.png", 8, 8, [](int, int) { return 0x20C020FFu; }));
        ASSERT_TRUE(test::WriteImage(scratch / "Tex/road.png", 8, 8, [](int, int) { return 0xC02020FFu; }));
        ASSERT_TRUE(test::WriteImage(scratch / "Tex/white.png", 4, 4, [](int, int) { return 0xFFFFFFFFu; }));
        scratch.Write("Data/LandType.xml",
                      R"(<LandType><Type type="grass" num="1"/><Type type="road" num="2"/>
            <Tex name="grass" path="Tex/grass.png"/><Tex name="road" path="Tex/road.png"/></LandType>)");
        scratch.Write("Data/MovType.xml", "<MovType/>");
        // A 24 x 24 slab, 12 high, its top facing up.
        scratch.Write("Poly/slab.xml", R"(<Model tex="Tex/white.png"><Diffuse r="1" g="1" b="1" a="1"/>
            <Poly type="index"><V x="-12" y="-12" z="12"/><V x="12" y="-12" z="12"/><V x="12" y="12" z="12"/>
            <V x="-12" y="12" z="12"/><I a="0" b="1" c="2"/><I a="0" b="2" c="3"/></Poly></Model>)");
        gameRoot.Set(scratch.Path().string());
        ASSERT_EQ(types.Load(), S_OK);

        ASSERT_TRUE(InitVideo());
        ASSERT_TRUE(Succeeded(window.Create("test", 320, 240, false)));
        ASSERT_TRUE(Succeeded(adapter.Create()));
        ASSERT_TRUE(Succeeded(device.Create(adapter, window.Handle())));
        ASSERT_TRUE(Succeeded(device.ApplyCaps(device.QueryCaps())));
        device.SetClearColour(0xFF000000);

        LandServices services;
        services.types = &types;
        services.textures = &textures;
        services.models = &models;
        land.SetServices(services);
        land.Initialise(&device);
        ASSERT_EQ(land.Open("Test/8/6"), S_OK);
        land.SelectChip(2, "road");
        for (int32_t t = 16; t < 32; ++t)
            land.ApplyChip(t);
        land.RaiseVertex(4 * 9 + 7, 40);
        XmlNode block, glass;
        ASSERT_EQ(block.LoadText(R"(<Poly type="block" name="slab" x="96" y="170"/>)"), S_OK);
        ASSERT_EQ(glass.LoadText(R"(<Poly type="glass" name="slab" x="240" y="72"/>)"), S_OK);
        ASSERT_TRUE(land.AddObject(block));
        ASSERT_TRUE(land.AddObject(glass));

        ASSERT_EQ(device.SetView(420, 35), S_OK);
        device.UpdateProjection(320.0f / 240.0f);
        const glm::vec3 centre = land.Centre();
        device.SetTarget(centre.x, centre.y, 0);
    }
    void TearDown() override {
        device.Destroy();
        window.Destroy();
    }
    void Draw() {
        ASSERT_EQ(device.BeginFrame(true), S_OK);
        // As a frame of the game: the camera target moves into the view, objects set their world.
        TransformSaver world(device, TransformState::World);
        TransformSaver view(device, TransformState::View);
        device.SetTransform(TransformState::View, MatrixMultiply(device.GetTransform(TransformState::World),
                                                                 device.GetTransform(TransformState::View)));
        device.SetTransform(TransformState::World, MatrixIdentity());
        EXPECT_EQ(land.Render(device), S_OK);
        EXPECT_EQ(land.RenderObjects(device), S_OK);
        ASSERT_TRUE(device.ReadBackBuffer(rgba, width, height));
        device.EndFrame();
    }
    // The colour on screen where the world point lands.
    Rgb At(float x, float y, float z) const {
        const glm::vec3 s = device.WorldToScreen(glm::vec3(x, y, z));
        const int px = static_cast<int>(s.x), py = static_cast<int>(s.y);
        EXPECT_TRUE(px >= 0 && py >= 0 && px < width && py < height) << x << ", " << y;
        const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
        return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    test::ScratchDir scratch;
    test::ScopedGameRoot gameRoot;
    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    TextureCache textures{&device};
    PolyModelCache models{&textures};
    LandTypeTable types;
    EditableLand land;
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
};

TEST_F(LandDrawTest, GroundTexturesLightAndObjects) {
    Draw();
    const Rgb grass = At(40, 120, 0), road = At(40, 72, 0);
    EXPECT_GT(grass.g, 2 * grass.r) << "grass is green";
    EXPECT_GT(road.r, 2 * road.g) << "the road is red";
    // The glass wall over the road is not drawn: the road shows through.
    const Rgb underGlass = At(240, 72, 0);
    EXPECT_GT(underGlass.r, 2 * underGlass.g);
    // The block's top is white and lit.
    const Rgb block = At(96, 170, 12);
    EXPECT_GT(block.g, 150);
    EXPECT_NEAR(block.r, block.b, 10);
    EXPECT_NEAR(block.r, block.g, 10);
    // The hill's two slopes face the light differently.
    const glm::vec3 peak(land.Vertices()[4 * 9 + 7].x, land.Vertices()[4 * 9 + 7].y, 40);
    const Rgb nearSide = At(peak.x, peak.y + 20, land.HeightAt(peak.x, peak.y + 20));
    const Rgb farSide = At(peak.x, peak.y - 20, land.HeightAt(peak.x, peak.y - 20));
    EXPECT_NE(nearSide.g, farSide.g) << "lit by its normals";
    EXPECT_NE(nearSide.g, grass.g);
    // Beyond the far edge of the land the clear colour stays.
    const glm::vec3 corner = device.ScreenToGround(2, 2, 0);
    EXPECT_LT(corner.y, 0.0f);
    EXPECT_EQ(rgba[0] + rgba[1] + rgba[2], 0);
}

TEST_F(LandDrawTest, ObjectsOutOfViewAreSkippedAndTheOthersDrawWhateverTheirStates) {
    // Two more slabs in view, one of them drawn without fog (on its own), and one far out of view.
    XmlNode plain, unfogged;
    ASSERT_EQ(plain.LoadText(R"(<Poly type="decoration" name="slab" x="200" y="130"/>)"), S_OK);
    ASSERT_EQ(unfogged.LoadText(R"(<Poly type="bridge" name="slab" x="150" y="220" nonefog="1"/>)"), S_OK);
    ASSERT_TRUE(land.AddObject(plain));
    ASSERT_TRUE(land.AddObject(unfogged));
    ASSERT_TRUE(land.AddObject(models.Get("slab"), {20000, 20000, 0}));
    Draw();
    EXPECT_EQ(land.ObjectsDrawn(), 3u) << "the block and the two in view; never the glass or the far one";
    for (const glm::vec2& at : {glm::vec2(96, 170), glm::vec2(200, 130), glm::vec2(150, 220)}) {
        const Rgb top = At(at.x, at.y, land.HeightAt(at.x, at.y) + 12);
        EXPECT_GT(top.g, 150) << at.x << ", " << at.y;
        EXPECT_NEAR(top.r, top.b, 10) << at.x << ", " << at.y;
    }
}

TEST_F(LandDrawTest, EditorCursorOverThePickedTriangle) {
    ASSERT_TRUE(
        test::WriteImage(scratch / "Tex/Poly/cursor.png", 8, 8, [](int, int) { return 0x2020F0FFu; }));
    land.SetTool(EditableLand::Edit);
    land.SetPickedTriangle(land.TriangleAt(40, 120));
    Draw();
    const Rgb cursor = At(40, 120, 0);
    EXPECT_GT(cursor.b, 2 * cursor.g) << "the cursor texture lies over the triangle";
    const Rgb beside = At(140, 120, 0);
    EXPECT_GT(beside.g, 2 * beside.b);
}

} // namespace
} // namespace banneret
