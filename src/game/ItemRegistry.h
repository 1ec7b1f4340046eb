#pragma once
// The item catalogue: the type names of "Data/TypeName.xml" and the items of "Data/Item.xml" with the
// item files it lists, by id. Lookups never fail: an id that is not registered answers with the
// default item (id 0). Filled once at start-up, then only read.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "game/DefinitionReader.h"
#include "game/ItemDef.h"
#include "game/ItemLookup.h"
#include "game/TypeNameTable.h"

namespace banneret {

class XmlNode;

class ItemRegistry : public ItemLookup {
public:
    // The type names, then the items; the first failing required file's error is returned.
    Result Load(const std::string& typeNamePath = "Data/TypeName.xml",
                const std::string& itemPath = "Data/Item.xml");
    // Clears the items and reads the item list: the files of its ItemFile elements first (a file
    // that fails is reported and skipped), then its own Item elements. A later id replaces an
    // earlier one. A missing or broken list returns the XML layer's error.
    Result LoadItems(const std::string& path);
    // Parses the Item elements under `root` (a file already in memory).
    void ParseItems(const XmlNode& root);

    TypeNameTable& Types() { return types; }
    const TypeNameTable& Types() const { return types; }
    int32_t KindOf(std::string_view typeKey) const { return types.KindOf(typeKey); }

    // The item of that id; the default item when it is not registered (and for id 0).
    const ItemDef& ById(int32_t id) const;
    bool Contains(int32_t id) const { return id != 0 && items.find(id) != items.end(); }
    const ItemDef& Default() const { return defaultItem; }
    const std::map<int32_t, ItemDef>& All() const { return items; }
    // The icon plane of an item: its `tex`, or its type key when `tex` is empty.
    std::string IconName(int32_t id) const;

    uint32_t ItemKeyOf(int32_t itemId) const override;

    // The price of an item whose price in the file is below 1, from its values and skills.
    static int64_t ComputePrice(const ItemDef& item, int64_t readPrice);

    // The catalogues whose names the definitions are checked against while they are read.
    void SetCatalogues(const DefinitionCatalogues& c) { catalogues = c; }

private:
    void ParseItem(const XmlNode& element);

    TypeNameTable types;
    std::map<int32_t, ItemDef> items;
    ItemDef defaultItem;
    DefinitionCatalogues catalogues;
};

} // namespace banneret
