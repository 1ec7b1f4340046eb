/*
 * Counts down on the battle clock and draws the remaining time as a bar. Command turns its
 * argument into a duration and notes the battle time it started at. RenderContents draws the
 * caption and the empty bar into the window texture, and Draw paints the full bar over it on every
 * frame. The bar rectangle is read from the window definition at InitByType and again on each
 * Render. FullBar shrinks that rectangle in proportion to the time left and moves it by the
 * window's position.
 */
#include "battle/TimerWindow.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleField.h"
#include "core/Number.h"
#include "gfx/FontTable.h"
#include "ui/RectMath.h"
#include "ui/WindowDef.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

constexpr const char* TagFont = "wnd_tag";
constexpr int32_t TagX = 8, TagY = 1;

// Keeps the plane's left and top and uses the absolute width and height, so corners stored the
// other way round still give a rectangle growing right and down (left 10, right 4 gives 10..16).
// Without the definition or its plane, the bar is an empty rectangle.
Rect BarOf(const WindowManager& manager) {
    const WindowDef* def = manager.FindDefinition(TimerWindow::Type);
    Rect r;
    if (!def || !def->FindPlane("time", r))
        return Rect{};
    return Rect{r.left, r.top, r.left + std::abs(r.right - r.left), r.top + std::abs(r.bottom - r.top)};
}

} // namespace

TimerWindow::TimerWindow(BattleField& f) : field(f) {
    keepRelative = true;
    draggable = false;
    closeNow = false;
    hoverSound = false;
}

// Tries the alternatives in order: int, short, float, bool (1 or 0), then a text parsed as a
// double. A text that does not parse returns false before anything changes.
bool TimerWindow::Command(const WindowArgument& argument) {
    double ms = 0;
    if (const auto* v = std::get_if<int32_t>(&argument.value))
        ms = *v;
    else if (const auto* s = std::get_if<int16_t>(&argument.value))
        ms = *s;
    else if (const auto* f = std::get_if<float>(&argument.value))
        ms = *f;
    else if (const auto* b = std::get_if<bool>(&argument.value))
        ms = *b ? 1 : 0;
    else if (const std::string* text = argument.Text(); !text || !ParseDouble(*text, ms))
        return false;
    // A NaN or infinite value is refused, and the countdown already running is kept.
    if (!std::isfinite(ms))
        return false;
    // A second command restarts from now, so the bar fills again.
    duration = ms;
    start = field.Total();
    return true;
}

bool TimerWindow::InitByType(WindowManager& manager) {
    bar = BarOf(manager);
    return BaseWindow::InitByType(manager);
}

Result TimerWindow::Render(RenderDevice* device, WindowManager& manager) {
    // Returns S_FALSE while a texture exists, so the bar is re-read only when the texture must be
    // drawn anew.
    if (!texture.Empty())
        return S_FALSE;
    if (!manager.FindDefinition(Type))
        return E_FAIL;
    bar = BarOf(manager);
    return BaseWindow::Render(device, manager);
}

Result TimerWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    manager.Fonts().DrawTextAt(TagFont, Caption(manager).c_str(), TagX, TagY, FontTable::DefaultTextColor());
    const PlaneDef empty = manager.SystemPlanes().Find("time_e");
    if (empty.texture && !bar.IsEmpty())
        canvas.DrawStretched(empty.texture.Get(), Rect::FromXYWH(empty.x, empty.y, empty.w, empty.h), bar);
    return S_OK;
}

Rect TimerWindow::FullBar() const {
    if (!(duration > 0))
        return Rect{};
    // Elapsed time is clamped, so a start ahead of the clock shows the full bar and an overrun
    // gives zero width. Example: duration 2000, elapsed 500, bar 200 px wide gives (1500 / 2000) *
    // 200 = 150 px.
    const double elapsed = std::clamp(field.Total() - start, 0.0, duration);
    const Rect r = Moved(bar, x, y);
    const auto width = static_cast<int32_t>((duration - elapsed) / duration * r.Width());
    return Rect{r.left, r.top, r.left + width, r.bottom};
}

Result TimerWindow::Draw(Canvas& canvas, WindowManager& manager) {
    // The full bar is drawn only after the base draw succeeds, and only while the window is shown
    // and has a texture.
    if (Result r = BaseWindow::Draw(canvas, manager); Failed(r) || hidden || texture.Empty())
        return r;
    const Rect full = FullBar();
    const PlaneDef plane = manager.SystemPlanes().Find("time_f");
    if (plane.texture && !full.IsEmpty())
        return canvas.DrawStretched(plane.texture.Get(), Rect::FromXYWH(plane.x, plane.y, plane.w, plane.h),
                                    full);
    return S_OK;
}

} // namespace banneret
