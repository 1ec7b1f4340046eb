#pragma once
// The program's own fixed texts (progress texts, message boxes, and the labels later subsystems add),
// kept in one table with built-in defaults. A game folder overrides any of them by key in
// "system/Labels.xml":  <Labels><Label key="progress.data" text="Loading data"/></Labels>
#include <string>
#include <string_view>

namespace banneret {

// The text for a key: the game's override when it has one, else the built-in default, else the key.
std::string Label(std::string_view key);

// Reads overrides; a missing file keeps the defaults, a malformed one is reported on stderr.
// Later files replace earlier overrides of the same key.
void LoadLabelOverrides(const std::string& path = "system/Labels.xml");
// True when the program has a fixed text with this key.
bool IsKnownLabel(std::string_view key);
// Drops every override (tests, and a fresh start on another game folder).
void ClearLabelOverrides();

} // namespace banneret
