#include "world/FieldWindow.h"

#include "platform/InputState.h"
#include "ui/GameMode.h"
#include "ui/GameWindowManager.h"

namespace banneret {

FieldWindow::FieldWindow(GameMode* target) : target(target) {
    draggable = false;
    hoverSound = false;
    // Behind every window, whatever input it gets, and never closed by the player (Space).
    stayBack = true;
    closeNow = false;
}

Result FieldWindow::Draw(Canvas&, WindowManager&) {
    return S_FALSE; // the mode draws the scene under the windows
}

bool FieldWindow::HitTest(int32_t, int32_t) const {
    return !hidden; // the whole screen
}

bool FieldWindow::OnMouse(WindowManager& manager, InputState& input) {
    if (input.kind == InputKind::CaptureEnd) {
        input.captured = false;
        manager.CaptureMouse(false);
        if (manager.CaptureWindow() == this)
            manager.SetCaptureWindow(nullptr);
        // The mode hears the end of its drag too.
        if (target)
            target->Mouse(input);
        return true;
    }
    if (!target)
        return false;
    const bool wasCaptured = input.captured;
    const bool handled = target->Mouse(input);
    if (input.captured && !wasCaptured) {
        manager.SetCaptureWindow(this);
        manager.CaptureMouse(true);
    }
    return handled;
}

FieldWindow* OpenFieldWindow(GameWindowManager& windows, GameMode* target) {
    Ref<FieldWindow> window = MakeRef<FieldWindow>(target);
    window->x = 0;
    window->y = 0;
    windows.ScreenSize(window->w, window->h);
    // Every window later opened goes in front of it: the field lies at the back.
    windows.AddWindow(window.Get());
    return window.Get();
}

} // namespace banneret
