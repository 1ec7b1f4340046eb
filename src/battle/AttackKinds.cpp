/*
 * Builds and runs the battle's attack objects by motion. ProfileOf turns a definition's type
 * string and numbers into a KindProfile, and built-ins get theirs from BuiltInProfile; Make then
 * picks the KindObject subclass for the profile's motion. Each object is launched once and then
 * stepped, each step counted as StepMs, until Step returns false. Subclasses override Launch to
 * set the path and Step to move and find units; they hit through Damage, StrikeUnit or
 * FireFollowUp. Spawning kinds create child objects and pass them to field.Effects(). The struck
 * list limits hits to one per unit until ForgetFirst drops an entry.
 */
#include "battle/AttackKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/AttackRegistry.h"
#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/BattleUnit.h"
#include "battle/Interaction.h"
#include "battle/UnitAttacks.h"
#include "core/Random.h"
#include "core/SlashList.h"
#include "game/SoundSink.h"

namespace banneret {

namespace {

// The milliseconds counted per step by IntervalTimer and by BitChild's clock.
constexpr float StepMs = 20.0f;
constexpr float Pi = static_cast<float>(kPi);
// Caps how many children a circle spreads or a bit releases, whatever the count asks for.
constexpr int32_t MaxChildren = 256; // children of one "circle" or "bit"

// Parses a leading number. Text with no number, or an infinite or NaN result, gives the fallback,
// e.g. "12x" gives 12 and "abc" gives the fallback.
float ToFloat(std::string_view text, float fallback) {
    const std::string s(text);
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    return end != s.c_str() && std::isfinite(v) ? v : fallback;
}

// The two "/"-separated numbers of an "ex" value.
void TwoNumbers(const std::string& ex, float& a, float& b) {
    // A part that is missing or unparsable keeps the caller's default, e.g. "0.25" sets only `a`.
    const std::vector<std::string_view> parts = SplitSlash(ex);
    if (!parts.empty())
        a = ToFloat(parts[0], a);
    if (parts.size() > 1)
        b = ToFloat(parts[1], b);
}

glm::vec3 Flat(glm::vec2 v, float z) {
    return {v.x, v.y, z};
}

// Whether `bearing` lies on the sector from `start` over `swept` half-turns.
bool InSector(float bearing, float start, float swept) {
    // Two half-turns or more is a full circle and covers every bearing.
    if (swept >= 2)
        return true;
    return NormalizeFacing(bearing - start) <= swept;
}

// Bits 0..2 stand for the three sides, and the owner's bit is cleared, e.g. side 1 gives 0b101. A
// side outside 0..2 is clamped first, so side 5 gives 0b011.
uint32_t EnemyMask(int32_t side) {
    return 0x7u & ~(1u << std::clamp(side, 0, 2));
}

} // namespace

// The aim and launch point used throughout: half the unit's height above its Z.
glm::vec3 ChestOf(const BattleUnit& unit) {
    return {unit.Position().x, unit.Position().y, unit.Z() + unit.Height() * 0.5f};
}

// ---------------------------------------------------------------------------------------------------
// Machinery

IntervalTimer::IntervalTimer(float intervalMs)
    : interval(std::isfinite(intervalMs) ? std::max(1.0f, intervalMs) : 1000.0f), timer(interval) {}

// The timer starts full, so the first call ticks. With a 50 ms interval, the timer runs 50 (tick,
// becomes 0) then 20, 40, 60 (tick, becomes 10), 30 and so on. Clamping the leftover to one
// interval keeps any interval shorter than a step to one tick per call.
bool IntervalTimer::Advance() {
    const bool tick = timer >= interval;
    if (tick)
        timer = std::min(timer - interval, interval); // a short interval ticks once a step, never more
    timer += StepMs;
    return tick;
}

// Speed must end up positive and finite, because later steps divide distances by it.
KindObject::KindObject(const AttackMaker& m, const KindProfile& p) : AttackObject(m), profile(p) {
    speed = profile.speed > 0 && std::isfinite(profile.speed) ? profile.speed : BuiltInSpeed;
    radius = profile.range;
    knock = profile.knock;
    stun = profile.stun;
    magic = profile.magic;
    allSides = profile.allSides;
    look = profile.look;
    followName = profile.follow;
    followRange = profile.followRange;
}

// Built-ins start at the owner's chest with no aim; the subclass's Launch or Step then places and
// moves them.
bool KindObject::Start(BattleUnit& self, BattleField& field) {
    if (profile.builtIn)
        return Launch(self, ChestOf(self), ChestOf(self));
    return AttackObject::Start(self, field);
}

// The launch point is kept as the fixed centre for sweeps, random hits and circle children. The
// profile's sound plays only for objects without a definition.
bool KindObject::Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) {
    if (!AttackObject::Launch(self, from, to))
        return false;
    launchPoint = from;
    if (!def && !profile.sound.empty())
        PlayGameSound(profile.sound);
    return true;
}

bool KindObject::Step(BattleField& field) {
    return AttackObject::Step(field);
}

