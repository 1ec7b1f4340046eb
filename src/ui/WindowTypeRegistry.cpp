#include "ui/WindowTypeRegistry.h"

#include <mutex>
#include <utility>

#include "ui/AutoBuyWindow.h"
#include "ui/BaseWindow.h"
#include "ui/DivisionWindow.h"
#include "ui/EqStatusWindow.h"
#include "ui/ItemListWindow.h"
#include "ui/MoneyWindow.h"
#include "ui/NewsWindow.h"
#include "ui/PatyEditWindow.h"
#include "ui/PersonCardWindow.h"
#include "ui/SellWindow.h"
#include "ui/ShopListWindow.h"
#include "ui/SlotWindow.h"
#include "ui/StatusWindow.h"
#include "ui/StockMemberWindow.h"

namespace banneret {

namespace {

template <class W> Ref<BaseWindow> Make() {
    return Ref<BaseWindow>(new W());
}

struct Registry {
    std::mutex lock;
    std::vector<std::pair<std::string, WindowFactory>> types;

    // The game windows of this folder, in the order names are compared.
    Registry()
        : types{
              {"Money", Make<MoneyWindow>},
              {"ItemList", Make<ItemListWindow>},
              {"ShopList", Make<ShopListWindow>},
              {"Load", Make<LoadWindow>},
              {"Save", Make<SaveWindow>},
              {"Buy", Make<TradeWindow>},
              {"Sell", Make<SellWindow>},
              {"StockMember", Make<StockMemberWindow>},
              {"Division", Make<DivisionWindow>},
              {"PatyEdit", Make<PatyEditWindow>},
              {"ExPatyEdit", Make<ExPatyEditWindow>},
              {"Status", Make<StatusWindow>},
              {"MiniStatus", Make<MiniStatusWindow>},
              {"News", Make<NewsWindow>},
              {"NewsList", Make<NewsListWindow>},
              {"AutoBuy", Make<AutoBuyWindow>},
              {"EqStatus", Make<EqStatusWindow>},
              {"Employ", Make<EmployWindow>},
              {"Discharge", Make<PersonCardWindow>},
          } {}
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

void RegisterWindowType(const std::string& typeName, WindowFactory factory) {
    if (typeName.empty() || !factory)
        return;
    Registry& r = TheRegistry();
    std::lock_guard hold(r.lock);
    for (auto& [name, make] : r.types) {
        if (name == typeName) {
            make = std::move(factory);
            return;
        }
    }
    r.types.emplace_back(typeName, std::move(factory));
}

Ref<BaseWindow> CreateWindowByType(const std::string& typeName) {
    WindowFactory make;
    {
        Registry& r = TheRegistry();
        std::lock_guard hold(r.lock);
        for (const auto& [name, factory] : r.types)
            if (name == typeName)
                make = factory;
    }
    return make ? make() : Ref<BaseWindow>();
}

bool IsWindowType(const std::string& typeName) {
    Registry& r = TheRegistry();
    std::lock_guard hold(r.lock);
    for (const auto& [name, factory] : r.types)
        if (name == typeName)
            return true;
    return false;
}

std::vector<std::string> WindowTypeNames() {
    Registry& r = TheRegistry();
    std::lock_guard hold(r.lock);
    std::vector<std::string> names;
    for (const auto& [name, factory] : r.types)
        names.push_back(name);
    return names;
}

} // namespace banneret
