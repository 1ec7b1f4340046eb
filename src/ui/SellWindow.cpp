/*
 * Computes and carries out a whole-stock sale for the shop's sale confirmation. Total prices each
 * piece at half the item price, and Trade re-reads the held count before asking the shop to sell.
 */
#include "ui/SellWindow.h"

#include "data/Labels.h"
#include "game/GameVariables.h"
#include "game/Shop.h"
#include "ui/WindowManager.h"

namespace banneret {

int64_t SellWindow::Total() const {
    // Halved per piece, then multiplied in 64 bits: price 75 and 3 pieces give 37 * 3 = 111.
    return int64_t{price / 2} * count;
}

int32_t SellWindow::StartCount(int32_t id) const {
    const GameVariables* vars = Variables();
    // Without game variables the window starts at zero pieces.
    return vars ? vars->Roster().ItemCount(id) : 0;
}

bool SellWindow::Trade() {
    GameVariables* vars = Variables();
    const ItemRegistry* items = Items();
    const Shop* shop = owner ? owner->Host().shop : nullptr;
    if (!vars || !items || !shop || itemId < 1)
        return false;
    // Whatever is held now goes, whatever the window counted when it opened.
    count = vars->Roster().ItemCount(itemId);
    // Success is judged only by the shop's return being positive.
    return shop->Sell(vars->Roster(), *items, itemId) > 0;
}

std::string SellWindow::AcceptLabel() const {
    return Label("shop.sell");
}

} // namespace banneret
