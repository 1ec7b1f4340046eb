#pragma once
// Runs event files element by element and keeps the pending queue and the event objects.
// The interpreter and its commands arrive with the event scripting; until then no file runs and
// RunFile says so.
#include <string>

#include "core/Result.h"

namespace banneret {

class EventManager {
public:
    Result RunFile(const std::string& path) {
        (void)path;
        return E_NOTIMPL;
    }
    // Drops the pending event objects (watchers).
    void ClearObjects() {}
    // Drops the pending event queue.
    void ClearQueue() {}
};

} // namespace banneret
