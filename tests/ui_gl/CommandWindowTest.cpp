#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "ShippedWindowsTest.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "game/GameVariables.h"
#include "gfx/ColorKeyCanvas.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"
#include "ui/CommandWindow.h"
#include "ui/GameWindowManager.h"

namespace banneret {
namespace {

// The shipped game's skin, fonts and system planes with the menus of the command fixture, on a
// hidden 320 x 240 window.
class CommandWindowDrawTest : public ShippedWindowsTest {
protected:
    void SetUp() override {
        OpenDevice(320, 240, true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(WindowDef::LoadFile((test::FixtureDir() / "ui" / "command" / "WindowDefine.xml").string(),
                                      manager.Definitions()),
                  S_OK);
        vars.Scripts().Apply("menu_title", "", "Town");
        vars.Scripts().Apply("caption", "", "Inn");
        WindowHost host;
        host.playSound = [this](const std::string& name) { sounds.push_back(name); };
        host.variables = &vars;
        manager.SetHost(host);
    }
    void TearDown() override { CloseDevice(); }
    CommandWindow* Open(const std::string& name) {
        EXPECT_TRUE(manager.OpenCommandWindow(name));
        return dynamic_cast<CommandWindow*>(manager.FindWindow(name));
    }
    std::vector<uint8_t> Pixels(BaseWindow& win) {
        EXPECT_TRUE(Succeeded(win.Render(&device, manager)));
        std::vector<uint8_t> rgba;
        EXPECT_EQ(ReadTexturePixels(*win.texture.Get(), rgba), S_OK);
        return rgba;
    }

    GameVariables vars;
    std::vector<std::string> sounds;
};

TEST_F(CommandWindowDrawTest, ItemsDrawOnlyWhenEnabledAndTakeTheirContentsSize) {
    CommandWindow* menu = Open("menu");
    CommandWindow* blank = Open("blank");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(blank, nullptr);
    const std::vector<uint8_t> empty = Pixels(*blank);
    std::vector<uint8_t> drawn = Pixels(*menu);
    const std::vector<CommandItem>& items = menu->Items();

    // A caption without a size takes the measured size of its caption in the window font.
    const Rect measured = manager.Fonts().MeasureText("default", "Inn");
    ASSERT_GT(measured.Width(), 0);
    EXPECT_EQ(items[1].rect, Rect::FromXYWH(16, 44, measured.Width(), measured.Height()));
    EXPECT_GT(Differing(drawn, empty, 200, items[1].rect), 0);
    EXPECT_EQ(menu->GetHotRect(manager, 18, 46), items[1].rect);
    // A caption without command or event is drawn all the same.
    EXPECT_GT(Differing(drawn, empty, 200, items[0].rect), 0);
    // A picture without a size takes the plane's size and shows it.
    const PlaneDef white = manager.SystemPlanes().Find("white");
    ASSERT_FALSE(white.Empty());
    EXPECT_EQ(items[6].rect, Rect::FromXYWH(100, 96, white.w, white.h));
    std::vector<uint8_t> atlas;
    int32_t aw = 0, ah = 0;
    ASSERT_EQ(DecodeImageFile("Tex/System/system.png", atlas, aw, ah), S_OK);
    const Pixel plane = At(atlas, aw, white.x + white.w / 2, white.y + white.h / 2);
    const Pixel shown = At(drawn, 200, 100 + white.w / 2, 96 + white.h / 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(shown[i], plane[i], 2) << "channel " << i;
    // The item whose flag is unset and the picture that cannot be found draw nothing.
    EXPECT_EQ(Differing(drawn, empty, 200, items[2].rect), 0);
    EXPECT_EQ(items[7].rect, (Rect{140, 96, 160, 112}));
    EXPECT_EQ(Differing(drawn, empty, 200, items[7].rect), 0);
    EXPECT_EQ(menu->GetHotRect(manager, 150, 100), items[7].rect); // but it still reacts

    // The flags are tested again whenever the window renders.
    vars.Flags().SetFlag("shown", true);
    ASSERT_TRUE(Succeeded(menu->Notify(&device, manager, static_cast<int32_t>(WindowNotice::Redraw))));
    drawn = Pixels(*menu);
    EXPECT_GT(Differing(drawn, empty, 200, items[2].rect), 0);
    EXPECT_EQ(menu->GetHotRect(manager, 120, 48), items[2].rect);
    vars.Flags().SetFlag("blocked", true);
    menu->Notify(&device, manager, static_cast<int32_t>(WindowNotice::Redraw));
    drawn = Pixels(*menu);
    EXPECT_EQ(Differing(drawn, empty, 200, items[5].rect), 0);
    EXPECT_EQ(menu->GetHotRect(manager, 20, 100), Rect{});
}

TEST_F(CommandWindowDrawTest, HighlightFollowsTheFirstClickableItem) {
    CommandWindow* menu = Open("menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->x, 320 - 200);
    ASSERT_EQ(menu->y, (240 - 120) / 2);
    auto frame = [&](int32_t lx, int32_t ly) {
        InputState input;
        input.x = menu->x + lx;
        input.y = menu->y + ly;
        EXPECT_EQ(device.BeginFrame(true), S_OK);
        EXPECT_EQ(manager.DrawAll(&device, input), S_OK);
        device.EndFrame();
    };
    frame(130, 75); // where "Front" and "Back" overlap
    EXPECT_EQ(manager.HoverWindow(), menu);
    EXPECT_EQ(manager.HoverRect(), (Rect{100, 60, 160, 80}));
    EXPECT_EQ(sounds, std::vector<std::string>{"cursor"});
    frame(140, 78); // still on "Front": no new sound
    EXPECT_EQ(sounds.size(), 1u);
    frame(170, 85);
    EXPECT_EQ(manager.HoverRect(), (Rect{120, 70, 180, 90}));
    EXPECT_EQ(sounds.size(), 2u);
    frame(30, 30); // "Label": no command, no event
    EXPECT_EQ(manager.HoverWindow(), nullptr);
    EXPECT_TRUE(manager.HoverRect().IsEmpty());
    EXPECT_EQ(sounds.size(), 2u);
}

} // namespace
} // namespace banneret
