/*
 * Draws the frame through the base window and then each scroll pane, rendering a pane's texture on
 * demand when it has none, so device loss and Invalidate only have to release textures for them to
 * be rebuilt at the next Draw. Mouse input goes to the panes before the base window.
 * RenderPaneWith is the shared rendering path for derived windows: it begins a canvas on the pane
 * texture, runs the supplied drawing and releases the texture on any failure, so a later draw
 * tries again.
 */
#include "ui/ListWindow.h"

#include "gfx/ColorKeyCanvas.h"
#include "gfx/TextureFormatRule.h"
#include "ui/WindowManager.h"

namespace banneret {

Result ListWindow::Draw(Canvas& canvas, WindowManager& manager) {
    Result r = BaseWindow::Draw(canvas, manager);
    if (Failed(r) || hidden)
        return r;
    for (size_t i = 0; i < panes.size(); ++i) {
        // A pane whose rendering fails is skipped for this frame rather than drawn without a
        // texture; it still has none, so the next Draw retries it.
        if (!panes[i].HasTexture() && Failed(RenderPane(canvas.Device(), manager, i)))
            continue;
        panes[i].Draw(canvas, manager.SystemPlanes(), x, y);
    }
    return r;
}

int32_t ListWindow::Notify(RenderDevice* device, WindowManager& manager, int32_t kind) {
    if (kind == static_cast<int32_t>(WindowNotice::DeviceLost))
        for (ScrollPane& pane : panes)
            pane.Release();
    return BaseWindow::Notify(device, manager, kind);
}

bool ListWindow::OnMouse(WindowManager& manager, InputState& input) {
    if (!hidden) {
        const int32_t lx = input.x - x, ly = input.y - y;
        // A pane whose bar is held keeps getting the input even when the cursor is outside it.
        for (ScrollPane& pane : panes)
            if ((pane.HitTest(lx, ly) || pane.BarHeld()) && pane.OnMouse(input, lx, ly))
                return true;
    }
    return BaseWindow::OnMouse(manager, input);
}

Result ListWindow::RenderPane(RenderDevice* device, WindowManager& manager, size_t index) {
    if (index >= panes.size())
        return E_FAIL;
    // S_FALSE means the texture already exists and nothing was rendered.
    if (panes[index].HasTexture())
        return S_FALSE;
    return RenderPaneWith(device, manager, index, [](Canvas&) { return S_OK; });
}

Result ListWindow::RenderPaneWith(RenderDevice* device, WindowManager& manager, size_t index,
                                  const std::function<Result(Canvas&)>& contents) {
    if (index >= panes.size())
        return E_FAIL;
    // As the window itself: render targets without alpha key white out.
    ColorKeyCanvas keyed(manager.Textures());
    Canvas plain;
    Canvas& canvas = TextureFormatRule::Current().colorKeyWindows ? static_cast<Canvas&>(keyed) : plain;
    if (Result r = panes[index].BeginContent(device, canvas); Failed(r))
        return r;
    Result drawn = contents(canvas);
    Result ended = canvas.End();
    // Either failure leaves a partial texture, and releasing it makes Draw render the pane again;
    // the drawing error is reported in preference to the end error.
    if (Failed(drawn) || Failed(ended)) {
        panes[index].Release();
        return Failed(drawn) ? drawn : ended;
    }
    return S_OK;
}

void ListWindow::Invalidate() {
    texture.Release();
    for (ScrollPane& pane : panes)
        pane.Release();
}

} // namespace banneret
