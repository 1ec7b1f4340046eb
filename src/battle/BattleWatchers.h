#pragma once
// The event objects that watch the battle: "Timer", "State", "Act", "MAct", "Count", "Range" and
// "Tres". Each executed element becomes a watcher that the battle checks every step (and the world
// view every frame) until it completes; a mode change drops them all.
#include <string>

namespace banneret {

class BattleField;
class BattleParty;
class EventManager;
struct EventContext;

void RegisterBattleWatchers(EventManager& events, BattleField& field);

// A trap sprung on `party` from the "/"-separated list `traps` ("dmg", "mind", "down", "mons"), the
// monster event file `mons` for "mons". A member's "antitrap" chance cancels it. True when it struck.
bool SpringTrap(BattleField& field, BattleParty& party, const std::string& traps, const std::string& mons,
                EventContext& context);

} // namespace banneret
