#pragma once
// What the battle adds to the event language: the commands "Paty", "Move", "Bat" and "Result", the verb
// "battle" and the "param" values that read the battle ("selchar", "batpos", "batresult",
// "batcount", and "member" from battle units).
namespace banneret {

class BattleField;
class EventManager;

void RegisterBattleEvents(EventManager& events, BattleField& field);

} // namespace banneret
