#pragma once
// Key code to event file table of "System/KeyEvents.xml". Filled with the event scripting.
#include <cstdint>
#include <string>

#include "core/Result.h"

namespace banneret {

class KeyEventTable {
public:
    Result Load(const std::string& path) {
        (void)path;
        return E_NOTIMPL;
    }
    // The event file bound to a virtual-key number, or nullptr.
    const std::string* Find(int32_t key) const {
        (void)key;
        return nullptr;
    }
};

} // namespace banneret
