#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/Paths.h"
#include "gfx/Canvas.h"
#include "gfx/CharaCache.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"

namespace banneret {
namespace {

// Sprites of the set "Duo" (tests/fixtures/gfx/chara) drawn on a hidden window. Its "red" plane is
// 8 x 8, red with its two left columns yellow, so a mirrored picture shows the yellow on the right.
class CharaDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        TextureFormatRule::Set(TextureFormatRule{});
        gameRoot.Set((test::FixtureDir() / "gfx" / "chara").string());
        ASSERT_TRUE(InitVideo());
        ASSERT_TRUE(Succeeded(window.Create("test", 160, 120, false)));
        ASSERT_TRUE(Succeeded(adapter.Create()));
        ASSERT_TRUE(Succeeded(device.Create(adapter, window.Handle())));
        ASSERT_TRUE(Succeeded(device.ApplyCaps(device.QueryCaps())));
        device.SetClearColour(0xFF000000);
        // Scaled pictures read exact texels.
        device.SetTextureStageState(TextureStageState::MagFilter, TextureFilter::Point);
        device.SetTextureStageState(TextureStageState::MinFilter, TextureFilter::Point);
    }
    void TearDown() override {
        device.Destroy();
        window.Destroy();
    }
    // One letter per pixel of row `y` from x0 to x1 (exclusive): R red, Y yellow, B blue, . black.
    std::string Row(int y, int x0, int x1) {
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(device.ReadBackBuffer(rgba, w, h));
        std::string s;
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            s += p[0] > 200 && p[1] > 200  ? 'Y'
                 : p[0] > 200              ? 'R'
                 : p[2] > 200              ? 'B'
                 : p[0] + p[1] + p[2] < 30 ? '.'
                                           : '?';
        }
        return s;
    }

    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    TextureCache textures{&device};
    PlaneFileCache planeFiles{&textures};
    CharaCache charas{PlaneSources{&textures, &planeFiles}};
    test::ScopedGameRoot gameRoot;
};

TEST_F(CharaDrawTest, FramesStandOnTheirBottomCentreAndMirror) {
    Ref<CharaSet> set = charas.Get("Duo");
    ASSERT_TRUE(set);
    const int32_t move = charas.Actions().Find("move");
    ASSERT_EQ(device.BeginFrame(true), S_OK);
    {
        Canvas canvas;
        ASSERT_EQ(canvas.BeginBackBuffer(&device), S_OK);
        // Facing right at 0 ms (red), facing left (its mirror image), facing right at 300 ms (blue),
        // and the portrait fitted into a 4-pixel-wide box (half size).
        ASSERT_EQ(CharaSet::DrawFrame(canvas, set->GetFrame(move, 0.5f, 0), 20, 30, 1), S_OK);
        ASSERT_EQ(CharaSet::DrawFrame(canvas, set->GetFrame(move, 1.5f, 0), 40, 30, 1), S_OK);
        ASSERT_EQ(CharaSet::DrawFrame(canvas, set->GetFrame(move, 0.5f, 300), 60, 30, 1), S_OK);
        ASSERT_EQ(CharaSet::DrawFrame(canvas, set->GetFrame(move, 0.5f, 0), 80, 30, 2), S_OK);
        ASSERT_EQ(set->DrawPortrait(canvas, charas.Actions(), Rect{100, 0, 104, 30}, true), S_OK);
        canvas.End();
    }
    // x 16..23 above y 30 (rows 22..29).
    EXPECT_EQ(Row(29, 14, 26), "..YYRRRRRR..");
    EXPECT_EQ(Row(22, 14, 26), "..YYRRRRRR..");
    EXPECT_EQ(Row(21, 14, 26), "............");
    EXPECT_EQ(Row(30, 14, 26), "............");
    EXPECT_EQ(Row(25, 34, 46), "..RRRRRRYY..");
    EXPECT_EQ(Row(25, 54, 66), "..BBBBBBBB..");
    // Twice the size: 16 x 16 from x 72, rows 14..29.
    EXPECT_EQ(Row(14, 70, 90), "..YYYYRRRRRRRRRRRR..");
    EXPECT_EQ(Row(13, 70, 90), "....................");
    // The portrait at half size: 4 x 4 from x 100, rows 26..29.
    EXPECT_EQ(Row(27, 98, 106), "..YRRR..");
    EXPECT_EQ(Row(25, 98, 106), "........");
    device.EndFrame();
}

} // namespace
} // namespace banneret