// E.g. action power 0 on a built-in counts as 1, so with a powerFactor of 3 the power is 3.
float KindObject::Power() const {
    float p = action.power;
    if (profile.builtIn && !(p > 0))
        p = 1;
    return p * profile.powerFactor;
}

float KindObject::StunAmount() const {
    // E.g. power 9 with stunPerPower 2 gives (9 + 1) × 2 × 0.5 = 10. Without stunPerPower the
    // profile's fixed stun is used.
    if (profile.stunPerPower > 0)
        return (Power() + 1) * profile.stunPerPower * 0.5f;
    return stun;
}

bool KindObject::OwnerDown() const {
    return !owner || owner->Current().hp <= 0;
}

// Enemies of the owner's side, or every side when allSides is set. Without an owner the list stays
// empty.
void KindObject::Area(BattleField& field, glm::vec3 at, float r, std::vector<BattleUnit*>& out) const {
    out.clear();
    if (!owner)
        return;
    HitArea(field, at, r, owner->Side(), allSides ? AreaSides::All : AreaSides::Enemies, out);
}

// A heal acts from the unit on itself and ignores the knock-back. Otherwise the owner hits the
// unit with magic or physical damage.
void KindObject::Damage(BattleField& field, BattleUnit& unit, glm::vec2 knockBack) {
    if (!owner)
        return;
    if (profile.heal) {
        Interaction(field, unit, unit).HealHp(Power());
        return;
    }
    Interaction hit(field, *owner, unit);
    if (magic)
        hit.Magic(Power(), StunAmount(), knockBack);
    else
        hit.Physical(Power(), StunAmount(), knockBack);
}

// Damage is dealt directly only when there is no follow-up or firing it fails.
void KindObject::StrikeUnit(BattleField& field, BattleUnit& unit, glm::vec3 centre, glm::vec2 knockBack) {
    if (HasFollowUp() && FireFollowUp(field, centre, ChestOf(unit)))
        return;
    Damage(field, unit, knockBack);
}

glm::vec2 KindObject::AwayFrom(glm::vec3 centre, const BattleUnit& unit) const {
    return SafeNormalize(unit.Position() - glm::vec2(centre.x, centre.y)) * knock;
}

// Returns true only the first time a unit id is seen by this object.
bool KindObject::Once(const BattleUnit& unit) {
    if (std::find(struck.begin(), struck.end(), unit.Id()) != struck.end())
        return false;
    struck.push_back(unit.Id());
    return true;
}

// Drops the oldest struck unit so it can be hit again; BitChild calls this once a second.
void KindObject::ForgetFirst() {
    if (!struck.empty())
        struck.erase(struck.begin());
}

void KindObject::HandOver(BattleField& field, const Ref<AttackObject>& object) {
    field.Effects().Launch(object);
}

// The impact. A follow-up that fires replaces the area damage entirely.
void KindObject::Strike(BattleField& field) {
    if (!owner)
        return;
    if (FireFollowUp(field, position, targetPoint))
        return;
    std::vector<BattleUnit*> units;
    Area(field, position, radius, units);
    for (BattleUnit* unit : units) {
        // Outward knock-back hits each unit at most once; otherwise every unit in the area takes
        // the shared knockVector with no once check.
        if (profile.fromCentre) {
            if (Once(*unit))
                Damage(field, *unit, AwayFrom(position, *unit));
        } else {
            Damage(field, *unit, knockVector);
        }
    }
    if (profile.darkSubs) {
        // Six dark shards fly out of the impact, 44 away, the first at a sixth of a half-turn.
        KindProfile shard = profile;
        shard.darkSubs = false;
        shard.follow.clear();
        shard.look = "dark";
        shard.speed = BuiltInSpeed * 0.5f;
        for (int32_t i = 0; i < 6; ++i) {
            auto sub = MakeRef<KindObject>(maker, shard);
            sub->SetAction(action);
            // Facings are in half-turns: the shards point at 1/6, 1/2, 5/6, 7/6, 3/2 and 11/6,
            // evenly round a full turn.
            const glm::vec2 d = FacingToDirection(1.0f / 6.0f + static_cast<float>(i) / 3.0f) * 44.0f;
            if (sub->Launch(*owner, position, position + Flat(d, 0)))
                HandOver(field, sub);
        }
    }
}

void KindObject::Sprites(std::vector<EffectSprite>& out) const {
    if (look.empty() || !launched || finished)
        return;
    EffectSprite s;
    s.look = &look;
    s.at = position;
    // With no set size, e.g. radius 10 gives 15, and never less than 8.
    s.size = profile.size > 0 ? profile.size : std::max(8.0f, radius * 1.5f);
    s.argb = profile.argb;
    s.heading = velocity;
    out.push_back(s);
}

namespace {

// ---------------------------------------------------------------------------------------------------
// The generic kinds

class ArrowObject : public KindObject {
public:
    using KindObject::KindObject;
    bool Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) override {
        if (!KindObject::Launch(self, from, to))
            return false;
        // Adds an upward push of half the step count, which each step then loses by one. E.g. with
        // 10 steps the push is 5, and the arrow starts to fall after 5 steps.
        velocity.z += static_cast<float>(steps) * 0.5f;
        return true;
    }
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        velocity.z -= 1.0f;
        return KindObject::Step(field);
    }
};

