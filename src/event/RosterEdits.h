#pragma once
// The roster changes that only the event language makes: taking an owned person out of play
// ("unview") and bringing it back ("review"), and removing a person outright ("data/delete", with no
// refund, unlike a discharge). Each counts one change of the store when it changes something.
#include <string_view>

namespace banneret {

class GameVariables;

// The owned person leaves every party and the stock and is kept among the hidden persons (replacing
// an older hidden record of the same person). False when the person is not owned.
bool HideMember(GameVariables& variables, std::string_view personName);
// The hidden person becomes owned again, in no party. False when no hidden person has that name or
// the same person is owned already (the owned record is kept and the hidden one stays hidden).
bool ReviewMember(GameVariables& variables, std::string_view personName);
// The owned person leaves every party and the stock, and the roster. False when not owned.
bool DeleteMember(GameVariables& variables, std::string_view personName);

} // namespace banneret
