#pragma once
// One fighter of a battle, made from a person record. A unit runs a small state machine advanced in
// 20 ms steps; its mover, attack controller and logic script are replaceable parts (BattleSeams.h).
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "battle/BattleSeams.h"
#include "battle/UnitGrid.h"
#include "core/RefCounted.h"
#include "game/AbilitySet.h"
#include "game/JobDef.h"
#include "game/Pason.h"
#include "game/SkillSet.h"
#include "game/StatBlock.h"
#include "ui/Speaker.h"
#include "ui/StatusSubject.h"

namespace banneret {

class BattleParty;
struct ItemDef;

enum class UnitState : int32_t {
    Idle = 0,
    Ready = 1,
    Attack = 2,
    Move = 3,
    Hit = 4,
    Skill = 5,
    Rest = 6,
    Dead = 7
};

// Engagement modes of parties and their units.
enum class Engagement : int32_t { Free = 0, Route = 1, Kept = 2, Engaged = 3 };

class BattleUnit final : public Speaker, public StatusSubject {
public:
    static constexpr float GaugeFull = 80000.0f;
    static constexpr float HitShowTime = 20000.0f; // ms an hp bar stays after a hit
    static constexpr float DefaultRadius = 16.0f;  // without a sprite
    static constexpr float DefaultHeight = 48.0f;

    BattleUnit(int32_t id, const Pason& person, BattleParty* party, const SkillRegistry& skillRegistry);
    ~BattleUnit() override;

    // Rebuilds the parameters from the person record: definitions, skills, abilities, the leader
    // bonus and the maximum parameters; the current parameters become the maximum.
    void Refresh(BattleField& field);
    // One step.
    void Update(BattleField& field);
    // A hit of `damage` with a knock-back of `knock` along `direction`; true when the unit died.
    bool TakeHit(BattleField& field, float damage, float knock, glm::vec2 direction);
    void Heal(float hp);
    void AddMp(float delta);
    void SetState(UnitState s, bool resetTime = true);
    void SetEngagement(Engagement mode) { engagement = mode; }
    // The leader decides its party's engagement from the distance of the nearest enemy.
    void CheckEngagement(BattleField& field);
    // Leaves the battle without falling (escape): the unit is removed at the end of the step.
    void Withdraw();

    // Speaker
    glm::vec3 FocusPoint() const override { return {pos.x, pos.y, z}; }
    bool ScreenPoint(float& sx, float& sy) const override;

    // StatusSubject
    const Pason& StatusPerson() const override { return person; }
    StatBlock StatusCurrent() const override { return param; }
    StatBlock StatusMax() const override { return maxParam; }
    StatBlock StatusLeaderBonus() const override { return leaderBonus; }
    glm::vec3 StatusFocusPoint() const override { return FocusPoint(); }
    // The pose of its state (or the action an event plays), at its state time, fitted into `cell`.
    Result DrawStatusFigure(Canvas& canvas, CharaCache& charas, const Rect& cell) const override;

    int32_t Id() const { return id; }
    const Pason& Person() const { return person; }
    // The person record the battle changes (experience, levels, kills); written back after it.
    Pason& EditPerson() { return person; }
    std::string Name() const { return person.Name(); }
    BattleParty* Party() const { return party.Get(); }
    int32_t Side() const { return grid.side; }
    bool IsLeader() const;
    bool IsUser() const { return user; }
    const StatBlock& Max() const { return maxParam; }
    const StatBlock& Current() const { return param; }
    StatBlock& CurrentForTest() { return param; }
    AbilitySet& Abilities() { return abilities; }
    const AbilitySet& Abilities() const { return abilities; }
    const SkillSet& Skills() const { return skills; }
    BattleBehaviour Behaviour() const { return behaviour; }
    void SetBehaviour(BattleBehaviour b) { behaviour = b; }
    glm::vec2 Position() const { return pos; }
    float Z() const { return z; }
    // Moves the unit; the field's grid follows.
    void SetPosition(BattleField& field, glm::vec2 p);
    float Facing() const { return facing; }
    void SetFacing(float halfTurns);
    float Radius() const { return radius; }
    float Height() const { return height; }
    void SetBody(float r, float h);
    float WeaponLen() const { return weaponLen; }
    // The character sprite's name (the person's, else its job's battle sprite).
    const std::string& SpriteName() const { return sprite; }
    UnitState State() const { return state; }
    UnitState PreviousState() const { return previousState; }
    float StateTime() const { return stateTime; }
    Engagement Mode() const { return engagement; }
    float Gauge() const { return gauge; }
    void SetGauge(float g) { gauge = g; }
    float StunTime() const { return stunTime; }
    float HitTimer() const { return hitTimer; }
    int32_t Combo() const { return combo; }
    int32_t LevelUps() const { return levelUps; }
    void CountLevelUp() { ++levelUps; }
    // The damage factor of the ground under the unit (kept by its mover; 1 on ordinary ground).
    float TerrainDamage() const { return terrainDamage; }
    void SetTerrainDamage(float factor) {
        terrainDamage = std::isfinite(factor) && factor >= 0 ? factor : 1.0f;
    }
    // How long a unit that shot or struck from hiding ground stays seen by the searches of its foes:
    // longer than a gauge takes to fill, so one that keeps shooting stays in sight.
    static constexpr double RevealMs = 5000.0;
    // The unit gives itself away (it let an attack go) at battle time `now`.
    void GiveAway(double now) { revealedUntil = now + RevealMs; }
    // Whether it is still seen at battle time `now` after giving itself away, wherever it stands.
    bool Revealed(double now) const { return now < revealedUntil; }
    float EscapeHp() const { return escapeHp; }
    bool Removed() const { return removed; }
    bool Alive() const { return param.hp > 0 && !removed; }
    int32_t RevivesLeft() const { return revivesLeft; }
    // An action an event plays on the unit (an id of the sprites' action table) at animation time
    // `ms`: drawn in place of the pose of its state until the unit changes state. 0: none.
    void PlayAction(int32_t actionId, float ms) {
        playedAction = actionId > 0 ? actionId : 0;
        playedTime = std::isfinite(ms) ? ms : 0.0f;
    }
    int32_t PlayedAction() const { return playedAction; }
    float PlayedTime() const { return playedTime; }
    // The length of the animation of a state in ms (0: none, the state's animation ends at once).
    void SetAnimationLength(UnitState s, float ms) { animation[static_cast<int32_t>(s)] = ms; }