class BurstObject : public KindObject {
public:
    using KindObject::KindObject;
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        if (!aimed) {
            aimed = true;
            Aim(field);
        }
        return KindObject::Step(field);
    }

private:
    // Runs on the first step and moves the landing point beyond the target. The overshoot is the
    // reach left after the distance, plus any height drop, clamped to 0..blastMax (or the radius
    // when blastMax is negative). E.g. reach 100, distance 70 on flat ground and radius 40 give
    // 30.
    void Aim(BattleField& field) {
        if (!owner)
            return;
        // When the action sets no reach, it comes from the owner's chosen attack entry, with the
        // index clamped to the last entry.
        float reach = action.reach;
        if (!(reach > 0))
            if (auto* attacks = dynamic_cast<UnitAttacks*>(&owner->Attack());
                attacks && !attacks->Entries().empty())
                reach = attacks->Entries()[std::min<size_t>(attacks->Chosen(), attacks->Entries().size() - 1)]
                            .reach;
        const float most = profile.blastMax >= 0 ? profile.blastMax : radius;
        float d = reach - glm::length(targetPoint - position) + std::max(0.0f, position.z - targetPoint.z);
        d = std::clamp(std::isfinite(d) ? d : 0.0f, 0.0f, std::max(0.0f, most));
        if (d <= 0)
            return;
        const float facing = owner->Facing();
        glm::vec3 best = targetPoint;
        int32_t bestOwn = 0, bestOther = 0;
        std::vector<BattleUnit*> near;
        // Tries 11 offsets from the owner's facing: 0, then -1/6 and +1/6, and so on out to ±5/6
        // of a half-turn.
        for (int32_t i = 0; i < 11; ++i) {
            const int32_t k = (i + 1) / 2;
            const float turn = (i % 2 == 1 ? -1.0f : 1.0f) * static_cast<float>(k) / 6.0f;
            const glm::vec3 p = targetPoint + Flat(FacingToDirection(facing + turn) * d, 0);
            field.UnitsWithin({p.x, p.y}, radius, 0x7u, near);
            int32_t own = 0, other = 0;
            for (BattleUnit* u : near)
                (u->Side() == owner->Side() ? own : other) += 1;
            // Prefers the fewest units of the owner's own side, then the most others. On a tie the
            // earlier offset, nearer the facing, wins.
            if (i == 0 || own < bestOwn || (own == bestOwn && other > bestOther)) {
                best = p;
                bestOwn = own;
                bestOther = other;
            }
        }
        targetPoint = best;
        const glm::vec3 way = best - position;
        velocity = SafeNormalize(way) * speed;
        // E.g. a way of length 95 at speed 10 gives 10 steps.
        steps = static_cast<int32_t>(std::min(glm::length(way) / speed, 1e6f)) + 1;
        knockVector = SafeNormalize(glm::vec2(way.x, way.y)) * knock;
    }
    bool aimed = false;
};

class HomingObject : public KindObject {
public:
    using KindObject::KindObject;
    // Keeps the unit that was aimed at so that Step can follow it.
    bool StartAt(BattleUnit& self, const BattleUnit& t) override {
        if (!KindObject::StartAt(self, t))
            return false;
        target = Ref<BattleUnit>(const_cast<BattleUnit*>(&t));
        return true;
    }
    bool Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) override {
        if (!KindObject::Launch(self, from, to))
            return false;
        s0 = speed;
        s = speed;
        steps = std::max(1, profile.homingSteps);
        // Starts along a randomly turned copy of (0, -s), so the missile curves in toward its
        // target.
        const float angle = static_cast<float>(Rand()) * 2.0f / 32767.0f;
        velocity = Flat(TurnVector({0.0f, -s}, angle), 0);
        return true;
    }
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        // Speed falls by the same amount each step and reaches zero together with the step count.
        // E.g. speed 8 over 40 steps loses 0.2 a step, and the object then strikes wherever it is.
        s -= s0 / static_cast<float>(std::max(1, profile.homingSteps));
        --steps;
        if (steps <= 0 || s <= 0) {
            End();
            Strike(field);
            return false;
        }
        // If the target dies, the missile switches to the nearest live enemy of the last aim
        // point. With none left it ends without striking.
        if (!target || !target->Alive()) {
            target = Ref<BattleUnit>(Nearest(field));
            if (!target) {
                End();
                return false;
            }
        }
        targetPoint = ChestOf(*target);
        // Steers toward the target by s0 × steer, then caps the velocity at the current speed.
        velocity += SafeNormalize(targetPoint - position) * (s0 * profile.steer);
        const float len = glm::length(velocity);
        if (len > s)
            velocity *= s / len;
        position += velocity;
        std::vector<BattleUnit*> near;
        // Uses half the radius over every side, but only reaching the target itself counts as a
        // hit.
        HitArea(field, position, radius * 0.5f, 0, AreaSides::All, near);
        if (std::find(near.begin(), near.end(), target.Get()) != near.end()) {
            knockVector = SafeNormalize(glm::vec2(velocity.x, velocity.y)) * knock;
            End();
            Strike(field);
            return false;
        }
        return true;
    }

