#pragma once
// The player's move orders: while the mode is on the battle stands still, left clicks plot a route
// for the focus unit (or its party's leader) point by point, the pointer previews the way to where
// it rests, and a double click, or a click on the last plotted point, gives the order. A right click
// drops it.
#include <array>
#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/Canvas.h"
#include "gfx/PlaneList.h"

namespace banneret {

class BattleField;
class BattleUnit;
class RenderDevice;
struct BillboardQuad;
struct InputState;

using GroundQuad = std::array<QuadVertex, 4>;

// The route line on the ground: one quad of `strip` (the "line" plane: its width across, its height
// stretched along each leg) per leg from `from` through `points`, raised by `lift` above the higher
// end of the leg. Legs of no length give no quad.
std::vector<GroundQuad> RouteLine(const BillboardQuad& strip, glm::vec3 from,
                                  const std::vector<glm::vec3>& points, float lift);
// The move cursor: `quad` (the "cursor" plane, unscaled) lying on the ground centred on `at`, turned
// about the vertical axis by `halfTurns`.
GroundQuad GroundCursor(const BillboardQuad& quad, glm::vec3 at, float halfTurns);

class MoveOrderMode {
public:
    static constexpr float GiveDistance = 5.0f;   // a click this near the last point gives the order
    static constexpr float JoinDistance = 2.0f;   // new points this near the route's end are left out
    static constexpr double PreviewMs = 200.0;    // between two preview samples
    static constexpr float PreviewMove = 3.0f;    // the pointer must move this far for a new sample
    static constexpr float PreviewMargin = 48.0f; // of the free test of points
    static constexpr float LineLift = 1.0f;       // the route line and cursor above the ground

    bool On() const { return on; }
    // On: the focus unit, or its leader when parties move together or the unit is not engaged,
    // becomes the ordered unit and the focus; the battle holds still. Off: the hold is released.
    // Whether the mode is on afterwards (it stays off without a focus unit).
    bool Toggle(BattleField& field);
    void SwitchOff(BattleField& field);
    BattleUnit* Ordered() const { return unit.Get(); }

    // A left click (double: a double click) on the ground at p.
    void Click(BattleField& field, glm::vec2 p, bool isDouble);
    // A right click: the order is dropped.
    void Cancel(BattleField& field);
    // The pointer over the ground at p at time `now` (ms): the preview follows it.
    void Pointer(BattleField& field, glm::vec2 p, double now);
    // Pointer events while on; true when taken.
    bool Mouse(BattleField& field, const InputState& input, double now);

    // Drawing after the units while on: the "line" plane from the ordered unit through the preview,
    // and the "cursor" plane at the pointer where the formation would fit, turning a full turn every
    // 2 s of game time `now` (ms). Nothing for planes that `planes` lacks.
    Result Draw(RenderDevice& device, const BattleField& field, const PlaneList& planes, double now) const;
    // The cursor's turn at game time `now` (ms): 0.001 half-turns a millisecond, within 0 .. 2.
    static float CursorTurn(double now);

    const std::vector<glm::vec2>& Plotted() const { return route; }
    const std::vector<glm::vec2>& Preview() const { return preview; }

    // Hands a route to a unit's mover: the unit walks it, its party follows the route (or is kept
    // out of battle when the unit was engaged), except that an engaged unit walks alone while
    // parties do not move together. False when the unit holds its ground.
    static bool GiveRoute(BattleField& field, BattleUnit& unit, std::vector<glm::vec2> route);

private:
    // The way from `from` to `to` as the ordered unit (or its party) would walk it.
    std::vector<glm::vec2> Plot(BattleField& field, glm::vec2 from, glm::vec2 to) const;

    bool on = false;
    Ref<BattleUnit> unit;
    std::vector<glm::vec2> route;
    std::vector<glm::vec2> preview;
    glm::vec2 sample{0, 0};
    glm::vec2 pointer{0, 0}; // where the pointer was last seen over the ground
    bool pointerSeen = false;
    double sampleTime = -1.0e9;
};

} // namespace banneret
