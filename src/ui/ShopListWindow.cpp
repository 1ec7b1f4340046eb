/*
 * Shows the shop's goods through the inventory list's machinery. Clicks on an entry open "Buy",
 * and item drops open "Sell". Before either is opened, CloseAll removes the other one, and closing
 * the list removes both, so at most one trade from this list is open.
 */
#include "ui/ShopListWindow.h"

#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/Shop.h"
#include "ui/DragRecord.h"
#include "ui/OpenWindow.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

// Every open window of the type leaves at the end of the pass.
void CloseAll(WindowManager& manager, const char* type) {
    // The window list is copied because each Remove notice can change the manager's list while it
    // is being walked.
    for (const Ref<BaseWindow>& window : std::vector<Ref<BaseWindow>>(manager.Windows()))
        if (window->TypeName() == type)
            window->Notify(manager.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
}

} // namespace

ShopListWindow::ShopListWindow() {
    // Double clicks do not equip and the goods cannot be dragged out of the shop.
    equipOnDoubleClick = false;
    dragItems = false;
}

void ShopListWindow::CollectEntries(const GameVariables& vars, const ItemRegistry& items) {
    const Shop* shop = owner ? owner->Host().shop : nullptr;
    if (!shop)
        return;
    for (int32_t k = 0; k < CategoryCount; ++k)
        tabShown[k] = shop->HasKind(k + 1, items);
    // A category without goods shows the first one that has some.
    for (int32_t k = 0; k < CategoryCount && !tabShown[category - 1]; ++k)
        if (tabShown[k])
            category = k + 1;
    for (int32_t id : shop->ForSale()) {
        const ItemDef& def = items.ById(id);
        // Ids the registry does not know, where the returned definition carries another id, are
        // skipped, as are goods of other categories.
        if (def.id != id || def.kind != category)
            continue;
        entries.push_back(Entry{id, def.str, def.help, vars.Roster().ItemCount(id), def.price, true});
    }
}

bool ShopListWindow::OnLeftPress(int32_t localX, int32_t localY) {
    // Only presses on the list area, not on a tab, can open a purchase; everything else goes to
    // the inventory list.
    if (TabAt(localX, localY) == 0) {
        const int32_t at = EntryAt(localX, localY);
        if (at >= 0 && entries[at].id > 0) {
            const int32_t id = entries[at].id;
            ShowInEquipment(id, false);
            if (owner) {
                CloseAll(*owner, "Sell");
                OpenWindow(*owner, "Buy", WindowArgument(static_cast<int16_t>(id)));
            }
            return true;
        }
    }
    return ItemListWindow::OnLeftPress(localX, localY);
}

bool ShopListWindow::AcceptDrop(const DragRecord& drag) {
    if (drag.kind != DragRecord::ItemKind || !owner)
        return false;
    // The drag's item key is reduced to an item id for the sale window.
    CloseAll(*owner, "Buy");
    OpenWindow(*owner, "Sell", WindowArgument(static_cast<int16_t>(ItemKeyId(drag.itemKey))));
    return true;
}

int32_t ShopListWindow::Notify(RenderDevice* device, WindowManager& manager, int32_t kind) {
    // Trade windows close only when this list is really open, before the base class handles the
    // removal.
    if (static_cast<WindowNotice>(kind) == WindowNotice::Remove && manager.IsOpen(this)) {
        CloseAll(manager, "Buy");
        CloseAll(manager, "Sell");
    }
    return ItemListWindow::Notify(device, manager, kind);
}

} // namespace banneret
