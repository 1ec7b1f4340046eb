/*
 * Resolves one attack or heal from a source unit onto a target unit on the battle field. Physical
 * and Magic roll the target's evasion, scale by combo, and pass to Hit, which applies party brave
 * and a random spread before Apply; Percent goes straight to Apply. Apply adjusts for overdrive,
 * terrain and guard, lands the hit, then handles kills, curse recoil, experience and the damage
 * number. The heals scale from the source's maxima, and the static MP helpers act on one unit
 * given with its field.
 */
#include "battle/Interaction.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/BattleUnit.h"
#include "core/Random.h"
#include "game/BattleSettings.h"
#include "game/PasonEditor.h"
#include "game/SoundSink.h"

namespace banneret {

namespace {

// The 0.9 .. 1.0 spread of damage and magic heals.
double Spread() {
    // If Rand returns 16383, this gives about 0.95.
    return 0.9 + static_cast<double>(Rand()) * 0.1 / 32767.0;
}

bool Chance(int32_t percent) {
    // A zero or negative percent never succeeds. Otherwise a percent of 30 passes when Rand()%100
    // falls under 30.
    return percent > 0 && Rand() % 100 < percent;
}

bool OverdriveActive(const BattleUnit& unit) {
    // Needs a positive range, a living unit that is not resting, and hp at or under range times
    // max hp. With range 0.25 and max 400, hp 100 qualifies but hp 101 does not.
    return unit.Abilities().overdriveRange > 0 && unit.Current().hp > 0 &&
           unit.Current().hp <= unit.Abilities().overdriveRange * unit.Max().hp &&
           unit.State() != UnitState::Rest;
}

// A data product stored as a whole number: truncated and saturated.
int64_t Whole(double v) {
    // Non-finite values become 0; finite ones are clamped to plus or minus MaxDamage before
    // conversion.
    return std::isfinite(v) ? SaturateToInt64(std::clamp(v, -Interaction::MaxDamage, Interaction::MaxDamage))
                            : 0;
}

} // namespace

void HitArea(const BattleField& field, glm::vec3 point, float r, int32_t side, AreaSides sides,
             std::vector<BattleUnit*>& out) {
    out.clear();
    if (!IsFinite(point) || !std::isfinite(r))
        return;
    // The side is clamped to 0..2 so its bit falls inside the three-side mask 0x7. Friends keeps
    // only that bit, and any other non-All value keeps the other two.
    const uint32_t own = 1u << std::clamp(side, 0, 2);
    const uint32_t mask = sides == AreaSides::All ? 0x7u : sides == AreaSides::Friends ? own : 0x7u & ~own;
    // Units lower than the point are reached further out; the search covers the ground under it.
    const float lift = std::max(0.0f, point.z - field.GroundHeight(point.x, point.y)) * (2.0f / 3.0f);
    // The coarse search widens by half the largest unit radius, so units whose centres lie outside
    // r but whose bodies reach in are still gathered for the exact test below.
    const float reach = std::max(0.0f, r) + lift + field.MaxRadius() * 0.5f;
    std::vector<BattleUnit*> near;
    field.UnitsWithin({point.x, point.y}, reach, mask, near);
    // Dead units are skipped. For r 10, a point 6 above the unit, and unit radius 8, the test
    // radius is 10+4+4=18.
    for (BattleUnit* unit : near) {
        if (unit->Current().hp <= 0)
            continue;
        float radius = r;
        if (point.z > unit->Z())
            radius += (point.z - unit->Z()) * (2.0f / 3.0f);
        radius += unit->Radius() * 0.5f;
        const glm::vec2 d = unit->Position() - glm::vec2(point.x, point.y);
        if (radius >= 0 && glm::dot(d, d) <= radius * radius)
            out.push_back(unit);
    }
}

void Interaction::Notify(BattleUnit& unit, int32_t event) {
    if (UnitLogic* logic = unit.Logic())
        logic->Notify(unit, event);
}

void Interaction::HealEffect(BattleUnit& unit) {
    field.Effects().StartHeal(unit);
}

void Interaction::PhysicalWithCounter(float power, float knock, glm::vec2 direction) {
    if (target.Current().hp <= 0)
        return;
    // A successful counter fills the target's gauge and skips the hit entirely, including the
    // avoid roll in Physical.
    if (Chance(target.Abilities().counter)) {
        target.SetGauge(BattleUnit::GaugeFull);
        Notify(target, UnitLogic::Countered);
        field.Effects().ShowMiss(target);
        return;
    }
    Physical(power, knock, direction);
}

void Interaction::Physical(float power, float knock, glm::vec2 direction) {
    if (target.Current().hp <= 0)
        return;
    if (Chance(target.Abilities().avoid)) {
        Notify(target, UnitLogic::Avoided);
        field.Effects().ShowMiss(target);
        return;
    }
    // With a target combo of 3 and a settings combo of 0.1, the multiplier is 1.3.
    const double combo = 1.0 + static_cast<double>(target.Combo()) * field.Settings().combo;
    // The base can go negative when defence is high; Apply then raises the final damage to 1.
    Hit(combo * power * source.Current().atc - target.Current().def, knock, direction);
}

void Interaction::Magic(float power, float knock, glm::vec2 direction) {
    if (target.Current().hp <= 0)
        return;
    // The chance adds gutsMagic and antimagic, and the target's own mag stands in for defence
    // below.
    if (Chance(target.Abilities().gutsMagic + target.Abilities().antimagic)) {
        Notify(target, UnitLogic::AntiMagic);
        field.Effects().ShowMiss(target);
        return;
    }
    const double combo = 1.0 + static_cast<double>(target.Combo()) * field.Settings().combo;
    Hit(combo * power * source.Current().mag - target.Current().mag, knock, direction);
}

void Interaction::Hit(double base, float knock, glm::vec2 direction) {
    const BattleParty* party = source.Party();
    // A brave of 200 gives a factor of 1.0; a source with no party uses 0.01, the same as a brave
    // of 2.
    const double brave = party ? party->Brave() * 0.005 : 0.01;
    Apply(brave * Spread() * base, knock, direction);
}

void Interaction::Percent(float fraction, float knock, glm::vec2 direction) {
    if (target.Current().hp <= 0)
        return;
    Apply(static_cast<double>(fraction) * target.Max().hp, knock, direction);
}

bool Interaction::Apply(double damage, float knock, glm::vec2 direction) {
    lastDamage = 0;
    if (target.Current().hp <= 0)
        return false;
    // Source overdrive multiplies by (pow+1)*2, so a pow of 0.5 triples the damage; target
    // overdrive multiplies by 1-pow, so the same pow halves it.
    if (OverdriveActive(source))
        damage *= (static_cast<double>(source.Abilities().overdrivePow) + 1.0) * 2.0;
    if (OverdriveActive(target))
        damage *= 1.0 - target.Abilities().overdrivePow;
    // Terrain and gurdForm multiply the damage, and the floor below makes every landed hit deal at
    // least 1.
    damage *= static_cast<double>(target.TerrainDamage()) * target.Abilities().gurdForm;
    if (!(damage >= 1.0)) // NaN included
        damage = 1.0;
    damage = std::min(damage, MaxDamage);
    if (!IsFinite(direction))
        direction = {0, 0};
    // Knockback direction is scaled by the target's solidForm and the source's hardhit, and knock
    // by hardhit alone; a non-finite knock becomes 0.
    direction *= target.Abilities().solidForm * source.Abilities().hardhit;
    knock *= source.Abilities().hardhit;
    if (!std::isfinite(knock))
        knock = 0;
    // lastDamage keeps the final damage and stays 0 when Apply returns early.
    lastDamage = damage;
    const bool died = target.TakeHit(field, static_cast<float>(damage), knock, direction);
    // The kill count is summed in 64 bits and capped at MaxKills. mEater restores the target's max
    // mp times eater, but only while the source's mp is below its max.
    if (died) {
        const BattleSettings& settings = field.Settings();
        if (BattleParty* own = source.Party())
            own->AddBrave(settings.braveUp);
        if (BattleParty* other = target.Party())
            other->AddBrave(settings.braveDown);
        Pason& record = source.EditPerson();
        record.kill =
            static_cast<int32_t>(std::min<int64_t>(MaxKills, static_cast<int64_t>(record.kill) + 1));
        const float eater = source.Abilities().mEater;
        if (eater > 0 && source.Current().mp < source.Max().mp)
            source.AddMp(static_cast<float>(Whole(static_cast<double>(target.Max().mp) * eater)));
    } else if (target.Abilities().curse > 0 && source.Current().hp > 0) {
        // Recoil always leaves the source at least 1 hp: with source hp 50, damage 100 and curse
        // 0.8, the 80 taken is cut to 49.
        int64_t taken = Whole(damage * target.Abilities().curse);
        if (static_cast<double>(taken) + 1.0 > source.Current().hp)
            taken = Whole(static_cast<double>(source.Current().hp) - 1.0);
        if (taken > 0) {
            source.Heal(-static_cast<float>(taken));
            field.Effects().ShowNumber(source, taken, NumberType::HpLoss);
        }
    }
    const PasonRules* rules = field.Tables().rules;
    // Only sources for which IsUser holds, that are still alive, and only when rules are loaded,
    // gain experience; a level-up refreshes the unit before counting and announcing it.
    if (source.IsUser() && source.Current().hp > 0 && rules) {
        Pason& record = source.EditPerson();
        if (PasonEditor(record, *rules).GainExperience(target.Person(), source.Abilities().grow, died)) {
            source.Refresh(field);
            source.CountLevelUp();
            field.Effects().ShowText(source, "levup");
            Notify(source, UnitLogic::LevelUp);
        }
    }
    // Adding 0.5 before truncation rounds the number shown, so 12.6 shows 13; the number appears
    // on kills too.
    field.Effects().ShowNumber(target, Whole(damage + 0.5), NumberType::HpLoss);
    return died;
}

void Interaction::HealBoth(float rate) {
    if (target.Current().hp <= 0)
        return;
    // Amounts scale with the source's maxima, not the target's: a rate of 0.1 with a source max hp
    // of 500 heals 50.
    const int64_t hp = Whole(static_cast<double>(rate) * source.Max().hp);
    const int64_t mp = Whole(static_cast<double>(rate) * source.Max().mp);
    if (hp <= 0 && mp <= 0)
        return;
    if (hp > 0)
        target.Heal(static_cast<float>(hp));
    if (mp > 0)
        target.AddMp(static_cast<float>(mp));
    PlayGameSound("heal");
    field.Effects().ShowNumber(target, mp, NumberType::MpGain);
    field.Effects().ShowNumber(target, hp, NumberType::HpGain);
    HealEffect(target);
}

void Interaction::HealHp(float rate) {
    if (target.Current().hp <= 0)
        return;
    const int64_t hp = Whole(static_cast<double>(rate) * source.Max().hp);
    if (hp <= 0)
        return;
    target.Heal(static_cast<float>(hp));
    PlayGameSound("heal");
    field.Effects().ShowNumber(target, hp, NumberType::HpGain);
    HealEffect(target);
}

void Interaction::HealMp(float rate) {
    if (target.Current().hp <= 0)
        return;
    const int64_t mp = Whole(static_cast<double>(rate) * source.Max().mp);
    if (mp <= 0)
        return;
    target.AddMp(static_cast<float>(mp));
    PlayGameSound("heal");
    field.Effects().ShowNumber(target, mp, NumberType::MpGain);
    HealEffect(target);
}

void Interaction::HealByMagic(float factor) {
    // With mag 100, factor 2 and a spread of 0.95, the heal is 190.
    HealAmount(Whole(Spread() * source.Current().mag * factor));
}

void Interaction::HealAmount(int64_t amount) {
    if (target.Current().hp <= 0 || amount <= 0)
        return;
    PlayGameSound("heal");
    target.Heal(static_cast<float>(amount));
    field.Effects().ShowNumber(target, amount, NumberType::HpGain);
    HealEffect(target);
}

void Interaction::RestoreMp(BattleField& field, BattleUnit& unit, int64_t amount) {
    if (unit.Current().hp <= 0 || amount <= 0)
        return;
    PlayGameSound("heal");
    unit.AddMp(static_cast<float>(amount));
    field.Effects().ShowNumber(unit, amount, NumberType::MpGain);
    field.Effects().StartHeal(unit);
}

void Interaction::DrainMp(BattleField& field, BattleUnit& unit, float rate) {
    if (unit.Current().hp <= 0 || !(rate > 0))
        return;
    // The drain scales with the unit's own max mp; a zero, negative or NaN rate does nothing.
    DamageMp(field, unit, Whole(static_cast<double>(rate) * unit.Max().mp), false);
}

void Interaction::DamageMp(BattleField& field, BattleUnit& unit, int64_t amount, bool flag) {
    if (unit.Current().hp <= 0 || amount <= 0)
        return;
    unit.AddMp(-static_cast<float>(amount));
    field.Effects().ShowNumber(unit, amount, NumberType::MpLoss, flag);
}

} // namespace banneret
