#pragma once
// The sale confirmation ("Sell"): an item of the inventory dropped on the shop list. The whole stock
// of the item is sold at half its price (rounded down per piece).
#include "ui/TradeWindow.h"

namespace banneret {

class SellWindow : public TradeWindow {
public:
    static constexpr const char* Type = "Sell";

    std::string TypeName() const override { return Type; }
    int64_t Total() const override;

protected:
    // The pieces held now.
    int32_t StartCount(int32_t id) const override;
    bool Trade() override;
    std::string AcceptLabel() const override;
};

} // namespace banneret
