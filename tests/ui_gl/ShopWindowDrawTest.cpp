/*
 * Drives the shop's Money and ItemList windows on a real GL device from the shared fixture. A
 * GameVariables roster, an ItemRegistry and a Shop are handed to the manager as its host. Each
 * test opens a window by type and draws whole frames with DrawFrame. It then compares either the
 * back buffer or the window's own texture, read back by Pixels, so a change in the roster must
 * show up as changed pixels. Wheel sends wheel input through the manager's mouse routing.
 * OpenDevice must succeed before the items are loaded and the host is set.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ShippedWindowsTest.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/Shop.h"
#include "gfx/ColorKeyCanvas.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"
#include "ui/GameWindowManager.h"
#include "ui/ItemListWindow.h"
#include "ui/MoneyWindow.h"

namespace banneret {
namespace {

// The shipped game's skin, fonts, window definitions and items on a hidden 800 x 600 window.
class ShopWindowDrawTest : public ShippedWindowsTest {
protected:
    // OpenDevice asserts inside a void helper, so a failed assertion only leaves the helper;
    // checking HasFatalFailure stops SetUp before the rest runs on a half-made device.
    void SetUp() override {
        OpenDevice(800, 600, true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Succeeded(items.Load()));
        // The host holds pointers to fixture members that live as long as the fixture, so the
        // windows can read the roster, items and shop on every draw.
        WindowHost host;
        host.variables = &vars;
        host.items = &items;
        host.shop = &shop;
        manager.SetHost(host);
    }
    void TearDown() override { CloseDevice(); }
    // One frame of every window; the back buffer read back.
    std::vector<uint8_t> DrawFrame() {
        int32_t w = 0, h = 0;
        // Frame fills in w and h from the read-back; only the width is checked, against the 800
        // given to OpenDevice.
        std::vector<uint8_t> rgba = Frame(input, w, h);
        EXPECT_EQ(w, 800);
        return rgba;
    }
    std::vector<uint8_t> Pixels(const BaseWindow& win) {
        std::vector<uint8_t> rgba;
        // Reads the window's own cached texture rather than the screen, so its coordinates are
        // window-local and its row width is win.w; a frame must have rendered the texture first.
        EXPECT_EQ(ReadTexturePixels(*win.texture.Get(), rgba), S_OK);
        return rgba;
    }
    // Reuses the fixture's input, so fields set by earlier calls stay; px and py are screen
    // coordinates, and the return tells whether the manager took the event.
    bool Wheel(int32_t px, int32_t py, InputKind kind) {
        input.kind = kind;
        input.x = px;
        input.y = py;
        return manager.HandleMouse(input);
    }

    GameVariables vars;
    ItemRegistry items;
    Shop shop;
    InputState input;
};

TEST_F(ShopWindowDrawTest, MoneyRendersAgainWhenTheMoneyChanges) {
    vars.Roster().AddMoney(300);
    ASSERT_TRUE(manager.OpenWindowByType("Money", "", true));
    auto* money = dynamic_cast<MoneyWindow*>(manager.FindOpenWindow("Money"));
    ASSERT_NE(money, nullptr);
    DrawFrame();
    // The first frame rendered the texture and took the amount of 300 from the roster.
    ASSERT_FALSE(money->texture.Empty());
    EXPECT_EQ(money->ShownMoney(), 300);
    const std::vector<uint8_t> before = Pixels(*money);
    Rect amount;
    // amount is the window-local rectangle of the "money" plane in the Money definition, where the
    // number is drawn.
    ASSERT_TRUE(manager.FindDefinition("Money")->FindPlane("money", amount));

    // 300 + 12345 = 12645; the next frame has to notice the change and render the texture again.
    vars.Roster().AddMoney(12345);
    DrawFrame();
    EXPECT_EQ(money->ShownMoney(), 12645);
    // More than 20 changed pixels inside the plane shows that the digits were redrawn, not just
    // that the stored amount changed.
    EXPECT_GT(Differing(before, Pixels(*money), money->w, amount), 20);
}

TEST_F(ShopWindowDrawTest, TheInventoryScrollsWithTheWheelWithinItsRows) {
    std::vector<int32_t> weapons;
    for (const auto& [id, def] : items.All())
        if (def.kind == ItemKindWeapon) {
            vars.Roster().SetItemCount(id, 1);
            weapons.push_back(id);
        }
    ASSERT_GE(weapons.size(), 12u); // more rows than the list shows
    ASSERT_TRUE(manager.OpenWindowByType("ItemList", "", true));
    auto* list = dynamic_cast<ItemListWindow*>(manager.FindOpenWindow("ItemList"));
    ASSERT_NE(list, nullptr);
    const std::vector<uint8_t> atTop = DrawFrame();
    ASSERT_EQ(list->Entries().size(), weapons.size());
    const ScrollPane& pane = list->Panes()[0];
    ASSERT_TRUE(pane.NeedsBar());
    const std::vector<uint8_t> top = Pixels(*list); // the frame only: the rows are in the pane

    // A point in the middle of the list: its row moves down the list as the view scrolls.
    const Rect visible = pane.Visible();
    const int32_t lx = (visible.left + visible.right) / 2, ly = visible.top + 30;
    const int32_t firstRow = list->EntryAt(lx, ly);
    ASSERT_GE(firstRow, 0);
    // Window-local point plus the window's position gives the screen point the manager routes; one
    // backward notch scrolls by exactly one Step.
    EXPECT_TRUE(Wheel(list->x + lx, list->y + ly, InputKind::WheelBackward));
    EXPECT_EQ(pane.Offset(), pane.Step());
    // 40 more notches overshoot, so the offset has to clamp at ContentHeight minus VisibleHeight.
    for (int i = 0; i < 40; ++i)
        Wheel(list->x + lx, list->y + ly, InputKind::WheelBackward);
    const int32_t end = pane.ContentHeight() - pane.VisibleHeight();
    EXPECT_EQ(pane.Offset(), end);
    EXPECT_GT(list->EntryAt(lx, ly), firstRow);
    // Four pixels above the visible bottom lies the last row, index weapons.size() - 1, once the
    // view is fully scrolled.
    EXPECT_EQ(list->EntryAt(lx, visible.bottom - 4), static_cast<int32_t>(weapons.size()) - 1);

    // The scroll bar beside the rows moved down with the view.
    const std::vector<uint8_t> atEnd = DrawFrame();
    // An 8 pixel column just right of the rows, in screen coordinates, compared between the whole
    // frames atTop and atEnd; 800 is the frame width.
    const Rect barColumn{list->x + visible.right, list->y + visible.top, list->x + visible.right + 8,
                         list->y + visible.bottom};
    EXPECT_GT(Differing(atTop, atEnd, 800, barColumn), 100);

    // A change of the inventory renders the rows again and keeps the place.
    vars.Roster().SetItemCount(weapons.back(), 5);
    DrawFrame();
    // Rendering the rows again after the count change keeps the offset at the end.
    EXPECT_EQ(pane.Offset(), end);
    EXPECT_EQ(list->Entries().back().count, 5);
    // Everything above the pane's top in the window texture is unchanged, because only the pane's
    // rows were rendered again.
    EXPECT_EQ(Differing(top, Pixels(*list), list->w, Rect{0, 0, list->w, visible.top}), 0);

    // 40 forward notches clamp at 0, and the same point maps back to the row first found there.
    for (int i = 0; i < 40; ++i)
        Wheel(list->x + lx, list->y + ly, InputKind::WheelForward);
    EXPECT_EQ(pane.Offset(), 0);
    EXPECT_EQ(list->EntryAt(lx, ly), firstRow);
}

} // namespace
} // namespace banneret
