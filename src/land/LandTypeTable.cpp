/*
 * Reads the land type file into a number-to-name map and a name-to-texture map, then reads the
 * move type file into per-name tables indexed by land type number. LoadMoveTypes finds each Mov's
 * land type by name in the names map, so the land types must be loaded first; Load keeps that
 * order. Problems in single elements are reported through ReportAt and the element is skipped;
 * only a file that cannot be loaded makes a loader fail. The lookup methods fall back to the first
 * map entry or the default move type instead of failing.
 */
#include "land/LandTypeTable.h"

#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

namespace banneret {

// Both loads always run; the land types' result wins when it failed, otherwise the move types'
// result is returned.
Result LandTypeTable::Load() {
    // Must come first: when this fails the names map is left empty, so every Mov in the move file
    // is then reported as naming an unlisted land type.
    const Result a = LoadLandTypes(LandTypePath);
    const Result b = LoadMoveTypes(MoveTypePath);
    return Failed(a) ? a : b;
}

Result LandTypeTable::LoadLandTypes(const std::string& path) {
    names.clear();
    textures.clear();
    XmlNode root;
    const Result r = LoadDataFile(path, root, false);
    if (Failed(r))
        return r;
    XmlNodeList list;
    if (Succeeded(list.SelectNodes(root, "//Type"))) {
        for (int32_t i = 0; i < list.Count(); ++i) {
            XmlNode node = list.Item(i);
            const int32_t number = node.GetAttrInt("num");
            const std::string name = node.GetAttrString("type");
            // Keeping numbers in 1..255 lets LoadMoveTypes index the 256-entry array with any
            // stored number, and leaves 0 for NumberOf to mean "not found".
            if (number < 1 || number > 255) {
                ReportAt(node, "land type \"" + name + "\" has the number " + std::to_string(number) +
                                   ", outside 1..255; it is skipped");
                continue;
            }
            // A repeated number is reported but still overwritten, so the last definition wins.
            if (names.count(number))
                ReportAt(node, "land type number " + std::to_string(number) + " is defined again");
            names[number] = name;
        }
    }
    // The same list object is reused for the Tex query. A repeated Tex name silently replaces the
    // earlier path.
    if (Succeeded(list.SelectNodes(root, "//Tex"))) {
        for (int32_t i = 0; i < list.Count(); ++i) {
            XmlNode node = list.Item(i);
            const std::string name = node.GetAttrString("name");
            if (name.empty()) {
                ReportAt(node, "a Tex needs a \"name\"; this one is skipped");
                continue;
            }
            textures[name] = node.GetAttrString("path");
        }
    }
    return S_OK;
}

// Clears the previous move types and resets the default first, so a failed load leaves an empty
// table with a default-constructed default.
Result LandTypeTable::LoadMoveTypes(const std::string& path) {
    moves.clear();
    defaultMove = MoveType{};
    XmlNode root;
    const Result r = LoadDataFile(path, root, false);
    if (Failed(r))
        return r;
    XmlNodeList list;
    if (Failed(list.SelectNodes(root, "//MoveType")))
        return S_OK;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode node = list.Item(i);
        MoveType type;
        type.name = node.GetAttrString("name");
        if (type.name.empty()) {
            ReportAt(node, "a MoveType needs a \"name\"; this one is skipped");
            continue;
        }
        type.speed = node.GetAttrFloat("speed");
        // The negated test turns zero, negative and NaN into 1.0; for example speed="0" becomes
        // 1.0. The same pattern is used for "default" and "dmg".
        if (!(type.speed > 0))
            type.speed = 1.0f;
        float fallback = node.GetAttrFloat("default");
        if (!(fallback > 0))
            fallback = 1.0f;
        // Every land number starts with the element's fallback walking factor, damage 1 and no
        // radar hiding; Mov children then overwrite single numbers.
        for (MoveEntry& e : type.entries)
            e = MoveEntry{fallback, 1.0f, false};
        XmlNodeList movs;
        if (Succeeded(movs.SelectNodes(node, "Mov"))) {
            for (int32_t j = 0; j < movs.Count(); ++j) {
                XmlNode mov = movs.Item(j);
                const std::string land = mov.GetAttrString("name");
                MoveEntry entry;
                entry.mov = mov.GetAttrFloat("mov");
                entry.dmg = mov.GetAttrFloat("dmg");
                if (!(entry.dmg > 0))
                    entry.dmg = 1.0f;
                entry.unradar = mov.GetAttrInt("unradar") != 0;
                bool any = false;
                // Several land numbers may share one name, and each of them gets the entry. For
                // example, if 3 and 7 are both "forest", both slots are set.
                for (const auto& [number, name] : names) {
                    if (name == land) {
                        type.entries[static_cast<size_t>(number)] = entry;
                        any = true;
                    }
                }
                if (!any)
                    ReportAt(mov, "move type \"" + type.name + "\" names the land type \"" + land +
                                      "\", which Data/LandType.xml does not list");
            }
        }
        // The element named "default" is copied before the move, so both defaultMove and the map
        // hold it; a later "default" element replaces both.
        if (type.name == "default")
            defaultMove = type;
        moves[type.name] = std::move(type);
    }
    return S_OK;
}

// The map is ordered by number, so begin() is the smallest listed number.
std::string LandTypeTable::NameOf(int32_t number) const {
    auto it = names.find(number);
    if (it != names.end())
        return it->second;
    return names.empty() ? std::string() : names.begin()->second;
}

// Linear scan in number order, so a name shared by several numbers gives the smallest of them.
int32_t LandTypeTable::NumberOf(const std::string& name) const {
    for (const auto& [number, n] : names)
        if (n == name)
            return number;
    return 0;
}

// The map is ordered by name, so the fallback is the alphabetically first texture name.
std::string LandTypeTable::TexturePathOf(const std::string& name) const {
    auto it = textures.find(name);
    if (it != textures.end())
        return it->second;
    return textures.empty() ? std::string() : textures.begin()->second;
}

// Loading skips empty names, so an empty name can only reach the default here; unknown names get
// it too.
const MoveType& LandTypeTable::MoveTypeOf(const std::string& name) const {
    auto it = moves.find(name);
    return it != moves.end() && !name.empty() ? it->second : defaultMove;
}

} // namespace banneret
