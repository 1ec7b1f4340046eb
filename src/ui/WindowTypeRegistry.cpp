#include "ui/WindowTypeRegistry.h"

#include "ui/BaseWindow.h"
#include "ui/ItemListWindow.h"
#include "ui/MoneyWindow.h"
#include "ui/SellWindow.h"
#include "ui/ShopListWindow.h"
#include "ui/SlotWindow.h"

namespace banneret {

namespace {

struct WindowType {
    const char* name;
    Ref<BaseWindow> (*create)();
};

template <class W> Ref<BaseWindow> Make() {
    return Ref<BaseWindow>(new W());
}

// One line per game window type, in the order names are compared. Types join as their windows are
// built.
const WindowType Types[] = {
    {"Money", Make<MoneyWindow>},       {"ItemList", Make<ItemListWindow>},
    {"ShopList", Make<ShopListWindow>}, {"Load", Make<LoadWindow>},
    {"Save", Make<SaveWindow>},         {"Buy", Make<TradeWindow>},
    {"Sell", Make<SellWindow>},         {nullptr, nullptr},
};

} // namespace

Ref<BaseWindow> CreateWindowByType(const std::string& typeName) {
    for (const WindowType& type : Types)
        if (type.name && typeName == type.name)
            return type.create();
    return {};
}

std::vector<std::string> WindowTypeNames() {
    std::vector<std::string> names;
    for (const WindowType& type : Types)
        if (type.name)
            names.push_back(type.name);
    return names;
}

} // namespace banneret
