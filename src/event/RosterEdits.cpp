/*
 * Moves persons between the owned map and the hidden map of the game variables, both keyed by
 * person id and searched by name. Hiding and deleting first take the person out of the stock and
 * the parties, and each edit that changes something ends with one CountChange.
 */
#include "event/RosterEdits.h"

#include <map>

#include "game/GameVariables.h"

namespace banneret {

namespace {

// A linear search that returns the first person with that name, or end() when none has it.
std::map<int32_t, Pason>::iterator FindByName(std::map<int32_t, Pason>& persons, std::string_view name) {
    auto it = persons.begin();
    while (it != persons.end() && it->second.Name() != name)
        ++it;
    return it;
}

// Out of the stock and out of its party. Scripts are not bound by the lock on members: the lock
// keeps the player from moving a person, not the story.
void LeaveParties(GameVariables& variables, std::string_view name) {
    // Both removals go by name and run while the record is still in the owned map.
    variables.RemoveFromParty(name, GameVariables::StockIndex, true);
    variables.RemoveFromParty(name, -1, true);
}

} // namespace

bool HideMember(GameVariables& variables, std::string_view personName) {
    auto& members = variables.Members();
    // An empty name counts as not found, without a search.
    auto it = personName.empty() ? members.end() : FindByName(members, personName);
    if (it == members.end())
        return false;
    LeaveParties(variables, personName);
    // Copied under the same id before the erase makes the iterator invalid.
    variables.HiddenMembers()[it->first] = it->second;
    members.erase(it);
    variables.CountChange();
    return true;
}

bool ReviewMember(GameVariables& variables, std::string_view personName) {
    auto& hidden = variables.HiddenMembers();
    auto it = personName.empty() ? hidden.end() : FindByName(hidden, personName);
    // The id test keeps an owned record from being overwritten by the hidden one.
    if (it == hidden.end() || variables.Members().count(it->first))
        return false;
    variables.Members()[it->first] = it->second;
    hidden.erase(it);
    variables.CountChange();
    return true;
}

bool DeleteMember(GameVariables& variables, std::string_view personName) {
    auto& members = variables.Members();
    auto it = personName.empty() ? members.end() : FindByName(members, personName);
    if (it == members.end())
        return false;
    LeaveParties(variables, personName);
    members.erase(it);
    variables.CountChange();
    return true;
}

} // namespace banneret
