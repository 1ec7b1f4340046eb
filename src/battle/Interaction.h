#pragma once
// What one unit does to another: the damage of physical and magic attacks (with avoid, counter and
// resist tests), percent damage, the common damage rules (overdrive, terrain, guard form, the minimum
// of 1, knock-back, kills, curse, experience), heals and drains, and the hit area query. Numbers are
// handed to the field's effect layer, never drawn here.
#include <cstdint>
#include <vector>

#include "core/Math.h"

namespace banneret {

class BattleField;
class BattleUnit;

// Floating number types.
namespace NumberType {
constexpr int32_t HpLoss = 0;
constexpr int32_t HpGain = 1;
constexpr int32_t MpLoss = 2;
constexpr int32_t MpGain = 3;
} // namespace NumberType

// Which sides a hit area takes, seen from the side of its maker.
enum class AreaSides : int32_t { Enemies = 0, Friends = 1, All = 2 };

// The living units a hit at `point` with radius `r` reaches: a unit qualifies when its distance to
// the point is at most r + its radius x 0.5, with r raised by two thirds of the height the point
// stands above the unit. In list order.
void HitArea(const BattleField& field, glm::vec3 point, float r, int32_t side, AreaSides sides,
             std::vector<BattleUnit*>& out);

class Interaction {
public:
    static constexpr int64_t MaxKills = 999999;
    static constexpr double MaxDamage = 1e9;

    Interaction(BattleField& field, BattleUnit& source, BattleUnit& target)
        : field(field), source(source), target(target) {}

    // The target may counter (its "counter" %): a miss, a full gauge and nothing else. Otherwise
    // Physical.
    void PhysicalWithCounter(float power, float knock, glm::vec2 direction);
    // Avoided with the target's "avoid" %; else brave x (0.9 .. 1.0) x (combo x power x atc - def).
    void Physical(float power, float knock, glm::vec2 direction);
    // The same with mag against mag; resisted with the target's "guts_magic" + "antimagic" %.
    void Magic(float power, float knock, glm::vec2 direction);
    // A fraction of the target's max hp, never avoided.
    void Percent(float fraction, float knock, glm::vec2 direction);
    // The damage rules after the base damage; true when the target died.
    bool Apply(double damage, float knock, glm::vec2 direction);

    void HealBoth(float rate);
    void HealHp(float rate);
    void HealMp(float rate);
    void HealByMagic(float factor);
    void HealAmount(int64_t amount);
    static void RestoreMp(BattleField& field, BattleUnit& unit, int64_t amount);
    static void DrainMp(BattleField& field, BattleUnit& unit, float rate);
    static void DamageMp(BattleField& field, BattleUnit& unit, int64_t amount, bool flag);

    // The damage the last Apply dealt (0 when nothing was applied).
    double LastDamage() const { return lastDamage; }

private:
    void Hit(double base, float knock, glm::vec2 direction);
    void Notify(BattleUnit& unit, int32_t event);
    void HealEffect(BattleUnit& unit);

    BattleField& field;
    BattleUnit& source;
    BattleUnit& target;
    double lastDamage = 0;
};

} // namespace banneret
