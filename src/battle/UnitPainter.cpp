#include "battle/UnitPainter.h"

#include <algorithm>

#include "battle/BattleUnit.h"
#include "gfx/CameraDevice.h"
#include "gfx/CharaCache.h"
#include "gfx/CharaSet.h"

namespace banneret {

namespace {

// The sprite pose of each unit state.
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
    return CharaPose::Stop;
}

} // namespace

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
        const bool playing = played > 0 && sprite->FindAction(played);
        const int32_t action =
            playing ? played : sprite->PoseAction(static_cast<int32_t>(PoseOf(unit->State())));
        const float time = playing ? unit->PlayedTime() : unit->StateTime();
        const CharaFrame& frame = sprite->GetFrame(action, unit->Facing(), static_cast<int64_t>(time));
        device.SetTransform(
            TransformState::World,
            MatrixMultiply(device.BillboardRotation(),
                           MatrixTranslation(unit->Position().x, unit->Position().y, unit->Z())));
        if (const Result r = CharaSet::DrawBillboard(device, frame, 1.0f); Failed(r))
            result = r;
    }
    return result;
}

} // namespace banneret
