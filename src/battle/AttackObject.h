#pragma once
// An attack in flight: made by an attack maker, launched from its owner toward a point, stepped by
// the effect layer every 20 ms, and striking the units in its hit area when it arrives. This class
// flies straight; the kinds with a flight of their own derive from it (AttackKinds.h).
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/RefCounted.h"

namespace banneret {

class AttackMaker;
class BattleField;
class BattleUnit;
struct AttackDef;

// One picture of an attack object: the plane `look` of the effect planes at a world point, `size`
// world units tall, turned by `turn` half-turns in the picture plane, tinted by `argb`. A picture
// with a `heading` is turned so that its top points along the heading as the camera sees it.
struct EffectSprite {
    const std::string* look = nullptr;
    glm::vec3 at{0, 0, 0};
    glm::vec3 heading{0, 0, 0};
    float size = 16;
    float turn = 0;
    uint32_t argb = 0xFFFFFFFF;
};

// One model of an attack object: the poly model `look` at a world point, its nose (the model's -y)
// pointed along `heading`, or, without a heading, turned by `turn` half-turns about the vertical;
// scaled by `scale` (the growing and sweeping kinds draw a model of radius 1 at their radius).
struct EffectModel {
    const std::string* look = nullptr;
    glm::vec3 at{0, 0, 0};
    glm::vec3 heading{0, 0, 0};
    float turn = 0;
    float scale = 1;
};

// Power, reach and count of one attack: from the unit's attack entry or its skill.
struct AttackAction {
    float power = 1;
    float reach = 0;
    int32_t count = 1;
};

class AttackObject : public RefCounted {
public:
    // Defaults of the built-in attacks.
    static constexpr float BuiltInSpeed = 9.0f; // per step
    static constexpr float BuiltInRange = 8.0f;
    static constexpr float BuiltInKnock = 2.0f;
    static constexpr float BuiltInStun = 750.0f;

    explicit AttackObject(const AttackMaker& maker);
    ~AttackObject() override;

    void SetAction(const AttackAction& a) { action = a; }
    // From the owner's chest point toward the target's chest point.
    virtual bool StartAt(BattleUnit& owner, const BattleUnit& target);
    // At the owner's own position (skills of the built-in attacks; a generic kind aims at the owner's
    // target, or at the owner itself when it has none).
    virtual bool Start(BattleUnit& owner, BattleField& field);
    // Flight from `from` to `to`: velocity = the direction times the speed, steps = distance / speed
    // + 1 (a launch of no length strikes at the next step).
    virtual bool Launch(BattleUnit& owner, glm::vec3 from, glm::vec3 to);
    // One 20 ms step; false when the object has finished.
    virtual bool Step(BattleField& field);
    bool Finished() const { return finished; }
    // Ends the object without a strike and lets its owner go (the battle is cleared).
    void Abandon();

    const std::string& Name() const;
    glm::vec3 Position() const { return position; }
    glm::vec3 TargetPoint() const { return targetPoint; }
    glm::vec3 Velocity() const { return velocity; }
    int32_t StepsLeft() const { return steps; }
    float Radius() const { return radius; }
    bool Magic() const { return magic; }
    bool AllSides() const { return allSides; }
    const AttackAction& Action() const { return action; }
    BattleUnit* Owner() const { return owner.Get(); }
    // The plane the object is drawn with ("" draws nothing).
    const std::string& Look() const { return look; }
    // Appends the pictures of the object (by default its look at its position).
    virtual void Sprites(std::vector<EffectSprite>& out) const;
    // Appends the models of the object, when its look is a poly model (by default one model of
    // its own size for each of its pictures, pointed along the picture's heading).
    virtual void Models(std::vector<EffectModel>& out) const;

protected:
    // The units in the area take their damage (or the follow-up fires).
    virtual void Strike(BattleField& field);
    // Fires the follow-up from `from` toward `to` as an attack of `by` (default: the owner); true
    // when the new object was handed to the effect layer.
    bool FireFollowUp(BattleField& field, glm::vec3 from, glm::vec3 to, BattleUnit* by = nullptr);
    bool HasFollowUp() const { return !followName.empty(); }

    const AttackMaker& maker;
    const AttackDef* def; // null for a built-in attack
    Ref<BattleUnit> owner;
    AttackAction action;
    glm::vec3 position{0, 0, 0};
    glm::vec3 targetPoint{0, 0, 0};
    glm::vec3 velocity{0, 0, 0};
    glm::vec2 knockVector{0, 0};
    int32_t steps = 0;
    float speed = BuiltInSpeed;
    float radius = BuiltInRange;
    float knock = BuiltInKnock;
    float stun = BuiltInStun;
    bool magic = false;
    bool allSides = false;
    bool finished = false;
    bool launched = false;
    std::string look;       // the plane drawn
    std::string followName; // the follow-up's maker ("" none)
    float followRange = 0;  // and its range
};

// Makes the object of a maker (the kind chosen by its name or definition).
Ref<AttackObject> CreateAttackObject(const AttackMaker& maker);
// The kinds with a motion of their own (AttackKinds.cpp); null for the plain straight flight.
Ref<AttackObject> CreateKindObject(const AttackMaker& maker);

// The attack objects in flight: stepped over a snapshot, so a strike may launch further objects.
class AttackFlights {
public:
    void Add(const Ref<AttackObject>& object);
    void Step(BattleField& field);
    // Abandons every object.
    void Clear();
    size_t Count() const { return objects.size(); }
    const std::vector<Ref<AttackObject>>& Objects() const { return objects; }

private:
    std::vector<Ref<AttackObject>> objects;
};

} // namespace banneret
