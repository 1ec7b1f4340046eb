/*
 * Scrolls a tall content texture inside a fixed window rectangle. Init sets the geometry and drops
 * the old texture. BeginContent makes a texture of the full content height and starts the canvas
 * on it, so content is rendered once. Draw then copies only the rows from offset onward and adds
 * the bar planes beside them. Wheel input, presses and drags arrive through OnMouse and all move
 * the view through ScrollBy, which clamps the offset; barHeld carries a drag from the press to the
 * release.
 */
#include "ui/ScrollPane.h"

#include <algorithm>

#include "gfx/PlaneList.h"

namespace banneret {

namespace {

TextureRegion Region(const PlaneDef& plane) {
    return TextureRegion{plane.x, plane.y, plane.w, plane.h, plane.texture};
}

} // namespace

bool ScrollPane::Init(const Rect& visible, int32_t height) {
    offset = 0;
    barHeld = false;
    rect = visible;
    contentHeight = height;
    // A content of 400 pixels scrolls 25 per wheel notch; below 16 pixels the step is 0.
    step = height / 16;
    texture.Release();
    return height > 0;
}

bool ScrollPane::ScrollBy(int32_t delta) {
    if (!NeedsBar())
        return false;
    // The sum is taken in 64 bits, so a huge delta cannot wrap before the clamp to 0 .. content -
    // visible.
    const int64_t moved = int64_t{offset} + delta;
    offset = moved < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(moved, contentHeight - VisibleHeight()));
    return true;
}

bool ScrollPane::HitTest(int32_t localX, int32_t localY) const {
    const int32_t right = rect.right + (NeedsBar() ? bar.w : 0);
    return localX >= rect.left && localX < right && localY >= rect.top && localY < rect.bottom;
}

Result ScrollPane::BeginContent(RenderDevice* device, Canvas& canvas) {
    // The old texture goes first, so a failure below leaves no stale content for Draw to show.
    texture.Release();
    if (Result r = texture.CreateBlank(device, Width(), contentHeight); Failed(r))
        return r;
    Ref<DeviceTexture> surface;
    if (Result r = texture.GetSurface(surface); Failed(r))
        return r;
    if (Result r = canvas.Begin(device, surface.Get()); Failed(r)) {
        texture.Release();
        return r;
    }
    return canvas.Clear();
}

void ScrollPane::FetchBar(const PlaneList& systemPlanes) {
    if (barFetched)
        return;
    // Set before the lookups, so the planes are fetched once per pane even if some are missing.
    barFetched = true;
    barTop = Region(systemPlanes.Find("scr_top"));
    bar = Region(systemPlanes.Find("scr_bar"));
    barBottom = Region(systemPlanes.Find("scr_bottom"));
}

Result ScrollPane::Draw(Canvas& canvas, const PlaneList& systemPlanes, int32_t windowX, int32_t windowY) {
    if (texture.Empty())
        return S_FALSE;
    // Near the end of the content, fewer rows than the visible height may remain.
    const int32_t visible = std::min(contentHeight - offset, VisibleHeight());
    if (NeedsBar()) {
        if (contentHeight < 1)
            return E_FAIL;
        FetchBar(systemPlanes);
        // With 100 visible of 400, ratio is 0.25: the thumb is 25 pixels, and an offset of 200
        // puts it 50 below the top.
        const float ratio = static_cast<float>(VisibleHeight()) / static_cast<float>(contentHeight);
        const int32_t thumb = static_cast<int32_t>(ratio * static_cast<float>(VisibleHeight()));
        const int32_t at = static_cast<int32_t>(ratio * static_cast<float>(offset));
        // The stretched middle fills the thumb between its top and bottom caps, and is skipped
        // when the caps alone are taller.
        const int32_t middle = thumb - barTop.h - barBottom.h;
        const int32_t barX = windowX + rect.right;
        const int32_t top = windowY + rect.top;
        if (middle > 0 && !bar.Empty())
            canvas.DrawStretched(bar.texture.Get(), Rect::FromXYWH(bar.x, bar.y, bar.w, bar.h),
                                 Rect::FromXYWH(barX, top + barTop.h + at, bar.w, middle));
        if (!barTop.Empty())
            canvas.DrawAt(barTop, static_cast<float>(barX), static_cast<float>(top + at));
        if (!barBottom.Empty())
            canvas.DrawAt(barBottom, static_cast<float>(barX),
                          static_cast<float>(top + at + thumb - barBottom.h));
    }
    return canvas.DrawAt(texture, static_cast<float>(windowX + rect.left),
                         static_cast<float>(windowY + rect.top), Rect{0, offset, Width(), offset + visible});
}

bool ScrollPane::OnMouse(const InputState& input, int32_t localX, int32_t localY) {
    auto centreOn = [&]() {
        // The cursor's height in the bar maps to a content row, which is placed mid-view: with 400
        // of 100, a cursor 40 down targets row 160, so the offset becomes 110.
        const int64_t target =
            static_cast<int64_t>(static_cast<double>(contentHeight) / VisibleHeight() * (localY - rect.top));
        return ScrollBy(static_cast<int32_t>(target - VisibleHeight() / 2 - offset));
    };
    switch (input.kind) {
    case InputKind::WheelForward:
        ScrollBy(-step);
        return true;
    case InputKind::WheelBackward:
        ScrollBy(step);
        return true;
    case InputKind::LeftRelease:
    case InputKind::CaptureEnd:
        barHeld = false;
        return false;
    case InputKind::Move:
        // A move without the button, or while something holds the capture, ends any drag.
        if (!input.leftDown || input.captured) {
            barHeld = false;
            return false;
        }
        if (barHeld && contentHeight > 0 && NeedsBar()) {
            centreOn();
            return true;
        }
        // A move with the button down but the bar not held is tested like a press, and the bar
        // column decides whether it scrolls.
        [[fallthrough]];
    case InputKind::LeftPress: {
        if (contentHeight <= 0 || !NeedsBar() || VisibleHeight() <= 0)
            return false;
        const int32_t column = localX - rect.left;
        if (column < Width() || column > Width() + bar.w)
            return false;
        // Only a press starts holding; a move that passes over the column scrolls without holding.
        barHeld = input.kind == InputKind::LeftPress || barHeld;
        return centreOn();
    }
    default:
        return false;
    }
}

} // namespace banneret
