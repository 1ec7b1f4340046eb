#include "world/FieldWindow.h"

#include "gfx/Canvas.h"
#include "gfx/TextureRegion.h"
#include "platform/InputState.h"
#include "ui/GameMode.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowArgument.h"

namespace banneret {

FieldWindow::FieldWindow(GameMode* target) : target(target) {
    draggable = false;
    hoverSound = false;
    // Behind every window, whatever input it gets, and never closed by the player (Space).
    stayBack = true;
    closeNow = false;
}

Result FieldWindow::Draw(Canvas& canvas, WindowManager& manager) {
    // The mode has drawn the scene under the windows; the picture goes over it.
    if (hidden || picture.empty())
        return S_FALSE;
    const TextureRegion image = manager.Image(picture);
    if (image.Empty() || image.w <= 0 || image.h <= 0) {
        picture.clear(); // the cache has named what it could not read; no reading it every frame
        return S_FALSE;
    }
    const Rect src{image.x, image.y, image.x + image.w, image.y + image.h};
    return canvas.DrawStretched(image.texture.Get(), src, Rect{0, 0, canvas.Width(), canvas.Height()});
}

bool FieldWindow::Command(const WindowArgument& argument) {
    const std::string* path = argument.Text();
    if (!path)
        return false;
    picture = *path;
    return true;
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
