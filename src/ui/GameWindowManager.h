#pragma once
// All data-defined windows: their layers, input and drawing. The window framework fills this class;
// until it lands there are no windows, so nothing takes input and nothing is drawn.
#include <cstdint>

#include "core/Result.h"
#include "platform/InputState.h"

namespace banneret {

class GraphicsDevice;
class XmlNode;

class GameWindowManager {
public:
    // Nothing to set up yet: S_FALSE.
    Result Init(GraphicsDevice& device) {
        (void)device;
        return S_FALSE;
    }
    // "Window" section of the system file.
    void Configure(const XmlNode& section) { (void)section; }
    // Closes every window (on mode changes).
    void ClearAll() {}
    // Opens the field window behind all windows that passes input to the world view or the battle.
    void OpenFieldWindow(int32_t mode) { (void)mode; }
    Result DrawAll(GraphicsDevice& device, InputState& input) {
        (void)device;
        (void)input;
        return S_OK;
    }
    bool HandleMouse(InputState& input) {
        (void)input;
        return false;
    }
    bool KeyDown(int32_t key, bool repeat, InputState& input) {
        (void)key;
        (void)repeat;
        (void)input;
        return false;
    }
    void DeviceLost(GraphicsDevice& device) { (void)device; }
    void SelectSkin(int32_t number) { (void)number; }
    // True while a message window is open.
    bool HasMessageWindow() const { return false; }
    int32_t WindowCount() const { return 0; }
};

} // namespace banneret
