#include <gtest/gtest.h>

#include <SDL.h>

#include "../gfx/ImageFiles.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/ImageLimits.h"
#include "gfx/Texture.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"

namespace banneret {
namespace {

struct TexVertex {
    float x, y, z, u, v;
};
struct ColourVertex {
    float x, y, z;
    uint32_t argb;
};

// Draws in target pixels: x right, y down, as the 2D drawing code does.
class TextureDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameRoot.Set(dir.Path().string());
        TextureFormatRule::Set(TextureFormatRule{});
        ASSERT_TRUE(InitVideo());
        ASSERT_TRUE(Succeeded(window.Create("test", 320, 240, false)));
        ASSERT_TRUE(Succeeded(adapter.Create()));
        ASSERT_TRUE(Succeeded(device.Create(adapter, window.Handle())));
        ASSERT_TRUE(Succeeded(device.ApplyCaps(device.QueryCaps())));
        TwoD();
    }
    // A reset sets the camera's states again; 2D drawing sets its own.
    void TwoD() {
        device.SetRenderState(RenderState::Lighting, 0);
        device.SetRenderState(RenderState::FogEnable, 0);
        device.SetRenderState(RenderState::ZEnable, 0);
        device.SetTextureStageState(TextureStageState::MagFilter, TextureFilter::Point);
        device.SetTextureStageState(TextureStageState::MinFilter, TextureFilter::Point);
        device.SetTextureStageState(TextureStageState::MipFilter, TextureFilter::None);
        device.SetTransform(TransformState::View, MatrixIdentity());
        device.SetTransform(TransformState::Projection,
                            MatrixMultiply(MatrixScaling(2, -2, 1), MatrixTranslation(-1, 1, 0)));
    }
    void TearDown() override {
        device.Destroy();
        window.Destroy();
    }
    void Pixels(int w, int h) {
        device.SetTransform(TransformState::World, MatrixScaling(1.0f / w, 1.0f / h, 1));
    }
    void DrawTexture(DeviceTexture* t, float w, float h) {
        const TexVertex quad[4] = {{0, 0, 0, 0, 0}, {w, 0, 0, 1, 0}, {w, h, 0, 1, 1}, {0, h, 0, 0, 1}};
        device.SetTexture(t);
        device.SetVertexFormat(VertexFormat::Xyz | VertexFormat::Tex1);
        ASSERT_EQ(device.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad, sizeof(TexVertex)), S_OK);
    }
    std::vector<uint8_t> Read(int32_t& w, int32_t& h) {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(device.ReadBackBuffer(rgba, w, h));
        return rgba;
    }
    static std::array<int, 4> At(const std::vector<uint8_t>& rgba, int w, int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    test::ScratchDir dir;
    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    test::ScopedGameRoot gameRoot;
};

TEST_F(TextureDrawTest, ImagesDrawUprightAndComeBackFromTheirFile) {
    auto quadColour = [](int x, int y) {
        const uint32_t c[2][2] = {{0xFF0000FF, 0x00FF00FF}, {0x0000FFFF, 0xFFFFFFFF}};
        return c[y][x];
    };
    ASSERT_TRUE(test::WriteImage(dir / "Tex/quad.png", 2, 2, quadColour));
    TextureCache cache(&device);
    TextureRegion image = cache.Get("Tex/quad.png");
    ASSERT_FALSE(image.Empty());
    EXPECT_FALSE(image.texture->HasGLObject()); // made at first use
    EXPECT_EQ(image.texture->Pixels().size(), 2u * 2 * 4);

    auto draw = [&] {
        device.BeginFrame(true);
        Pixels(320, 240);
        DrawTexture(image.texture.Get(), 320, 240);
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgba = Read(w, h);
        device.EndFrame();
        return std::array{At(rgba, w, 80, 60), At(rgba, w, 240, 60), At(rgba, w, 80, 180)};
    };
    const std::array<std::array<int, 4>, 3> upright = {std::array{255, 0, 0, 255}, std::array{0, 255, 0, 255},
                                                       std::array{0, 0, 255, 255}};
    EXPECT_EQ(draw(), upright); // top left, top right, bottom left
    EXPECT_EQ(image.texture->UploadCount(), 1);

    // Once GL holds the picture the memory copy is gone; whoever needs the pixels gets the file's.
    EXPECT_TRUE(image.texture->Pixels().empty());
    std::vector<uint8_t> again;
    ASSERT_EQ(image.texture->ReadPixels(again), S_OK);
    ASSERT_EQ(again.size(), 2u * 2 * 4);
    EXPECT_EQ((std::array{again[4], again[5], again[6], again[7]}), (std::array<uint8_t, 4>{0, 255, 0, 255}));

    // A lost device: managed textures leave GL and are made again from the file.
    device.DiscardManaged();
    EXPECT_FALSE(image.texture->HasGLObject());
    device.MarkLost();
    ASSERT_EQ(device.CheckDevice(), S_OK);
    TwoD();
    EXPECT_EQ(draw(), upright);
    EXPECT_EQ(image.texture->UploadCount(), 2);

    // A file that is gone or changed its size gives a blank texture of the old size and says why.
    for (bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "removed" : "resized");
        if (removed)
            std::filesystem::remove(dir / "Tex/quad.png");
        else
            ASSERT_TRUE(test::WriteImage(dir / "Tex/quad.png", 3, 3, [](int, int) { return 0xFF0000FFu; }));
        std::string why;
        EXPECT_EQ(image.texture->ReadPixels(again, &why), E_FAIL);
        EXPECT_FALSE(why.empty());
        device.DiscardManaged();
        testing::internal::CaptureStderr();
        const auto blank = draw();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("quad.png: "), std::string::npos) << said;
        EXPECT_NE(blank, upright);
        EXPECT_EQ(image.texture->Width(), 2);
    }
}

