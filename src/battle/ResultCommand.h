#pragma once
// The "Result" command: the reward settings of its element go into the battle's rewards, and with a
// "msg" it opens the result window (on the wait list with "wait"). Registered with the battle's
// other commands, together with the payer that "UserData"'s <Get result="1"/> calls.
namespace banneret {

class BattleField;
class EventManager;

void RegisterResultCommand(EventManager& events, BattleField& field);

} // namespace banneret
