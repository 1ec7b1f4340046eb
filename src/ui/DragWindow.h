#pragma once
// The window that follows the mouse while an item is dragged between windows: it holds the mouse
// capture from the right press to the release, then hands what it carries to the window under the
// cursor (AcceptDrop) and closes whether or not that window took it. It never takes the cursor
// itself, so the window under it stays the drop target.
//
// Person drags (the party windows) carry a copy of the person's record in the same DragRecord and
// show the person walking under the cursor: the character set's "move" pose, its feet half the
// set's height below the cursor, timed from the start of the drag.
#include <cstdint>

#include "ui/BaseWindow.h"
#include "ui/DragRecord.h"

namespace banneret {

struct ItemDef;

class DragWindow : public BaseWindow {
public:
    static constexpr const char* Font = "default";
    static constexpr uint32_t DragLayer = 10;

    DragWindow();
    std::string TypeName() const override { return "DragWindow"; }
    // An item drag of that item's name and key; false for the default item (id below 1).
    bool StartItemDrag(const ItemDef& item);
    // A person drag of a copy of the record, shown by `label`; false for a person without a
    // character set (it cannot be dragged) or without a name.
    bool StartPersonDrag(WindowManager& manager, const Pason& person, bool fromStock,
                         const std::string& label);
    // Adds the window, gives it the capture and marks the press as captured.
    void BeginDrag(WindowManager& manager, InputState& input);
    // Sized to the carried name when it renders.
    Result Render(RenderDevice* device, WindowManager& manager) override;
    // Closes itself when it no longer holds the capture; a person is drawn walking at the cursor.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    // Where a carried person's feet stand for the cursor at (cursorX, cursorY): half the set's
    // height below it.
    static void FootPoint(float hight, int32_t cursorX, int32_t cursorY, float& footX, float& footY);
    // The milliseconds of the walk shown now (0 at the start of the drag).
    int64_t WalkTime(const WindowManager& manager) const;
    bool HitTest(int32_t px, int32_t py) const override;
    // Moves follow the cursor; the capture end drops on the window under the cursor.
    bool OnMouse(WindowManager& manager, InputState& input) override;

    const DragRecord& Record() const { return record; }
    // Whether the target of the last drop accepted it.
    bool Accepted() const { return accepted; }

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    DragRecord record;
    std::string label;
    std::string sprite; // a carried person's character set
    double startedAt = 0;
    int32_t cursorX = 0, cursorY = 0;
    bool accepted = false;
};

} // namespace banneret
