/*
 * Turns a person's passive and leader skill values into battle numbers. ComputeOwn and
 * ComputeLeader fill the set's fields from a SkillSet, and BattleParameters combines the base
 * stats with those multipliers, the kill count, a leader's stats and equipment bonuses.
 */
#include "game/AbilitySet.h"

#include <cmath>

#include "core/Math.h"
#include "game/ItemRegistry.h"
#include "game/Pason.h"
#include "game/SkillSet.h"

namespace banneret {

namespace {

int32_t Truncated(float v) {
    return SaturateToInt32(v);
}

} // namespace

void AbilitySet::ComputeOwn(const SkillSet& own) {
    auto pow = [&own](const char* key) { return own.Value(SkillSet::Passive, key).pow; };
    regene = pow("regene");
    avoid = Truncated(pow("avoid"));
    counter = Truncated(pow("counter"));
    antimagic = Truncated(pow("antimagic"));
    antitrap = Truncated(pow("antitrap"));
    fly = pow("fly");
    selfbomb = own.Value(SkillSet::Passive, "selfbomb");
    SkillLevelValue overdrive = own.Value(SkillSet::Passive, "overdrive");
    overdrivePow = overdrive.pow;
    overdriveRange = overdrive.range;
    unshake = pow("unshake");
    rush = own.Value(SkillSet::Passive, "rush").count;
    hardhit = 1 + pow("hardhit");
    mEater = pow("m_eater");
    curse = pow("curse");
    soulStr = pow("soul_str");
    SkillLevelValue potion = own.Value(SkillSet::Passive, "potion");
    potionPow = potion.pow;
    potionCount = potion.count;
    static const char* const Names[6] = {"hp", "mp", "atc", "def", "mag", "spd"};
    for (size_t i = 0; i < 6; ++i) {
        std::string name = Names[i];
        // Each of the six stats starts at 1, adds its "_up" power and subtracts its "_dwn" power;
        // for example hp_up 0.2 and hp_dwn 0.1 give 1.1.
        multiplier[i] = 1 + pow((name + "_up").c_str()) - pow((name + "_dwn").c_str());
    }
    // Set after the loop, so mov stays at 1 whatever the skills are.
    multiplier.mov = 1;
}

void AbilitySet::ComputeLeader(const SkillSet& leaders) {
    auto pow = [&leaders](const char* key) { return leaders.Value(SkillSet::Leader, key).pow; };
    medical = 1 + pow("medical");
    spdForm = 1 + pow("spd_form");
    solidForm = 1 + pow("solid_form");
    gurdForm = 1 + pow("gurd_form");
    grow = 1 + pow("grow");
    military = 1 + pow("military");
    magForce = 1 + pow("mag_force");
    rangeup = 1 + pow("rangeup");
    active = 1 + pow("active");
    gutsMagic = Truncated(pow("guts_magic"));
    gutsLife = Truncated(pow("guts_life"));
    braveup = pow("braveup");
    lifetrans = pow("lifetrans");
    SkillLevelValue revive = leaders.Value(SkillSet::Leader, "revive");
    revivePow = revive.pow;
    reviveCount = revive.count;
}

StatBlock AbilitySet::BattleParameters(const Pason& person, const AbilitySet& own, float soul,
                                       const Pason* leader, float leaderMilitary, const ItemRegistry& items) {
    StatBlock result;
    for (size_t i = 0; i < StatBlock::Count; ++i)
        result[i] = person.param[i] * own.multiplier[i];
    if (own.soulStr > 0 && person.kill > 0) {
        // With soulStr 0.1, 8 kills and soul 0.5 the factor is 0.1·8^0.5 ≈ 0.28, so each stat
        // gains 0.28 times its base; a non-finite factor adds nothing.
        float factor = own.soulStr * std::pow(static_cast<float>(person.kill), soul);
        if (std::isfinite(factor))
            for (size_t i = 0; i < StatBlock::Count; ++i)
                result[i] += person.param[i] * factor;
    }
    // A person who is its own leader gets no leader bonus.
    if (leader && leader != &person) {
        for (size_t i = 0; i < 6; ++i) {
            float led = leaderMilitary * leader->param[i];
            // Only a stat where the scaled leader value beats the person's own gains half the gap,
            // truncated; with military 1.2, leader atc 50 and own atc 40 that is (60−40)/2 = 10.
            if (led > person.param[i])
                result[i] += static_cast<float>(Truncated((led - person.param[i]) * 0.5f));
        }
    }
    for (uint32_t key : {person.wep, person.body, person.acs}) {
        // Key 0 is an empty slot; any other key goes through ItemKeyId to the registry.
        if (key == 0)
            continue;
        const StatBlock& bonus = items.ById(ItemKeyId(key)).param;
        for (size_t i = 0; i < StatBlock::Count; ++i)
            result[i] += bonus[i];
    }
    return result;
}

} // namespace banneret
