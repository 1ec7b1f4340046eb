#pragma once
// The reserve: the owned persons in no party, highest level first (equal levels by name), each with
// portrait, level and name in a scrolling list. A click shows the person in the party edit, item and
// equipment windows; a right press drags the person (into a party); a person dropped on the list
// leaves its party for the reserve.
//
// Planes: "list" (the pane, window-local), "member" (the first row, inside the pane), "image",
// "name", "level" (inside a row, relative to its top-left corner).
#include <cstdint>
#include <string>
#include <vector>

#include "ui/ListWindow.h"

namespace banneret {

class StockMemberWindow : public ListWindow {
public:
    static constexpr const char* Type = "StockMember";

    struct Entry {
        int32_t id = 0;
        int32_t level = 0;
        std::string name;  // the person's name
        std::string shown; // its display name
    };

    StockMemberWindow();
    std::string TypeName() const override { return Type; }
    bool InitByType(WindowManager& manager) override;
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    Result Render(RenderDevice* device, WindowManager& manager) override;
    Result RenderPane(RenderDevice* device, WindowManager& manager, size_t index) override;
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    bool OnRightPress(WindowManager& manager, InputState& input) override;
    bool AcceptDrop(const DragRecord& drag) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;

    // Rebuilds the entries from the roster (no drawing).
    void FillEntries();
    // The row under a window-local point, or -1 (also without a "member" plane).
    int32_t RowAt(int32_t localX, int32_t localY) const;
    // Shows the owned person of that id in the party edit, item and equipment windows.
    bool SelectPerson(int32_t personId);
    const std::vector<Entry>& Entries() const { return entries; }

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    void ReadPlanes(WindowManager& manager);

    WindowManager* owner = nullptr;
    std::vector<Entry> entries;
    uint32_t changeSeen = 0;
    Rect list, member, image, name, level;
};

} // namespace banneret
