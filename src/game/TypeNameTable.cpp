/*
 * Reads the type name file into a map keyed by each entry's name. Every child of each category
 * element becomes a TypeName whose kind is that category's index in Categories. Find looks entries
 * up by string_view without building a string.
 */
#include "game/TypeNameTable.h"

#include <array>

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/DefinitionReader.h"

namespace banneret {

namespace {

// A name's index here is its kind. "All" is read too, so its entries get kind 0, the same value
// KindOf gives an unknown key.
constexpr std::array<const char*, 6> Categories = {"All", "Wepon", "Body", "Acs", "Pow", "Event"};

} // namespace

int32_t TypeNameTable::KindOfCategory(std::string_view category) {
    for (size_t i = 0; i < Categories.size(); ++i)
        if (category == Categories[i])
            return static_cast<int32_t>(i);
    return UnknownKind;
}

Result TypeNameTable::Load(const std::string& path) {
    // Cleared before loading, so a failed load leaves the table empty.
    names.clear();
    XmlNode root;
    if (Result r = root.Load(path); Failed(r))
        return r;
    LoadFrom(root);
    return S_OK;
}

void TypeNameTable::LoadFrom(const XmlNode& root) {
    names.clear();
    for (size_t kind = 0; kind < Categories.size(); ++kind) {
        XmlNode category;
        if (Failed(root.SelectNode(Categories[kind], category)))
            continue;
        XmlNodeList entries;
        if (Failed(entries.SelectNodes(category, "*")))
            continue;
        for (int32_t i = 0; i < entries.Count(); ++i) {
            XmlNode entry = entries.Item(i);
            TypeName type{entry.GetAttrString("name"), entry.GetAttrString("str"),
                          static_cast<int32_t>(kind)};
            if (type.name.empty() || type.str.empty()) {
                DefinitionReader::Report(entry, "a type name needs both \"name\" and \"str\"; skipped");
                continue;
            }
            // Copied before the move, because type.name is not usable once type has been moved
            // into the map.
            std::string key = type.name;
            names[key] = std::move(type);
        }
    }
}

int32_t TypeNameTable::KindOf(std::string_view key) const {
    const TypeName* type = Find(key);
    return type ? type->kind : 0;
}

const TypeName* TypeNameTable::Find(std::string_view key) const {
    auto it = names.find(key);
    return it == names.end() ? nullptr : &it->second;
}

} // namespace banneret
