#pragma once
// The motions of attack objects: the fifteen generic kinds that "Ex" definitions name, and the
// built-in attacks, each a class of its own over one of those motions with its own numbers, look and
// sound (a KindProfile). The shared machinery lives in KindObject: straight flight, follow-ups, the
// memory of units already struck, interval timers and lifetimes counted in steps.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "battle/AttackObject.h"

namespace banneret {

enum class Motion : int32_t {
    Straight,
    Arrow,
    Burst,
    Homing,
    Spread,
    Field,
    Mow,
    Liner,
    Circle,
    RndHit,
    AllHit,
    Around,
    Bit,
    Chain,
    MemHit,
    // Motions of built-in attacks only.
    Drop,     // straight down from above the target
    Wobble,   // straight, swaying from side to side
    Zigzag,   // straight, jumping sideways at random
    Triangle, // three follow-ups at the corners of a triangle round the target
    Lottery,  // fires one of a few built-in attacks, chosen at random
    Genocide, // every unit of the other sides, at once
};

// How the objects of one attack move, strike and look.
struct KindProfile {
    Motion motion = Motion::Straight;
    float speed = AttackObject::BuiltInSpeed; // per 20 ms step
    float range = AttackObject::BuiltInRange; // hit radius; the largest radius of the growing kinds
    float knock = AttackObject::BuiltInKnock;
    float stun = AttackObject::BuiltInStun;
    float stunPerPower = 0; // above 0: the stun is (power + 1) x this x 0.5
    float powerFactor = 1;
    bool magic = false;
    bool allSides = false;
    bool fromCentre = false; // a straight flight strikes once per unit, knocking away from the centre
    bool atTarget = false;   // a growing kind grows at the target point instead of the start
    bool darkSubs = false;   // six dark sub-objects fly out of the impact
    bool heal = false;       // a field heals its owner's side instead of striking
    bool builtIn = false;    // the power is 1 when the action gives none
    std::string look, sound, follow;
    float followRange = 0;
    std::string ex;
    int32_t count = 0;
    float shake = 0;     // the interval of "rndhit" and "chain"
    float blastMax = -1; // "burst": the largest blast distance (below 0: the hit radius)
    int32_t homingSteps = 75;
    float steer = 0.1f;
    float size = 0; // drawn height in world units (0: from the hit radius)
    uint32_t argb = 0xFFFFFFFF;
};

// The profile of a definition.
KindProfile ProfileOf(const AttackDef& def);
// The class of a built-in attack; false for a name with a class elsewhere (the recovering ones).
bool BuiltInProfile(std::string_view name, KindProfile& out);
// The object of a built-in growing attack (a maker without a definition) that grows up to `range`
// instead of its own largest radius; a range that is not above 0 keeps the attack's own. Null when the
// maker names no built-in attack.
Ref<AttackObject> CreateGrowingObject(const AttackMaker& maker, float range);

// The timer of the interval kinds, in ms since the last tick: a step ticks when the timer has reached
// the interval (which is then taken off) and adds its 20 ms. It starts full, so the first step ticks,
// and an interval of 200 ms ticks every tenth step. An interval below 1 ms counts as 1 ms, and a step
// ticks at most once.
class IntervalTimer {
public:
    explicit IntervalTimer(float intervalMs = 1000);
    bool Advance();
    float Interval() const { return interval; }

private:
    float interval;
    float timer;
};

// An attack object with a profile: the straight flight and what every kind shares.
class KindObject : public AttackObject {
public:
    KindObject(const AttackMaker& maker, const KindProfile& profile);

    bool Start(BattleUnit& owner, BattleField& field) override;
    bool Launch(BattleUnit& owner, glm::vec3 from, glm::vec3 to) override;
    bool Step(BattleField& field) override;
    void Sprites(std::vector<EffectSprite>& out) const override;
    const KindProfile& Profile() const { return profile; }
    // The units this object has struck and still remembers.
    const std::vector<int32_t>& Struck() const { return struck; }

protected:
    void Strike(BattleField& field) override;
    float Power() const;
    float StunAmount() const;
    bool OwnerDown() const;
    // The units in the hit area around `at` with radius `r`, on the sides this object strikes.
    void Area(BattleField& field, glm::vec3 at, float r, std::vector<BattleUnit*>& out) const;
    // Damage with this object's power and stun.
    void Damage(BattleField& field, BattleUnit& unit, glm::vec2 knockBack);
    // Strikes `unit` from `centre`: the follow-up flies at it when there is one, else it takes the
    // damage.
    void StrikeUnit(BattleField& field, BattleUnit& unit, glm::vec3 centre, glm::vec2 knockBack);
    // The knock-back from `centre` toward `unit`.
    glm::vec2 AwayFrom(glm::vec3 centre, const BattleUnit& unit) const;
    // True the first time a unit is met (the object then remembers it).
    bool Once(const BattleUnit& unit);
    void ForgetFirst();
    void End() { finished = true; }
    void HandOver(BattleField& field, const Ref<AttackObject>& object);

    KindProfile profile;
    glm::vec3 launchPoint{0, 0, 0};
    std::vector<int32_t> struck;
};

glm::vec3 ChestOf(const BattleUnit& unit);

} // namespace banneret
