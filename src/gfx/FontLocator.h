#pragma once
// Finds font files for face names through fontconfig. Any face falls back to a Japanese-capable
// Gothic face so every text of the game can be drawn.
#include <string>
#include <string_view>

namespace banneret {

// The file of the best match for `family` (and weight), or of the fallback face; empty when the
// system has no font at all.
std::string FindFontFile(std::string_view family, bool bold = false);

} // namespace banneret
