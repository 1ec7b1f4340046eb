/*
 * Creates and flies attack objects. CreateAttackObject picks a recovering built-in by name, then a
 * kind from CreateKindObject, and otherwise the plain straight flight. A launch sets a velocity
 * and a step count toward a target point. Each Step moves the object by its velocity, lands it on
 * the target point at the last step, and then strikes: it either fires the follow-up named by its
 * definition or hits the units around its position. AttackFlights holds the objects in flight,
 * steps them over a copy of its list, and afterwards drops and abandons the finished ones.
 */
#include "battle/AttackObject.h"

#include <algorithm>
#include <cmath>

#include "battle/AttackRegistry.h"
#include "battle/BattleField.h"
#include "battle/BattleUnit.h"
#include "battle/Interaction.h"
#include "game/SoundSink.h"

namespace banneret {

namespace {

// The point halfway up the unit's height above its ground z. Every launch in this file uses it as
// both the start point and the aim point.
glm::vec3 Chest(const BattleUnit& unit) {
    return {unit.Position().x, unit.Position().y, unit.Z() + unit.Height() * 0.5f};
}

// The recovering built-ins: they act on their first step around their position and end.
class RecoverObject final : public AttackObject {
public:
    enum class What { Hp, Mp, Both, MpDown };
    RecoverObject(const AttackMaker& maker, What what) : AttackObject(maker), what(what) {}

    // Acts only once. finished is set before anything else, so a later call returns false at once,
    // even when the owner was gone and nothing happened.
    bool Step(BattleField& field) override {
        if (finished)
            return false;
        finished = true;
        BattleUnit* self = owner.Get();
        if (!self)
            return false;
        std::vector<BattleUnit*> units;
        // MP drain searches the owner's enemies; the three heals search its friends. A negative
        // reach is clamped to 0.
        const AreaSides sides = what == What::MpDown ? AreaSides::Enemies : AreaSides::Friends;
        HitArea(field, position, std::max(0.0f, action.reach), self->Side(), sides, units);
        if (what == What::MpDown)
            PlayGameSound("down");
        for (BattleUnit* unit : units) {
            // The unit is passed as both sides of the interaction.
            Interaction own(field, *unit, *unit);
            switch (what) {
            case What::Hp:
                own.HealHp(action.power);
                break;
            case What::Mp:
                own.HealMp(action.power);
                break;
            case What::Both:
                own.HealBoth(action.power);
                break;
            case What::MpDown:
                Interaction::DrainMp(field, *unit, action.power);
                break;
            }
        }
        return false;
    }

private:
    What what;
};

} // namespace

// Copies the definition's values over the built-in defaults, so a built-in maker (null def) keeps
// BuiltInSpeed, BuiltInRange, BuiltInKnock and BuiltInStun. A def speed of 0 or less, or NaN,
// falls back to AttackDef::DefaultStepSpeed, which keeps speed above 0 for the division in Launch.
AttackObject::AttackObject(const AttackMaker& m) : maker(m), def(m.Def()) {
    if (def) {
        speed = def->speed > 0 ? def->speed : AttackDef::DefaultStepSpeed;
        radius = def->range;
        knock = def->knock;
        stun = def->shake;
        magic = def->mag;
        allSides = def->failhit;
        look = def->poly;
        if (def->follow) {
            followName = def->follow->name;
            followRange = def->follow->range;
        }
    }
}

// Nothing is drawn before launch or after finishing. The size is the diameter, with a floor of 8:
// radius 3 gives 8, and radius 24 gives 48.
void AttackObject::Sprites(std::vector<EffectSprite>& out) const {
    if (look.empty() || !launched || finished)
        return;
    EffectSprite s;
    s.look = &look;
    s.at = position;
    s.size = std::max(8.0f, radius * 2.0f);
    out.push_back(s);
}

// Each picture becomes one model at scale 1 with the same look, point, heading and turn, so an
// overridden Sprites also shapes the models.
void AttackObject::Models(std::vector<EffectModel>& out) const {
    std::vector<EffectSprite> sprites;
    Sprites(sprites);
    for (const EffectSprite& s : sprites)
        out.push_back({s.look, s.at, s.heading, s.turn, 1.0f});
}

AttackObject::~AttackObject() = default;

const std::string& AttackObject::Name() const {
    return maker.Name();
}

bool AttackObject::StartAt(BattleUnit& self, const BattleUnit& target) {
    return Launch(self, Chest(self), Chest(target));
}

// Without a definition, the object launches from and to the owner's own chest, so it takes a
// single step and strikes at the owner. Otherwise it aims at the unit SeekTarget returns, or at
// the owner when that is null.
bool AttackObject::Start(BattleUnit& self, BattleField& field) {
    if (!def)
        return Launch(self, Chest(self), Chest(self));
    const BattleUnit* target = self.SeekTarget(field);
    return Launch(self, Chest(self), target ? Chest(*target) : Chest(self));
}

// Non-finite points are refused before any member is changed.
bool AttackObject::Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) {
    if (!IsFinite(from) || !IsFinite(to))
        return false;
    owner = Ref<BattleUnit>(&self);
    position = from;
    targetPoint = to;
    const glm::vec3 way = to - from;
    const float distance = glm::length(way);
    const glm::vec3 direction = SafeNormalize(way);
    velocity = direction * speed;
    // speed is above 0: a launch of no length takes one step.
    steps = static_cast<int32_t>(std::min(distance / speed, 1e6f)) + 1;
    // The knock-back is horizontal only: the xy part of the way, normalised, times knock.
    knockVector = SafeNormalize(glm::vec2(way.x, way.y)) * knock;
    launched = true;
    if (def && !def->wave.empty())
        PlayGameSound(def->wave);
    return true;
}

