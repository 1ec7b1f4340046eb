#pragma once
// Action ids of character sets: each distinct action name gets a positive id on first use, counting
// from 1, shared by every set of the process. Sets may load on a loader thread, so the table keeps its
// own lock (held only for a look-up: a caller holding another lock cannot deadlock on it).
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace banneret {

class CharaActionTable {
public:
    CharaActionTable() = default;
    CharaActionTable(const CharaActionTable&) = delete;
    CharaActionTable& operator=(const CharaActionTable&) = delete;

    // The id of `name`, entered now when new; 0 for an empty name.
    int32_t Id(const std::string& name);
    // The id of `name`, or -1 when no set has used it.
    int32_t Find(const std::string& name) const;
    size_t Count() const;

private:
    mutable std::mutex lock;
    std::map<std::string, int32_t> ids;
};

} // namespace banneret
