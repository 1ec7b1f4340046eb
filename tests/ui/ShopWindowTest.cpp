#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShopFixture.h"
#include "ui/DragWindow.h"
#include "ui/ItemListWindow.h"
#include "ui/OpenWindow.h"
#include "ui/ScrollPane.h"
#include "ui/SellWindow.h"
#include "ui/ShopListWindow.h"
#include "ui/TradeWindow.h"
#include "ui/WindowTypeRegistry.h"

namespace banneret {
namespace {

using test::ShopGame;

// Screen points of the shop list's first rows and of the trade window's accept button.
constexpr int32_t ShopRowX = 530, RowY0 = 54, RowHeight = 20;
constexpr int32_t AcceptX = 400, AcceptY = 330;

class ShopWindowTest : public ShopGame {
protected:
    void SetUp() override {
        ShopGame::SetUp();
        shop.SetForSale({1, 3, 10, 50}, items); // Knife 100, Great Sword 1000; Shirt 40; Pebble 7
        vars.Roster().AddMoney(1000);
        ASSERT_TRUE(windows.OpenWindowByType("ShopList", "", true));
        list = Find<ShopListWindow>("ShopList");
        ASSERT_NE(list, nullptr);
        list->FillEntries(); // no device: the rows are filled without drawing
    }
    TradeWindow* Buy() { return Find<TradeWindow>("Buy"); }

