#pragma once
// The special attacks of the battle's focus unit ("SpecialAttack"): a row per active skill with its
// icon, its name and its mp cost. A press on a row makes the unit start that skill through its attack
// controller; a row the unit cannot use now (used in this battle, or more mp than the unit has) is
// greyed and a press on it does nothing. Hovering a row shows the skill's help. The window follows the
// focus: it renders again when the focus changes or a row's state changes (a skill started by the
// unit's own logic greys at once), and stays hidden while the focus unit has no active skills.
//
// The definition "SpecialAttack" gives the width and the planes "image" (the icon cell of the first
// row; further rows lie one icon height lower) and "name" (the name area of the first row; the cost
// stands at its right end). The window keeps the definition's height of space below it. System plane
// "break" covers a greyed row (a dark veil over "white" without it).
#include <cstdint>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "ui/BaseWindow.h"

namespace banneret {

class BattleField;
class BattleUnit;

class SpecialAttackWindow final : public BaseWindow {
public:
    static constexpr const char* Type = "SpecialAttack";

    struct Row {
        int32_t skill = 0;
        int32_t level = 0;
        float cost = -1; // below 0: nothing to fire
        bool usable = false;
    };

    explicit SpecialAttackWindow(BattleField& field);
    std::string TypeName() const override { return Type; }
    bool InitByType(WindowManager& manager) override;
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    // E_FAIL without the definition or its "image" or "name" plane; S_FALSE (hidden) without a focus
    // unit or active skills.
    Result Render(RenderDevice* device, WindowManager& manager) override;
    // Render's first half: the focus unit, its rows, the size and the place, without a texture. S_OK
    // when the window shows rows.
    Result Layout(WindowManager& manager);
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    bool OnMouseMove(int32_t localX, int32_t localY) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;

    // The rows of the focus unit as they stand now (nothing without a focus unit).
    std::vector<Row> CurrentRows() const;
    // The rows of the last rendering.
    const std::vector<Row>& Rows() const { return rows; }
    BattleUnit* Shown() const { return unit.Get(); }
    // The window-local rectangle of row `i`.
    Rect RowRect(int32_t i) const;
    // The row under the window-local point, or -1.
    int32_t RowAt(int32_t localX, int32_t localY) const;

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    bool Stale() const;

    BattleField& field;
    WindowManager* owner = nullptr;
    Ref<BattleUnit> unit;
    std::vector<Row> rows;
    Rect imageRect, nameRect;
};

} // namespace banneret
