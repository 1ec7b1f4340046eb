#pragma once
// Command strings: one line of "/"-separated tokens (a verb, usually a sub-verb, then arguments) that
// the "Command" element, command-window items and some game windows use to reach windows, the game
// variables and the scene. Every token of more than one character that begins with "=" is replaced
// by the text of the game variable it names before dispatch.
#include <string>
#include <string_view>
#include <vector>

namespace banneret {

struct EventContext;

// Splits at "/" keeping empty tokens (the text "" gives no tokens).
std::vector<std::string> SplitCommandString(std::string_view text);
// Parses and runs one command string through the verbs registered with the context's event manager;
// false for an empty text, an unknown verb or without an event manager.
bool RunCommandString(std::string_view text, EventContext& context);

} // namespace banneret
