#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../gfx/ImageFiles.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PolyModel.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"

namespace banneret {
namespace {

// A model of two flat triangles drawn on a hidden window under one light that travels away from
// the viewer: the left triangle faces the viewer and is lit, the right one faces away and shows
// only the ambient colour.
class PolyModelDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        TextureFormatRule::Set(TextureFormatRule{});
        ASSERT_TRUE(test::WriteImage(scratch / "Tex/white.png", 4, 4, [](int, int) { return 0xFFFFFFFFu; }));
        scratch.Write(
            "Poly/pair.xml",
            "<Model tex=\"Tex/white.png\"><Diffuse r=\"1\" g=\"1\" b=\"1\" a=\"1\"/>"
            "<Emissive r=\"0\" g=\"0\" b=\"0\" a=\"1\"/>"
            "<Poly type=\"index\">"
            "<V x=\"-8\" y=\"-4\" z=\"0\"/><V x=\"-2\" y=\"-4\" z=\"0\"/><V x=\"-5\" y=\"4\" z=\"0\"/>"
            "<V x=\"2\" y=\"-4\" z=\"0\"/><V x=\"8\" y=\"-4\" z=\"0\"/><V x=\"5\" y=\"4\" z=\"0\"/>"
            "<I a=\"0\" b=\"2\" c=\"1\"/><I a=\"3\" b=\"4\" c=\"5\"/></Poly></Model>");
        gameRoot.Set(scratch.Path().string());
        ASSERT_TRUE(InitVideo());
        ASSERT_TRUE(Succeeded(window.Create("test", 160, 120, false)));
        ASSERT_TRUE(Succeeded(adapter.Create()));
        ASSERT_TRUE(Succeeded(device.Create(adapter, window.Handle())));
        ASSERT_TRUE(Succeeded(device.ApplyCaps(device.QueryCaps())));
        device.SetClearColour(0xFF000000);
        // x -10..10 across, y -10..10 up the window (-7.5..7.5 on the short side is enough), z into it.
        device.SetTransform(TransformState::View, MatrixIdentity());
        device.SetTransform(TransformState::Projection,
                            MatrixOrthoOffCenterLH(-10, 10, -7.5f, 7.5f, -100, 100));
        Light light;
        light.direction = glm::vec3(0, 0, 1);
        device.SetLight(light);
        device.LightEnable(true);
    }
    void TearDown() override {
        device.Destroy();
        window.Destroy();
    }
    // The red channel at a point of the model's plane (x, y in model units).
    int Red(const std::vector<uint8_t>& rgba, float x, float y) {
        const int px = static_cast<int>((x + 10) / 20 * width),
                  py = static_cast<int>((7.5f - y) / 15 * height);
        return rgba[(static_cast<size_t>(py) * width + px) * 4];
    }
    std::vector<uint8_t> Frame(const PolyModel& model, float rotation, float scale) {
        EXPECT_EQ(device.BeginFrame(true), S_OK);
        EXPECT_EQ(model.Draw(device, 0, 0, 0, rotation, scale), S_OK);
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(device.ReadBackBuffer(rgba, width, height));
        device.EndFrame();
        return rgba;
    }

    test::ScratchDir scratch;
    int32_t width = 0, height = 0; // of the back buffer read last
    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    TextureCache textures{&device};
    test::ScopedGameRoot gameRoot;
};

TEST_F(PolyModelDrawTest, FacesAreLitByTheirOwnNormalAndTheStateIsRestored) {
    Ref<PolyModel> model = MakeRef<PolyModel>();
    ASSERT_EQ(model->Load(&textures, "pair"), S_OK);
    const Matrix world = MatrixTranslation(1, 2, 3);
    device.SetTransform(TransformState::World, world);
    device.SetRenderState(RenderState::ShadeMode, ShadeMode::Gouraud);
    const Material before{{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
    device.SetMaterial(before);

    std::vector<uint8_t> rgba = Frame(*model, 0, 1);
    // Ambient 0x40 alone on the face turned away; ambient plus full light on the other.
    EXPECT_EQ(Red(rgba, -5, -1), 255);
    EXPECT_EQ(Red(rgba, 5, -1), 0x40);
    EXPECT_EQ(Red(rgba, 0, 0), 0);  // between the two
    EXPECT_EQ(Red(rgba, -5, 6), 0); // above them
    EXPECT_EQ(device.GetTransform(TransformState::World), world);
    EXPECT_EQ(device.GetRenderState(RenderState::ShadeMode), ShadeMode::Gouraud);
    EXPECT_EQ(device.GetMaterial(), before);

    // A half turn about z swaps the sides (the lit face now points down the window on the right);
    // half the size keeps it near the middle, lit as brightly.
    rgba = Frame(*model, 1, 1);
    EXPECT_EQ(Red(rgba, 5, 1), 255);
    EXPECT_EQ(Red(rgba, -5, 1), 0x40);
    rgba = Frame(*model, 0, 0.5f);
    EXPECT_EQ(Red(rgba, -2.5f, -0.5f), 255);
    EXPECT_EQ(Red(rgba, -5, -1.5f), 0);
    EXPECT_EQ(device.GetRenderState(RenderState::NormalizeNormals), 0u);
}

} // namespace
} // namespace banneret