private:
    // Compares squared distances and skips the dead and the owner's own side. On a tie the first
    // unit listed wins.
    BattleUnit* Nearest(BattleField& field) const {
        if (!owner)
            return nullptr;
        BattleUnit* best = nullptr;
        float bestD = 0;
        for (const Ref<BattleUnit>& u : field.Units()) {
            if (!u->Alive() || u->Side() == owner->Side())
                continue;
            const glm::vec2 d = u->Position() - glm::vec2(targetPoint.x, targetPoint.y);
            const float dd = glm::dot(d, d);
            if (!best || dd < bestD) {
                best = u.Get();
                bestD = dd;
            }
        }
        return best;
    }
    Ref<BattleUnit> target;
    float s0 = 0, s = 0;
};

// "spread" and "field": a sphere growing by the speed every step up to the profile's range.
class SpreadObject : public KindObject {
public:
    SpreadObject(const AttackMaker& m, const KindProfile& p, bool aura) : KindObject(m, p), aura(aura) {}
    bool Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) override {
        if (!KindObject::Launch(self, profile.atTarget ? to : from, to))
            return false;
        largest = std::max(0.0f, profile.range);
        radius = 0;
        velocity = glm::vec3(0);
        targetPoint = position;
        if (aura) {
            // The "ex" value is the tick interval in ms; values of 10 or less fall back to 1000.
            float ms = std::floor(ToFloat(profile.ex, 0));
            if (ms <= 10)
                ms = 1000;
            timer = IntervalTimer(ms);
            // 0.05 steps per ms makes the life equal to `count` intervals. E.g. count 3 at 500 ms
            // gives 75 + 1 steps.
            const double life = static_cast<double>(std::max(1, action.count)) * timer.Interval() * 0.05;
            steps = static_cast<int32_t>(std::min(life, 1e6)) + 1;
        } else {
            // E.g. range 100 at speed 10 gives 11 steps, enough for the sphere to reach full size.
            steps = static_cast<int32_t>(std::min(largest / speed, 1e6f)) + 1;
        }
        return true;
    }
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        if (aura) {
            if (OwnerDown()) {
                End();
                return false;
            }
            // An aura stays centred on the owner's chest.
            position = ChestOf(*owner);
        }
        radius = std::min(radius + speed, largest);
        std::vector<BattleUnit*> units;
        // A growing sphere checks every step and hits each unit once. An aura hits everyone inside
        // on each timer tick.
        if (!aura || timer.Advance()) {
            if (profile.heal)
                HitArea(field, position, radius, owner->Side(), AreaSides::Friends, units);
            else
                Area(field, position, radius, units);
            for (BattleUnit* u : units)
                if (aura || Once(*u))
                    StrikeUnit(field, *u, position, AwayFrom(position, *u));
        }
        if (--steps > 0)
            return true;
        End();
        return false;
    }
    void Sprites(std::vector<EffectSprite>& out) const override {
        if (look.empty() || finished || !launched)
            return;
        EffectSprite s;
        s.look = &look;
        s.at = position;
        s.size = std::max(4.0f, radius * 2.0f);
        s.argb = profile.argb;
        out.push_back(s);
    }
    void Models(std::vector<EffectModel>& out) const override {
        if (look.empty() || finished || !launched)
            return;
        out.push_back({&look, position, glm::vec3(0), 0, std::max(1.0f, radius)});
    }

private:
    bool aura;
    float largest = 0;
    IntervalTimer timer;
};

