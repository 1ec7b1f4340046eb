#pragma once
// The change count of the game state: every part of the store (flags, script variables, roster)
// counts its changes into the one counter its owner gives it, so that a window or a dump can tell
// that anything changed by comparing one number.
#include <atomic>
#include <cstdint>

namespace banneret {

class ChangeCounter {
public:
    uint32_t Value() const { return count.load(); }
    void Count() { count.fetch_add(1); }

private:
    std::atomic<uint32_t> count{0};
};

} // namespace banneret
