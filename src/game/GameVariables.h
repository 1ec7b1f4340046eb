#pragma once
// The game's variables: global and local flag bits, and (as the store grows) script variables,
// money, settings and the roster. Global flags are numbered by "System/GlobalFlg.xml" and last
// until the store is cleared; local flags are numbered on first use and cleared on every mode change.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace banneret {

class GameVariables {
public:
    static constexpr int32_t FlagBytes = 256; // 2048 bits each for global and local flags

    GameVariables();

    // Reads "System/GlobalFlg.xml": Flg elements with "no" and "name"; the first entry of a name wins.
    // A missing file leaves the table empty. The table is never cleared.
    void LoadGlobalFlags(const std::string& path = "System/GlobalFlg.xml");

    // Sets or clears a flag by name; false when its bit number is 2048 or more.
    bool SetFlag(std::string_view name, bool on);
    // Reads a flag; an unknown local name reads false without being numbered.
    bool TestFlag(std::string_view name) const;
    // True when every "/"-separated flag of the list has the state `on` (true for an empty list).
    bool TestFlags(std::string_view list, bool on) const;
    // Clears every local flag bit (the mode flags included).
    void ClearLocalFlags();
    // Clears the game: every flag bit, global and local.
    void Clear();

private:
    mutable std::mutex lock; // guards the local numbering
    std::map<std::string, int32_t, std::less<>> globalNumbers;
    std::map<std::string, int32_t, std::less<>> localNumbers;
    int32_t nextLocal = 1;
    uint8_t globalFlags[FlagBytes] = {};
    uint8_t localFlags[FlagBytes] = {};
};

} // namespace banneret
