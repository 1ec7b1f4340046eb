/*
 * Turns face names and weights into font files by querying fontconfig, falling back to the game's
 * Gothic face, then DejaVu Sans, then whatever fontconfig offers. Every query runs under one mutex
 * after a one-time fontconfig start. FindFontFile and LocateFont differ only in how they express
 * the weight.
 */
#include "gfx/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace banneret {

namespace {

// Serialises every fontconfig query made through Locate.
std::mutex fcLock;

const FcChar8* Fc(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

// True when any of the match's family names (a face may carry several, in several languages) is
// the requested one.
bool HasFamily(FcPattern* match, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(name, Fc(family)) == 0)
            return true;
    return false;
}

// Builds a pattern, lets fontconfig fill in its defaults and takes the best match. The match
// counts only when one of its family names is the requested one, because fontconfig otherwise
// hands back a substitute. An empty family accepts whatever is picked.
FontMatch Match(const std::string& family, int fcWeight, bool italic) {
    FontMatch found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return found;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, Fc(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, fcWeight);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* path = nullptr;
        if ((family.empty() || HasFamily(match, family)) &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            found.file = reinterpret_cast<const char*>(path);
            found.familyMatched = !family.empty();
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            // The file's own weight and slant are reported so that callers synthesise only what
            // the file lacks.
            found.bold = weight >= FC_WEIGHT_DEMIBOLD;
            found.italic = slant != FC_SLANT_ROMAN;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// Loads the fontconfig configuration once; it is handed back at exit so that leak checks see a
// clean process.
bool StartFontconfig() {
    static const bool started = [] {
        if (!FcInit())
            return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return started;
}

FontMatch Locate(const std::string& family, int fcWeight, bool italic) {
    std::lock_guard guard(fcLock);
    if (!StartFontconfig())
        return {};
    FontMatch found = Match(family, fcWeight, italic);
    // Fallbacks are tried only while no file has been found. The empty family last accepts
    // whatever face fontconfig picks, and a fallback result never counts as the requested family.
    for (const char* other : {FallbackFontFamily, "DejaVu Sans", ""}) {
        if (!found.file.empty())
            break;
        found = Match(other, fcWeight, italic);
        found.familyMatched = false;
    }
    return found;
}

} // namespace

std::string FindFontFile(std::string_view family, bool bold) {
    return Locate(std::string(family), bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR, false).file;
}

FontMatch LocateFont(std::string_view family, int32_t weight, bool italic) {
    // Weights outside 100..1000, 0 included, become 400 before conversion to fontconfig's scale;
    // 950 passes through unchanged and 1200 becomes 400.
    int w = weight >= 100 && weight <= 1000 ? weight : 400;
    return Locate(std::string(family), FcWeightFromOpenType(w), italic);
}

} // namespace banneret
