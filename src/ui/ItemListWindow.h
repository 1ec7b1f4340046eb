#pragma once
// The inventory list: the items of one category (tabs "WEP", "BODY", "ACS", "POW", "EVENT") with
// their icon, name, pieces held and price in a scrolling pane. A click on an item shows it in an
// open equipment window ("EqStatus"), a double click equips it there, and a right press drags it
// (onto the shop list to sell it).
//
// Planes of the window definition: "list" (the pane, window-local), "item" (the first row, inside
// the pane), "name", "count", "price" and the optional "icon" (the column headers, window-local; rows
// use their left and right edges), "wep", "body", "acs", "pow", "event" (the tabs); "info" and
// "subwnd" are read but not drawn. The Window element's "highmoney" text, when set, shows prices
// above 99999 in ten thousands followed by that text.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/PlaneList.h"
#include "ui/ListWindow.h"

namespace banneret {

class GameVariables;
class ItemRegistry;

class ItemListWindow : public ListWindow {
public:
    static constexpr const char* Type = "ItemList";
    static constexpr const char* IconPlanePath = "Tex/Icon/items.xml";
    static constexpr int32_t CategoryCount = 5;

    struct Entry {
        int32_t id = 0;
        std::string name;
        std::string help;
        int32_t count = 0;
        int32_t price = 0;
        bool available = true;
    };

    ItemListWindow();
    std::string TypeName() const override { return Type; }
    // A 16-bit integer selects the category; a text names the person the list is about. Anything
    // else is refused.
    bool Command(const WindowArgument& argument) override;
    // A category is shown by the open list of this type (its tab changes), so opening the list for
    // another category never stacks a second list over the first.
    bool MatchArgument(const WindowArgument& argument) const override;
    // Reads the definition's planes and remembers the manager, then the default place.
    bool InitByType(WindowManager& manager) override;
    // Renders again first when the game variables changed.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    Result Render(RenderDevice* device, WindowManager& manager) override;
    Result RenderPane(RenderDevice* device, WindowManager& manager, size_t index) override;
    // Closing also drops the preview of an open equipment window.
    int32_t Notify(RenderDevice* device, WindowManager& manager, int32_t kind) override;
    // A double click on an item equips it in the equipment window (inventory list only).
    bool OnMouse(WindowManager& manager, InputState& input) override;
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    bool OnRightPress(WindowManager& manager, InputState& input) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;
    // The shown tabs, then the rows whose middle lies inside the pane.
    std::vector<Rect> KeyTargets(WindowManager& manager) override;

    // Selects category 1 .. 5 (others are refused): "click", a new rendering, no preview.
    bool SelectCategory(int32_t n);
    // Fills the entries of the selected category from the game state (no drawing).
    void FillEntries();
    // The entry index under a window-local point, or -1.
    int32_t EntryAt(int32_t localX, int32_t localY) const;
    // The text of a price in the list ("%d %s", or ten thousands with the "highmoney" text).
    std::string PriceText(int32_t price) const;

    int32_t Category() const { return category; }
    const std::vector<Entry>& Entries() const { return entries; }
    const std::array<bool, CategoryCount>& TabShown() const { return tabShown; }
    const std::string& Person() const { return person; }
    std::string highMoney;

protected:
    // The goods or the inventory of the selected category.
    virtual void CollectEntries(const GameVariables& vars, const ItemRegistry& items);
    // Shows the item in an open equipment window, equipping it at once when asked.
    void ShowInEquipment(int32_t itemId, bool equip);
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;
    const ItemRegistry* Items() const;
    // The tab (1 .. 5) under the point, or 0.
    int32_t TabAt(int32_t localX, int32_t localY) const;

    WindowManager* owner = nullptr;
    bool equipOnDoubleClick = true;
    bool dragItems = true;
    int32_t category = 1;
    std::array<bool, CategoryCount> tabShown{true, true, true, true, true};
    std::vector<Entry> entries;

private:
    void ReadPlanes(WindowManager& manager);

    std::string person;
    uint32_t changeSeen = 0;
    bool planesRead = false;
    Rect list, item, name, count, price, icon, info, subwnd;
    std::array<Rect, CategoryCount> tabs{};
    RegionList icons;
    bool iconsLoaded = false;
};

} // namespace banneret
