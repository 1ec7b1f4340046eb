#pragma once
// The party gauges of a battle ("PatyHp"): a row for each of the player's parties, in the order they
// entered the battle, with the portrait of its first member and a cell per member holding a vertical
// hit-point gauge, a vertical magic-point gauge and a star while the member still has a special attack
// to use; a fallen member shows the "dead" mark and keeps its cell. The window texture holds the frame,
// the portraits and the empty cells; the gauges are drawn over it every frame from the units' current
// values. A press on a portrait or a cell makes that unit the battle's focus and turns the camera to it.
//
// Rows come in by themselves: every frame the window takes each party of the side "user" that it does
// not show yet (a party serial as the window's argument adds that party at once). A row keeps its
// units; later changes of the party neither add nor remove cells.
//
// The definition "PatyHp" gives the width and the height without rows, and the planes "paty" (the
// first row, window-local), "image" (the portrait, relative to the row), "hmp" (the first member cell,
// relative to the row; further cells follow to its right), and "hp", "mp", "sp" (the gauges' and the
// star's offsets in the cell). System planes: "p_hmp" (the empty cell), "p_hp", "p_ehp" (the hit-point
// gauge at or below the party's escape line), "p_mp", "p_star", "dead".
#include <cstdint>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "ui/BaseWindow.h"

namespace banneret {

class BattleField;
class BattleParty;
class BattleUnit;
class WindowDef;

class PatyHpWindow final : public BaseWindow {
public:
    static constexpr const char* Type = "PatyHp";

    struct Row {
        int32_t serial = 0;
        std::vector<Ref<BattleUnit>> units;
    };
    // Window-local rectangles from the definition.
    struct Layout {
        Rect paty, image, hmp, hp, mp, sp;
    };
    // One picture drawn over the window for a member: a system plane's region (`src`, already cut to
    // the gauge's length) drawn unscaled with its top-left corner at (x, y), screen pixels.
    struct Piece {
        std::string plane;
        Rect src;
        int32_t x = 0, y = 0;
    };

    explicit PatyHpWindow(BattleField& field);
    std::string TypeName() const override { return Type; }
    // An integer is a party serial of the battle: its row is added.
    bool Command(const WindowArgument& argument) override;
    // An integer matches when a row shows that party.
    bool MatchArgument(const WindowArgument& argument) const override;
    bool InitByType(WindowManager& manager) override;
    // Takes new parties, draws the window, then the gauges over it.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    // The member cell under the point.
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;

    // A row for the party; false when it is shown already or has no members.
    bool AddParty(BattleParty& party);
    // Adds a row for each party of the side "user" not shown yet, in serial order; how many.
    int32_t TakeNewParties();
    const std::vector<Row>& Rows() const { return rows; }
    // The unit whose portrait or cell lies under the window-local point, or null.
    BattleUnit* UnitAt(int32_t localX, int32_t localY) const;
    // The pieces drawn over the window now, in drawing order.
    std::vector<Piece> Pieces(const WindowManager& manager) const;
    // The length of a gauge `full` pixels long showing `value` of `max`: truncated, within 0 .. full;
    // the full length when there is no maximum.
    static int32_t GaugeLength(int32_t full, float value, float max);
    static Layout ReadLayout(const WindowDef& def);

protected:
    Result PrepareRender(WindowManager& manager) override;
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    Rect RowRect(size_t row) const;
    Rect CellRect(size_t row, size_t member) const;

    BattleField& field;
    WindowManager* owner = nullptr;
    std::vector<Row> rows;
    Layout layout;
};

} // namespace banneret
