/*
 * Reads the item catalogue: type names first, then item elements from the listed item files and
 * the main list, each turned into an ItemDef kept by id in a map. Id 0 is held apart as the
 * default item, which answers every lookup of an unregistered id. It also lends its help text to
 * later items that have none. Items whose price is below 1 get a price computed from their stat
 * bonuses and skills. Parsing reports problems through DefinitionReader and skips bad elements
 * instead of failing the load.
 */
#include "game/ItemRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Math.h"
#include "core/Utf8.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/DefinitionReader.h"

namespace banneret {

Result ItemRegistry::Load(const std::string& typeNamePath, const std::string& itemPath) {
    // A failing type table returns before the items are touched, so the previously loaded items
    // stay as they were.
    if (Result r = types.Load(typeNamePath); Failed(r))
        return r;
    return LoadItems(itemPath);
}

Result ItemRegistry::LoadItems(const std::string& path) {
    // Both are reset before the list is opened, so a list that cannot be read leaves an empty
    // catalogue with a blank default item.
    items.clear();
    defaultItem = ItemDef();
    XmlNode root;
    if (Result r = root.Load(path); Failed(r))
        return r;
    XmlNodeList files;
    if (Succeeded(files.SelectNodes(root, "ItemFile"))) {
        for (int32_t i = 0; i < files.Count(); ++i) {
            XmlNode file = files.Item(i);
            std::string filePath = file.GetAttrString("path");
            XmlNode fileRoot;
            if (filePath.empty() || Failed(fileRoot.Load(filePath))) {
                DefinitionReader::Report(file,
                                         "item file \"" + filePath + "\" cannot be read; skipped" +
                                             (filePath.empty() ? "" : " (" + XmlNode::LastError() + ")"));
                continue;
            }
            ParseItems(fileRoot);
        }
    }
    // The list's own Item elements come after every listed file, so an id defined in both keeps
    // the main list's version.
    ParseItems(root);
    return S_OK;
}

void ItemRegistry::ParseItems(const XmlNode& root) {
    XmlNodeList list;
    if (Failed(list.SelectNodes(root, "Item")))
        return;
    for (int32_t i = 0; i < list.Count(); ++i)
        ParseItem(list.Item(i));
}

void ItemRegistry::ParseItem(const XmlNode& element) {
    if (!element.HasAttr("id")) {
        DefinitionReader::Report(element, "an Item without \"id\" is skipped");
        return;
    }
    int32_t id = 0;
    if (!DefinitionReader::ReadInt(element, "id", id))
        return;
    // The key holds the id in its upper 16 bits (MakeItemKey), so wider ids are rejected here.
    if (id < INT16_MIN || id > INT16_MAX) {
        DefinitionReader::Report(element, "item id " + std::to_string(id) + " does not fit 16 bits; skipped");
        return;
    }
    ItemDef item;
    item.id = id;
    item.type = element.GetAttrString("type");
    item.kind = types.KindOf(item.type);
    if (!item.type.empty() && !types.Find(item.type))
        DefinitionReader::Report(element, "item " + std::to_string(id) + ": type \"" + item.type +
                                              "\" is not registered; its kind is 0");
    item.str = element.GetAttrString("str");
    item.help = element.GetAttrString("help");

    int32_t readPrice = 0;
    XmlNode data;
    if (Succeeded(element.SelectNode("Data", data))) {
        for (size_t i = 0; i < StatBlock::Count; ++i)
            DefinitionReader::ReadFloat(data, StatBlock::Names[i], item.param[i]);
        DefinitionReader::ReadInt(data, "price", readPrice);
        int32_t rare = 0;
        DefinitionReader::ReadInt(data, "rare", rare);
        item.rare = rare != 0;
        DefinitionReader::ReadFloat(data, "len", item.len);
        float pow = 0;
        DefinitionReader::ReadFloat(data, "pow", pow);
        // A missing pow reads as 0 and falls back to 1, as do negative and non-finite values.
        item.pow = (pow > 0 && std::isfinite(pow)) ? pow : 1.0f;
        float count = 1;
        DefinitionReader::ReadFloat(data, "count", count);
        // A count of 0, a negative count or an absent count gives 1.
        item.count = std::max(1, SaturateToInt32(count));
        item.mtype = data.GetAttrString("mtype");
        item.ex = data.GetAttrString("ex");
        item.tex = data.GetAttrString("tex");
    }
    if (item.tex.empty())
        item.tex = item.type;

    // The default item only gets its price floored at 0, never computed. It returns before skills
    // are read, so it has none.
    if (id == 0) {
        item.price = std::max(0, readPrice);
        defaultItem = std::move(item);
        return;
    }
    // Only the default item parsed so far is used, so an id 0 that appears later in the files
    // lends nothing to earlier items.
    if (item.help.empty())
        item.help = defaultItem.help;
    DefinitionReader::CheckSkillNames(element, catalogues);
    XmlNodeList skills;
    if (Succeeded(skills.SelectNodes(element, "Skill"))) {
        // Skill elements beyond the fourth are ignored.
        for (int32_t i = 0; i < skills.Count() && item.skills.size() < ItemDef::MaxSkills; ++i) {
            XmlNode skill = skills.Item(i);
            int32_t level = 0;
            DefinitionReader::ReadInt(skill, "level", level);
            // The 16-byte field bounds the name to 15 bytes plus NUL, as ItemSkill requires.
            // Levels are clamped, so 300 becomes 255 and -3 becomes 0.
            char field[16];
            Utf8CopyToField(skill.GetAttrString("name"), field, sizeof field);
            item.skills.push_back(
                {Utf8FromField(field, sizeof field), static_cast<uint8_t>(std::clamp(level, 0, 255))});
        }
    }
    // Only positive ids get a computed price. A negative id with price 0 keeps 0, and with a
    // negative price is set to 0.
    if (id > 0 && readPrice < 1) {
        if (readPrice < 0)
            DefinitionReader::Report(element, "item " + std::to_string(id) + ": price " +
                                                  std::to_string(readPrice) +
                                                  " is negative; the price is computed from its values");
        item.price = ClampToInt32(ComputePrice(item, readPrice));
    } else if (readPrice < 0) {
        DefinitionReader::Report(element, "item " + std::to_string(id) + ": price " +
                                              std::to_string(readPrice) + " is negative; 0 is used");
        item.price = 0;
    } else {
        item.price = readPrice;
    }
    items[id] = std::move(item);
}

int64_t ItemRegistry::ComputePrice(const ItemDef& item, int64_t readPrice) {
    StatBlock v = item.param;
    if (!item.mtype.empty())
        v.mag *= 2;
    auto square = [](float x) { return std::isfinite(x) ? static_cast<double>(x) * x : 0.0; };
    constexpr double Limit = 1e15; // far above any price, far below where doubles lose whole numbers
    // readPrice is at most 0 here, so subtracting it adds its size. A price of -400 adds 400 to
    // the sum of squares.
    double value = std::trunc(std::min(Limit, square(v.atc) - static_cast<double>(readPrice)) + 0.5);
    for (float term : {v.def, v.mag, v.spd, v.hp, v.mp})
        value = std::trunc(std::min(Limit, value + square(term)) + 0.5);
    int64_t total = SaturateToInt64(value);
    for (const ItemSkill& skill : item.skills)
        if (!skill.name.empty())
            total += int64_t{skill.level} * skill.level * 2000;
    int64_t scale = 1;
    // The loop runs at least once and rounds the total to three significant digits. Example: atc
    // 25 alone gives 625, which becomes 63 with scale 10, so 630. That is cut to a multiple of 20,
    // giving 620. A total of 0 comes out as 0 and is raised to 20.
    do {
        total = (total + 5) / 10;
        scale *= 10;
    } while (total >= 1000);
    total *= scale;
    total = total / 20 * 20;
    return total <= 0 ? 20 : total;
}

const ItemDef& ItemRegistry::ById(int32_t id) const {
    auto it = items.find(id);
    return it == items.end() ? defaultItem : it->second;
}

std::string ItemRegistry::IconName(int32_t id) const {
    const ItemDef& item = ById(id);
    return item.tex.empty() ? item.type : item.tex;
}

uint32_t ItemRegistry::ItemKeyOf(int32_t itemId) const {
    auto it = items.find(itemId);
    // Id 0 is never in the map, so it answers 0. An item of an unregistered type still gets a
    // non-zero key from its id.
    return it == items.end() ? 0 : it->second.Key();
}

} // namespace banneret
