/*
 * Hands out and looks up action ids, each call holding the table's lock for the whole look-up.
 */
#include "gfx/CharaActionTable.h"

namespace banneret {

int32_t CharaActionTable::Id(const std::string& name) {
    if (name.empty())
        return 0;
    std::lock_guard hold(lock);
    // try_emplace keeps the id of a name already entered; a new name gets the size before it plus
    // one, so ids run 1, 2, 3 in first-use order.
    auto [it, added] = ids.try_emplace(name, static_cast<int32_t>(ids.size()) + 1);
    return it->second;
}

int32_t CharaActionTable::Find(const std::string& name) const {
    std::lock_guard hold(lock);
    auto it = ids.find(name);
    return it == ids.end() ? -1 : it->second;
}

size_t CharaActionTable::Count() const {
    std::lock_guard hold(lock);
    return ids.size();
}

} // namespace banneret
