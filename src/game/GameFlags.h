#pragma once
// The named flag bits of the game state: 2048 global bits, numbered by "System/GlobalFlg.xml" and
// kept until a new game (they are saved with the game), and 2048 local bits, numbered on first use
// and cleared on every mode change. Everything but the local numbering is touched only by the main
// thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace banneret {

class ChangeCounter;

class GameFlags {
public:
    static constexpr int32_t FlagBytes = 256; // 2048 bits each for global and local flags

    explicit GameFlags(ChangeCounter& changes) : changes(changes) {}
    GameFlags(const GameFlags&) = delete;
    GameFlags& operator=(const GameFlags&) = delete;

    // Reads "System/GlobalFlg.xml": Flg elements with "no" and "name"; the first entry of a name wins,
    // "no" 0 or an empty name is no entry, a number without a bit (outside 1..2047) leaves the flag
    // local; each is reported, as is a number two names share. A missing file leaves the table empty
    // (every flag local) and gives S_FALSE; a file that exists but cannot be read is reported and gives
    // E_FAIL: start-up stops rather than play on with every story flag unsaved.
    // The table is never cleared.
    Result LoadGlobalFlags(const std::string& path = "System/GlobalFlg.xml");
    // Sets or clears a flag by name; false when its bit number is 2048 or more. A local name gets the
    // next local number on first use.
    bool SetFlag(std::string_view name, bool on);
    // Reads a flag; an unknown local name reads false without being numbered.
    bool TestFlag(std::string_view name) const;
    // True when every "/"-separated flag of the list has the state `on` (true for an empty list).
    bool TestFlags(std::string_view list, bool on) const;
    // Clears every local flag bit (the mode flags included).
    void ClearLocalFlags();
    // The names of the flags that are set, global and local, sorted.
    std::vector<std::string> SetFlagNames() const;

    // The global bits as saved games hold them. Loading and clearing are counted by the owner of
    // the store, once for the whole store.
    const uint8_t* GlobalBits() const { return globalBits; }
    void SetGlobalBits(const uint8_t (&bits)[FlagBytes]);
    // Every bit, global and local, to zero; the numbering and the global table are kept.
    void ClearBits();

private:
    ChangeCounter& changes;
    uint8_t globalBits[FlagBytes] = {};
    uint8_t localBits[FlagBytes] = {};
    mutable std::mutex lock; // guards the local numbering
    std::map<std::string, int32_t, std::less<>> localNumbers;
    int32_t nextLocal = 1;
    std::map<std::string, int32_t, std::less<>> globalNumbers;
};

} // namespace banneret
