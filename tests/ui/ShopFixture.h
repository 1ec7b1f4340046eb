#pragma once
// The item fixture game (tests/fixtures/game/items) behind a window manager without a device, with
// the item, shop, trade and money windows laid out on an 800 x 600 screen:
//   ItemList at (0, 0) and ShopList at (500, 0), 300 x 200, rows of 20 pixels from (10, 44);
//   Buy and Sell at (300, 240), 200 x 120, the accept button at local (50, 80, 150, 100).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/XmlNode.h"
#include "game/ItemFixture.h"
#include "ui/GameWindowManager.h"

namespace banneret::test {

inline constexpr const char* ShopDefinitions = R"(<WindowDefine>
  <Window name="ItemList" x="0" y="0" w="300" h="200" highmoney="man">
    <Plane name="list" x="10" y="40" w="260" h="100"/>
    <Plane name="item" x="0" y="4" w="260" h="20"/>
    <Plane name="name" x="10" y="24" w="150" h="16"/>
    <Plane name="count" x="160" y="24" w="40" h="16"/>
    <Plane name="price" x="200" y="24" w="70" h="16"/>
    <Plane name="wep" x="10" y="4" w="40" h="16"/>
    <Plane name="body" x="50" y="4" w="40" h="16"/>
    <Plane name="acs" x="90" y="4" w="40" h="16"/>
    <Plane name="pow" x="130" y="4" w="40" h="16"/>
    <Plane name="event" x="170" y="4" w="40" h="16"/>
  </Window>
  <Window name="ShopList" base="ItemList" x="100" y="0" w="300" h="200"/>
  <Window name="Buy" x="50" y="50" w="200" h="120">
    <Plane name="name" x="10" y="20" w="180" h="16"/>
    <Plane name="count" x="10" y="40" w="180" h="16"/>
    <Plane name="money" x="10" y="60" w="180" h="16"/>
    <Plane name="accept" x="50" y="80" w="100" h="20"/>
  </Window>
  <Window name="Sell" base="Buy" x="50" y="50" w="200" h="120"/>
  <Window name="Money" x="100" y="100" w="150" h="48">
    <Plane name="money" x="10" y="20" w="90" h="20"/>
    <Plane name="unit" x="104" y="20" w="36" h="20"/>
  </Window>
</WindowDefine>)";

class ShopGame : public ItemGame {
protected:
    void SetUp() override {
        ItemGame::SetUp();
        // An item with an odd price, to see how sales round.
        XmlNode extra;
        ASSERT_EQ(
            extra.LoadText(
                R"(<ItemList><Item id="50" type="acs" str="Pebble"><Data price="7"/></Item></ItemList>)"),
            S_OK);
        items.ParseItems(extra);
        XmlNode root;
        ASSERT_EQ(root.LoadText(ShopDefinitions), S_OK);
        ASSERT_GT(WindowDef::ReadAll(root, windows.Definitions()), 0);
        windows.SetScreenSize(800, 600);
        WindowHost host;
        host.playSound = [this](const std::string& name) { sounds.push_back(name); };
        host.variables = &vars;
        host.items = &items;
        host.shop = &shop;
        windows.SetHost(host);
    }
    void TearDown() override {
        windows.ClearAll();
        ItemGame::TearDown();
    }

    bool Mouse(InputKind kind, int32_t px, int32_t py) {
        input.kind = kind;
        input.x = px;
        input.y = py;
        return windows.HandleMouse(input);
    }
    bool Click(int32_t px, int32_t py) { return Mouse(InputKind::LeftPress, px, py); }
    template <class W> W* Find(const char* type) { return dynamic_cast<W*>(windows.FindOpenWindow(type)); }

    GameWindowManager windows;
    InputState input;
    std::vector<std::string> sounds;
};

} // namespace banneret::test
