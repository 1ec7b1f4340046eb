/*
 * Keeps one process-wide table, built on first use, that maps type names to factories in two
 * layers: permanent entries in `types`, and scoped entries in `scoped`, each tagged with an
 * increasing id. Every access takes the mutex. Serving prefers the newest scope of a name over the
 * permanent entry. CreateWindowByType copies the factory under the lock and calls it after
 * releasing, so a factory that registers or creates windows does not lock the non-recursive mutex
 * twice.
 */
#include "ui/WindowTypeRegistry.h"

#include <algorithm>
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

struct Scoped {
    uint64_t id;
    std::string name;
    WindowFactory make;
};

struct Registry {
    std::mutex lock;
    std::vector<std::pair<std::string, WindowFactory>> types;
    std::vector<Scoped> scoped; // oldest first
    uint64_t lastId = 0;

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
    // A function-local static, so it is built on the first call, and C++ makes that first
    // construction thread-safe.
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
        // Replacing keeps the name's place, so the order WindowTypeNames gives does not change.
        if (name == typeName) {
            make = std::move(factory);
            return;
        }
    }
    r.types.emplace_back(typeName, std::move(factory));
}

WindowTypeScope::WindowTypeScope(const std::string& typeName, WindowFactory factory) {
    if (typeName.empty() || !factory)
        return;
    Registry& r = TheRegistry();
    std::lock_guard hold(r.lock);
    // Ids start at 1 because 0 means the object holds no entry. An empty name or factory leaves id
    // 0, so destruction does nothing.
    id = ++r.lastId;
    r.scoped.push_back({id, typeName, std::move(factory)});
}

WindowTypeScope::~WindowTypeScope() {
    Release();
}

// The moved-from object gets 0, so only one object ever removes the entry.
WindowTypeScope::WindowTypeScope(WindowTypeScope&& other) noexcept : id(std::exchange(other.id, 0)) {}

WindowTypeScope& WindowTypeScope::operator=(WindowTypeScope&& other) noexcept {
    if (this != &other) {
        // This object's own entry is removed before it takes the other's.
        Release();
        id = std::exchange(other.id, 0);
    }
    return *this;
}

void WindowTypeScope::Release() {
    if (id == 0)
        return;
    Registry& r = TheRegistry();
    std::lock_guard hold(r.lock);
    std::erase_if(r.scoped, [this](const Scoped& s) { return s.id == id; });
    id = 0;
}

namespace {

// The factory serving `typeName`: the newest scope's, else the registered one. Called with the lock.
const WindowFactory* Serving(const Registry& r, const std::string& typeName) {
    // Walked newest first: with scopes for News of ids 3 and 7, 7 serves. After 7 is released 3
    // serves, and with both gone the registered factory serves.
    for (auto it = r.scoped.rbegin(); it != r.scoped.rend(); ++it)
        if (it->name == typeName)
            return &it->make;
    for (const auto& [name, factory] : r.types)
        if (name == typeName)
            return &factory;
    return nullptr;
}

} // namespace

Ref<BaseWindow> CreateWindowByType(const std::string& typeName) {
    WindowFactory make;
    {
        Registry& r = TheRegistry();
        std::lock_guard hold(r.lock);
        if (const WindowFactory* f = Serving(r, typeName))
            make = *f;
    }
    return make ? make() : Ref<BaseWindow>();
}

bool IsWindowType(const std::string& typeName) {
    Registry& r = TheRegistry();
    std::lock_guard hold(r.lock);
    return Serving(r, typeName) != nullptr;
}

std::vector<std::string> WindowTypeNames() {
    Registry& r = TheRegistry();
    std::lock_guard hold(r.lock);
    std::vector<std::string> names;
    for (const auto& [name, factory] : r.types)
        names.push_back(name);
    // Scoped names missing from `types` are appended once each, in the order of their oldest
    // living scope.
    for (const Scoped& s : r.scoped)
        if (std::find(names.begin(), names.end(), s.name) == names.end())
            names.push_back(s.name);
    return names;
}

} // namespace banneret
