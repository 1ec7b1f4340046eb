#include <gtest/gtest.h>

#include <SDL.h>

#include "TestPaths.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "platform/PlatformWindow.h"

namespace banneret {
namespace {

TEST(GraphicsDevice, ClearsToTheBackColourAndWritesScreenshots) {
    ASSERT_TRUE(InitVideo());
    PlatformWindow window;
    ASSERT_TRUE(Succeeded(window.Create("test", 320, 240, false)));
    DisplayAdapter adapter;
    GraphicsDevice device;
    ASSERT_TRUE(Succeeded(device.Create(window.Handle(), adapter))) << SDL_GetError();
    EXPECT_EQ(device.Width(), 320);
    EXPECT_EQ(device.Height(), 240);

    // The default clear colour is 0xFFDFFFDF.
    ASSERT_TRUE(Succeeded(device.BeginScene()));
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(device.ReadBackBuffer(rgba, w, h));
    ASSERT_EQ(rgba.size(), static_cast<size_t>(320 * 240 * 4));
    for (size_t at : {size_t{0}, rgba.size() / 2, rgba.size() - 4}) {
        EXPECT_EQ(rgba[at + 0], 0xDF);
        EXPECT_EQ(rgba[at + 1], 0xFF);
        EXPECT_EQ(rgba[at + 2], 0xDF);
    }

    test::ScratchDir dir;
    const std::string shot = (dir / "shot.png").string();
    ASSERT_TRUE(Succeeded(device.SaveScreenshot(shot)));
    std::ifstream in(shot, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(shot + ".tmp"));

    // A screenshot into a folder that does not exist fails and leaves nothing behind.
    EXPECT_TRUE(Failed(device.SaveScreenshot((dir / "no/such/shot.png").string())));

    device.Resize(200, 100);
    EXPECT_EQ(device.Width(), 200);
    device.Destroy();
    EXPECT_FALSE(device.HasDevice());
    EXPECT_EQ(device.BeginScene(), E_PENDING);
}

} // namespace
} // namespace banneret
