#pragma once
// The goods on sale, in the same list as the inventory: only the categories with goods have tabs.
// A click on an item opens the purchase window for it (a second click on the same item adds a
// piece); an item dragged here from the inventory opens the sale window. One trade is shown at a
// time: opening the purchase closes the sale and the other way round, and the trade windows close
// with the list they belong to.
#include "ui/ItemListWindow.h"

namespace banneret {

class ShopListWindow : public ItemListWindow {
public:
    static constexpr const char* Type = "ShopList";

    ShopListWindow();
    std::string TypeName() const override { return Type; }
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    // An item drag opens "Sell" with that item; anything else is refused.
    bool AcceptDrop(const DragRecord& drag) override;
    // Closing the list closes its purchase and sale windows too.
    int32_t Notify(RenderDevice* device, WindowManager& manager, int32_t kind) override;

protected:
    void CollectEntries(const GameVariables& vars, const ItemRegistry& items) override;
};

} // namespace banneret