TEST_F(TextureDrawTest, RenderTargetsHoldWhatWasDrawnIntoThem) {
    Texture target;
    ASSERT_EQ(target.CreateBlank(&device, 64, 32), S_OK);
    ASSERT_TRUE(target.Get()->HasGLObject()); // made at once on the device thread
    ASSERT_EQ(device.SetRenderTarget(target.Get().Get()), S_OK);
    device.Clear(0xFF0000FF, false); // blue
    Pixels(64, 32);
    const ColourVertex top[4] = {
        {0, 0, 0, 0xFFFF0000}, {64, 0, 0, 0xFFFF0000}, {64, 16, 0, 0xFFFF0000}, {0, 16, 0, 0xFFFF0000}};
    device.SetTexture(nullptr);
    device.SetVertexFormat(VertexFormat::Xyz | VertexFormat::Diffuse);
    ASSERT_EQ(device.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, top, sizeof(ColourVertex)), S_OK);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgba = Read(w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 32);
    EXPECT_EQ(At(rgba, w, 10, 4), (std::array{255, 0, 0, 255}));
    EXPECT_EQ(At(rgba, w, 10, 28), (std::array{0, 0, 255, 255}));

    // Drawn onto the back buffer, the target reads the same way up.
    ASSERT_EQ(device.SetRenderTarget(nullptr), S_OK);
    device.BeginFrame(true);
    Pixels(320, 240);
    DrawTexture(target.Get().Get(), 320, 240);
    rgba = Read(w, h);
    EXPECT_EQ(At(rgba, w, 160, 30), (std::array{255, 0, 0, 255}));
    EXPECT_EQ(At(rgba, w, 160, 210), (std::array{0, 0, 255, 255}));
    device.EndFrame();

    // Drawing into a texture that is not a render target is refused.
    Texture plain;
    ASSERT_TRUE(test::WriteImage(dir / "Tex/p.png", 2, 2, [](int, int) { return 0xFFFFFFFFu; }));
    ASSERT_EQ(plain.LoadFromFile(&device, "Tex/p.png"), S_OK);
    EXPECT_EQ(device.SetRenderTarget(plain.Get().Get()), E_INVALIDARG);
}

// The context states its own largest texture, and a size past it (a window as wide as a text of
// millions of characters) is refused before GL sees it; the device goes on drawing.
TEST_F(TextureDrawTest, SizesPastTheContextAreRefusedBeforeGL) {
    EXPECT_EQ(MaxTextureSide(), device.Caps().maxTextureSize);
    for (auto [w, h] : {std::pair{33554432, 16}, {16, 33554432}, {device.Caps().maxTextureSize + 1, 1}}) {
        Texture t;
        EXPECT_EQ(t.CreateBlank(&device, w, h), E_INVALIDARG) << w << "x" << h;
    }
    Texture fine;
    ASSERT_EQ(fine.CreateBlank(&device, 64, 32), S_OK);
    EXPECT_TRUE(fine.Get()->HasGLObject());
}

} // namespace
} // namespace banneret
