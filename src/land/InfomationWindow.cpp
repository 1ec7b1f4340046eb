/*
 * Builds the editor's read-out window: PrepareRender takes the picked point from LandAccess,
 * formats it with TextOf and sizes the window to the text, then DrawFrame clears it and
 * RenderContents draws the text. Draw releases the rendered texture only when RefreshMs has passed
 * since the last PrepareRender and the pick has moved.
 */
#include "land/InfomationWindow.h"

#include <cstdio>

#include "gfx/Canvas.h"
#include "gfx/FontTable.h"
#include "land/EditableLand.h"
#include "land/LandCommands.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

constexpr const char* Font = "default";

// Without a host clock the time is 0, so after the first render the elapsed time stays 0 and the
// texture is kept.
double Now(WindowManager& manager) {
    return manager.Host().now ? manager.Host().now() : 0.0;
}

} // namespace

std::string InfomationWindow::TextOf(const glm::vec3& p, const EditableLand* editing) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "x %4.0f Y %4.0f z %3.0f", static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z));
    std::string out = buffer;
    // Type 3 prints as "03" after its name.
    if (editing && editing->EditorOn()) {
        const int32_t type = editing->TypeAt(p.x, p.y);
        std::snprintf(buffer, sizeof buffer, "\n%s:%02d", editing->TypeName(type).c_str(), type);
        out += buffer;
    }
    return out;
}

Result InfomationWindow::Draw(Canvas& canvas, WindowManager& manager) {
    if (!texture.Empty() && Now(manager) - lastRender > RefreshMs && access.PickedPoint() != shown)
        texture.Release();
    return BaseWindow::Draw(canvas, manager);
}

Result InfomationWindow::PrepareRender(WindowManager& manager) {
    shown = access.PickedPoint();
    lastRender = Now(manager);
    // The land is passed only when the battle land is current, so other lands show coordinates
    // alone.
    text = TextOf(shown, access.BattleLandIsCurrent() ? access.BattleLand() : nullptr);
    const Rect size = manager.Fonts().MeasureText(Font, text);
    // Width and height are at least 1 even when the text measures empty.
    w = std::max(size.Width(), 1);
    h = std::max(size.Height(), 1);
    return S_OK;
}

void InfomationWindow::DrawFrame(Canvas& canvas, WindowManager& manager) {
    (void)manager;
    canvas.ClearTo(Background);
    // The inner area covers the whole w by h, leaving no border.
    inner = Rect{0, 0, w, h};
}

Result InfomationWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    (void)canvas;
    return manager.Fonts().DrawText(Font, text, Rect{0, 0, w, h}, TextFormat::Left | TextFormat::NoClip,
                                    FontTable::DefaultTextColor());
}

} // namespace banneret
