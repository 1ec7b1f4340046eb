#pragma once
// A battle unit driven by a logic file: the unit side of the logic interface (what the nodes ask of
// the unit and the actions they start) and the seam the unit calls each step and on its events.
#include <memory>
#include <string>

#include "battle/BattleSeams.h"
#include "logic/LogicRunner.h"
#include "logic/LogicUnit.h"

namespace banneret {

class BattleField;
class BattleUnit;
class LogicCache;

class ScriptedLogic final : public UnitLogic, public LogicUnit {
public:
    ScriptedLogic(BattleUnit& unit, BattleField& field) : unit(unit), field(field) {}

    // UnitLogic: one step in place of the built-in behaviour, and the unit's events as triggers.
    void RunStep(BattleUnit& self, BattleField& field) override;
    void Notify(BattleUnit& self, int32_t event) override;

    // LogicUnit
    LogicRunner& Logic() override { return runner; }
    int32_t Id() const override;
    std::string PersonName() const override;
    std::string ArmyName() const override;
    bool PersonProperty(const std::string& name, GameValue& out) const override;
    float Hp() const override;
    float MaxHp() const override;
    float Mp() const override;
    float MaxMp() const override;
    int32_t State() const override;
    std::string SkillInUse() const override;
    bool Busy() const override;
    float Gauge() const override;
    bool Engaged() const override;
    bool TargetDistanceSq(float& out) override;
    bool CanHitTarget() override;
    void DefaultStep() override;
    void Idle() override;
    void StartAttack() override;
    bool StartExtraAttack(int32_t weapon) override;
    bool StartSkill(const std::string& name) override;
    void Rest() override;
    void SelfDestruct() override;

private:
    LogicServices Services() const;

    BattleUnit& unit;
    BattleField& field;
    LogicRunner runner;
    std::string skill; // the skill last started
    bool defaultRan = false;
};

// Gives every unit whose person (or job) names a logic file a ScriptedLogic over that file from
// `cache`; units without one, or whose file cannot be used, keep the built-in behaviour.
void InstallUnitLogic(BattleField& field, LogicCache& cache);

} // namespace banneret