    ShopListWindow* list = nullptr;
};

TEST_F(ShopWindowTest, RegistryKnowsTheShopTypesByExactName) {
    for (const char* type : {"Money", "ItemList", "ShopList", "Buy", "Sell"}) {
        Ref<BaseWindow> window = CreateWindowByType(type);
        ASSERT_TRUE(window) << type;
        EXPECT_EQ(window->TypeName(), type);
    }
    EXPECT_FALSE(CreateWindowByType("money"));
}

TEST_F(ShopWindowTest, ShopShowsOnlyTabsWithGoodsAndTheGoodsOfTheCategory) {
    EXPECT_EQ(list->TabShown(), (std::array<bool, 5>{true, true, true, false, false}));
    ASSERT_EQ(list->Entries().size(), 2u);
    EXPECT_EQ(list->Entries()[0].id, 1);
    EXPECT_EQ(list->Entries()[1].id, 3);
    EXPECT_FALSE(list->Command(WindowArgument(int16_t{6})));
    EXPECT_TRUE(list->Command(WindowArgument(int16_t{2})));
    EXPECT_EQ(sounds, std::vector<std::string>{"click"});
    list->FillEntries();
    ASSERT_EQ(list->Entries().size(), 1u);
    EXPECT_EQ(list->Entries()[0].id, 10);
}

TEST_F(ShopWindowTest, ClickingAnEntryOpensTheBuyWindowAndAgainAddsAPiece) {
    EXPECT_TRUE(Click(ShopRowX, RowY0 + RowHeight)); // Great Sword
    ASSERT_NE(Buy(), nullptr);
    EXPECT_EQ(Buy()->ItemId(), 3);
    EXPECT_EQ(Buy()->Count(), 1);
    EXPECT_EQ(Buy()->Total(), 1000);
    EXPECT_TRUE(Click(ShopRowX, RowY0 + RowHeight));
    EXPECT_EQ(Buy()->Count(), 2);
    EXPECT_EQ(Buy()->Total(), 2000);
    EXPECT_EQ(windows.WindowCount(), 2); // the same purchase window

    // Another item replaces the shown one and starts again at one piece.
    EXPECT_TRUE(Click(ShopRowX, RowY0));
    EXPECT_EQ(Buy()->ItemId(), 1);
    EXPECT_EQ(Buy()->Count(), 1);

    // The count stops at 99.
    for (int i = 0; i < 120; ++i)
        Buy()->Command(WindowArgument(true));
    EXPECT_EQ(Buy()->Count(), 99);
    EXPECT_FALSE(Buy()->Command(WindowArgument(true)));
}

TEST_F(ShopWindowTest, AcceptingPaysAndAddsThePiecesThenCloses) {
    Click(ShopRowX, RowY0); // Knife, 100
    Click(ShopRowX, RowY0);
    Click(ShopRowX, RowY0);
    ASSERT_EQ(Buy()->Count(), 3);
    EXPECT_TRUE(Click(AcceptX, AcceptY));
    EXPECT_EQ(vars.Roster().Money(), 700);
    EXPECT_EQ(vars.Roster().ItemCount(1), 3);
    EXPECT_EQ(Buy(), nullptr);
    EXPECT_EQ(sounds.back(), "money");
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(ShopWindowTest, APurchaseBeyondTheMoneyChangesNothingAndStaysOpen) {
    Click(ShopRowX, RowY0 + RowHeight); // Great Sword, 1000
    Click(ShopRowX, RowY0 + RowHeight);
    ASSERT_EQ(Buy()->Total(), 2000);
    Click(AcceptX, AcceptY);
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"poormoney"});
    EXPECT_EQ(vars.Roster().Money(), 1000);
    EXPECT_EQ(vars.Roster().ItemCount(3), 0);
    ASSERT_NE(Buy(), nullptr);
    EXPECT_NE(sounds.empty() ? "" : sounds.back(), "money");
}

TEST_F(ShopWindowTest, OnlyThePiecesTheInventoryCanTakeArePaidFor) {
    vars.Roster().SetItemCount(1, 98);
    Click(ShopRowX, RowY0); // Knife, 100
    Buy()->Command(WindowArgument(true));
    Buy()->Command(WindowArgument(true));
    ASSERT_EQ(Buy()->Count(), 3);
    EXPECT_TRUE(Click(AcceptX, AcceptY));
    EXPECT_EQ(vars.Roster().ItemCount(1), 99);
    EXPECT_EQ(vars.Roster().Money(), 900); // one piece, not three

    // A full stack buys nothing and costs nothing; the window stays.
    Click(ShopRowX, RowY0);
    Click(AcceptX, AcceptY);
    EXPECT_EQ(vars.Roster().Money(), 900);
    EXPECT_NE(Buy(), nullptr);
}

TEST_F(ShopWindowTest, TradeArgumentsAreReadAsItemIds) {
    const std::pair<WindowArgument, int32_t> cases[] = {
        {WindowArgument(int16_t{3}), 3},   {WindowArgument(int32_t{10}), 10}, {WindowArgument("50"), 50},
        {WindowArgument(1.0f), 1},         {WindowArgument(int32_t{0}), 0},   {WindowArgument("x"), 0},
        {WindowArgument(int32_t{999}), 0}, // not in the catalogue
    };
    for (const auto& [argument, id] : cases) {
        Ref<BaseWindow> made = CreateWindowByType("Buy");
        auto* trade = dynamic_cast<TradeWindow*>(made.Get());
        ASSERT_TRUE(trade->InitByType(windows));
        EXPECT_EQ(trade->Command(argument), id != 0);
        EXPECT_EQ(trade->ItemId(), id);
    }
}

TEST_F(ShopWindowTest, DraggingAnItemOntoTheShopSellsTheWholeStockAtHalfPrice) {
    vars.Roster().SetItemCount(50, 3); // Pebble, 7 each
    ASSERT_TRUE(windows.OpenWindowByType("ItemList", "", true));
    auto* inventory = Find<ItemListWindow>("ItemList");
    ASSERT_TRUE(inventory->Command(WindowArgument(int16_t{3})));
    inventory->FillEntries();
    ASSERT_EQ(inventory->Entries().size(), 1u);

    // Right press on the row, a move and the release over the shop list.
    EXPECT_TRUE(Mouse(InputKind::RightPress, 30, RowY0));
    ASSERT_TRUE(input.captured);
    auto* drag = dynamic_cast<DragWindow*>(windows.CaptureWindow());
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->Record().itemKey, items.ById(50).Key());
    Mouse(InputKind::Move, ShopRowX, 150);
    Mouse(InputKind::CaptureEnd, ShopRowX, 150);
    EXPECT_FALSE(input.captured);
    EXPECT_EQ(windows.CaptureWindow(), nullptr);
    EXPECT_EQ(windows.FindOpenWindow("DragWindow"), nullptr);

    auto* sell = Find<SellWindow>("Sell");
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(sell->Count(), 3);
    EXPECT_EQ(sell->Total(), 9); // 3 x (7 / 2)
    EXPECT_TRUE(Click(AcceptX, AcceptY));
    EXPECT_EQ(vars.Roster().Money(), 1009);
    EXPECT_EQ(vars.Roster().ItemCount(50), 0);
    EXPECT_EQ(Find<SellWindow>("Sell"), nullptr);

    // Nothing left to sell: accepting again does nothing.
    Ref<BaseWindow> again(OpenWindow(windows, "Sell", WindowArgument(int16_t{50})));
    ASSERT_TRUE(again);
    EXPECT_FALSE(dynamic_cast<SellWindow*>(again.Get())->Accept());
    EXPECT_EQ(vars.Roster().Money(), 1009);
}

