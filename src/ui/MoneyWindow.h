#pragma once
// The player's money: the amount right-aligned in the definition's plane "money" and the currency
// text of the game variables in "unit". It renders again whenever the money changes.
#include <cstdint>

#include "ui/BaseWindow.h"

namespace banneret {

class MoneyWindow : public BaseWindow {
public:
    static constexpr const char* Type = "Money";

    std::string TypeName() const override { return Type; }
    // Renders again first when the money differs from the amount shown.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    // E_FAIL without the window definition.
    Result Render(RenderDevice* device, WindowManager& manager) override;

    int32_t ShownMoney() const { return shown; }

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    int32_t shown = 0;
};

} // namespace banneret
