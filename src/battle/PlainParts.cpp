/*
 * StraightMover keeps a goal, a walking flag and a knock-back still to go. MoveTo and Knock only
 * record these, and Step spends them once per call: pending knock-back always comes first, up to 4
 * world units a step, and the unit does not walk that step. Otherwise the unit walks toward the
 * goal at a pace from its "mov", and the walk ends at the goal or at the first point the ground
 * does not call free. PlainAttack measures reach as both bodies' radii plus the weapon length, and
 * Release strikes whatever SeekTarget returns.
 */
#include "battle/PlainParts.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleField.h"
#include "battle/BattleUnit.h"

namespace banneret {

// Only the offset is kept; the party position and direction play no part in this mover.
void StraightMover::SetPlace(glm::vec2 partyPos, glm::vec2 placeOffset, float dir) {
    (void)partyPos;
    (void)dir;
    offset = placeOffset;
}

void StraightMover::MoveTo(glm::vec2 to) {
    // A non-finite goal is dropped, so the goal and walking flag keep their earlier values.
    if (!std::isfinite(to.x) || !std::isfinite(to.y))
        return;
    goal = to;
    walking = true;
}

void StraightMover::Knock(glm::vec2 direction, float distance) {
    // Knocks add up as vectors: two knocks of 3 in one direction leave 6 to go.
    if (std::isfinite(distance) && distance > 0)
        knock += SafeNormalize(direction) * distance;
}

void StraightMover::Step(BattleUnit& unit, BattleField& field) {
    const BattleGround* ground = field.Ground();
    // Without a ground, every point counts as free.
    auto free = [&](glm::vec2 p) { return !ground || ground->IsFree(p.x, p.y); };
    const glm::vec2 at = unit.Position();
    if (knock != glm::vec2(0, 0)) {
        const float left = glm::length(knock);
        // Knock of length 10: this step shifts 4 and leaves 6, then 4 leaving 2, then 2. The
        // remainder falls below 0.001 and becomes exactly zero, which ends the knock branch. The
        // shift is spent even when its destination is not free.
        const float part = std::min(left, 4.0f);
        const glm::vec2 shift = knock * (part / left);
        knock = left - part > 0.001f ? knock - shift : glm::vec2(0, 0);
        if (free(at + shift))
            unit.SetPosition(field, at + shift);
        return; // a knocked unit does not walk
    }
    if (!walking || unit.State() == UnitState::Hit || unit.State() == UnitState::Dead)
        return;
    const glm::vec2 to = goal - at;
    const float dist = glm::length(to);
    // mov 50 gives a pace of 1.0; mov 10 gives 0.2, which is raised to MinPace 0.5.
    const float pace = std::max(MinPace, unit.Current().mov * PacePerMov);
    // Within one pace the walk ends, even when the goal itself is not free and the unit stays put.
    if (dist <= pace) {
        walking = false;
        if (free(goal))
            unit.SetPosition(field, goal);
        return;
    }
    const glm::vec2 next = at + to * (pace / dist);
    // Facing turns before the free test, so a blocked unit still faces its goal.
    unit.SetFacing(DirectionToFacing(to.x, to.y, unit.Facing()));
    if (!free(next)) {
        walking = false; // blocked: the way around is the route search's work
        return;
    }
    unit.SetPosition(field, next);
}

bool PlainAttack::CanHit(const BattleUnit& self, const BattleUnit& target) const {
    // Squared distances avoid a square root: radii 10 and 10 with weapon 20 hit up to 40 apart.
    const float reach = self.Radius() + target.Radius() + self.WeaponLen();
    const glm::vec2 d = target.Position() - self.Position();
    return glm::dot(d, d) <= reach * reach;
}

bool PlainAttack::HasUsableAttack(const BattleUnit& self) const {
    return self.Current().hp > 0;
}

float PlainAttack::Reach(const BattleUnit& self, const BattleUnit& target) const {
    // Only 0.8 of the weapon counts, so with a non-negative weapon length a body standing at Reach
    // also passes CanHit.
    return self.Radius() + target.Radius() + self.WeaponLen() * 0.8f;
}

void PlainAttack::Release(BattleUnit& self, BattleField& field) {
    BattleUnit* target = self.SeekTarget(field);
    if (!target || !target->Alive() || !CanHit(self, *target))
        return;
    // atc 20 against def 10 deals 15; atc 5 against def 20 gives -5, which is raised to 1.
    const float damage = std::max(1.0f, self.Current().atc - target->Current().def * 0.5f);
    target->TakeHit(field, damage, 0, target->Position() - self.Position());
}

} // namespace banneret
