/*
 * Draws battle units as camera-facing sprites. Draw stable-sorts unit pointers by y, so lower y is
 * drawn first and equal y keeps list order. For each unit it picks an action and a time, places
 * the billboard at the unit, draws the frame, then draws the hit-point bar under the same world
 * transform. Sprite sets are cached by name in `sets`, including names whose load gave null. A
 * failed draw does not stop the loop; the last failure is returned.
 */
#include "battle/UnitPainter.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleUnit.h"
#include "gfx/BillboardQuad.h"
#include "gfx/CameraDevice.h"
#include "gfx/CharaCache.h"
#include "gfx/CharaSet.h"

namespace banneret {

CharaPose PoseOf(UnitState state) {
    switch (state) {
    case UnitState::Idle:
        return CharaPose::Stop;
    case UnitState::Ready:
        return CharaPose::Wait;
    case UnitState::Attack:
        return CharaPose::Attack;
    case UnitState::Move:
        return CharaPose::Move;
    case UnitState::Hit:
        return CharaPose::Damage;
    case UnitState::Skill:
        return CharaPose::Special;
    case UnitState::Rest:
        return CharaPose::Recover;
    case UnitState::Dead:
        return CharaPose::Dead;
    }
    // Reached only by values outside the listed states, which show the stop pose.
    return CharaPose::Stop;
}

CharaSet* UnitPainter::SpriteOf(const BattleUnit& unit) {
    const std::string& name = unit.SpriteName();
    if (name.empty() || !charas)
        return nullptr;
    auto it = sets.find(name);
    if (it == sets.end())
        it = sets.emplace(name, charas->Get(name)).first; // a missing sprite stays null
    return it->second.Get();
}

Result UnitPainter::Draw(CameraDevice& device, const std::vector<Ref<BattleUnit>>& units) {
    std::vector<BattleUnit*> order;
    order.reserve(units.size());
    for (const Ref<BattleUnit>& unit : units)
        order.push_back(unit.Get());
    std::stable_sort(order.begin(), order.end(), [](const BattleUnit* a, const BattleUnit* b) {
        return a->Position().y < b->Position().y;
    });
    TransformSaver saved(device, TransformState::World);
    device.SetMaterial(device.BillboardMaterial());
    Result result = S_OK;
    for (BattleUnit* unit : order) {
        CharaSet* sprite = SpriteOf(*unit);
        if (!sprite)
            continue;
        // An action an event plays, when the sprite has it; else the pose of the unit's state.
        const int32_t played = unit->PlayedAction();
        // An event's action wins only when it is positive and the sprite has it; its own playing
        // time then drives the frame.
        const bool playing = played > 0 && sprite->FindAction(played);
        const int32_t action =
            playing ? played : sprite->PoseAction(static_cast<int32_t>(PoseOf(unit->State())));
        const float time = playing ? unit->PlayedTime() : unit->StateTime();
        // The time is truncated to a whole number before the frame lookup.
        const CharaFrame& frame = sprite->GetFrame(action, unit->Facing(), static_cast<int64_t>(time));
        device.SetTransform(
            TransformState::World,
            MatrixMultiply(device.BillboardRotation(),
                           MatrixTranslation(unit->Position().x, unit->Position().y, unit->Z())));
        if (const Result r = CharaSet::DrawBillboard(device, frame, 1.0f); Failed(r))
            result = r;
        if (const Result r = DrawBar(device, *unit, unit->Height()); Failed(r))
            result = r;
    }
    return result;
}

const char* UnitPainter::BarFill(const BattleUnit& unit) {
    // Written as !(timer > 0) so a NaN timer also shows no bar.
    if (!unit.Alive() || !(unit.HitTimer() > 0))
        return nullptr;
    // The escape colour takes precedence over every side colour.
    if (unit.Current().hp <= unit.EscapeHp())
        return "dwnbar";
    switch (unit.Side()) {
    case 0:
        return "plybar";
    case 1:
        return "enebar";
    default:
        return "fribar";
    }
}

float UnitPainter::BarFraction(const BattleUnit& unit) {
    const float max = unit.Max().hp, hp = unit.Current().hp;
    // Zero, negative, NaN or infinite max hp shows a full bar.
    if (!(max > 0) || !std::isfinite(max))
        return 1.0f;
    // Infinite current hp shows full or empty by its sign, while NaN fails hp > 0 and shows empty.
    if (!std::isfinite(hp))
        return hp > 0 ? 1.0f : 0.0f;
    // Example: 30 of 120 hp fills 0.25.
    return std::clamp(hp / max, 0.0f, 1.0f);
}

// The bar stands a few pixels over the unit's head, in the unit's billboard (the world transform the
// sprite was drawn with); the fill is drawn after the frame at the same depth.
Result UnitPainter::DrawBar(CameraDevice& device, const BattleUnit& unit, float top) {
    const char* fill = BarFill(unit);
    if (!fill || !barPlanes)
        return S_OK;
    constexpr float Gap = 4.0f;
    const PlaneDef frame = barPlanes->Find("hpbar");
    const PlaneDef bar = barPlanes->Find(fill);
    if (!frame.texture || !bar.texture)
        return S_OK;
    // y decreases upward in this billboard, so subtracting lifts the bar above the unit's height.
    const float lift = top + Gap;
    BillboardQuad back;
    back.Build(frame);
    for (QuadVertex& v : back.vertices)
        v.y -= lift;
    Result result = back.Draw(device);
    const float fraction = BarFraction(unit);
    // An empty bar draws only the frame.
    if (fraction <= 0)
        return result;
    BillboardQuad front;
    front.Build(bar);
    // Cut to the filled part from the left: the right edge and its texture coordinate move in.
    const float left = front.vertices[0].x, right = front.vertices[1].x;
    const float u0 = front.vertices[0].u, u1 = front.vertices[1].u;
    // Example: left 0, right 40, fraction 0.25 puts the edge at 10 and the texture cut at a
    // quarter of u.
    const float edge = left + (right - left) * fraction, uEdge = u0 + (u1 - u0) * fraction;
    // Centres the fill inside the frame: a frame 8 high and a fill 4 high give an inset of 2.
    const float inset = static_cast<float>(std::abs(frame.h) - std::abs(bar.h)) / 2;
    for (QuadVertex& v : front.vertices) {
        if (v.x == right) {
            v.x = edge;
            v.u = uEdge;
        }
        v.y -= lift + inset;
    }
    if (const Result r = front.Draw(device); Failed(r))
        result = r;
    return result;
}

} // namespace banneret
