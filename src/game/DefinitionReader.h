#pragma once
// Shared reading rules of the person and job files: numeric attributes that report bad values,
// parameter blocks in percent, skill lists and item id lists. A bad value is reported to the
// diagnostics sink as "path:line: what is wrong" and the default stays.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/PasonDef.h"
#include "game/StatBlock.h"

namespace banneret {

class ItemLookup;
class SkillRegistry;
class XmlNode;

// The tables that definitions name, so that a name missing from them is reported where it is
// written; a null table is not checked.
struct DefinitionCatalogues {
    const SkillRegistry* skills = nullptr;
    const ItemLookup* items = nullptr;
};

class DefinitionReader {
public:
    // Reports "path:line: message" at the element.
    static void Report(const XmlNode& node, std::string_view message);

    // A numeric attribute: true when present and a number (stored in `out`). A present attribute
    // that is not a number is reported and leaves `out` unchanged; a missing one is silent.
    static bool ReadFloat(const XmlNode& node, std::string_view attr, float& out);
    static bool ReadInt(const XmlNode& node, std::string_view attr, int32_t& out);

    // A parameter block given in percent by the child element `child` of `parent`: every present
    // attribute becomes value / 100; missing ones (and a missing child) keep `defaults`.
    static StatBlock ReadPercentBlock(const XmlNode& parent, const char* child, const StatBlock& defaults);

    // The Skill children of `parent` in document order: names cut to 15 bytes, levels below 1
    // raised to 1, entries without a name skipped.
    static std::vector<SkillGrant> ReadSkills(const XmlNode& parent);

    // A "/"-separated list of item ids: decimal integers; pieces that are 0 are dropped, pieces that
    // are not numbers or do not fit 16 bits are reported and dropped.
    static std::vector<int16_t> ReadIdList(const XmlNode& node, std::string_view attr);

    // Reports each Skill child of `parent` whose name the skill catalogue does not know.
    static void CheckSkillNames(const XmlNode& parent, const DefinitionCatalogues& catalogues);
    // Reports each id of `ids` (read from `attr` of `node`) that names no item.
    static void CheckItemIds(const XmlNode& node, std::string_view attr, const std::vector<int16_t>& ids,
                             const DefinitionCatalogues& catalogues);
};

} // namespace banneret
