#pragma once
// The battle field used in battle mode and on the event stage. Filled by the battle subsystem.
#include <cstdint>

#include "core/Result.h"
#include "platform/InputState.h"

namespace banneret {

class GraphicsDevice;
class XmlNode;

class BattleField {
public:
    // Nothing to set up yet: S_FALSE.
    Result Init(GraphicsDevice& device) {
        (void)device;
        return S_FALSE;
    }
    // "Battle" section of the system file.
    void ReadSection(const XmlNode& section) { (void)section; }
    // Mode change: the battle resets what a mode change drops, then hears the new mode.
    void ResetForModeChange() {}
    void ModeChanged(int32_t mode) { (void)mode; }
    void Update() {}
    Result Render(InputState& input) {
        (void)input;
        return S_FALSE;
    }
    bool KeyDown(int32_t key, bool repeat) {
        (void)key;
        (void)repeat;
        return false;
    }
};

} // namespace banneret
