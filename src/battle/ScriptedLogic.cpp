/*
 * Connects a battle unit to a logic runner. The runner calls back into the query and action
 * methods here, and each one forwards to the BattleUnit and BattleField the object was built over.
 * RunStep clears defaultRan and runs one runner step, building the services fresh from the field's
 * tables on every call. If no node handed the unit to DefaultStep during that step, FinishState
 * lets the current state end. Notify passes the unit's events to the runner as triggers.
 * InstallUnitLogic registers the factory that builds one of these per unit from a cached logic
 * file.
 */
#include "battle/ScriptedLogic.h"

#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/BattleUnit.h"
#include "game/PasonEditor.h"
#include "logic/LogicFile.h"

namespace banneret {

// Built on every call, so a table swapped on the field is seen at the next step; variables stays
// null when the field has no rules.
LogicServices ScriptedLogic::Services() const {
    const BattleTables& t = field.Tables();
    LogicServices s;
    s.skills = t.skills;
    s.events = t.events;
    s.variables = t.rules ? t.rules->variables : nullptr;
    s.clock = t.clock;
    return s;
}

// The self and f parameters go unused: the unit and field held since construction are the ones
// acted on.
void ScriptedLogic::RunStep(BattleUnit& self, BattleField& f) {
    (void)self;
    (void)f;
    // Cleared first so that only a DefaultStep made during this runner step counts; a flag left
    // over from an earlier step would skip FinishState.
    defaultRan = false;
    runner.RunStep(*this, Services());
    // A step that did not hand the unit to its built-in behaviour still lets what is under way end.
    if (!defaultRan)
        unit.FinishState(field);
}

// Events fire through the same runner and services as steps, so nodes triggered here see the same
// unit interface.
void ScriptedLogic::Notify(BattleUnit& self, int32_t event) {
    (void)self;
    runner.Fire(event, *this, Services());
}

int32_t ScriptedLogic::Id() const {
    return unit.Id();
}

std::string ScriptedLogic::PersonName() const {
    return unit.Name();
}

std::string ScriptedLogic::ArmyName() const {
    const BattleParty* party = unit.Party();
    return party ? party->SideName() : std::string();
}

// The editor works on a copy of the unit's person, so reading a property cannot alter the unit.
// The result is false without rules, or when the property comes back empty.
bool ScriptedLogic::PersonProperty(const std::string& name, GameValue& out) const {
    const PasonRules* rules = field.Tables().rules;
    if (!rules)
        return false;
    Pason copy = unit.Person();
    out = PasonEditor(copy, *rules).Property(name);
    return !out.IsEmpty();
}

float ScriptedLogic::Hp() const {
    return unit.Current().hp;
}

float ScriptedLogic::MaxHp() const {
    return unit.Max().hp;
}

float ScriptedLogic::Mp() const {
    return unit.Current().mp;
}

float ScriptedLogic::MaxMp() const {
    return unit.Max().mp;
}

int32_t ScriptedLogic::State() const {
    return static_cast<int32_t>(unit.State());
}

// Outside the Skill state this is always empty. Inside it, the controller's own name wins, and the
// name last accepted by StartSkill fills in when the controller reports none.
std::string ScriptedLogic::SkillInUse() const {
    if (unit.State() != UnitState::Skill)
        return {};
    std::string inUse = unit.Attack().SkillInUse();
    return inUse.empty() ? skill : inUse;
}

bool ScriptedLogic::Busy() const {
    return unit.IsBusy();
}

float ScriptedLogic::Gauge() const {
    return unit.Gauge();
}

bool ScriptedLogic::Engaged() const {
    const BattleParty* party = unit.Party();
    return party && party->Mode() == Engagement::Engaged;
}

// Squared distance, so no square root is taken; on false (no target) `out` is left as it was.
bool ScriptedLogic::TargetDistanceSq(float& out) {
    const BattleUnit* target = unit.SeekTarget(field);
    if (!target)
        return false;
    const glm::vec2 d = target->Position() - unit.Position();
    out = glm::dot(d, d);
    return true;
}

bool ScriptedLogic::CanHitTarget() {
    const BattleUnit* target = unit.SeekTarget(field);
    return target && unit.Attack().CanHit(unit, *target);
}

// Setting the flag keeps RunStep from also calling FinishState after the built-in step has run.
void ScriptedLogic::DefaultStep() {
    defaultRan = true;
    unit.BuiltInStep(field);
}

void ScriptedLogic::Idle() {
    unit.Mover().Stop();
    unit.SetState(UnitState::Idle);
}

// The facing turns toward a target only when one is found, but the unit stops and enters Attack
// either way.
void ScriptedLogic::StartAttack() {
    if (BattleUnit* target = unit.SeekTarget(field)) {
        const glm::vec2 d = target->Position() - unit.Position();
        unit.SetFacing(DirectionToFacing(d.x, d.y, unit.Facing()));
    }
    unit.Mover().Stop();
    unit.SetState(UnitState::Attack);
}

bool ScriptedLogic::StartExtraAttack(int32_t weapon) {
    return unit.Attack().StartExtraAttack(unit, field, weapon);
}

// `skill` changes only when the controller accepts the start, so a refused skill leaves the
// previous name in place.
bool ScriptedLogic::StartSkill(const std::string& name) {
    if (!unit.Attack().StartSkill(unit, field, name))
        return false;
    skill = name;
    return true;
}

void ScriptedLogic::Rest() {
    unit.Mover().Stop();
    unit.SetState(UnitState::Rest);
}

// The death effect takes the selfbomb ability's power; the unit is then set to Idle.
void ScriptedLogic::SelfDestruct() {
    field.Effects().StartDeath(unit, unit.Abilities().selfbomb.pow);
    unit.SetState(UnitState::Idle);
}

// The factory captures `field` and `cache` by reference, so both must outlive the field's use of
// it. A null return (no rules, no logic name, no file, or a file without logic) builds nothing for
// that unit.
void InstallUnitLogic(BattleField& field, LogicCache& cache) {
    field.SetLogicMaker([&field, &cache](BattleUnit& unit) -> std::unique_ptr<UnitLogic> {
        const PasonRules* rules = field.Tables().rules;
        if (!rules)
            return nullptr;
        Pason copy = unit.Person();
        const std::string name = PasonEditor(copy, *rules).LogicOf();
        Ref<LogicFile> file = name.empty() ? nullptr : cache.Get(name);
        if (!file || !file->HasLogic())
            return nullptr;
        auto logic = std::make_unique<ScriptedLogic>(unit, field);
        logic->Logic().Attach(*file);
        return logic;
    });
}

} // namespace banneret
