#include <gtest/gtest.h>

#include <SDL.h>

#include <array>

#include "TestPaths.h"
#include "core/Paths.h"
#include "gfx/Canvas.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/FontTable.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"

namespace banneret {
namespace {

// Text drawn on a hidden window over a blue back buffer: the text and its outline are grey, so
// the blue channel tells where the outline darkened the picture.
class FontDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        TextureFormatRule::Set(TextureFormatRule{});
        ASSERT_TRUE(InitVideo());
        ASSERT_TRUE(Succeeded(window.Create("test", 320, 240, false)));
        ASSERT_TRUE(Succeeded(adapter.Create()));
        ASSERT_TRUE(Succeeded(device.Create(adapter, window.Handle())));
        ASSERT_TRUE(Succeeded(device.ApplyCaps(device.QueryCaps())));
        device.SetClearColour(0xFF0000FF);
        gameRoot.Set(test::FixtureDir().string());
        ASSERT_EQ(fonts.Load(&device, "gfx2d/Fonts.xml"), S_OK);
    }
    void TearDown() override {
        fonts.ReleaseFonts();
        device.Destroy();
        window.Destroy();
    }
    using Picture = std::vector<std::array<int, 3>>;
    // Draws the text at (20, 20) on a cleared frame and returns the picture.
    Picture Draw(const std::string& font, const char* text, uint32_t color) {
        EXPECT_EQ(device.BeginFrame(true), S_OK);
        {
            Canvas canvas;
            EXPECT_EQ(canvas.BeginBackBuffer(&device), S_OK);
            EXPECT_EQ(fonts.DrawTextAt(font, text, 20, 20, color), S_OK);
        }
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(device.ReadBackBuffer(rgba, w, h));
        device.EndFrame();
        Picture picture(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]};
        return picture;
    }
    static const std::array<int, 3>& At(const Picture& p, int x, int y) {
        return p[static_cast<size_t>(y) * 320 + x];
    }
    static bool Background(const std::array<int, 3>& c) { return c == std::array{0, 0, 255}; }

    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    FontTable fonts;
    test::ScopedGameRoot gameRoot;
};

TEST_F(FontDrawTest, OutlinedWhiteTextHasBlackAroundWhite) {
    const Picture white = Draw("msg", "Hello", 0xFFFFFFFF);
    int bright = 0, dark = 0, rows = 0;
    for (int y = 0; y < 240; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < 320; ++x) {
            const auto& c = At(white, x, y);
            if (Background(c))
                continue;
            EXPECT_TRUE(x >= 15 && x < 90 && y >= 15 && y < 42) << x << "," << y;
            bright += c[0] > 200;
            dark += c[2] < 64;
            if (first < 0)
                first = x;
            last = x;
        }
        if (first < 0)
            continue;
        ++rows;
        // White over blue keeps blue at 255; only the black outline lowers it, and it lies outside
        // the text on both ends of every row.
        EXPECT_LT(At(white, first, y)[2], 255) << y;
        EXPECT_LT(At(white, last, y)[2], 255) << y;
    }
    EXPECT_GT(rows, 10);
    EXPECT_GT(bright, 15);
    EXPECT_GT(dark, 30);

    // Opaque black is drawn once, without an outline: nothing brighter than the background appears.
    const Picture black = Draw("msg", "Hello", 0xFF000000);
    int ink = 0;
    for (const auto& c : black) {
        EXPECT_EQ(c[0], 0);
        ink += c[2] < 64;
    }
    EXPECT_GT(ink, 20);
    EXPECT_LT(ink, dark);
}

TEST_F(FontDrawTest, JapaneseTextDrawsThroughTheFallbackFace) {
    const Picture picture = Draw("jp", "データ読み込み中", 0xFF000000);
    int ink = 0;
    for (int y = 20; y < 32; ++y)
        for (int x = 20; x < 140; ++x)
            ink += At(picture, x, y)[2] < 64;
    EXPECT_GT(ink, 80);
    // The same atlas serves the next frame: the label looks the same.
    EXPECT_EQ(Draw("jp", "データ読み込み中", 0xFF000000), picture);
}

} // namespace
} // namespace banneret