// "mow" (a blade round the owner) and "allhit" (a sweep firing the follow-up at each enemy it
// passes).
class SweepObject : public KindObject {
public:
    SweepObject(const AttackMaker& m, const KindProfile& p, bool fire) : KindObject(m, p), fire(fire) {}
    bool Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) override {
        if (!KindObject::Launch(self, from, to))
            return false;
        // The defaults are mow from a quarter turn to one side over one half-turn, and allhit from
        // the facing over a full turn. "ex" may change both numbers, but allhit always ends at 2.
        float a = fire ? 0.0f : -0.5f, b = fire ? 2.0f : 1.0f;
        TwoNumbers(profile.ex, a, b);
        start = self.Facing() + a;
        end = fire ? 2.0f : b;
        swept = 0;
        velocity = glm::vec3(0);
        return true;
    }
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        if (OwnerDown() || (fire && !HasFollowUp())) {
            End();
            return false;
        }
        // E.g. mow's one half-turn takes 25 steps and allhit's two take 34.
        swept += fire ? 0.06f : 0.04f;
        std::vector<BattleUnit*> units;
        if (fire) {
            // Allhit tests bearings from the fixed launch point and fires the follow-up once at
            // each enemy inside the swept part.
            field.UnitsWithin({launchPoint.x, launchPoint.y}, std::max(0.0f, action.reach),
                              EnemyMask(owner->Side()), units);
            for (BattleUnit* u : units) {
                const glm::vec2 d = u->Position() - glm::vec2(launchPoint.x, launchPoint.y);
                if (InSector(DirectionToFacing(d.x, d.y), start, swept) && Once(*u))
                    FireFollowUp(field, launchPoint, ChestOf(*u));
            }
        } else {
            position = ChestOf(*owner);
            Area(field, position, profile.range, units);
            for (BattleUnit* u : units) {
                // Skips the owner, which allSides would otherwise include in the area.
                if (u == owner.Get())
                    continue;
                const glm::vec2 d = u->Position() - glm::vec2(position.x, position.y);
                if (InSector(DirectionToFacing(d.x, d.y), start, swept) && Once(*u))
                    StrikeUnit(field, *u, position, AwayFrom(position, *u));
            }
        }
        // The 1e-4 absorbs the rounding error of the repeated float additions, so 25 × 0.04 still
        // ends the sweep.
        if (swept + 1e-4f >= end) {
            End();
            return false;
        }
        return true;
    }
    void Sprites(std::vector<EffectSprite>& out) const override {
        if (look.empty() || finished || !launched)
            return;
        EffectSprite s;
        s.look = &look;
        const float r = fire ? std::max(8.0f, action.reach * 0.5f) : profile.range;
        s.at = (fire ? launchPoint : position) + Flat(FacingToDirection(start + swept) * r * 0.6f, 0);
        s.size = std::max(8.0f, r * 0.8f);
        // Adding half a half-turn points the sprite across the blade's edge.
        s.heading = Flat(FacingToDirection(start + swept + 0.5f), 0);
        s.argb = profile.argb;
        out.push_back(s);
    }
    void Models(std::vector<EffectModel>& out) const override {
        if (look.empty() || finished || !launched)
            return;
        const float r = fire ? std::max(8.0f, action.reach * 0.5f) : profile.range;
        out.push_back({&look, fire ? launchPoint : position, glm::vec3(0), start + swept, std::max(1.0f, r)});
    }

private:
    bool fire;
    float start = 0, end = 2, swept = 0;
};

class LinerObject : public KindObject {
public:
    using KindObject::KindObject;
    bool Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) override {
        if (!KindObject::Launch(self, from, to))
            return false;
        const float reach = std::max(0.0f, action.reach);
        // A zero direction keeps the owner's facing; otherwise the owner turns to face the line.
        glm::vec3 dir = SafeNormalize(to - from);
        if (glm::dot(dir, dir) == 0)
            dir = Flat(FacingToDirection(self.Facing()), 0);
        else
            self.SetFacing(DirectionToFacing(dir.x, dir.y, self.Facing()));
        targetPoint = from + dir * reach;
        velocity = dir * speed;
        steps = static_cast<int32_t>(std::min(reach / speed, 1e6f)) + 1;
        knockVector = SafeNormalize(glm::vec2(dir.x, dir.y)) * knock;
        // E.g. reach 120 at speed 10 gives 13 steps, and with range 1 or less the hit radius
        // becomes 30.
        if (profile.range <= 1)
            radius = reach * 0.25f;
        trail.assign(1, from);
        return true;
    }
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        std::vector<BattleUnit*> units;
        Area(field, position, radius, units);
        for (BattleUnit* u : units)
            if (Once(*u))
                StrikeUnit(field, *u, position, knockVector);
        // Holds the last four positions, newest first, for the fading trail.
        trail.insert(trail.begin(), position);
        if (trail.size() > 4)
            trail.pop_back();
        // The last step lands exactly on the end point, so float drift cannot stop it short.
        if (steps > 1)
            position += velocity;
        else
            position = targetPoint;
        if (--steps > 0)
            return true;
        End();
        return false;
    }
    void Sprites(std::vector<EffectSprite>& out) const override {
        const size_t first = out.size();
        KindObject::Sprites(out);
        if (out.size() == first)
            return;
        const EffectSprite head = out.back();
        // The trail copies fade with alpha 0xA0, 0x50, 0x28 and 0x14.
        uint32_t alpha = 0xA0;
        for (const glm::vec3& p : trail) {
            EffectSprite s = head;
            s.at = p;
            s.argb = (head.argb & 0x00FFFFFFu) | (alpha << 24);
            out.push_back(s);
            alpha /= 2;
        }
    }

private:
    std::vector<glm::vec3> trail;
};

class CircleChild : public KindObject {
public:
    CircleChild(const AttackMaker& m, const KindProfile& p, float angle) : KindObject(m, p), angle(angle) {}
    bool Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) override {
        // Starts at the launch point, because the ring is centred there and not on the target.
        if (!KindObject::Launch(self, from, from))
            return false;
        (void)to;
        ring = 0;
        velocity = glm::vec3(0);
        return true;
    }
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        // The ring grows by the full speed on the first step. Once π × ring leaves less than a
        // third of the speed, it grows by a quarter of the speed. E.g. at speed 12 the ring
        // reaches 12, then grows by 3 a step.
        const float d = speed - Pi * ring;
        ring += d < speed / 3.0f ? speed * 0.25f : d;
        angle += 0.04f;
        const glm::vec3 next = launchPoint + Flat(FacingToDirection(angle) * ring, 0);
        velocity = next - position;
        position = next;
        const glm::vec2 moved(velocity.x, velocity.y);
        std::vector<BattleUnit*> units;
        Area(field, position, radius, units);
        for (BattleUnit* u : units)
            if (Once(*u))
                StrikeUnit(field, *u, position, moved);
        // Ends once the ring is wider than the reach. The knock-back is this step's movement.
        if (ring > action.reach) {
            End();
            return false;
        }
        return true;
    }