bool AttackObject::Step(BattleField& field) {
    if (finished || !launched)
        return false;
    // The object moves by velocity while more than one step is left and snaps to targetPoint on
    // the last one. With the 4 steps above, it makes three moves of 9 (27 units) and then the snap
    // covers the rest.
    if (steps > 1)
        position += velocity;
    else
        position = targetPoint;
    if (--steps > 0)
        return true;
    finished = true;
    Strike(field);
    return false;
}

// Clearing owner drops the unit reference. A Strike afterwards returns at once because Owner() is
// null.
void AttackObject::Abandon() {
    finished = true;
    owner = nullptr;
}

// The follow-up keeps this object's action. It takes followRange as its reach when that range
// exceeds AttackDef::DefaultRange or the current reach is not above 0. It returns false without
// firing when there is no follow-up name, no shooter, no registry or maker, or when the launch
// fails.
bool AttackObject::FireFollowUp(BattleField& field, glm::vec3 from, glm::vec3 to, BattleUnit* by) {
    BattleUnit* shooter = by ? by : owner.Get();
    if (followName.empty() || !shooter)
        return false;
    const AttackRegistry* registry = field.Tables().attacks;
    const AttackMaker* next = registry ? registry->Maker(followName) : nullptr;
    if (!next)
        return false;
    Ref<AttackObject> object = CreateAttackObject(*next);
    AttackAction a = action;
    if (followRange > AttackDef::DefaultRange || !(a.reach > 0))
        a.reach = followRange;
    object->SetAction(a);
    if (!object->Launch(*shooter, from, to))
        return false;
    field.Effects().Launch(object);
    return true;
}

void AttackObject::Strike(BattleField& field) {
    BattleUnit* self = owner.Get();
    if (!self)
        return;
    // A follow-up replaces the hit: once one is launched from the landing point toward the target
    // point, this object damages no units itself.
    if (FireFollowUp(field, position, targetPoint))
        return;
    std::vector<BattleUnit*> units;
    // allSides widens the search from the owner's enemies to every side.
    HitArea(field, position, radius, self->Side(), allSides ? AreaSides::All : AreaSides::Enemies, units);
    for (BattleUnit* unit : units) {
        Interaction hit(field, *self, *unit);
        if (magic)
            hit.Magic(action.power, stun, knockVector);
        else
            hit.Physical(action.power, stun, knockVector);
    }
}

// Only built-in makers with the four recovering names get a RecoverObject. A definition with such
// a name goes on to the kinds.
Ref<AttackObject> CreateAttackObject(const AttackMaker& maker) {
    if (maker.BuiltIn()) {
        const std::string& name = maker.Name();
        if (name == "h_recover")
            return MakeRef<RecoverObject>(maker, RecoverObject::What::Hp);
        if (name == "m_recover")
            return MakeRef<RecoverObject>(maker, RecoverObject::What::Mp);
        if (name == "f_recover")
            return MakeRef<RecoverObject>(maker, RecoverObject::What::Both);
        if (name == "mdown")
            return MakeRef<RecoverObject>(maker, RecoverObject::What::MpDown);
    }
    if (Ref<AttackObject> kind = CreateKindObject(maker))
        return kind;
    return MakeRef<AttackObject>(maker);
}

void AttackFlights::Add(const Ref<AttackObject>& object) {
    if (object)
        objects.push_back(object);
}

void AttackFlights::Clear() {
    // Swapping first leaves objects empty before any Abandon runs.
    std::vector<Ref<AttackObject>> gone;
    gone.swap(objects);
    for (const Ref<AttackObject>& object : gone)
        object->Abandon();
}

void AttackFlights::Step(BattleField& field) {
    if (objects.empty())
        return;
    // Objects appended while the copy is walked are not in it, so they wait for the next call.
    const std::vector<Ref<AttackObject>> snapshot = objects;
    for (const Ref<AttackObject>& object : snapshot)
        object->Step(field);
    // A finished object lets its owner go (the owner's controller may still hold the object).
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const Ref<AttackObject>& o) {
                                     if (!o->Finished())
                                         return false;
                                     o->Abandon();
                                     return true;
                                 }),
                  objects.end());
}

} // namespace banneret
