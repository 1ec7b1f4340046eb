/*
 * Checks the pixels of 2D canvas drawing on a hidden 320 x 240 window by reading the back buffer
 * or a texture back and inspecting single pixels. The fixture resets the shared texture format
 * rule, then creates video, window, adapter and device in that order, and sets an opaque black
 * clear colour. Each test draws between Begin or BeginBackBuffer and End on a canvas, and reads
 * pixels before EndFrame. The colour-key test installs a non-default rule, which TearDown resets
 * so that later tests see the default.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>

#include "TestPaths.h"
#include "core/Paths.h"
#include "gfx/Canvas.h"
#include "gfx/ColorKeyCanvas.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/FontTable.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"

namespace banneret {
namespace {

using Pixel = std::array<int, 4>;

// Pixel checks of the 2D drawing on a hidden window.
class CanvasDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set is static, so the rule outlives a single test; resetting it first keeps one test's
        // rule from changing how the next one makes textures.
        TextureFormatRule::Set(TextureFormatRule{});
        ASSERT_TRUE(InitVideo());
        ASSERT_TRUE(Succeeded(window.Create("test", 320, 240, false)));
        ASSERT_TRUE(Succeeded(adapter.Create()));
        ASSERT_TRUE(Succeeded(device.Create(adapter, window.Handle())));
        ASSERT_TRUE(Succeeded(device.ApplyCaps(device.QueryCaps())));
        // With an opaque black clear, every untouched pixel reads (0, 0, 0, 255), the value the
        // scans compare against.
        device.SetClearColour(0xFF000000);
    }
    void TearDown() override {
        // The rule is reset again here because the colour-key test leaves a non-default one; the
        // device is destroyed before the window it was created on.
        TextureFormatRule::Set(TextureFormatRule{});
        device.Destroy();
        window.Destroy();
    }
    // The colour is packed with red in the top byte, so 0xFF000080 writes the bytes FF 00 00 80
    // into each pixel, in R, G, B, A order.
    static Ref<DeviceTexture> Solid(int32_t w, int32_t h, uint32_t rgba) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = rgba >> 24;
            px[i + 1] = (rgba >> 16) & 0xFF;
            px[i + 2] = (rgba >> 8) & 0xFF;
            px[i + 3] = rgba & 0xFF;
        }
        return DeviceTexture::Create(
            SurfaceDesc{TextureFormat::A8R8G8B8, TextureUsage::None, TexturePool::Managed, w, h}, px);
    }
    // Reads whatever the device is drawing into, so in the window-texture test it returns the
    // 40-pixel-wide target rather than the window; a failed read only marks the test failed.
    std::vector<uint8_t> Read(int32_t& w, int32_t& h) {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(device.ReadBackBuffer(rgba, w, h));
        return rgba;
    }
    // Rows are w pixels of 4 bytes, so (2, 1) in a 320-wide picture starts at byte (1 * 320 + 2) *
    // 4 = 1288.
    static Pixel At(const std::vector<uint8_t>& rgba, int w, int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
};

TEST_F(CanvasDrawTest, AQuadCoversExactlyItsPixels) {
    Ref<DeviceTexture> white = Solid(4, 3, 0xFFFFFFFF);
    ASSERT_EQ(device.BeginFrame(true), S_OK);
    {
        Canvas canvas;
        ASSERT_EQ(canvas.BeginBackBuffer(&device), S_OK);
        // The 4 x 3 source placed at (10, 20) should cover x 10..13 and y 20..22, which is exactly
        // the 12 pixels the scan counts.
        ASSERT_EQ(canvas.DrawAt(white.Get(), 10, 20, Rect{0, 0, 4, 3}), S_OK);
        // A tinted, half-faded quad elsewhere.
        canvas.SetColor(1, 0, 0, 0.5f);
        ASSERT_EQ(canvas.DrawStretched(white.Get(), Rect{0, 0, 4, 3}, Rect{100, 100, 140, 130}), S_OK);
        canvas.End();
    }
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgba = Read(w, h);
    device.EndFrame();
    int lit = 0;
    // Only the 60 x 60 corner is scanned, so the stretched quad at (100, 100) is never counted;
    // every pixel there that is not white must be the clear colour.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool inside = x >= 10 && x < 14 && y >= 20 && y < 23;
            const Pixel p = At(rgba, w, x, y);
            if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                ++lit;
            else
                EXPECT_EQ(p, (Pixel{0, 0, 0, 255})) << x << "," << y;
            if (inside) {
                EXPECT_EQ(p[0], 255) << x << "," << y;
            }
        }
    EXPECT_EQ(lit, 12);
    // Red at alpha 0.5 over black blends to 255 * 0.5 = 127.5, hence 128 within 1; green stays 0
    // because the tint has none.
    const Pixel tinted = At(rgba, w, 120, 115);
    EXPECT_NEAR(tinted[0], 128, 1);
    EXPECT_EQ(tinted[1], 0);
    // The destination right edge is exclusive, so x 140 lies just past the stretched quad and
    // stays clear.
    EXPECT_EQ(At(rgba, w, 140, 115), (Pixel{0, 0, 0, 255}));
}

TEST_F(CanvasDrawTest, FramesDrawIntoWindowTexturesAndThePassRestoresTheBackBuffer) {
    // A 3 x 3 skin of one-pixel pieces: the centre red, the rest white.
    std::vector<uint8_t> px(9 * 4, 0xFF);
    // Index 4 is the centre texel; zeroing its green and blue bytes leaves it (255, 0, 0, 255).
    px[4 * 4 + 1] = px[4 * 4 + 2] = 0;
    Ref<DeviceTexture> skinTexture = DeviceTexture::Create(
        SurfaceDesc{TextureFormat::A8R8G8B8, TextureUsage::None, TexturePool::Managed, 3, 3}, px);
    Texture skin;
    skin.Adopt(skinTexture);
    // Each rectangle selects one texel of the 3 x 3 skin: the four corners first, then the left
    // and right edges, the top and bottom edges, and the centre last.
    NineSlice pieces{Rect{0, 0, 1, 1}, Rect{2, 0, 3, 1}, Rect{0, 2, 1, 3}, Rect{2, 2, 3, 3}, Rect{0, 1, 1, 2},
                     Rect{2, 1, 3, 2}, Rect{1, 0, 2, 1}, Rect{1, 2, 2, 3}, Rect{1, 1, 2, 2}};
    // Point filtering keeps each stretched texel a solid colour, so the red centre meets the white
    // border without blended pixels.
    device.SetTextureStageState(TextureStageState::MagFilter, TextureFilter::Point);
    device.SetTextureStageState(TextureStageState::MinFilter, TextureFilter::Point);

    Texture target;
    ASSERT_EQ(target.CreateBlank(&device, 40, 20), S_OK);
    // A window texture drawn while the screen pass is open: the inner pass hands the target back.
    Canvas screen;
    ASSERT_EQ(screen.BeginBackBuffer(&device), S_OK);
    Canvas canvas;
    // The canvas opens on the texture while the screen canvas is still open; it becomes the active
    // canvas and the device's render target.
    ASSERT_EQ(canvas.Begin(&device, target.Get().Get()), S_OK);
    EXPECT_EQ(Canvas::Active(), &canvas);
    EXPECT_EQ(device.GetRenderTarget(), target.Get().Get());
    canvas.Clear();
    Rect inner = DrawNineSlice(canvas, skin, pieces, Rect{0, 0, 40, 20});
    // The one-pixel corners and edges leave the area from (1, 1) to (39, 19), exclusive, as the
    // inner rectangle.
    EXPECT_EQ(inner, (Rect{1, 1, 39, 19}));
    // Flush comes before the read so that the queued quads have reached the target.
    canvas.Flush();
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgba = Read(w, h);
    ASSERT_EQ(w, 40);
    EXPECT_EQ(At(rgba, w, 0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(At(rgba, w, 39, 19), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(At(rgba, w, 20, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(At(rgba, w, 1, 1), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(rgba, w, 38, 18), (Pixel{255, 0, 0, 255}));
    canvas.End();
    // End hands the render target back to the back buffer, which is reported as null, and the
    // screen canvas becomes active again.
    EXPECT_EQ(device.GetRenderTarget(), nullptr);
    EXPECT_EQ(Canvas::Active(), &screen);
    EXPECT_EQ(device.GetTextureStageState(TextureStageState::AddressU), TextureAddress::Border);
    screen.End();
    EXPECT_EQ(Canvas::Active(), nullptr);
}

TEST_F(CanvasDrawTest, TheColourKeyPathDrawsWhiteAsGreyAndKeysOutTheRest) {
    // Devices without an alpha render target: targets and windows are opaque and colour-keyed.
    TextureFormatRule rule = TextureFormatRule::Decide(TextureFormat::X8R8G8B8, TextureFormat::A8R8G8B8,
                                                       false, false, false, false);
    // With an opaque X8R8G8B8 format and all four flags false, Decide picks colour-keyed windows.
    // The default text colour drops from white to 0xFFF0F0F0, so the text is not keyed out along
    // with white.
    ASSERT_TRUE(rule.colorKeyWindows);
    EXPECT_EQ(FontTable::TextColorForRule(rule), 0xFFF0F0F0u);
    EXPECT_EQ(FontTable::TextColorForRule(TextureFormatRule{}), 0xFFFFFFFFu);
    TextureFormatRule::Set(rule);

    test::ScratchDir dir;
    test::ScopedGameRoot scopedRoot(test::SourceDir().string() + "/game");
    TextureCache cache(&device);
    Texture window;
    ASSERT_EQ(window.CreateBlank(&device, 64, 32), S_OK);
    Ref<DeviceTexture> white = Solid(8, 8, 0xFFFFFFFF);
    FontTable fonts;
    ASSERT_EQ(fonts.Load(&device), S_OK);
    {
        ColorKeyCanvas canvas(&cache);
        ASSERT_EQ(canvas.Begin(&device, window.Get().Get()), S_OK);
        ASSERT_EQ(canvas.Clear(), S_OK);
        // The 8 x 8 white square at (4, 4) spans 4..11 on both axes, so (6, 6) is inside it and
        // (12, 6) is just outside.
        ASSERT_EQ(canvas.DrawAt(white.Get(), 4, 4, Rect{0, 0, 8, 8}), S_OK);
        // Text in the default colour of this path survives the key inside its black outline.
        ASSERT_EQ(fonts.DrawText("msg", "HH", Rect{20, 0, 64, 32}, 0, 0xFFF0F0F0), S_OK);
        ASSERT_EQ(canvas.End(), S_OK);
    }
    fonts.ReleaseFonts();
    std::vector<uint8_t> rgba;
    ASSERT_EQ(ReadTexturePixels(*window.Get(), rgba), S_OK);
    // 0.9375 of white is 0xEF and stays; the untouched white around it becomes transparent black.
    EXPECT_EQ(At(rgba, 64, 6, 6), (Pixel{0xEF, 0xEF, 0xEF, 255}));
    EXPECT_EQ(At(rgba, 64, 30, 20), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(At(rgba, 64, 12, 6), (Pixel{0, 0, 0, 0}));
    // Counts pixels that are exactly the text colour; only text that survived the key can match.
    int textPixels = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 20; x < 64; ++x)
            textPixels += At(rgba, 64, x, y) == Pixel{0xF0, 0xF0, 0xF0, 255}; // the crossbars
    EXPECT_GT(textPixels, 4);
    // A fresh canvas given a null target returns E_POINTER from Begin.
    EXPECT_EQ(ColorKeyCanvas().Begin(&device, nullptr), E_POINTER);
}

} // namespace
} // namespace banneret
