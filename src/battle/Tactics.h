#pragma once
// Where battle units go on their own: the attack point beside a target, the party tactics of
// leaders ("attack" 1, "flying" 2, "help" 3, "walking" -1), the approach goal with its flank shift,
// the escort point beside another leader, and the retreat of weakened units.
#include <cstdint>

#include "core/Math.h"

namespace banneret {

class BattleField;
class BattleUnit;
class RouteMap;

namespace tactics {

constexpr int32_t Attack = 1;
constexpr int32_t Flying = 2;
constexpr int32_t Help = 3;
constexpr int32_t Walking = -1;
constexpr double Interval = 500.0;      // ms between two evaluations of a leader
constexpr double SideInterval = 1000.0; // ms between two side offsets of a leader

} // namespace tactics

// The nearest living leader of another party of `unit`'s side: of any party, only of engaged
// parties, or only of parties whose tactics is not "help".
enum class LeaderFilter { Any, Engaged, NotHelp };
BattleUnit* NearestLeader(const BattleField& field, const BattleUnit& unit, LeaderFilter filter);

// The point an engaged unit walks to for its target; false when it does not move (a leader whose
// party follows a route or is kept out of battle).
bool AttackPoint(BattleField& field, BattleUnit& unit, const BattleUnit& target, glm::vec2& goal);

// Where `unit` heads to meet `enemy`: the reachable point toward their midpoint, shifted toward the
// flank where fewer leaders of the side stand.
glm::vec2 ApproachGoal(const BattleField& field, const BattleUnit& unit, const BattleUnit& enemy);
// A point at the tactics distance beside `leader`, out of the way of the side's helpers.
glm::vec2 EscortPoint(const BattleField& field, const BattleUnit& unit, const BattleUnit& leader);
// A random point of the whole land where a body of radius r fits (the centre after 511 misses).
glm::vec2 RandomLandPoint(const RouteMap& map, float r);

// The leader's tactics when due (every 500 ms; the first 500..1000 ms after the unit came).
void EvaluateTactics(BattleField& field, BattleUnit& leader);
// One evaluation, due or not.
void RunTactics(BattleField& field, BattleUnit& leader);

// The point a retreat from `enemy` heads for: straight away, else turned by -0.25, else by +0.25
// half-turns, else as far as the way straight away allows.
glm::vec2 RetreatPoint(const RouteMap& map, const BattleUnit& unit, const BattleUnit& enemy);
// A weakened unit drinks a potion when it has one left; else it walks away from a near enemy while
// its run is short, and rests otherwise.
void Retreat(BattleField& field, BattleUnit& unit, const BattleUnit& enemy);

} // namespace banneret
