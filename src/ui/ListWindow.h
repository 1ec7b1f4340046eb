#pragma once
// A window with scrolling areas (kept in a deque: a pane owns its texture and never moves): each pane renders
// its content into its own texture (RenderPane) the first time it is drawn after an invalidation, and takes
// the mouse input over it first.
#include <cstdint>
#include <deque>
#include <functional>

#include "ui/BaseWindow.h"
#include "ui/ScrollPane.h"

namespace banneret {

class ListWindow : public BaseWindow {
public:
    // The frame (rendered when needed), then each pane, rendered first when it has no texture.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    // A lost device drops the pane textures as well.
    int32_t Notify(RenderDevice* device, WindowManager& manager, int32_t kind) override;
    // The first pane under the cursor that handles the input ends it; otherwise the base.
    bool OnMouse(WindowManager& manager, InputState& input) override;
    // Renders pane `index`; by default only makes its texture. E_FAIL for an index out of range.
    virtual Result RenderPane(RenderDevice* device, WindowManager& manager, size_t index);
    // The shown data changed: the window and every pane render again at the next draw.
    void Invalidate();

    const std::deque<ScrollPane>& Panes() const { return panes; }
    std::deque<ScrollPane>& Panes() { return panes; }

protected:
    // Makes pane `index`'s texture and runs `contents` on a canvas begun on it (keyed as the
    // window's own); a failure drops the texture.
    Result RenderPaneWith(RenderDevice* device, WindowManager& manager, size_t index,
                          const std::function<Result(Canvas&)>& contents);

    std::deque<ScrollPane> panes;
};

} // namespace banneret