private:
    float angle;
    float ring = 0;
};

class CircleObject : public KindObject {
public:
    using KindObject::KindObject;
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        End();
        if (!owner)
            return false;
        // Spreads the children evenly, 2/n half-turns apart, e.g. 8 children a quarter of a
        // half-turn apart. The count is clamped to 1..256.
        const int32_t n = std::clamp(profile.count > 0 ? profile.count : action.count, 1, MaxChildren);
        for (int32_t i = 0; i < n; ++i) {
            auto child =
                MakeRef<CircleChild>(maker, profile, static_cast<float>(i) * 2.0f / static_cast<float>(n));
            child->SetAction(action);
            if (child->Launch(*owner, ChestOf(*owner), ChestOf(*owner)))
                HandOver(field, child);
        }
        return false;
    }
    void Sprites(std::vector<EffectSprite>&) const override {}
};

class RndHitObject : public KindObject {
public:
    using KindObject::KindObject;
    bool Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) override {
        if (!KindObject::Launch(self, from, to))
            return false;
        // The interval comes from the profile's shake, never less than 20 ms.
        timer = IntervalTimer(std::max(20.0f, profile.shake));
        shots = profile.count > 0 ? profile.count : action.count;
        velocity = glm::vec3(0);
        position = from;
        return true;
    }
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        if (OwnerDown() || !HasFollowUp() || shots <= 0) {
            End();
            return false;
        }
        if (timer.Advance()) {
            std::vector<BattleUnit*> units;
            field.UnitsWithin({launchPoint.x, launchPoint.y}, std::max(0.0f, action.reach),
                              EnemyMask(owner->Side()), units);
            // A random enemy within reach of the launch point takes the follow-up. A tick with no
            // enemy still uses up a shot.
            if (!units.empty()) {
                BattleUnit* u = units[static_cast<size_t>(Rand()) % units.size()];
                FireFollowUp(field, launchPoint, ChestOf(*u));
            }
            if (--shots <= 0) {
                End();
                return false;
            }
        }
        return true;
    }

private:
    IntervalTimer timer;
    int32_t shots = 0;
};

class AroundObject : public KindObject {
public:
    using KindObject::KindObject;
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        End();
        if (!owner || !HasFollowUp())
            return false;
        const float step = profile.range;
        const float reach = action.reach;
        // Fires nothing when the ring step is below 1 or larger than the reach.
        if (step < 1 || step > reach)
            return false;
        const glm::vec3 centre = ChestOf(*owner);
        for (int32_t ringNo = 1; ringNo * step <= reach && ringNo <= 64; ++ringNo) {
            const float r = static_cast<float>(ringNo) * step;
            // Ring k holds floor(2πk) points: 6, 12, 18, 25, and so on, each getting a follow-up.
            // At most 64 rings are made.
            const int32_t n = static_cast<int32_t>(2.0f * Pi * r / step);
            for (int32_t i = 0; i < n; ++i)
                FireFollowUp(
                    field, centre,
                    centre +
                        Flat(FacingToDirection(static_cast<float>(i) * 2.0f / static_cast<float>(n)) * r, 0));
        }
        return false;
    }
    void Sprites(std::vector<EffectSprite>&) const override {}
};

class BitChild : public KindObject {
public:
    BitChild(const AttackMaker& m, const KindProfile& p, int32_t lifetime)
        : KindObject(m, p), lifetime(lifetime) {}
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        if (OwnerDown()) {
            End();
            return false;
        }
        clock += 20;
        // Orbits at the reach around the owner's chest, a full turn every 1000 ms.
        const glm::vec3 next =
            ChestOf(*owner) +
            Flat(FacingToDirection(static_cast<float>(clock) * 0.002f) * std::max(0.0f, action.reach), 0);
        velocity = next - position;
        position = next;
        std::vector<BattleUnit*> units;
        Area(field, position, radius, units);
        for (BattleUnit* u : units)
            if (Once(*u))
                StrikeUnit(field, *u, position, glm::vec2(velocity.x, velocity.y));
        // Every 1000 ms, which is 50 steps, the oldest struck unit becomes hittable again and a
        // second is counted. With lifetime 0 the child ends at the first second.
        if (clock % 1000 == 0) {
            ForgetFirst();
            if (++seconds >= lifetime) {
                End();
                return false;
            }
        }
        return true;
    }

private:
    int32_t lifetime;
    int32_t clock = 0;
    int32_t seconds = 0;
};

