#pragma once
// Traps sprung on a party (by a treasure on the land): damage, lost mp, lost brave, or an ambush run
// from an event file. A member may ward the trap off with its "antitrap" chance.
#include <string>
#include <string_view>

namespace banneret {

class BattleField;
class BattleUnit;

struct TrapResult {
    std::string trap; // the trap sprung ("dmg", "mind", "down", "mons", another word); empty when warded off
    std::string wardedBy; // the name of the member who warded it off
};

// Springs one trap of the "/"-separated `traps` on the party of `unit` (the unit alone without a
// party). "mons" runs `monsterEvent` through the field's event manager.
TrapResult SpringTrap(BattleField& field, BattleUnit& unit, std::string_view traps,
                      const std::string& monsterEvent);

} // namespace banneret
