#include "ui/DragWindow.h"

#include "game/ItemDef.h"
#include "gfx/FontTable.h"
#include "ui/RosterAccess.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

constexpr int32_t MarginX = 8, MarginY = 4;

} // namespace

DragWindow::DragWindow() {
    layer = DragLayer;
    draggable = false;
    hoverSound = false;
}

bool DragWindow::StartItemDrag(const ItemDef& item) {
    if (item.id < 1)
        return false;
    record = DragRecord{};
    record.kind = DragRecord::ItemKind;
    record.itemName = item.str;
    record.itemKey = item.Key();
    label = item.str;
    return true;
}

bool DragWindow::StartPersonDrag(WindowManager& manager, const Pason& person, bool fromStock,
                                 const std::string& shown) {
    if (person.name[0] == '\0' || !HasFigure(manager, person))
        return false;
    record = DragRecord{};
    record.kind = DragRecord::PersonKind;
    record.person = person;
    record.personName = person.Name();
    record.fromStock = fromStock;
    label = shown;
    return true;
}

void DragWindow::BeginDrag(WindowManager& manager, InputState& input) {
    manager.AddWindow(this);
    manager.SetCaptureWindow(this);
    manager.CaptureMouse(true);
    input.captureKind = input.kind;
    input.captured = true;
    x = input.x - w / 2;
    y = input.y - h / 2;
}

Result DragWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    Rect size = manager.Fonts().MeasureText(Font, label);
    const int32_t cx = x + w / 2, cy = y + h / 2;
    w = size.Width() + 2 * MarginX;
    h = size.Height() + 2 * MarginY;
    x = cx - w / 2;
    y = cy - h / 2;
    return BaseWindow::Render(device, manager);
}

Result DragWindow::RenderContents(Canvas&, WindowManager& manager) {
    return manager.Fonts().DrawText(Font, label, Rect{0, 0, w, h}, TextFormat::Center | TextFormat::VCenter,
                                    FontTable::DefaultTextColor());
}

Result DragWindow::Draw(Canvas& canvas, WindowManager& manager) {
    if (manager.CaptureWindow() != this) {
        Notify(canvas.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return S_FALSE;
    }
    return BaseWindow::Draw(canvas, manager);
}

bool DragWindow::HitTest(int32_t, int32_t) const {
    return false;
}

bool DragWindow::OnMouse(WindowManager& manager, InputState& input) {
    switch (input.kind) {
    case InputKind::Move:
        x = input.x - w / 2;
        y = input.y - h / 2;
        return true;
    case InputKind::CaptureEnd: {
        Ref<DragWindow> keep(this);
        Ref<BaseWindow> target(manager.WindowAt(input.x, input.y));
        if (target && target.Get() != this) {
            record.dropX = input.x - target->x;
            record.dropY = input.y - target->y;
            accepted = target->AcceptDrop(record);
        }
        input.captured = false;
        manager.CaptureMouse(false);
        manager.SetCaptureWindow(nullptr);
        Notify(manager.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return true;
    }
    default:
        return true;
    }
}

} // namespace banneret
