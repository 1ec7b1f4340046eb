/*
 * Moves one battle unit each step. MoveTo plans a route with SearchRoute, or reuses a recent
 * search, and GiveRoute installs it. NextLeg then takes the next waypoint, splicing in a fresh
 * search toward it so each leg is planned when it starts. Step applies fading knock-back first,
 * then advances toward the waypoint by the pace times the terrain factor; it plans again once when
 * the way is blocked and ends the walk on a second block. The terrain entry under the unit is
 * cached and refreshed after each move, and the move type is resolved once per Attach.
 */
#include "battle/UnitMoverImpl.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/BattleUnit.h"
#include "battle/RouteSearch.h"
#include "core/Random.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"

namespace banneret {

namespace {

const MoveType PlainMoveType{};

float DistXY(glm::vec2 a, glm::vec2 b) {
    return glm::length(b - a);
}

} // namespace

void UnitMoverImpl::Attach(BattleUnit& u, BattleField& f) {
    unit = &u;
    field = &f;
    type = nullptr;
    terrainKnown = false;
    // The first tactics evaluation falls 500 to 1000 ms of battle time after attaching (Rand() %
    // 501 gives 0..500), spreading units attached at the same moment.
    tacticsTime = f.Total() + 500.0 + static_cast<double>(Rand() % 501);
}

const RouteMap& UnitMoverImpl::Map() const {
    return field->Routes();
}

bool UnitMoverImpl::Fixed() const {
    if (!unit)
        return false;
    const BattleBehaviour b = unit->Behaviour();
    return b == BattleBehaviour::NoMove || b == BattleBehaviour::NoBat || b == BattleBehaviour::Block;
}

// Cached in `type` once unit and field are known. Without a land type table the plain type is
// kept, a flying unit looks up "fly", and others look up their job's move name when rules exist
// (else an empty name).
const MoveType& UnitMoverImpl::Type() {
    if (type)
        return *type;
    if (!unit || !field)
        return PlainMoveType;
    const LandTypeTable* table = field->BattleLand().Services().types;
    if (!table) {
        type = &PlainMoveType;
        return *type;
    }
    std::string name;
    if (unit->Abilities().fly > 0)
        name = "fly";
    else if (const PasonRules* rules = field->Tables().rules)
        name = rules->jobs.ByName(unit->Person().JobName()).mov;
    type = &table->MoveTypeOf(name);
    return *type;
}

float UnitMoverImpl::Pace() {
    if (!unit)
        return 0;
    // Example: spdForm 1, mov 1 and type speed 1 give 2 per step before terrain.
    const float pace = 2.0f * unit->Abilities().spdForm * unit->Person().param.mov * Type().speed;
    // A non-finite product becomes 0 and a negative one is clamped to 0, so Step never walks
    // backwards.
    return std::isfinite(pace) ? std::max(0.0f, pace) : 0.0f;
}

bool UnitMoverImpl::Passable(glm::vec2 p) {
    return Type().Entry(Map().TypeAt(p)).mov > 0;
}

bool UnitMoverImpl::CanStand(glm::vec2 p) {
    // Without a field every point counts as standable; otherwise the spot must hold no blocker and
    // be passable for the move type.
    return !field || (!Map().Blocker(p, 0) && Passable(p));
}

void UnitMoverImpl::SetPlace(glm::vec2 partyPos, glm::vec2 offset, float dir) {
    (void)partyPos;
    (void)dir;
    placeOffset = offset;
}

void UnitMoverImpl::MoveTo(glm::vec2 to) {
    if (!unit || !field || !unit->Alive() || !std::isfinite(to.x) || !std::isfinite(to.y))
        return;
    const glm::vec2 at = unit->Position();
    if (DistXY(at, to) < ArriveDistance) {
        Stop();
        return;
    }
    // A far goal may drift further before the way to it is planned anew.
    if (walking && DistXY(goal, to) <= std::max(KeepDistance, KeepShare * DistXY(at, goal))) {
        // The goal barely moved: the route stays, its end follows.
        (route.empty() ? waypoint : route.back()) = to;
        goal = to;
        return;
    }
    goal = to;
    replanned = false;
    // Asked again soon from about the same place for about the same goal (a unit that cannot get
    // nearer, or that stopped short), the last answer stands.
    const double now = field->Total();
    const double repeatMs = searchFailed ? FailedRepeatMs : RepeatMs;
    const float goalMoved = searchFailed ? FailedRepeatDistance : RepeatDistance;
    // The start must stay within RepeatDistance, but after a failed search the goal may drift up
    // to 32 and the answer lasts 2000 ms instead of 500.
    if (now - searchTime < repeatMs && DistXY(searchFrom, at) <= RepeatDistance &&
        DistXY(searchGoal, to) <= goalMoved) {
        GiveRoute(searchRoute);
        return;
    }
    RouteResult found = SearchRoute(Map(), unit->Radius(), at, to);
    searchFrom = at;
    searchGoal = to;
    searchTime = now;
    searchFailed = !found.success;
    // Copied before the move below, so the cached route survives GiveRoute taking ownership.
    searchRoute = found.route;
    GiveRoute(std::move(found.route));
}

bool UnitMoverImpl::GiveRoute(std::vector<glm::vec2> points) {
    if (Fixed())
        return false;
    route = std::move(points);
    // The goal follows the route's end, so later drift checks in MoveTo measure from where the
    // route actually leads.
    if (!route.empty())
        goal = route.back();
    NextLeg();
    return true;
}

void UnitMoverImpl::NextLeg() {
    if (route.empty() || !unit || !field) {
        EndWalk();
        return;
    }
    const glm::vec2 at = unit->Position();
    const RouteResult leg = SearchRoute(Map(), unit->Radius(), at, route.front());
    std::vector<glm::vec2> ahead;
    // Search points before the first route point are spliced in front, so the waypoint becomes the
    // first turn around obstacles. If the search never reaches that point, all its points are
    // spliced.
    for (glm::vec2 p : leg.route) {
        if (p == route.front())
            break;
        ahead.push_back(p);
    }
    route.insert(route.begin(), ahead.begin(), ahead.end());
    waypoint = route.front();
    route.erase(route.begin());
    walking = true;
    unit->SetFacing(DirectionToFacing(waypoint.x - at.x, waypoint.y - at.y, unit->Facing()));
    const UnitState s = unit->State();
    // Hit, skill, dead and attack states keep their own animation; only other states switch to
    // Move.
    if (s != UnitState::Hit && s != UnitState::Skill && s != UnitState::Dead && s != UnitState::Attack &&
        s != UnitState::Move)
        unit->SetState(UnitState::Move);
}

void UnitMoverImpl::Stop() {
    walking = false;
    route.clear();
}

void UnitMoverImpl::EndWalk() {
    walking = false;
    route.clear();
    ordered = false;
    BattleParty* party = unit ? unit->Party() : nullptr;
    // Only a leader whose party was in Route or Kept engagement frees its party when the walk
    // ends.
    if (party && party->Leader() == unit &&
        (party->Mode() == Engagement::Route || party->Mode() == Engagement::Kept))
        party->SetEngagement(Engagement::Free);
}

void UnitMoverImpl::Knock(glm::vec2 direction, float distance) {
    // Knocks add up as one vector; zero, negative or non-finite distances are ignored.
    if (std::isfinite(distance) && distance > 0)
        knock += SafeNormalize(direction) * distance;
}

void UnitMoverImpl::UpdateTerrain() {
    terrainKnown = true;
    terrain = Type().Entry(Map().TypeAt(unit->Position()));
    unit->SetTerrainDamage(terrain.dmg); // hits taken here scale with it
}

void UnitMoverImpl::Step(BattleUnit& u, BattleField& f) {
    if (unit != &u || field != &f)
        Attach(u, f);
    const RouteMap& map = Map();
    const float r = u.Radius();
    const float speed = glm::length(knock);
    if (speed >= 1.0f && std::isfinite(speed)) {
        const glm::vec2 next = u.Position() + knock;
        // The knock shrinks each step by max(1, 10%) of its length, even when the push below is
        // refused: 20 becomes 18, 5 becomes 4, and under 1 it is dropped.
        knock *= (speed - std::max(1.0f, 0.1f * speed)) / speed;
        // Fixed units and pushes into occupied space do not move. A push onto impassable ground is
        // allowed only when the unit already stands on such ground.
        if (!Fixed() && map.IsFree(next, 1.2f * r, r + 48.0f) &&
            (Passable(next) || !Passable(u.Position()))) {
            u.SetPosition(f, next);
            UpdateTerrain();
        }
    } else {
        knock = {0, 0};
    }
    if (!walking)
        return;
    if (!u.Alive()) {
        Stop();
        return;
    }
    // A unit being hit pauses its walk without losing the route.
    if (u.State() == UnitState::Hit)
        return;
    if (!terrainKnown)
        UpdateTerrain();
    // Ground the unit cannot cross is never walked into (below); one stranded on it wades out.
    const bool stranded = !(terrain.mov > 0);
    const float stepLen = Pace() * (stranded ? StrandedMov : terrain.mov);
    const glm::vec2 at = u.Position();
    const float dist = DistXY(at, waypoint);
    // The full step length is counted even when the waypoint is reached sooner.
    walked += stepLen;
    const bool arrives = dist <= stepLen;
    // A zero step leaves the unit in place unless it already stands on the waypoint (distance 0 <=
    // 0 still arrives).
    if (!arrives && !(stepLen > 0))
        return;
    const glm::vec2 next = arrives ? waypoint : at + (waypoint - at) * (stepLen / dist);
    // Blocked when stepping from clear ground into a blocker, or, unless stranded, onto impassable
    // ground. A step that reaches the waypoint skips the blocker test.
    if ((!arrives && map.Blocker(next, 0) && !map.Blocker(at, 0)) || (!stranded && !Passable(next))) {
        // Something stands in the way now (an object, or ground the unit cannot cross): plan once
        // more, then give up.
        if (replanned) {
            EndWalk();
            return;
        }
        // The flag is cleared only by a new MoveTo goal, so the next block after this new plan
        // ends the walk.
        replanned = true;
        GiveRoute(SearchRoute(map, r, at, goal).route);
        return;
    }
    if (arrives) {
        u.SetPosition(f, waypoint);
        UpdateTerrain();
        NextLeg();
        return;
    }
    u.SetPosition(f, next);
    UpdateTerrain();
}

} // namespace banneret
