#pragma once
// The plain replaceable parts of units and the field: a mover that walks straight at the unit's
// "mov" pace (stopping where the ground is not free), a strike at weapon reach, and an effect layer
// that shows nothing.
#include "battle/AttackObject.h"
#include "battle/BattleSeams.h"

namespace banneret {

class StraightMover final : public UnitMover {
public:
    static constexpr float PacePerMov = 0.02f; // world units per step for each point of "mov"
    static constexpr float MinPace = 0.5f;

    void SetPlace(glm::vec2 partyPos, glm::vec2 offset, float dir) override;
    glm::vec2 PlaceOffset() const override { return offset; }
    void MoveTo(glm::vec2 goal) override;
    bool HasRoute() const override { return walking; }
    void Stop() override { walking = false; }
    void Knock(glm::vec2 direction, float distance) override;
    void Step(BattleUnit& unit, BattleField& field) override;

private:
    glm::vec2 offset{0, 0};
    glm::vec2 goal{0, 0};
    bool walking = false;
    glm::vec2 knock{0, 0}; // knock-back still to go
};

// Strikes the target when it stands within the weapon's reach of the unit's body: the damage is the
// attacker's "atc" less half the target's "def", at least 1, with no knock-back.
class PlainAttack final : public AttackController {
public:
    bool CanHit(const BattleUnit& self, const BattleUnit& target) const override;
    bool HasUsableAttack(const BattleUnit& self) const override;
    float Reach(const BattleUnit& self, const BattleUnit& target) const override;
    bool Pending() const override { return false; }
    void Release(BattleUnit& self, BattleField& field) override;
    void Stop() override {}
    // Skills come with the skill attacks: none can be started yet.
    bool StartSkill(BattleUnit& self, BattleField& field, const std::string& name) override {
        (void)self;
        (void)field;
        (void)name;
        return false;
    }
};

// Shows nothing; attack objects still fly and strike.
class NoEffects final : public EffectLayer {
public:
    void Update(BattleField& field) override { flights.Step(field); }
    void Clear() override { flights.Clear(); }
    void StartDeath(BattleUnit& unit, float selfbomb) override {
        (void)unit;
        (void)selfbomb;
    }
    void Launch(const Ref<AttackObject>& object) override { flights.Add(object); }

private:
    AttackFlights flights;
};

} // namespace banneret
