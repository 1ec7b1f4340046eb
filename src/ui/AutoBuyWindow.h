#pragma once
// Automatic buying of better equipment: the number of changes and their cost for one person (a text
// argument) or every party member (the flag argument), worked out without buying; the accept button
// buys. Planes: "count", "money", "accept".
#include <cstdint>
#include <string>

#include "ui/BaseWindow.h"

namespace banneret {

class AutoBuyWindow : public BaseWindow {
public:
    static constexpr const char* Type = "AutoBuy";

    std::string TypeName() const override { return Type; }
    // The flag: every party member; a text: that person. Anything else is refused.
    bool Command(const WindowArgument& argument) override;
    bool InitByType(WindowManager& manager) override;
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    Result Render(RenderDevice* device, WindowManager& manager) override;
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;

    // The changes and their cost now (nothing is bought).
    int32_t Plan(int64_t& cost) const;
    // Buys: false when nothing would change or the money is short ("poormoney").
    bool Buy();

    std::string personName;

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    int32_t Run(int64_t& budget, bool commit) const;

    WindowManager* owner = nullptr;
    uint32_t changeSeen = 0;
    Rect acceptRect;
};

// A label with "%Nd" and "%s" fields filled in order from `numbers` and `texts` (a field without a
// value stays empty). Labels come from data, so they are never used as a printf format.
std::string FillLabel(const std::string& label, std::initializer_list<int64_t> numbers,
                      std::initializer_list<std::string> texts);

} // namespace banneret
