#include "battle/MoveOrders.h"

#include <cmath>

#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/BattleUnit.h"
#include "battle/RouteSearch.h"
#include "battle/UnitMoverImpl.h"
#include "game/BattleSettings.h"
#include "game/SoundSink.h"
#include "platform/InputState.h"

namespace banneret {

namespace {

float DistXY(glm::vec2 a, glm::vec2 b) {
    return glm::length(b - a);
}

} // namespace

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
    field.HoldPause();
    route.clear();
    preview.clear();
    sampleTime = -1.0e9;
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
    const glm::vec2 start = route.empty() ? unit->Position() : route.back();
    const bool near = DistXY(start, p) <= GiveDistance;
    if (!near) {
        const std::vector<glm::vec2> way = Plot(field, start, p);
        size_t first = 0;
        if (!route.empty())
            while (first < way.size() && DistXY(way[first], route.back()) <= JoinDistance)
                ++first;
        route.insert(route.end(), way.begin() + static_cast<std::ptrdiff_t>(first), way.end());
    }
    if (isDouble || near) {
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
    if (!on || !unit || now - sampleTime < PreviewMs || DistXY(sample, p) <= PreviewMove)
        return;
    sample = p;
    sampleTime = now;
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
        Pointer(field, at, now);
        return false;
    default:
        return false;
    }
}

bool MoveOrderMode::GiveRoute(BattleField& field, BattleUnit& unit, std::vector<glm::vec2> points) {
    auto* mover = dynamic_cast<UnitMoverImpl*>(&unit.Mover());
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
    if (field.Settings().patymove != 0 || !engaged) {
        if (party && unit.Mover().HasRoute())
            party->SetEngagement(engaged ? Engagement::Kept : Engagement::Route);
    } else if (mover) {
        mover->ordered = true;
    }
    if (unit.Mover().HasRoute() && unit.State() != UnitState::Move && unit.State() != UnitState::Hit &&
        unit.State() != UnitState::Dead)
        unit.SetState(UnitState::Move);
    return true;
}

} // namespace banneret
