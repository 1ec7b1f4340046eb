/*
 * Runs the player's move-order mode. Toggle picks the ordered unit and holds the battle still.
 * Mouse passes left clicks to Click, which adds legs planned by Plot to the route, right clicks to
 * Cancel, and pointer moves to Pointer, which rebuilds the preview at a limited rate. A double
 * click, or a click near the route's end, copies the route, switches the mode off and hands the
 * route to GiveRoute. Draw lays the preview out as ground quads from RouteLine and adds the
 * turning cursor from GroundCursor. Every switch-on's pause is released by SwitchOff.
 */
#include "battle/MoveOrders.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/BattleUnit.h"
#include "battle/RouteSearch.h"
#include "battle/UnitMoverImpl.h"
#include "game/BattleSettings.h"
#include "game/SoundSink.h"
#include "gfx/BillboardQuad.h"
#include "gfx/RenderDevice.h"
#include "platform/InputState.h"

namespace banneret {

namespace {

float DistXY(glm::vec2 a, glm::vec2 b) {
    return glm::length(b - a);
}

// The quad's four corners are drawn as a fan of two triangles; the device's result is passed back.
Result DrawGround(RenderDevice& device, const Ref<DeviceTexture>& texture, const GroundQuad& quad) {
    device.SetTexture(texture.Get());
    device.SetVertexFormat(VertexFormat::Xyz | VertexFormat::Tex1);
    return device.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad.data(), sizeof(QuadVertex));
}

} // namespace

std::vector<GroundQuad> RouteLine(const BillboardQuad& strip, glm::vec3 from,
                                  const std::vector<glm::vec3>& points, float lift) {
    std::vector<GroundQuad> out;
    // The plane runs from its bottom edge (y 0) up to its top (y -height).
    const float height = strip.vertices[0].y < 0 ? -strip.vertices[0].y : 0.0f;
    // The negated test also rejects NaN, so a plane whose first vertex is not above its bottom
    // edge gives no line at all.
    if (!(height > 0))
        return out;
    glm::vec3 a = from;
    for (const glm::vec3& b : points) {
        const glm::vec2 d(b.x - a.x, b.y - a.y);
        const float length = glm::length(d);
        if (length > 0 && std::isfinite(length)) {
            const float facing = DirectionToFacing(d.x, d.y);
            GroundQuad q = strip.vertices;
            for (QuadVertex& v : q) {
                // Stretching y by length / height maps the plane's height onto the leg: with
                // height 32 and a leg 64 long, a corner at y -32 moves to y -64 before it is
                // turned to the leg's facing.
                const glm::vec2 p = TurnVector(glm::vec2(v.x, v.y * length / height), facing);
                v.x = a.x + p.x;
                v.y = a.y + p.y;
                // Each quad is flat; the higher end plus the lift keeps it above the ground at
                // both ends of the leg.
                v.z = std::max(a.z, b.z) + lift;
            }
            out.push_back(q);
        }
        // The start moves on even after a skipped zero-length leg, so the next leg starts from the
        // last point.
        a = b;
    }
    return out;
}

GroundQuad GroundCursor(const BillboardQuad& quad, glm::vec3 at, float halfTurns) {
    GroundQuad q = quad.vertices;
    glm::vec2 centre(0, 0);
    // The turn is made about the average of the four corners, not about the plane's origin, so the
    // cursor spins in place.
    for (const QuadVertex& v : q)
        centre += glm::vec2(v.x, v.y) * 0.25f;
    for (QuadVertex& v : q) {
        const glm::vec2 p = TurnVector(glm::vec2(v.x, v.y) - centre, halfTurns);
        v.x = at.x + p.x;
        v.y = at.y + p.y;
        v.z = at.z;
    }
    return q;
}

float MoveOrderMode::CursorTurn(double now) {
    if (!std::isfinite(now))
        return 0.0f;
    // The second fmod corrects a negative remainder: now -500 gives -0.5, then 1.5; now 3500 gives
    // 1.5 both times.
    return static_cast<float>(std::fmod(std::fmod(now * 0.001, 2.0) + 2.0, 2.0));
}

