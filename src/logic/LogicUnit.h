#pragma once
// What unit logic asks of the unit it drives. Battle units implement this; logic never sees the
// battle itself. States are the eight poses: 0 stop, 1 wait, 2 attack, 3 move, 4 hit ("damege"),
// 5 skill ("waza"), 6 rest ("recover"), 7 dead.
#include <cstdint>
#include <string>

#include "game/GameValue.h"

namespace banneret {

class LogicRunner;

class LogicUnit {
public:
    static constexpr float GaugeFull = 80000.0f;

    virtual LogicRunner& Logic() = 0;

    virtual int32_t Id() const = 0;
    virtual std::string PersonName() const = 0;
    // The name of the unit's army (its side's name), "" without one.
    virtual std::string ArmyName() const = 0;
    // A property of the unit's person record by its data name ("level", "job", ...); false when the
    // record has no such property.
    virtual bool PersonProperty(const std::string& name, GameValue& out) const = 0;

    virtual float Hp() const = 0;
    virtual float MaxHp() const = 0;
    virtual float Mp() const = 0;
    virtual float MaxMp() const = 0;
    virtual int32_t State() const = 0;
    // The name of the skill the unit is using, "" when none.
    virtual std::string SkillInUse() const = 0;
    // Hit, using a skill, dead, attacking, or attacks still in flight.
    virtual bool Busy() const = 0;
    virtual float Gauge() const = 0;
    // The unit's party fights at close quarters.
    virtual bool Engaged() const = 0;
    // The squared distance to the unit's current target; false without one.
    virtual bool TargetDistanceSq(float& out) = 0;
    // The unit's attacks can reach its current target.
    virtual bool CanHitTarget() = 0;

    // The built-in behaviour for this step.
    virtual void DefaultStep() = 0;
    // Back to idle.
    virtual void Idle() = 0;
    // An attack at once.
    virtual void StartAttack() = 0;
    // An extra attack with the weapon item `weapon`; false when it cannot be made now.
    virtual bool StartExtraAttack(int32_t weapon) = 0;
    // The skill at the unit's level of it; false when it did not start.
    virtual bool StartSkill(const std::string& name) = 0;
    virtual void Rest() = 0;
    // The unit's own death effect, then idle.
    virtual void SelfDestruct() = 0;

protected:
    ~LogicUnit() = default;
};

} // namespace banneret
