#pragma once
// The data tables and resource caches of the game. So far: the system message table of
// "system/SystemMsg.xml"; the registries and caches join it as their subsystems arrive.
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace banneret {

class SystemMessages {
public:
    // Reads Msg elements ("name", "str"); empty names or texts are skipped, a later name replaces
    // an earlier one. A missing or broken file leaves the table empty and returns the failure.
    Result Load(const std::string& path);
    // The text, or the empty text for an unknown name.
    std::string Find(std::string_view name) const;
    size_t Count() const { return table.size(); }

private:
    std::map<std::string, std::string, std::less<>> table;
};

class GameDatabase {
public:
    std::mutex& Lock() { return lock; }
    SystemMessages& Messages() { return messages; }
    const SystemMessages& Messages() const { return messages; }

private:
    std::mutex lock;
    SystemMessages messages;
};

} // namespace banneret
