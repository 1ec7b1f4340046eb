#pragma once
// The party list ("Division"): every party of the player as a row of member figures with their level
// tags, plus an empty row for a new party (unless the definition says "nonewpaty"), at most "maxpaty"
// rows, in a scrolling pane. Buttons open the party edit ("form"), the reserve ("stock"), hiring
// ("employ"), automatic buying ("buy") and run the training event ("training"). Persons are dragged
// with the right button between parties; dropped on a button they go to the reserve ("stock"), open
// their party ("form"), their automatic buying ("buy") or their discharge ("employ"). An item dropped
// on a member is used on it.
//
// Planes: "patys" (the pane), "paty" (the first row, inside the pane), "member" (the first cell inside
// a row), "levtag" (the level tag inside a cell), "com" (the button area; the buttons "training",
// "buy", "form", "stock", "employ" are relative to its top-left corner).
#include <cstdint>
#include <string>

#include "ui/ListWindow.h"

namespace banneret {

class DivisionWindow : public ListWindow {
public:
    static constexpr const char* Type = "Division";
    static constexpr const char* TrainingEvent = "Event/Training.xml";

    struct Cell {
        int32_t row = -1;
        int32_t column = -1;
    };

    DivisionWindow();
    std::string TypeName() const override { return Type; }
    bool InitByType(WindowManager& manager) override;
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    Result Render(RenderDevice* device, WindowManager& manager) override;
    Result RenderPane(RenderDevice* device, WindowManager& manager, size_t index) override;
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    bool OnMouseMove(int32_t localX, int32_t localY) override;
    bool OnRightPress(WindowManager& manager, InputState& input) override;
    bool AcceptDrop(const DragRecord& drag) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;

    // Rows shown: the parties, plus one for a new party when allowed, at most "maxpaty".
    int32_t Rows() const;
    // The cell under a window-local point ({-1, -1} for none).
    Cell CellAt(int32_t localX, int32_t localY) const;
    // The button under a window-local point ("training", "buy", "form", "stock", "employ"), or null.
    const char* ButtonAt(int32_t localX, int32_t localY) const;
    // The name of the member in a cell; empty for an empty cell.
    std::string MemberAt(const Cell& cell) const;

    bool allowNewParty = true;

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    void ReadPlanes(WindowManager& manager);
    Rect ButtonRect(int32_t index) const;

    WindowManager* owner = nullptr;
    uint32_t changeSeen = 0;
    int32_t maxRows = 8;
    Rect patys, paty, member, levtag, com;
    Rect buttons[5];
};

} // namespace banneret
