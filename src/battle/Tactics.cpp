/*
 * Steers units by their party's tactics. EvaluateTactics runs RunTactics at most once per
 * tactics::Interval per unit, timed by the mover's tacticsTime. RunTactics then picks a goal from
 * the party's tactics kind, falling from Attack to Flying to Help when an earlier kind finds
 * nothing to do. The goals come from ApproachGoal, EscortPoint and RandomLandPoint, and WalkTo
 * sends the unit to them. AttackPoint chooses where to stand against a target. Retreat drinks
 * potions first, then runs by RetreatPoint until out of reach or out of run, then rests. Per-unit
 * state lives in UnitMoverImpl fields, so a unit whose mover is another kind skips throttling,
 * side offsets, potions and the run count.
 */
#include "battle/Tactics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/BattleUnit.h"
#include "battle/RouteSearch.h"
#include "battle/UnitMoverImpl.h"
#include "core/Random.h"
#include "game/BattleSettings.h"

namespace banneret {

namespace {

float DistXY(glm::vec2 a, glm::vec2 b) {
    return glm::length(b - a);
}

float DistSqXY(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    return d.x * d.x + d.y * d.y;
}

// Null when the unit's mover is not a UnitMoverImpl; each caller checks for that.
UnitMoverImpl* MoverOf(BattleUnit& unit) {
    return dynamic_cast<UnitMoverImpl*>(&unit.Mover());
}

// Whether a unit's body lies within `radius` of `point`: it would be struck by a blow there.
bool Overlaps(const BattleUnit& unit, glm::vec2 point, float radius) {
    const float reach = radius + unit.Radius();
    return DistSqXY(unit.Position(), point) <= reach * reach;
}

// The state changes to Move only when a route was found, so a failed route leaves the unit in its
// current state.
void WalkTo(BattleUnit& unit, glm::vec2 goal) {
    unit.Mover().MoveTo(goal);
    if (unit.Mover().HasRoute() && unit.State() != UnitState::Move)
        unit.SetState(UnitState::Move);
}

// The target of another leader worth joining: alive and nearer than "batkeep" to that leader.
const BattleUnit* JoinableTarget(const BattleField& field, const BattleUnit& leader) {
    const BattleUnit* t = leader.Target();
    if (!t || !t->Alive())
        return nullptr;
    return DistXY(t->Position(), leader.Position()) < field.Settings().batkeep ? t : nullptr;
}

} // namespace

// Only leaders of other parties on the unit's side count, and the filter can drop them further.
// Distances are squared, and on equal distances the leader met first is kept. Returns null when
// none qualifies.
BattleUnit* NearestLeader(const BattleField& field, const BattleUnit& unit, LeaderFilter filter) {
    BattleUnit* best = nullptr;
    float bestDist = std::numeric_limits<float>::infinity();
    const BattleParty* own = unit.Party();
    for (const auto& [serial, party] : field.Parties()) {
        if (party.Get() == own || party->Side() != unit.Side())
            continue;
        if (filter == LeaderFilter::Engaged && party->Mode() != Engagement::Engaged)
            continue;
        if (filter == LeaderFilter::NotHelp && party->tactics == tactics::Help)
            continue;
        BattleUnit* leader = party->Leader();
        if (!leader || !leader->Alive())
            continue;
        const float d = DistSqXY(leader->Position(), unit.Position());
        if (d < bestDist) {
            bestDist = d;
            best = leader;
        }
    }
    return best;
}

// Returns false only for a leader whose mode is Route or Kept; every other case sets `goal`.
bool AttackPoint(BattleField& field, BattleUnit& u, const BattleUnit& t, glm::vec2& goal) {
    const float r = u.Radius();
    const glm::vec2 p = u.Position();
    BattleParty* party = u.Party();
    const RouteMap& map = field.Routes();
    if (u.IsLeader()) {
        if (u.Mode() == Engagement::Route || u.Mode() == Engagement::Kept)
            return false;
        UnitMoverImpl* mover = MoverOf(u);
        glm::vec2 offset{0, 0};
        // A recent side offset is reused for tactics::SideInterval after it was chosen, so the
        // leader does not swap sides on every call.
        if (mover && field.Total() - mover->sideTime < tactics::SideInterval) {
            offset = mover->sideOffset;
        } else {
            const BattleUnit* other = NearestLeader(field, u, LeaderFilter::Engaged);
            if (other && DistXY(other->Position(), p) <= field.Settings().tactics) {
                const glm::vec2 d = SafeNormalize(t.Position() - p) * r;
                const glm::vec2 l = other->Position() - p;
                // The sign of the cross product of `l` and `d` gives the side on which the other
                // leader lies, and that sign picks the turn of ±0.5. A leader with no engaged
                // leader in range keeps a zero offset.
                offset = TurnVector(d, l.y * d.x >= l.x * d.y ? -0.5f : 0.5f);
            }
            if (mover) {
                mover->sideOffset = offset;
                mover->sideTime = field.Total();
            }
        }
        goal = t.Position() + offset;
        return true;
    }
    // A member stands beside the target on its slot's side, next to the members nearer the centre line.
    const glm::vec2 slot = party ? party->SlotOf(static_cast<int32_t>(
                                       std::find_if(party->Members().begin(), party->Members().end(),
                                                    [&](const Ref<BattleUnit>& m) { return m.Get() == &u; }) -
                                       party->Members().begin()))
                                 : glm::vec2(0, 0);
    // A slot with x of 0 counts as the negative side.
    const float s = slot.x > 0 ? 1.0f : -1.0f;
    const glm::vec2 dir = t.Position() - p;
    // `o` is a step of one radius sideways, turned to the facing toward the target.
    const glm::vec2 o = TurnVector({s * r, 0.0f}, DirectionToFacing(dir.x, dir.y, u.Facing()));
    if (party) {
        const auto& members = party->Members();
        for (size_t i = 0; i < members.size(); ++i) {
            const BattleUnit& m = *members[i];
            if (&m == &u || !m.Alive())
                continue;
            const glm::vec2 ms = party->SlotOf(static_cast<int32_t>(i));
            // Inner members have slots no further out on the same side; on equal x, a lower y is
            // inner.
            bool inner = slot.x > 0 ? ms.x <= slot.x : ms.x >= slot.x;
            if (ms.x == slot.x && slot.x != 0)
                inner = ms.y < slot.y;
            // Only an inner member whose body lies close to this unit's position is stood beside.
            if (!inner || !Overlaps(m, p, r / 4))
                continue;
            glm::vec2 a = m.Position() + o;
            // Steps outward by `o` until clear of that member, at most 64 times.
            for (int32_t guard = 0; guard < 64 && Overlaps(m, a, r / 3); ++guard)
                a += o;
            // If that spot is blocked, the search stops and the point beside the target is used
            // instead.
            if (!map.IsFree(a, r, 48.0f))
                break;
            goal = a;
            return true;
        }
    }
    // Beside the target if free, otherwise the target's own position.
    goal = map.IsFree(t.Position() + o, r, 48.0f) ? t.Position() + o : t.Position();
    return true;
}

glm::vec2 ApproachGoal(const BattleField& field, const BattleUnit& u, const BattleUnit& e) {
    const RouteMap& map = field.Routes();
    const glm::vec2 p = u.Position();
    // The goal starts as the reachable point from the midpoint toward the enemy.
    const glm::vec2 g = map.ReachablePoint((e.Position() + p) * 0.5f, e.Position(), u.Radius());
    int32_t n = 0, a = 0, b = 0;
    for (const auto& [serial, party] : field.Parties()) {
        const BattleUnit* leader = party->Leader();
        if (party->Side() != u.Side() || !leader || !leader->Alive())
            continue;
        ++n;
        const glm::vec2 s = leader->Position();
        if (s == p)
            continue;
        // The sign of the cross product counts each live leader of the unit's side as lying on one
        // side or the other of the line from the unit to `g`; a leader standing exactly on the
        // unit counts only toward `n`.
        if ((s.y - p.y) * (g.x - p.x) < (s.x - p.x) * (g.y - p.y))
            ++a;
        else
            ++b;
    }
    // With 4 leaders, 3 on one side and 1 on the other, balance is 0.5. With 2 or fewer leaders
    // the goal is left unshifted.
    const float balance = n > 2 ? static_cast<float>(a - b) / static_cast<float>(n) : 0.0f;
    if (balance == 0)
        return g;
    const float range = field.Settings().tactics;
    const float len = DistXY(p, g);
    // The shift size shrinks for far goals: at 6×range away, c is range/2. For balance 0.5 the
    // shift is about 0.35·c.
    const float c = len > 3 * range ? 3 * range * range / len : range;
    const glm::vec2 shift =
        TurnVector(SafeNormalize(g - p) * (balance * std::sqrt(std::fabs(balance)) * c), 0.5f);
    // The shifted goal is used only if that area is free.
    return map.IsFree(g + shift, range, 0.5f * range) ? g + shift : g;
}

// Candidates lie one tactics range from the leader, on the unit's side, turned by 0, ±1/3 and ±2/3
// in that order. A candidate fails when the nearest other friendly leader belongs to a Help party,
// lies within the range, and is no farther from it than the unit is. If all five fail, a turn of
// 1.0 is used.
glm::vec2 EscortPoint(const BattleField& field, const BattleUnit& u, const BattleUnit& leader) {
    const float range = field.Settings().tactics;
    const glm::vec2 at = leader.Position();
    // A unit standing on the leader falls back to direction (0,1).
    const glm::vec2 dir = SafeNormalize(u.Position() - at, glm::vec2(0, 1)) * range;
    auto fails = [&](glm::vec2 c) {
        const BattleUnit* m = nullptr;
        float best = std::numeric_limits<float>::infinity();
        for (const auto& [serial, party] : field.Parties()) {
            const BattleUnit* l = party->Leader();
            if (party->Side() != u.Side() || party.Get() == u.Party() || !l || !l->Alive())
                continue;
            const float d = DistSqXY(l->Position(), c);
            if (d < best) {
                best = d;
                m = l;
            }
        }
        return m && m->Party() && m->Party()->tactics == tactics::Help && best <= range * range - 10 &&
               !(DistSqXY(c, u.Position()) < best);
    };
    for (float turn : {0.0f, 1.0f / 3, -1.0f / 3, 2.0f / 3, -2.0f / 3}) {
        const glm::vec2 c = at + TurnVector(dir, turn);
        if (!fails(c))
            return c;
    }
    return at + TurnVector(dir, 1.0f);
}

// Up to 511 random points are tried, each needing clearance of twice the radius; the map's centre
// is the fallback.
glm::vec2 RandomLandPoint(const RouteMap& map, float r) {
    const glm::vec4 rect = map.Rect();
    for (int32_t tries = 0; tries < 511; ++tries) {
        const float x = rect.x + static_cast<float>(Rand()) * (rect.z - rect.x) / 32767.0f;
        const float y = rect.y + static_cast<float>(Rand()) * (rect.w - rect.y) / 32767.0f;
        if (map.IsFree({x, y}, 2 * r, 48.0f))
            return {x, y};
    }
    return map.Centre();
}

void RunTactics(BattleField& field, BattleUnit& u) {
    BattleParty* party = u.Party();
    if (!party || !u.Alive())
        return;
    // `kind` may change below, so one call can pass through Attack, Flying and Help in turn.
    int32_t kind = party->tactics;
    const BattleUnit* helpLeader = nullptr;
    if (kind == tactics::Attack) {
        if (const BattleUnit* e = field.NearestEnemy(u)) {
            WalkTo(u, ApproachGoal(field, u, *e));
            return;
        }
        // No enemy left: an attacking unit behaves as Flying.
        kind = tactics::Flying;
    }
    if (kind == tactics::Flying) {
        const BattleUnit* l = NearestLeader(field, u, LeaderFilter::Engaged);
        if (!l)
            return;
        // A leader that has a target but no joinable one gives no movement; only a leader without
        // a target is escorted.
        if (l->Target()) {
            if (const BattleUnit* t = JoinableTarget(field, *l))
                WalkTo(u, ApproachGoal(field, u, *t));
            return;
        }
        helpLeader = l;
        kind = tactics::Help;
    }
    if (kind == tactics::Help) {
        const BattleUnit* l = helpLeader ? helpLeader : NearestLeader(field, u, LeaderFilter::NotHelp);
        if (!l)
            return;
        // Farther than 1.1 times the tactics range the unit closes in to an escort point; within
        // it, the unit joins the leader's target only when that party is engaged.
        if (DistXY(u.Position(), l->Position()) >= 1.1f * field.Settings().tactics) {
            WalkTo(u, EscortPoint(field, u, *l));
        } else if (l->Party() && l->Party()->Mode() == Engagement::Engaged) {
            if (const BattleUnit* t = JoinableTarget(field, *l))
                WalkTo(u, ApproachGoal(field, u, *t));
        }
        return;
    }
    if (kind == tactics::Walking) {
        const glm::vec2 p = RandomLandPoint(field.Routes(), u.Radius());
        if (DistSqXY(p, u.Position()) > u.Radius())
            WalkTo(u, p);
    }
}

void EvaluateTactics(BattleField& field, BattleUnit& u) {
    UnitMoverImpl* mover = MoverOf(u);
    if (!mover || field.Total() < mover->tacticsTime)
        return;
    // The next run can come no earlier than Total plus tactics::Interval.
    mover->tacticsTime = field.Total() + tactics::Interval;
    RunTactics(field, u);
}

// Moves two radii away from the enemy. A unit on top of the enemy uses the direction of facing +
// 1. Straight away is tried first, then turns of ∓0.25, and a reachable point is the last resort.
glm::vec2 RetreatPoint(const RouteMap& map, const BattleUnit& u, const BattleUnit& e) {
    const glm::vec2 p = u.Position();
    const glm::vec2 away =
        SafeNormalize(p - e.Position(), FacingToDirection(u.Facing() + 1.0f)) * (2 * u.Radius());
    for (float turn : {0.0f, -0.25f, 0.25f}) {
        const glm::vec2 c = p + TurnVector(away, turn);
        if (map.IsFree(c, u.Radius(), 48.0f))
            return c;
    }
    return map.ReachablePoint(p + away, p, u.Radius());
}

// While potions remain, one is drunk instead of moving: it heals potionPow times max hp and
// notifies the unit's logic.
void Retreat(BattleField& field, BattleUnit& u, const BattleUnit& e) {
    UnitMoverImpl* mover = MoverOf(u);
    const AbilitySet& abilities = u.Abilities();
    if (mover && mover->potionsUsed < abilities.potionCount) {
        ++mover->potionsUsed;
        u.Heal(abilities.potionPow * u.Max().hp);
        if (UnitLogic* logic = u.Logic())
            logic->Notify(u, UnitLogic::Potion);
        return;
    }
    const BattleSettings& s = field.Settings();
    if (mover) {
        // A run counts from the step it began.
        if (field.Steps() - mover->retreatStep > 1)
            mover->ResetWalked();
        mover->retreatStep = field.Steps();
    }
    const float run = mover ? mover->Walked() : 0.0f;
    // The unit keeps running while the enemy is nearer than `escape` and the run is below
    // `runmax`; otherwise it stops and rests.
    if (DistXY(e.Position(), u.Position()) < s.escape && run < s.runmax) {
        WalkTo(u, RetreatPoint(field.Routes(), u, e));
    } else {
        u.Mover().Stop();
        if (u.State() != UnitState::Rest)
            u.SetState(UnitState::Rest);
    }
}

} // namespace banneret
