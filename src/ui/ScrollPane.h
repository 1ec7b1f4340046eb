#pragma once
// A vertically scrolling area of a window: its content is rendered once into its own texture of the
// full content height, and the visible part is drawn at the window's place with a scroll bar made of
// the system planes "scr_top", "scr_bar" and "scr_bottom" beside it.
#include <cstdint>

#include "core/Result.h"
#include "gfx/Canvas.h"
#include "gfx/PlaneList.h"
#include "gfx/Texture.h"
#include "gfx/TextureRegion.h"
#include "platform/InputState.h"

namespace banneret {

class RenderDevice;

class ScrollPane {
public:
    // Scroll position 0, the visible rectangle (window-local) and the content height; the wheel
    // step is a sixteenth of the content. The texture goes. Whether there is any content.
    bool Init(const Rect& visible, int32_t contentHeight);
    bool NeedsBar() const { return VisibleHeight() < contentHeight; }
    // Moves the view by `delta` pixels, kept inside 0 .. content - visible; false (and no move)
    // when everything fits.
    bool ScrollBy(int32_t delta);
    // Inside the visible rectangle, or on the bar column to its right when there is a bar.
    bool HitTest(int32_t localX, int32_t localY) const;
    // A fresh texture of the content's size, with `canvas` begun and cleared on it.
    Result BeginContent(RenderDevice* device, Canvas& canvas);
    // The scroll bar and the visible part of the content at the window's place.
    Result Draw(Canvas& canvas, const PlaneList& systemPlanes, int32_t windowX, int32_t windowY);
    // Wheel: one step; a left press on the bar column centres the view on that height and holds the
    // bar: moves with the left button down (and no capture) follow the cursor's height from then on,
    // wherever the cursor is, until the button is let go. Whether it was handled.
    bool OnMouse(const InputState& input, int32_t localX, int32_t localY);
    // Whether the bar is held by a left press on it.
    bool BarHeld() const { return barHeld; }
    void Release() { texture.Release(); }

    int32_t VisibleHeight() const { return rect.bottom - rect.top; }
    int32_t Width() const { return rect.right - rect.left; }
    int32_t Offset() const { return offset; }
    int32_t ContentHeight() const { return contentHeight; }
    int32_t Step() const { return step; }
    const Rect& Visible() const { return rect; }
    const Texture& Content() const { return texture; }
    bool HasTexture() const { return !texture.Empty(); }

private:
    // Fetches the bar planes once.
    void FetchBar(const PlaneList& systemPlanes);

    int32_t offset = 0;
    int32_t contentHeight = 0;
    int32_t step = 0;
    Rect rect;
    Texture texture;
    bool barFetched = false;
    bool barHeld = false;
    TextureRegion barTop, bar, barBottom;
};

} // namespace banneret
