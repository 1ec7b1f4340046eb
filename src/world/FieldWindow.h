#pragma once
// The window behind every other window in the world map, the battle and the event stage: it covers
// the screen and hands the mouse to the mode shown (the world map's clicks, hovers and wheel, the
// battle's orders, the camera drag). It draws nothing of its own.
#include "ui/BaseWindow.h"

namespace banneret {

class GameMode;
class GameWindowManager;

class FieldWindow final : public BaseWindow {
public:
    // `target` takes the mouse; null passes nothing on (the event stage).
    explicit FieldWindow(GameMode* target);
    std::string TypeName() const override { return "none"; }
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    bool HitTest(int32_t px, int32_t py) const override;
    bool OnMouse(WindowManager& manager, InputState& input) override;
    GameMode* Target() const { return target; }

private:
    GameMode* target;
};

// Opens the field window for the mode object `target` behind the windows that are open.
FieldWindow* OpenFieldWindow(GameWindowManager& windows, GameMode* target);

} // namespace banneret