    UnitMover& Mover() { return *mover; }
    AttackController& Attack() { return *attack; }
    const AttackController& Attack() const { return *attack; }
    UnitLogic* Logic() { return logic.get(); }
    void SetLogic(std::unique_ptr<UnitLogic> l) { logic = std::move(l); }
    void SetMover(std::unique_ptr<UnitMover> m) { mover = std::move(m); }
    void SetAttack(std::unique_ptr<AttackController> a) { attack = std::move(a); }

    // Steps between two searches for the nearest enemy; a target that falls or leaves is replaced at
    // once.
    static constexpr int64_t TargetRefreshSteps = 5;
    // The nearest living enemy as this unit knows it: searched again every few steps (each unit on
    // its own turn) and whenever the known one is gone. Null when there is none.
    BattleUnit* SeekTarget(BattleField& field);
    // The target last sought (may have fallen since).
    BattleUnit* Target() const { return target.Get(); }
    // Forgets the target (the unit leaves the battle, or the battle ends).
    void ClearTarget() { target = nullptr; }
    GridItem& GridEntry() { return grid; }
    const GridItem& GridEntry() const { return grid; }
    // The party link is dropped when the field lets the party go.
    void DetachParty();
    // The built-in behaviour of one step: the engaged handler while the party is engaged, else the
    // state handler (a logic script calls it for its "Default").
    void BuiltInStep(BattleField& field);
    // Carries on what a state already under way does (an attack going off, a walk, a stun, a rest,
    // a fall) without starting anything new: a step of a logic script that left the unit alone.
    void FinishState(BattleField& field);
    // Hit, using a skill, dead, attacking, or attacks still in flight.
    bool IsBusy() const { return Busy(); }

private:
    friend class BattleField;
    bool AnimationDone() const;
    void Upkeep(BattleField& field);
    void PushOut(BattleField& field);
    void EngagedHandler(BattleField& field);
    void StateHandler(BattleField& field);
    void FollowPlace(BattleField& field);
    void Retreat(BattleField& field, const BattleUnit& from);
    bool DeathCheck(BattleField& field);
    bool Busy() const;
    void FaceTo(glm::vec2 point);

    int32_t id;
    Pason person;
    Ref<BattleParty> party;
    bool user = false;
    const JobDef* job = nullptr;
    SkillSet skills;
    AbilitySet abilities;
    StatBlock maxParam;
    StatBlock param;
    StatBlock leaderBonus; // the part of maxParam its leader gives
    BattleBehaviour behaviour = BattleBehaviour::Normal;
    GridItem grid;
    glm::vec2 pos{0, 0};
    float z = 0;
    float facing = 0;
    float hover = 0;
    float radius = DefaultRadius;
    float height = DefaultHeight;
    float weaponLen = 24;
    double revealedUntil = -1; // battle time
    std::string sprite;
    UnitState state = UnitState::Idle;
    UnitState previousState = UnitState::Idle;
    float stateTime = 0;
    Engagement engagement = Engagement::Free;
    float gauge = 0;
    float stunTime = 0;
    float hitTimer = 0;
    int32_t combo = 0;
    int32_t levelUps = 0;
    float terrainDamage = 1.0f;
    float escapeHp = 0;
    bool removed = false;
    bool released = false; // the attack of the current attack state went off
    int32_t revivesLeft = 0;
    int32_t rushLeft = 0;
    float animation[8] = {};
    int32_t playedAction = 0;
    float playedTime = 0;
    Ref<BattleUnit> target;
    int64_t targetStep = -1000; // the step of the last search
    std::unique_ptr<UnitMover> mover;
    std::unique_ptr<AttackController> attack;
    std::unique_ptr<UnitLogic> logic;
};

} // namespace banneret