Result MoveOrderMode::Draw(RenderDevice& device, const BattleField& field, const PlaneList& planes,
                           double now) const {
    if (!on || !unit)
        return S_FALSE;
    // The quads already hold world coordinates, so the world matrix is set to identity for this
    // draw.
    TransformSaver world(device, TransformState::World);
    device.SetTransform(TransformState::World, MatrixIdentity());
    // Drawing goes on after a failed quad; the last failure is what gets returned.
    Result result = S_OK;
    if (const PlaneDef line = planes.Find("line"); line.texture) {
        BillboardQuad strip;
        strip.Build(line);
        const glm::vec2 at = unit->Position();
        std::vector<glm::vec3> points;
        points.reserve(preview.size());
        for (const glm::vec2& p : preview)
            points.emplace_back(p.x, p.y, field.GroundHeight(p.x, p.y));
        for (const GroundQuad& q :
             RouteLine(strip, {at.x, at.y, field.GroundHeight(at.x, at.y)}, points, LineLift))
            if (const Result r = DrawGround(device, strip.texture, q); Failed(r))
                result = r;
    }
    // The cursor shows only where the formation's radius, with the preview margin, fits on the
    // route map.
    if (pointerSeen && field.Routes().IsFree(pointer, field.Settings().formation, PreviewMargin))
        if (const PlaneDef cursor = planes.Find("cursor"); cursor.texture) {
            BillboardQuad quad;
            quad.Build(cursor);
            const glm::vec3 at(pointer.x, pointer.y, field.GroundHeight(pointer.x, pointer.y) + LineLift);
            if (const Result r = DrawGround(device, quad.texture, GroundCursor(quad, at, CursorTurn(now)));
                Failed(r))
                result = r;
        }
    return result;
}

bool MoveOrderMode::Toggle(BattleField& field) {
    if (on) {
        SwitchOff(field);
        return false;
    }
    BattleUnit* focus = field.Focus();
    if (!focus || !focus->Alive())
        return false;
    BattleUnit* chosen = focus;
    BattleParty* party = focus->Party();
    if (party && party->Leader() && (field.Settings().patymove != 0 || focus->Mode() != Engagement::Engaged))
        chosen = party->Leader();
    on = true;
    unit = Ref<BattleUnit>(chosen);
    field.Select(chosen); // the same unit: the mode stays on
    // This hold is released only by SwitchOff, which is guarded so that it releases at most once
    // per switch-on.
    field.HoldPause();
    route.clear();
    preview.clear();
    // A time far in the past lets the time test in Pointer pass on the first move.
    sampleTime = -1.0e9;
    pointerSeen = false;
    return true;
}

void MoveOrderMode::SwitchOff(BattleField& field) {
    if (!on)
        return;
    on = false;
    field.ReleasePause();
    route.clear();
    preview.clear();
    unit = nullptr;
}

std::vector<glm::vec2> MoveOrderMode::Plot(BattleField& field, glm::vec2 from, glm::vec2 to) const {
    const RouteMap& map = field.Routes();
    const float own = unit->Radius();
    const BattleParty* party = unit->Party();
    float r = own;
    // Party width is 1.1 x the party radius (radius 20 gives 22). It is used only when both ends
    // are free for it; if that search fails, the search runs again with the unit's own radius.
    if (party) {
        const float wide = 1.1f * party->radius;
        if (map.IsFree(from, wide, PreviewMargin) && map.IsFree(to, wide, PreviewMargin))
            r = wide;
    }
    RouteResult found = SearchRoute(map, r, from, to);
    if (!found.success && r != own)
        found = SearchRoute(map, own, from, to);
    return found.route;
}

