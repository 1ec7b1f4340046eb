#include "gfx/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace banneret {

namespace {

std::mutex fcLock;

std::string Match(const std::string& family, bool bold) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
    if (!pattern)
        return {};
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        FcChar8* matched = nullptr;
        bool familyOk = family.empty();
        if (!familyOk && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch)
            familyOk = FcStrCmpIgnoreCase(matched, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
        if (familyOk && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

} // namespace

std::string FindFontFile(std::string_view family, bool bold) {
    std::lock_guard guard(fcLock);
    if (!FcInit())
        return {};
    std::string file = Match(std::string(family), bold);
    if (file.empty())
        file = Match("IPAGothic", bold);
    if (file.empty())
        file = Match("DejaVu Sans", bold);
    if (file.empty())
        file = Match("", bold); // whatever the system offers
    return file;
}

} // namespace banneret
