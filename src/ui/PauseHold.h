#pragma once
// One hold on the battle's pause counter, taken through the window host and given back exactly once:
// by Release (the window closed) or, harmlessly, by the destructor when the window goes without
// having closed. The release goes to the host that gave the hold.
#include <functional>
#include <utility>

#include "ui/WindowHost.h"

namespace banneret {

class PauseHold {
public:
    PauseHold() = default;
    ~PauseHold() { Release(); }
    PauseHold(const PauseHold&) = delete;
    PauseHold& operator=(const PauseHold&) = delete;

    // Takes the hold (once; nothing when the host has no pause counter).
    void Take(const WindowHost& host) {
        if (held || !host.battlePause)
            return;
        release = host.battlePause;
        release(true);
        held = true;
    }
    void Release() {
        if (!held)
            return;
        held = false;
        std::function<void(bool)> give = std::move(release);
        release = nullptr;
        if (give)
            give(false);
    }
    bool Held() const { return held; }

private:
    bool held = false;
    std::function<void(bool)> release;
};

} // namespace banneret
