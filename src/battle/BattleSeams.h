#pragma once
// The parts of a battle unit that other subsystems fill in: the ground it stands on, the mover that
// walks it, the attack controller that strikes for it, its logic script and the effect layer of the
// field. Each has a plain implementation here; route search, tactics, attacks with damage rules,
// logic scripts and visible effects replace them through BattleSeams without touching the loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Math.h"
#include "core/RefCounted.h"
#include "core/Result.h"

namespace banneret {

class AttackObject;
class BattleField;
class CameraDevice;
class BattleUnit;

// The ground of the battle: its height and whether a point may be stood on.
class BattleGround {
public:
    virtual ~BattleGround() = default;
    virtual float HeightAt(float x, float y) const = 0;
    virtual bool IsFree(float x, float y) const = 0;
};

// Walks one unit: a goal (a move order, the formation place, an attack point, a retreat) and the
// knock-back of hits.
class UnitMover {
public:
    virtual ~UnitMover() = default;
    // The unit and field the mover serves, once, before the unit is placed.
    virtual void Attach(BattleUnit& unit, BattleField& field) {
        (void)unit;
        (void)field;
    }
    // The unit's place in its party: the party's position, the slot offset (already in world units,
    // turned by `dir`) and the party's direction in half-turns.
    virtual void SetPlace(glm::vec2 partyPos, glm::vec2 offset, float dir) = 0;
    virtual glm::vec2 PlaceOffset() const = 0;
    virtual void MoveTo(glm::vec2 goal) = 0;
    virtual bool HasRoute() const = 0;
    virtual void Stop() = 0;
    // Pushes the unit `distance` along `direction` (a unit vector) over the next steps.
    virtual void Knock(glm::vec2 direction, float distance) = 0;
    // One 20 ms step of walking.
    virtual void Step(BattleUnit& unit, BattleField& field) = 0;
    // Whether the ground under the unit hides it from the other sides' searches.
    virtual bool OnUnradar() const { return false; }
    // Whether the unit may be put at p (no object there, ground its move type crosses).
    virtual bool CanStand(glm::vec2 p) {
        (void)p;
        return true;
    }
};

// Chooses and performs a unit's attacks.
class AttackController {
public:
    virtual ~AttackController() = default;
    // Whether an attack can reach `target` from where the unit stands.
    virtual bool CanHit(const BattleUnit& self, const BattleUnit& target) const = 0;
    // Whether the unit has any attack it can use now.
    virtual bool HasUsableAttack(const BattleUnit& self) const = 0;
    // How far from the target's centre the unit stands to attack it.
    virtual float Reach(const BattleUnit& self, const BattleUnit& target) const = 0;
    // Attacks of this unit still in flight.
    virtual bool Pending() const = 0;
    // The attack animation has ended: the attack goes off once.
    virtual void Release(BattleUnit& self, BattleField& field) = 0;
    virtual void Stop() = 0;
    // Starts the active skill `name` (state 5); false when it cannot be used now.
    virtual bool StartSkill(BattleUnit& self, BattleField& field, const std::string& name) = 0;
    // The unit was refreshed (its equipment, level or skills may have changed).
    virtual void Refresh(BattleUnit& self, BattleField& field) {
        (void)self;
        (void)field;
    }
    // One step of the attack state, `elapsedMs` into it, before the attack goes off.
    virtual void Swing(BattleUnit& self, BattleField& field, float elapsedMs) {
        (void)self;
        (void)field;
        (void)elapsedMs;
    }
    // The skill the unit is using now, "" when none.
    virtual std::string SkillInUse() const { return {}; }
    // Whether the unit has used the active skill `skillId` in this battle.
    virtual bool SkillUsed(int32_t skillId) const {
        (void)skillId;
        return false;
    }
    // Whether the unit still has an active skill it has not used in this battle.
    virtual bool SkillsLeft(const BattleUnit& self) const {
        (void)self;
        return false;
    }
    // The mp the active skill `skillId` costs the unit now; below 0 when the skill has nothing to fire.
    virtual float SkillCost(const BattleUnit& self, const BattleField& field, int32_t skillId) const {
        (void)self;
        (void)field;
        (void)skillId;
        return -1;
    }
    // Starts an attack at once (state 2) on the unit's target with the weapon `itemId` in place of a
    // chosen attack; false when it cannot be used now (an unknown item, too little MP, the target out
    // of its reach). After that attack the unit chooses its own again.
    virtual bool StartExtraAttack(BattleUnit& self, BattleField& field, int32_t itemId) {
        (void)self;
        (void)field;
        (void)itemId;
        return false;
    }
};

// A logic script attached to a unit: it runs in place of the built-in behaviour.
class UnitLogic {
public:
    // The unit's events, by the numbers logic triggers use.
    enum Event : int32_t {
        Died = 1,
        LevelUp = 2,
        Revived = 3,
        Potion = 4,
        Avoided = 5,
        Countered = 6,
        AntiMagic = 7
    };
    virtual ~UnitLogic() = default;
    virtual void RunStep(BattleUnit& unit, BattleField& field) = 0;
    virtual void Notify(BattleUnit& unit, int32_t event) = 0;
};

// The attack objects and floating numbers of the field.
class EffectLayer {
public:
    virtual ~EffectLayer() = default;
    virtual void Update(BattleField& field) = 0;
    virtual void Clear() = 0;
    // The death effect of a unit, with its "selfbomb" strength (0: none).
    virtual void StartDeath(BattleUnit& unit, float selfbomb) = 0;
    // Takes an attack object in flight and steps it every 20 ms until it has finished.
    virtual void Launch(const Ref<AttackObject>& object) = 0;
    // A floating number at a unit: type 0 hp lost, 1 hp gained, 2 mp lost, 3 mp gained. A layer that
    // draws nothing ignores the numbers, misses, texts and heal effects.
    virtual void ShowNumber(const BattleUnit& unit, int64_t value, int32_t type, bool flag = false) {
        (void)unit;
        (void)value;
        (void)type;
        (void)flag;
    }
    virtual void ShowMiss(const BattleUnit& unit) { (void)unit; }
    // A word over a unit ("levup").
    virtual void ShowText(const BattleUnit& unit, const std::string& text) {
        (void)unit;
        (void)text;
    }
    virtual void StartHeal(const BattleUnit& unit) { (void)unit; }
    // Draws the layer over the units (S_FALSE: nothing to draw).
    virtual Result Draw(CameraDevice& device) {
        (void)device;
        return S_FALSE;
    }
};

// What makes the replaceable parts of each unit and the field's effect layer. Empty functions use
// the plain parts: a mover that walks straight, a strike at weapon reach, no logic script, no effects.
struct BattleSeams {
    std::function<std::unique_ptr<UnitMover>()> mover;
    std::function<std::unique_ptr<AttackController>()> attack;
    std::function<std::unique_ptr<UnitLogic>(BattleUnit&)> logic;
    std::function<std::unique_ptr<EffectLayer>()> effects;
};

} // namespace banneret