class BitObject : public KindObject {
public:
    using KindObject::KindObject;
    bool Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) override {
        if (!KindObject::Launch(self, from, to))
            return false;
        count = action.count;
        lifetime = action.count;
        const std::vector<std::string_view> parts = SplitSlash(profile.ex);
        // "count/N" sets how many children are released, and "time/ms" sets their lifetime.
        if (parts.size() > 1 && parts[0] == "count")
            count = static_cast<int32_t>(ToFloat(parts[1], static_cast<float>(count)));
        // Rounds to whole seconds, e.g. "time/2600" gives 3.
        if (parts.size() > 1 && parts[0] == "time")
            lifetime = static_cast<int32_t>((ToFloat(parts[1], 0) + 500.0f) * 0.001f);
        if (count < 1)
            count = 3;
        count = std::min(count, MaxChildren);
        // Releases the children evenly over one second, e.g. 4 children every 250 ms, the first on
        // the first step.
        timer = IntervalTimer(1000.0f / static_cast<float>(count));
        velocity = glm::vec3(0);
        return true;
    }
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        if (OwnerDown()) {
            End();
            return false;
        }
        if (timer.Advance()) {
            auto child = MakeRef<BitChild>(maker, profile, lifetime);
            child->SetAction(action);
            if (child->Launch(*owner, ChestOf(*owner), ChestOf(*owner)))
                HandOver(field, child);
            if (++released >= count) {
                End();
                return false;
            }
        }
        return true;
    }
    void Sprites(std::vector<EffectSprite>&) const override {}

private:
    IntervalTimer timer;
    int32_t count = 3, lifetime = 1, released = 0;
};

// "chain" and "memhit": the owner's party members take turns.
class ChainObject : public KindObject {
public:
    ChainObject(const AttackMaker& m, const KindProfile& p, bool own) : KindObject(m, p), own(own) {}
    bool Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) override {
        if (!KindObject::Launch(self, from, to))
            return false;
        timer = IntervalTimer(profile.shake > 0 ? profile.shake : 200.0f);
        members.clear();
        // Without a party, or with an empty one, the owner takes the only turn.
        if (BattleParty* party = self.Party())
            members = party->Members();
        if (members.empty())
            members.push_back(Ref<BattleUnit>(&self));
        velocity = glm::vec3(0);
        return true;
    }
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        if (OwnerDown() || next >= members.size()) {
            End();
            return false;
        }
        if (timer.Advance()) {
            BattleUnit& member = *members[next++];
            BattleUnit* aim = member.Target();
            // A member that is dead or has no live target uses up its turn without firing. Memhit
            // passes the owner to FireFollowUp as the fourth argument, and chain passes the member
            // itself.
            if (member.Alive() && aim && aim->Alive())
                FireFollowUp(field, ChestOf(member), ChestOf(*aim), own ? owner.Get() : &member);
            if (next >= members.size()) {
                End();
                return false;
            }
        }
        return true;
    }
    void Sprites(std::vector<EffectSprite>&) const override {}

private:
    bool own;
    IntervalTimer timer;
    std::vector<Ref<BattleUnit>> members;
    size_t next = 0;
};

// ---------------------------------------------------------------------------------------------------
// Motions of the built-in attacks

// Straight down onto the target from high above it.
class DropObject : public KindObject {
public:
    using KindObject::KindObject;
    bool Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) override {
        (void)from;
        // Starts 160 above the target and 24 back along x, whatever the given start.
        return KindObject::Launch(self, to + glm::vec3(-24.0f, 0.0f, 160.0f), to);
    }
};

// Straight, swaying (feathers) or jumping (lightning) sideways on the way.
class SwayObject : public KindObject {
public:
    SwayObject(const AttackMaker& m, const KindProfile& p, bool jagged) : KindObject(m, p), jagged(jagged) {}
    bool Launch(BattleUnit& self, glm::vec3 from, glm::vec3 to) override {
        if (!KindObject::Launch(self, from, to))
            return false;
        line = from;
        const glm::vec2 v(velocity.x, velocity.y);
        // The sideways unit vector, perpendicular to the flat velocity.
        side = Flat(SafeNormalize(glm::vec2(-v.y, v.x)), 0);
        return true;
    }
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        if (steps > 1) {
            line += velocity;
            ++age;
            // Zigzag takes a new random offset each step. The sway follows a sine of amplitude 10
            // with a period of about 12.6 steps.
            const float offset = jagged ? static_cast<float>(Rand() % 17 - 8)
                                        : 10.0f * std::sin(static_cast<float>(age) * 0.5f);
            position = line + side * offset;
        } else {
            position = targetPoint;
        }
        if (--steps > 0)
            return true;
        End();
        Strike(field);
        return false;
    }

private:
    bool jagged;
    glm::vec3 line{0, 0, 0}, side{0, 0, 0};
    int32_t age = 0;
};

