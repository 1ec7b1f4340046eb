#pragma once
// Finds font files for face names through fontconfig. Any face falls back to a Japanese-capable
// Gothic face so every text of the game can be drawn.
#include <cstdint>
#include <string>
#include <string_view>

namespace banneret {

// The face a font definition asked for, as it was found on this system.
struct FontMatch {
    std::string file;           // empty when the system has no font at all
    bool familyMatched = false; // the requested family itself, not the fallback
    bool bold = false;          // the file's own weight is bold or heavier
    bool italic = false;        // the file's own slant is italic or oblique
};

// The family every face falls back to, for whole faces and for single characters.
inline constexpr const char* FallbackFontFamily = "IPAGothic";

// The file of the best match for `family` (and weight), or of the fallback face; empty when the
// system has no font at all.
std::string FindFontFile(std::string_view family, bool bold = false);

// The file for `family` at a Windows weight (100 thin .. 900 heavy) and slant. A family that is not
// installed (a Japanese name such as "ＭＳ ゴシック" included) gives the fallback face.
FontMatch LocateFont(std::string_view family, int32_t weight, bool italic);

} // namespace banneret
