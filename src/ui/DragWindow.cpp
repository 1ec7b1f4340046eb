/*
 * Runs a drag from start to drop. A Start call fills the DragRecord and the label, BeginDrag adds
 * the window and takes the mouse capture, and moves keep it centred on the cursor. At the capture
 * end it hands the record to the window below and removes itself. Render sizes the box to the
 * label around its current centre. Draw shows either that box or, for a person with a loaded
 * character set, the walking figure.
 */
#include "ui/DragWindow.h"

#include "game/ItemDef.h"
#include "gfx/CharaCache.h"
#include "gfx/FontTable.h"
#include "ui/RosterAccess.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

// Padding around the label: the box is the text size plus 16 by 8.
constexpr int32_t MarginX = 8, MarginY = 4;

} // namespace

DragWindow::DragWindow() {
    // Drawn on its own layer and not draggable itself; it moves only by following the cursor.
    layer = DragLayer;
    draggable = false;
    hoverSound = false;
}

bool DragWindow::StartItemDrag(const ItemDef& item) {
    if (item.id < 1)
        return false;
    // The record is reset so that nothing of an earlier drag survives.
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
    sprite = RosterAccess(manager).Sprite(person);
    // The walk clock starts here; without a host clock it is 0.
    startedAt = manager.Host().now ? manager.Host().now() : 0.0;
    return true;
}

void DragWindow::BeginDrag(WindowManager& manager, InputState& input) {
    manager.AddWindow(this);
    manager.SetCaptureWindow(this);
    manager.CaptureMouse(true);
    // Remembers which input kind started the capture.
    input.captureKind = input.kind;
    input.captured = true;
    cursorX = input.x;
    cursorY = input.y;
    x = input.x - w / 2;
    y = input.y - h / 2;
}

void DragWindow::FootPoint(float hight, int32_t px, int32_t py, float& footX, float& footY) {
    footX = static_cast<float>(px);
    // With a set height of 64, the feet stand 32 pixels below the cursor.
    footY = static_cast<float>(py) + hight / 2;
}

int64_t DragWindow::WalkTime(const WindowManager& manager) const {
    // Without a host clock, now equals startedAt and the walk stays at 0. The result is never
    // negative.
    const double now = manager.Host().now ? manager.Host().now() : startedAt;
    return now > startedAt ? static_cast<int64_t>(now - startedAt) : 0;
}

Result DragWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    Rect size = manager.Fonts().MeasureText(Font, label);
    // The centre is kept while the size changes. x 100 and w 40 give a centre of 120; a label 50
    // wide then makes w 66 and x 87.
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
    // Once the capture belongs to another window, this one removes itself.
    if (manager.CaptureWindow() != this) {
        Notify(canvas.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return S_FALSE;
    }
    if (record.kind == DragRecord::PersonKind) {
        CharaCache* charas = manager.Host().charas;
        Ref<CharaSet> set = charas ? charas->Get(sprite) : Ref<CharaSet>();
        // A person with a loaded set is drawn only as the walking figure; otherwise the label box
        // is drawn.
        if (set) {
            const CharaFrame& frame = set->GetFrame(charas->Actions(), "move", 1.25f, WalkTime(manager));
            float fx = 0, fy = 0;
            FootPoint(set->Hight(), cursorX, cursorY, fx, fy);
            return CharaSet::DrawFrame(canvas, frame, fx, fy, 1.0f);
        }
    }
    return BaseWindow::Draw(canvas, manager);
}

bool DragWindow::HitTest(int32_t, int32_t) const {
    return false;
}

bool DragWindow::OnMouse(WindowManager& manager, InputState& input) {
    switch (input.kind) {
    case InputKind::Move:
        cursorX = input.x;
        cursorY = input.y;
        x = input.x - w / 2;
        y = input.y - h / 2;
        return true;
    case InputKind::CaptureEnd: {
        // Holds a reference so the window outlives its own removal below.
        Ref<DragWindow> keep(this);
        Ref<BaseWindow> target(manager.WindowAt(input.x, input.y));
        if (target && target.Get() != this) {
            // The drop point is made relative to the target window.
            record.dropX = input.x - target->x;
            record.dropY = input.y - target->y;
            accepted = target->AcceptDrop(record);
        }
        // The capture is released and the window removed whether or not the target accepted.
        input.captured = false;
        manager.CaptureMouse(false);
        manager.SetCaptureWindow(nullptr);
        Notify(manager.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return true;
    }
    case InputKind::WheelForward:
    case InputKind::WheelBackward: {
        // The list under the cursor scrolls, so a drop can reach its hidden rows.
        Ref<BaseWindow> under(manager.WindowAt(input.x, input.y));
        if (under && under.Get() != this) {
            const bool captured = input.captured;
            input.captured = false;
            under->OnMouse(manager, input);
            input.captured = captured;
            manager.SetCaptureWindow(this); // a window that swallows the wheel lets go of the capture
        }
        return true;
    }
    // Every other input is swallowed while dragging.
    default:
        return true;
    }
}

} // namespace banneret
