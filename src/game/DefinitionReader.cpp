/*
 * Holds the shared attribute readers and checks used by the definition loaders. Every problem goes
 * through Report to ReportAt, so messages carry the element's location. The numeric readers leave
 * the caller's value untouched on any failure, which lets callers preset defaults. The Check
 * functions only report; they never change what was read.
 */
#include "game/DefinitionReader.h"

#include <cstdio>
#include <limits>

#include "core/Number.h"
#include "core/SlashList.h"
#include "core/Utf8.h"
#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/ItemLookup.h"
#include "game/SkillRegistry.h"

namespace banneret {

void DefinitionReader::Report(const XmlNode& node, std::string_view message) {
    ReportAt(node, message);
}

namespace {

// Shared wording for a present attribute whose text is not a number; callers append what happens
// next.
std::string Describe(const XmlNode& node, std::string_view attr, const std::string& text) {
    return "attribute \"" + std::string(attr) + "\" of " + node.GetName() + " is not a number (\"" + text +
           "\")";
}

} // namespace

bool DefinitionReader::ReadFloat(const XmlNode& node, std::string_view attr, float& out) {
    // A missing attribute returns false with no report, so optional attributes stay quiet.
    if (!node.HasAttr(attr))
        return false;
    std::string text = node.GetAttrString(attr);
    float v = 0;
    // `out` is written only after a successful parse, so the caller's default survives bad text.
    if (!ParseFloat(text, v)) {
        Report(node, Describe(node, attr, text) + "; the default stays");
        return false;
    }
    out = v;
    return true;
}

bool DefinitionReader::ReadInt(const XmlNode& node, std::string_view attr, int32_t& out) {
    if (!node.HasAttr(attr))
        return false;
    std::string text = node.GetAttrString(attr);
    int32_t v = 0;
    if (!ParseInt32(text, v)) {
        Report(node, Describe(node, attr, text) + "; the default stays");
        return false;
    }
    out = v;
    return true;
}

StatBlock DefinitionReader::ReadPercentBlock(const XmlNode& parent, const char* child,
                                             const StatBlock& defaults) {
    StatBlock block = defaults;
    XmlNode element;
    if (Failed(parent.SelectNode(child, element)))
        return block;
    for (size_t i = 0; i < StatBlock::Count; ++i) {
        float percent = 0;
        // Attributes are looked up by StatBlock::Names; for example, 150 becomes 1.5 and 25
        // becomes 0.25.
        if (ReadFloat(element, StatBlock::Names[i], percent))
            block[i] = percent * 0.01f;
    }
    return block;
}

std::vector<SkillGrant> DefinitionReader::ReadSkills(const XmlNode& parent) {
    std::vector<SkillGrant> skills;
    XmlNodeList list;
    if (Failed(list.SelectNodes(parent, "Skill")))
        return skills;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode element = list.Item(i);
        SkillGrant grant;
        grant.name = std::string(Utf8Prefix(element.GetAttrString("name"), 15));
        // An empty name means an unnamed entry, or a missing one, since GetAttrString is used as
        // if it returns an empty text then; the entry is dropped.
        if (grant.name.empty())
            continue;
        int32_t lev = 1;
        // lev starts at 1, so a missing or unreadable "lev" gives level 1, and 0 or -2 are raised
        // to 1.
        ReadInt(element, "lev", lev);
        grant.lev = lev < 1 ? 1 : lev;
        skills.push_back(std::move(grant));
    }
    return skills;
}

std::vector<int16_t> DefinitionReader::ReadIdList(const XmlNode& node, std::string_view attr) {
    std::vector<int16_t> ids;
    std::string text = node.GetAttrString(attr);
    if (text.empty())
        return ids;
    for (std::string_view piece : SplitSlash(text)) {
        int32_t id = 0;
        // An empty piece, as in "3//4", skips the parse and keeps id 0, so it is dropped silently.
        // For example, "3/0/abc/40000" gives [3], with reports for abc and 40000.
        if (!piece.empty() && !ParseInt32(piece, id)) {
            Report(node, "\"" + std::string(piece) + "\" in \"" + std::string(attr) + "\" is not an item id");
        } else if (id < std::numeric_limits<int16_t>::min() || id > std::numeric_limits<int16_t>::max()) {
            Report(node,
                   "item id " + std::to_string(id) + " in \"" + std::string(attr) + "\" is out of range");
        } else if (id != 0) {
            ids.push_back(static_cast<int16_t>(id));
        }
    }
    return ids;
}

void DefinitionReader::CheckSkillNames(const XmlNode& parent, const DefinitionCatalogues& catalogues) {
    if (!catalogues.skills)
        return;
    XmlNodeList list;
    if (Failed(list.SelectNodes(parent, "Skill")))
        return;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode element = list.Item(i);
        const std::string name = element.GetAttrString("name");
        // Empty names are not reported here because ReadSkills already skips them.
        if (!name.empty() && catalogues.skills->IdOf(name) < 0)
            Report(element, "skill \"" + name + "\" is not in the skill list");
    }
}

void DefinitionReader::CheckItemIds(const XmlNode& node, std::string_view attr,
                                    const std::vector<int16_t>& ids, const DefinitionCatalogues& catalogues) {
    if (!catalogues.items)
        return;
    for (int16_t id : ids)
        if (catalogues.items->ItemKeyOf(id) == 0)
            Report(node,
                   "\"" + std::string(attr) + "\": item " + std::to_string(id) + " is not in the item list");
}

} // namespace banneret
