#pragma once
// Every file the game opens goes through ResolvePath. Data written for a case-insensitive file
// system names "System/" and "system/" alike and may use '\' as separator; each component is
// matched against the directory case-insensitively (exact match first).
#include <string>
#include <string_view>

namespace banneret {

// The game folder that relative data paths start from. Set once at start-up.
void SetGameRoot(std::string_view dir);
const std::string& GameRoot();

// Turns a data path (relative to the game folder, or absolute) into a path on this system.
// Components that do not exist (a file about to be created) are kept as written.
std::string ResolvePath(std::string_view path);

// True when the resolved path names an existing regular file.
bool FileExists(std::string_view path);

// Normalises separators to '/' without touching the file system.
std::string NormaliseSeparators(std::string_view path);

} // namespace banneret