// Acts on its first step and ends.
class OnceObject : public KindObject {
public:
    using KindObject::KindObject;
    bool Step(BattleField& field) override {
        if (finished || !launched)
            return false;
        End();
        if (!owner)
            return false;
        if (profile.motion == Motion::Genocide) {
            // Iterates a copy of the unit list and damages every living unit that is not on the
            // owner's side.
            const std::vector<Ref<BattleUnit>> units = field.Units();
            for (const Ref<BattleUnit>& u : units)
                if (u->Alive() && u->Side() != owner->Side())
                    Damage(field, *u, glm::vec2(0));
        } else if (profile.motion == Motion::Triangle) {
            for (int32_t i = 0; i < 3; ++i) {
                // Three corners a third of a full turn apart, 40 from the target, each firing the
                // follow-up onto itself.
                const glm::vec3 corner =
                    targetPoint + Flat(FacingToDirection(static_cast<float>(i) * 2.0f / 3.0f) * 40.0f, 0);
                FireFollowUp(field, corner, corner);
            }
        } else if (profile.motion == Motion::Lottery) {
            static const char* const picks[] = {"k", "a", "f", "i", "t", "s"};
            // The follow-up name is drawn at random from the six entries.
            followName = picks[static_cast<size_t>(Rand()) % 6];
            FireFollowUp(field, position, targetPoint);
        }
        return false;
    }
    void Sprites(std::vector<EffectSprite>&) const override {}
};

Ref<AttackObject> Make(const AttackMaker& maker, const KindProfile& p) {
    switch (p.motion) {
    case Motion::Straight:
        return MakeRef<KindObject>(maker, p);
    case Motion::Arrow:
        return MakeRef<ArrowObject>(maker, p);
    case Motion::Burst:
        return MakeRef<BurstObject>(maker, p);
    case Motion::Homing:
        return MakeRef<HomingObject>(maker, p);
    case Motion::Spread:
        return MakeRef<SpreadObject>(maker, p, false);
    case Motion::Field:
        return MakeRef<SpreadObject>(maker, p, true);
    case Motion::Mow:
        return MakeRef<SweepObject>(maker, p, false);
    case Motion::AllHit:
        return MakeRef<SweepObject>(maker, p, true);
    case Motion::Liner:
        return MakeRef<LinerObject>(maker, p);
    case Motion::Circle:
        return MakeRef<CircleObject>(maker, p);
    case Motion::RndHit:
        return MakeRef<RndHitObject>(maker, p);
    case Motion::Around:
        return MakeRef<AroundObject>(maker, p);
    case Motion::Bit:
        return MakeRef<BitObject>(maker, p);
    case Motion::Chain:
        return MakeRef<ChainObject>(maker, p, false);
    case Motion::MemHit:
        return MakeRef<ChainObject>(maker, p, true);
    case Motion::Drop:
        return MakeRef<DropObject>(maker, p);
    case Motion::Wobble:
        return MakeRef<SwayObject>(maker, p, false);
    case Motion::Zigzag:
        return MakeRef<SwayObject>(maker, p, true);
    case Motion::Triangle:
    case Motion::Lottery:
    case Motion::Genocide:
        return MakeRef<OnceObject>(maker, p);
    }
    // Reached only for a motion value the switch does not list.
    return MakeRef<KindObject>(maker, p);
}

} // namespace

KindProfile ProfileOf(const AttackDef& def) {
    // An unmatched type keeps KindProfile's default motion.
    static const std::pair<std::string_view, Motion> kinds[] = {
        {"simple", Motion::Straight}, {"arrow", Motion::Arrow},   {"burst", Motion::Burst},
        {"homing", Motion::Homing},   {"spread", Motion::Spread}, {"field", Motion::Field},
        {"mow", Motion::Mow},         {"liner", Motion::Liner},   {"circle", Motion::Circle},
        {"rndhit", Motion::RndHit},   {"allhit", Motion::AllHit}, {"around", Motion::Around},
        {"bit", Motion::Bit},         {"chain", Motion::Chain},   {"memhit", Motion::MemHit}};
    KindProfile p;
    for (const auto& [name, motion] : kinds)
        if (def.type == name)
            p.motion = motion;
    p.speed = def.speed;
    p.range = def.range;
    p.knock = def.knock;
    // shake feeds both the stun amount and the interval used by rndhit and chain.
    p.stun = def.shake;
    p.shake = def.shake;
    p.magic = def.mag;
    p.allSides = def.failhit;
    p.look = def.poly;
    p.sound = def.wave;
    p.ex = def.ex;
    // Only rndhit and circle take their count from the definition; the other kinds use the
    // action's count.
    p.count = p.motion == Motion::RndHit || p.motion == Motion::Circle ? def.count : 0;
    if (def.follow) {
        p.follow = def.follow->name;
        p.followRange = def.follow->range;
    }
    return p;
}

Ref<AttackObject> CreateGrowingObject(const AttackMaker& maker, float range) {
    KindProfile p;
    // Only for built-ins, which have no definition and a known name. A positive, finite range
    // overrides the profile's.
    if (maker.Def() || !BuiltInProfile(maker.Name(), p))
        return nullptr;
    if (range > 0 && std::isfinite(range))
        p.range = range;
    return Make(maker, p);
}

Ref<AttackObject> CreateKindObject(const AttackMaker& maker) {
    // A definition wins over the name. A name with no built-in profile yields null.
    if (const AttackDef* def = maker.Def())
        return Make(maker, ProfileOf(*def));
    KindProfile p;
    if (!BuiltInProfile(maker.Name(), p))
        return nullptr;
    return Make(maker, p);
}

} // namespace banneret
