#pragma once
// The event objects that watch the battle: "Timer", "State", "Act", "MAct", "Count", "Range" and
// "Tres". Each executed element becomes a watcher that the battle checks every step (and the world
// view every frame) until it completes; a mode change drops them all.
#include <string>

namespace banneret {

class BattleField;
class EventManager;

void RegisterBattleWatchers(EventManager& events, BattleField& field);

} // namespace banneret