TEST_F(ShopWindowTest, ADropOfNoItemOrOffTheShopSellsNothing) {
    DragRecord person;
    person.kind = DragRecord::PersonKind;
    EXPECT_FALSE(list->AcceptDrop(person));
    EXPECT_EQ(Find<SellWindow>("Sell"), nullptr);

    // A right press on the shop list's goods starts no item drag: the list itself is moved.
    vars.Roster().SetItemCount(1, 1);
    Mouse(InputKind::RightPress, ShopRowX, RowY0);
    EXPECT_EQ(windows.CaptureWindow(), list);
}

TEST_F(ShopWindowTest, TheConfirmationNeverCoversTheListsItConfirms) {
    ASSERT_TRUE(windows.OpenWindowByType("ItemList", "", true));
    auto* inventory = Find<ItemListWindow>("ItemList");
    // Places of the shop list and the inventory (300 x 200) that lie under the purchase window's own
    // place (300, 240, 200 x 120) or leave it little room; the last one fills the screen's middle.
    struct Case {
        int32_t shopX, shopY, inventoryX, inventoryY;
    };
    const Case cases[] = {
        {500, 0, 0, 0},     // neither list is in the way: the defined place stays
        {250, 200, 0, 0},   // the shop list right over the defined place
        {0, 200, 500, 200}, // the lists side by side across the middle
        {250, 0, 250, 400}, // one above the other in the middle column
    };
    for (const Case& c : cases) {
        list->x = c.shopX;
        list->y = c.shopY;
        inventory->x = c.inventoryX;
        inventory->y = c.inventoryY;
        for (const char* type : {"Buy", "Sell"}) {
            Ref<BaseWindow> confirm(OpenWindow(windows, type, WindowArgument(int16_t{1})));
            ASSERT_TRUE(confirm) << type;
            const Rect r{confirm->x, confirm->y, confirm->x + confirm->w, confirm->y + confirm->h};
            SCOPED_TRACE(std::string(type) + " at " + std::to_string(r.left) + "," + std::to_string(r.top) +
                         " with the shop at " + std::to_string(c.shopX) + "," + std::to_string(c.shopY));
            for (const BaseWindow* other :
                 {static_cast<BaseWindow*>(list), static_cast<BaseWindow*>(inventory)})
                EXPECT_TRUE(r.right <= other->x || r.left >= other->x + other->w || r.bottom <= other->y ||
                            r.top >= other->y + other->h);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 800 && r.bottom <= 600);
            if (c.shopX == 500) {
                EXPECT_EQ(std::make_pair(r.left, r.top), std::make_pair(300, 240));
            }
            windows.ScheduleRemoval(confirm.Get());
            windows.ProcessRemovals();
        }
    }
}

TEST_F(ShopWindowTest, PricesAboveTenThousandsUseTheHighMoneyText) {
    EXPECT_EQ(list->PriceText(123456), "12man E");
    EXPECT_EQ(list->PriceText(99999), "99999 E");
    list->highMoney.clear();
    EXPECT_EQ(list->PriceText(123456), "123456 E");
}

TEST(ScrollPaneTest, ScrollingStaysWithinTheContent) {
    ScrollPane pane;
    EXPECT_FALSE(pane.Init(Rect{0, 0, 100, 100}, 0));
    EXPECT_FALSE(pane.ScrollBy(10));
    ASSERT_TRUE(pane.Init(Rect{10, 20, 110, 120}, 400));
    EXPECT_EQ(pane.Step(), 25);
    const std::pair<int32_t, int32_t> moves[] = {{-10, 0}, {50, 50}, {1000, 300}, {-1, 299}, {-400, 0}};
    for (const auto& [delta, offset] : moves) {
        EXPECT_TRUE(pane.ScrollBy(delta));
        EXPECT_EQ(pane.Offset(), offset) << delta;
    }
    InputState wheel;
    wheel.kind = InputKind::WheelBackward;
    EXPECT_TRUE(pane.OnMouse(wheel, 50, 50));
    EXPECT_EQ(pane.Offset(), 25);
    // A press on the bar column centres the view on that height: 3/4 down gives 300 - 50.
    InputState press;
    press.kind = InputKind::LeftPress;
    EXPECT_TRUE(pane.OnMouse(press, 110, 95));
    EXPECT_EQ(pane.Offset(), 250);
    EXPECT_FALSE(pane.OnMouse(press, 50, 95)); // inside the content: not the pane's

    // Content that fits needs no bar and ignores scrolling.
    ASSERT_TRUE(pane.Init(Rect{0, 0, 100, 100}, 100));
    EXPECT_FALSE(pane.NeedsBar());
    EXPECT_FALSE(pane.ScrollBy(10));
    EXPECT_EQ(pane.Offset(), 0);
}

} // namespace
} // namespace banneret
