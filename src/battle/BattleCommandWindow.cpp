/*
 * Draws the battle's command bar and turns presses on its three buttons into toggles on the field.
 * Button rectangles and picture names are read from the window definition in InitByType and again
 * before each Render of the frame. Draw lays each button's up or down system plane over the frame
 * according to IsOn, which asks the field every time instead of keeping a copy. OnLeftPress
 * toggles the field state and takes every press.
 */
#include "battle/BattleCommandWindow.h"

#include "battle/BattleField.h"
#include "gfx/FontTable.h"
#include "ui/RectMath.h"
#include "ui/WindowDef.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

constexpr const char* TagFont = "wnd_tag";
constexpr int32_t TagX = 8, TagY = 1;

} // namespace

BattleCommandWindow::BattleCommandWindow(BattleField& f) : field(f) {
    keepRelative = true;
    draggable = false;
    closeNow = false;
    tuckable = true; // a right double click tucks the bar aside
}

// Each button is reset first, so a missing definition or plane leaves an empty rectangle and no
// picture names, which Draw skips.
void BattleCommandWindow::ReadButtons(const WindowManager& manager) {
    const WindowDef* def = manager.FindDefinition(Type);
    for (int32_t i = 0; i < ButtonCount; ++i) {
        ToggleButton& b = buttons[static_cast<size_t>(i)];
        b = ToggleButton{};
        if (!def)
            continue;
        def->FindPlane(ButtonNames[static_cast<size_t>(i)], b.rect);
        // The pictures come from the plane element itself, here or along the base chain.
        for (const WindowDef* d = def; d; d = d->base.Get()) {
            XmlNode plane;
            const std::string path =
                std::string("Plane[@name='") + ButtonNames[static_cast<size_t>(i)] + "']";
            if (!d->node.IsEmpty() && d->node.SelectNode(path, plane) == S_OK) {
                b.up = plane.GetAttrString("up");
                b.down = plane.GetAttrString("down");
                break;
            }
        }
    }
}

bool BattleCommandWindow::InitByType(WindowManager& manager) {
    owner = &manager;
    ReadButtons(manager);
    return BaseWindow::InitByType(manager);
}

Result BattleCommandWindow::Render(RenderDevice* device, WindowManager& manager) {
    // A window whose texture already exists returns S_FALSE without reading the buttons again.
    if (!texture.Empty())
        return S_FALSE;
    if (!manager.FindDefinition(Type))
        return E_FAIL;
    ReadButtons(manager);
    return BaseWindow::Render(device, manager);
}

Result BattleCommandWindow::RenderContents(Canvas&, WindowManager& manager) {
    manager.Fonts().DrawTextAt(TagFont, Caption(manager).c_str(), TagX, TagY, FontTable::DefaultTextColor());
    return S_OK;
}

Result BattleCommandWindow::Draw(Canvas& canvas, WindowManager& manager) {
    owner = &manager;
    // Buttons are drawn only when the frame drew without failure and the window is shown with a
    // texture; otherwise the frame's result is returned.
    if (Result r = BaseWindow::Draw(canvas, manager); Failed(r) || hidden || texture.Empty())
        return r;
    Result result = S_OK;
    for (int32_t i = 0; i < ButtonCount; ++i) {
        const ToggleButton& b = buttons[static_cast<size_t>(i)];
        const PlaneDef plane = manager.SystemPlanes().Find(IsOn(i) ? b.down : b.up);
        if (plane.Empty() || b.rect.IsEmpty())
            continue; // a missing picture draws nothing; the button still reacts
        // A failed button draw does not stop the loop, and the result of the last failing button
        // is returned.
        const Result r = canvas.DrawAt(plane.texture.Get(), static_cast<float>(x + b.rect.left),
                                       static_cast<float>(y + b.rect.top),
                                       Rect::FromXYWH(plane.x, plane.y, plane.w, plane.h));
        if (Failed(r))
            result = r;
    }
    return result;
}

// Buttons are tested in Move, Stop, Speed order, so where rectangles overlap the earlier button
// gets the point.
int32_t BattleCommandWindow::ButtonAt(int32_t localX, int32_t localY) const {
    for (int32_t i = 0; i < ButtonCount; ++i)
        if (Inside(buttons[static_cast<size_t>(i)].rect, localX, localY))
            return i;
    return -1;
}

bool BattleCommandWindow::IsOn(int32_t button) const {
    switch (button) {
    case Move:
        return field.MoveOrder();
    case Stop:
        return field.StopHeld();
    case Speed:
        return field.Speed();
    default:
        return false;
    }
}

Rect BattleCommandWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    const int32_t i = ButtonAt(localX, localY);
    return i < 0 ? Rect{} : buttons[static_cast<size_t>(i)].rect;
}

bool BattleCommandWindow::OnLeftPress(int32_t localX, int32_t localY) {
    switch (ButtonAt(localX, localY)) {
    case Move:
        field.ToggleMoveOrder();
        break;
    case Stop:
        field.ToggleStop();
        break;
    case Speed:
        field.ToggleSpeed();
        break;
    default:
        return true; // the frame: taken, nothing happens
    }
    // The click sound needs the manager stored by InitByType or Draw. Before either has run, a
    // press toggles without a sound.
    if (owner)
        owner->PlaySound("click");
    return true;
}

} // namespace banneret
