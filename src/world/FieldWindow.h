#pragma once
// The window behind every other window in the world map, the battle and the event stage: it covers
// the screen and hands the mouse to the mode shown (the world map's clicks, hovers and wheel, the
// battle's orders, the camera drag). Its one picture, when a script gives it one ("window/filter/
// <path>"), is laid over the whole scene under the other windows: a tint, a vignette, a veil of rain.
#include <string>

#include "ui/BaseWindow.h"

namespace banneret {

class GameMode;
class GameWindowManager;

class FieldWindow final : public BaseWindow {
public:
    // `target` takes the mouse; null passes nothing on (the event stage).
    explicit FieldWindow(GameMode* target);
    std::string TypeName() const override { return "none"; }
    // The picture (stretched over the whole screen), if any.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    bool HitTest(int32_t px, int32_t py) const override;
    bool OnMouse(WindowManager& manager, InputState& input) override;
    // A text argument is the path of the picture; an empty one takes the picture away. False for any
    // other argument.
    bool Command(const WindowArgument& argument) override;
    GameMode* Target() const { return target; }
    const std::string& Picture() const { return picture; }

private:
    GameMode* target;
    std::string picture;
};

// Opens the field window for the mode object `target` behind the windows that are open.
FieldWindow* OpenFieldWindow(GameWindowManager& windows, GameMode* target);

} // namespace banneret
