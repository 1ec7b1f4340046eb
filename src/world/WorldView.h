#pragma once
// The world map shown in mode 0. Filled by the world subsystem.
#include "core/Result.h"

namespace banneret {

class GraphicsDevice;
class XmlNode;

class WorldView {
public:
    // Nothing to set up yet: S_FALSE.
    Result Init(GraphicsDevice& device) {
        (void)device;
        return S_FALSE;
    }
    // "World" section of the system file.
    void ReadSection(const XmlNode& section) { (void)section; }
    void EnterMode() {}
    void LeaveMode() {}
    void Update() {}
    Result Render() { return S_FALSE; }
};

} // namespace banneret
