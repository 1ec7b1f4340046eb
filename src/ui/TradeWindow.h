#pragma once
// The purchase confirmation ("Buy"): one item of the shop, the pieces to buy (1 .. 99), the total
// and the accept button. The shop list opens it with the item id; the same id again adds a piece.
// Accepting pays and puts the pieces into the inventory (only the pieces the inventory can still
// take are paid for); the window then closes with the sound "money". A failed purchase ("poormoney")
// leaves it open. It never opens over the item lists it confirms: it steps aside to the nearest free
// place on screen.
//
// Planes of the window definition: "name", "count", "money", "accept".
#include <cstdint>
#include <string>

#include "ui/BaseWindow.h"

namespace banneret {

class GameVariables;
class ItemRegistry;

class TradeWindow : public BaseWindow {
public:
    static constexpr const char* Type = "Buy";
    static constexpr int32_t MaxCount = 99;

    std::string TypeName() const override { return Type; }
    // An integer selects the item; true adds a piece (refused at 99); any other value is read as a
    // 16-bit integer and selects the item.
    bool Command(const WindowArgument& argument) override;
    // There is one trade window of a kind: every item id matches it.
    bool MatchArgument(const WindowArgument& argument) const override;
    bool InitByType(WindowManager& manager) override;
    Result Render(RenderDevice* device, WindowManager& manager) override;
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;

    // Selects an item by id (below 1, or not in the catalogue: refused); the item shown adds a
    // piece instead.
    bool SelectItem(int32_t id);
    bool AddPiece();
    // Buy: pieces x price; Sell: half the price (rounded down) x pieces.
    virtual int64_t Total() const;
    // Performs the trade; on success the window closes and "money" plays.
    bool Accept();

    int32_t ItemId() const { return itemId; }
    int32_t Count() const { return count; }
    int32_t Price() const { return price; }
    const std::string& ItemName() const { return itemName; }

protected:
    // The pieces a newly selected item starts with.
    virtual int32_t StartCount(int32_t id) const;
    virtual bool Trade();
    virtual std::string AcceptLabel() const;
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;
    GameVariables* Variables() const;
    const ItemRegistry* Items() const;

    WindowManager* owner = nullptr;
    int32_t itemId = 0;
    int32_t count = 0;
    int32_t price = 0;
    std::string itemName;

private:
    void ReadPlanes(WindowManager& manager);
    // Moves the window from its defined place to the nearest place beside the open item lists where
    // it covers none of them (the least of them when no place on screen is free).
    void StepAsideFromLists(WindowManager& manager);

    Rect name, countRect, money, accept;
};

} // namespace banneret
