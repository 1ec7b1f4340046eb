#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "ShippedWindowsTest.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "gfx/ColorKeyCanvas.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"
#include "ui/GameWindowManager.h"

namespace banneret {
namespace {

class CountingWindow : public BaseWindow {
public:
    CountingWindow(int32_t px, int32_t py, int32_t pw, int32_t ph) {
        x = px;
        y = py;
        w = pw;
        h = ph;
    }
    Result Render(RenderDevice* device, WindowManager& manager) override {
        if (texture.Empty())
            ++renders;
        return BaseWindow::Render(device, manager);
    }
    int renders = 0;
};

// The shipped game's skins and window files on a hidden window.
class WindowDrawTest : public ShippedWindowsTest {
protected:
    void SetUp() override {
        OpenDevice(320, 240, true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(DecodeImageFile("Tex/Window/skin0.png", skin, skinW, skinH), S_OK);
    }
    void TearDown() override { CloseDevice(); }
    static int Distance(const Pixel& a, const Pixel& b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
    static void ExpectNear(const Pixel& got, const Pixel& want, const char* what) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 2) << what << " channel " << i;
    }

    std::vector<uint8_t> skin;
    int32_t skinW = 0, skinH = 0;
};

TEST_F(WindowDrawTest, OverlappingWindowsDrawInOrderWithTheirFrames) {
    // An opaque corner pixel of the skin that differs from the centre piece.
    const Pixel centre = At(skin, skinW, 32, 32); // the middle of the centre piece
    int cx = -1, cy = -1;
    for (int y = 0; y < 12 && cx < 0; ++y)
        for (int x = 0; x < 12 && cx < 0; ++x) {
            Pixel p = At(skin, skinW, x, y);
            if (p[3] == 255 && Distance(p, centre) > 80) {
                cx = x;
                cy = y;
            }
        }
    ASSERT_GE(cx, 0);
    const Pixel corner = At(skin, skinW, cx, cy);

    auto back = MakeRef<CountingWindow>(20, 20, 120, 80);
    auto front = MakeRef<CountingWindow>(80, 60, 120, 80);
    manager.AddWindow(back.Get());
    manager.AddWindow(front.Get());
    InputState input;
    input.x = 310; // off the windows
    input.y = 230;
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px = Frame(input, w, h);
    ASSERT_EQ(w, 320);
    // The frame's corner of each window, the front one's over the back one's inside.
    ExpectNear(At(px, w, 20 + cx, 20 + cy), corner, "back corner");
    ExpectNear(At(px, w, 80 + cx, 60 + cy), corner, "front corner over the back window");
    // Insides (the centre piece carries a shade, so only "window, not corner, not screen").
    for (Pixel inside : {At(px, w, 50, 50), At(px, w, 150, 110)}) {
        EXPECT_GT(Distance(inside, Pixel{0, 0, 0, 255}), 60);
        EXPECT_GT(Distance(inside, corner), 30);
    }
    EXPECT_EQ(Distance(At(px, w, 10, 10), Pixel{0, 0, 0, 255}), 0); // the screen around them
    EXPECT_EQ(back->inner, (Rect{12, 12, 108, 68}));

    // Activating the back window brings it over the front one.
    manager.Activate(back.Get());
    px = Frame(input, w, h);
    EXPECT_GT(Distance(At(px, w, 80 + cx, 60 + cy), corner), 30); // now inside the back window
    ExpectNear(At(px, w, 20 + cx, 20 + cy), corner, "back corner");

    // Rendered once; a lost device renders again at the next draw.
    EXPECT_EQ(back->renders, 1);
    manager.DeviceLost(&device);
    EXPECT_TRUE(back->texture.Empty());
    Frame(input, w, h);
    EXPECT_EQ(back->renders, 2);
    EXPECT_EQ(front->renders, 2);
    // A new skin renders every window again.
    ASSERT_EQ(manager.SelectSkin(2), S_OK);
    Frame(input, w, h);
    EXPECT_EQ(front->renders, 3);
    EXPECT_EQ(manager.Skin().Selected(), 2);
    ASSERT_EQ(manager.SelectSkin(7), S_OK); // unknown: the first listed image
    EXPECT_EQ(manager.Skin().Selected(), 0);
}

TEST_F(WindowDrawTest, WindowTexturesShowTheSkinOnBothPaths) {
    // An opaque pixel of the top-left piece (the frame band).
    int ox = -1, oy = -1;
    for (int y = 0; y < 12 && ox < 0; ++y)
        for (int x = 0; x < 12 && ox < 0; ++x)
            if (At(skin, skinW, x, y)[3] == 255) {
                ox = x;
                oy = y;
            }
    ASSERT_GE(ox, 0);
    const Pixel opaque = At(skin, skinW, ox, oy);
    for (bool keyed : {false, true}) {
        TextureFormatRule rule =
            keyed ? TextureFormatRule::Decide(TextureFormat::X8R8G8B8, TextureFormat::A8R8G8B8, false, false,
                                              false, false)
                  : TextureFormatRule{};
        ASSERT_EQ(rule.colorKeyWindows, keyed);
        TextureFormatRule::Set(rule);
        auto win = MakeRef<CountingWindow>(0, 0, 64, 40);
        ASSERT_EQ(win->Render(&device, manager), S_OK);
        std::vector<uint8_t> rgba;
        ASSERT_EQ(ReadTexturePixels(*win->texture.Get(), rgba), S_OK);
        const Pixel got = At(rgba, 64, ox, oy);
        EXPECT_EQ(got[3], 255) << keyed;
        const float scale = keyed ? ColorKeyCanvas::ColorScale : 1.0f;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], opaque[i] * scale, 2) << keyed << " channel " << i;
        // Redraw renders again at once; DeviceLost only drops the texture.
        EXPECT_EQ(win->Notify(&device, manager, static_cast<int32_t>(WindowNotice::Redraw)), S_OK);
        EXPECT_EQ(win->renders, 2);
        EXPECT_EQ(win->Notify(&device, manager, static_cast<int32_t>(WindowNotice::DeviceLost)), 1);
        EXPECT_TRUE(win->texture.Empty());
        EXPECT_EQ(win->Notify(&device, manager, 99), 0);
    }
}

// Each window renders into its texture once; later frames draw the cached textures. What that
// saves is measured by bench_window.
TEST_F(WindowDrawTest, ThirtyWindowsRenderOnceAndThenDrawTheirTextures) {
    std::vector<Ref<CountingWindow>> windows;
    for (int i = 0; i < 30; ++i) {
        windows.push_back(MakeRef<CountingWindow>(i * 6, i * 4, 100, 60));
        manager.AddWindow(windows.back().Get());
    }
    InputState input;
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_EQ(device.BeginFrame(true), S_OK);
        ASSERT_EQ(manager.DrawAll(&device, input), S_OK);
        device.EndFrame();
    }
    for (const auto& window : windows) {
        EXPECT_EQ(window->renders, 1);
        EXPECT_FALSE(window->texture.Empty());
    }
}

} // namespace
} // namespace banneret