void MoveOrderMode::Click(BattleField& field, glm::vec2 p, bool isDouble) {
    if (!on || !unit)
        return;
    PlayGameSound("click");
    // New legs start from the last plotted point, so successive clicks chain into one route.
    const glm::vec2 start = route.empty() ? unit->Position() : route.back();
    const bool near = DistXY(start, p) <= GiveDistance;
    if (!near) {
        const std::vector<glm::vec2> way = Plot(field, start, p);
        size_t first = 0;
        // Leading points of the new way that lie within JoinDistance of the route's end, such as
        // the search's start, are dropped so the end is not repeated.
        if (!route.empty())
            while (first < way.size() && DistXY(way[first], route.back()) <= JoinDistance)
                ++first;
        route.insert(route.end(), way.begin() + static_cast<std::ptrdiff_t>(first), way.end());
    }
    // A click near the end adds nothing and gives the route as plotted so far.
    if (isDouble || near) {
        // The unit and the route are copied first because SwitchOff clears both.
        Ref<BattleUnit> ordered = unit;
        std::vector<glm::vec2> given = route;
        SwitchOff(field);
        GiveRoute(field, *ordered, std::move(given));
    }
}

void MoveOrderMode::Cancel(BattleField& field) {
    if (!on)
        return;
    PlayGameSound("cancel");
    SwitchOff(field);
}

void MoveOrderMode::Pointer(BattleField& field, glm::vec2 p, double now) {
    // A new preview needs PreviewMs since the last sample and a pointer move of more than
    // PreviewMove from it.
    if (!on || !unit || now - sampleTime < PreviewMs || DistXY(sample, p) <= PreviewMove)
        return;
    sample = p;
    sampleTime = now;
    // The preview is the plotted route followed by the way from its end to the pointer.
    preview = route;
    const std::vector<glm::vec2> way = Plot(field, route.empty() ? unit->Position() : route.back(), p);
    preview.insert(preview.end(), way.begin(), way.end());
}

bool MoveOrderMode::Mouse(BattleField& field, const InputState& input, double now) {
    if (!on)
        return false;
    const glm::vec2 at(input.pick[0], input.pick[1]);
    switch (input.kind) {
    case InputKind::LeftPress:
        Click(field, at, false);
        return true;
    case InputKind::LeftDouble:
        Click(field, at, true);
        return true;
    case InputKind::RightPress:
        Cancel(field);
        return true;
    case InputKind::Move:
        pointer = at;
        // A non-finite pick hides the cursor; moves are not taken, so other handlers still see
        // them.
        pointerSeen = IsFinite(at);
        Pointer(field, at, now);
        return false;
    default:
        return false;
    }
}

bool MoveOrderMode::GiveRoute(BattleField& field, BattleUnit& unit, std::vector<glm::vec2> points) {
    // With the full mover the whole route is handed over; any other mover is only sent to the
    // route's last point.
    auto* mover = dynamic_cast<UnitMoverImpl*>(&unit.Mover());
    // Engagement is read before the mover gets the route, so it reflects the unit's state before
    // the order.
    const bool engaged = unit.Mode() == Engagement::Engaged;
    if (mover) {
        if (!mover->GiveRoute(std::move(points)))
            return false;
    } else {
        if (points.empty())
            return false;
        unit.Mover().MoveTo(points.back());
    }
    BattleParty* party = unit.Party();
    // When parties move together or the unit was not engaged, the party follows: Kept if the unit
    // was engaged, Route otherwise, and only when a route was taken. An engaged unit with separate
    // party moves gets only the mover's ordered mark.
    if (field.Settings().patymove != 0 || !engaged) {
        if (party && unit.Mover().HasRoute())
            party->SetEngagement(engaged ? Engagement::Kept : Engagement::Route);
    } else if (mover) {
        mover->ordered = true;
    }
    // The walk starts at once unless the unit is already moving, being hit or dead.
    if (unit.Mover().HasRoute() && unit.State() != UnitState::Move && unit.State() != UnitState::Hit &&
        unit.State() != UnitState::Dead)
        unit.SetState(UnitState::Move);
    return true;
}

} // namespace banneret
