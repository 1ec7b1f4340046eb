#pragma once
// The common ground of the window drawing tests: a hidden window with a GL device and a game window
// manager over the shipped game's skins, fonts and planes, drawing from caches and system planes of
// its own as the game database would hand them in.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"
#include "ui/GameWindowManager.h"

namespace banneret {

using Pixel = std::array<int, 4>;

class ShippedWindowsTest : public ::testing::Test {
protected:
    // A hidden `width` x `height` window, its device (cleared to black) and the manager, configured
    // from the "Window" section of the shipped System.xml when `configure`.
    void OpenDevice(int32_t width, int32_t height, bool configure) {
        TextureFormatRule::Set(TextureFormatRule{});
        gameRoot.Set((test::SourceDir() / "game").string());
        ASSERT_TRUE(InitVideo());
        ASSERT_TRUE(Succeeded(window.Create("test", width, height, false)));
        ASSERT_TRUE(Succeeded(adapter.Create()));
        ASSERT_TRUE(Succeeded(device.Create(adapter, window.Handle())));
        ASSERT_TRUE(Succeeded(device.ApplyCaps(device.QueryCaps())));
        device.SetClearColour(0xFF000000);
        if (configure) {
            XmlNode system, section;
            ASSERT_EQ(system.Load("System/System.xml"), S_OK);
            ASSERT_EQ(system.SelectNode("Window", section), S_OK);
            manager.Configure(section);
        }
        textures.SetDevice(&device);
        ASSERT_EQ(
            systemPlanes.LoadFile(PlaneSources{&textures, &planeFiles}, "System/SystemPlane.xml", false),
            S_OK);
        ASSERT_EQ(manager.Init(&device, 0, WindowResources{&textures, &planeFiles, &systemPlanes}), S_OK);
    }
    // Windows first (their handlers may reach the fixture), then the device and the window.
    void CloseDevice() {
        TextureFormatRule::Set(TextureFormatRule{});
        manager.ClearAll();
        device.Destroy();
        window.Destroy();
    }
    // One drawn frame of every window, read back.
    std::vector<uint8_t> Frame(InputState& input, int32_t& w, int32_t& h) {
        EXPECT_EQ(device.BeginFrame(true), S_OK);
        EXPECT_EQ(manager.DrawAll(&device, input), S_OK);
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(device.ReadBackBuffer(rgba, w, h));
        device.EndFrame();
        return rgba;
    }
    static Pixel At(const std::vector<uint8_t>& rgba, int w, int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels of `r` that differ between two pictures of width `w`.
    static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, const Rect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(a, w, x, y) != At(b, w, x, y);
        return n;
    }

    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    TextureCache textures;
    PlaneFileCache planeFiles{&textures};
    PlaneList systemPlanes;
    GameWindowManager manager;
    test::ScopedGameRoot gameRoot;
};

} // namespace banneret
