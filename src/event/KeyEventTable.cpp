/*
 * Fills an ordered map from key number to event file out of a data file's "Event" entries and
 * answers single-key lookups from it; Lookup gives only the empty text until Load has run.
 */
#include "event/KeyEventTable.h"

#include <cstdio>

#include "core/Paths.h"
#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

namespace banneret {

bool KeyEventTable::Load(const std::string& path) {
    // Cleared before the file is read, so a failing load leaves no old binding behind.
    bindings.clear();
    XmlNode root;
    if (Failed(LoadDataFile(path, root, false)))
        return false; // a broken file is reported; without one no key is bound
    XmlNodeList children;
    // A root without readable children still counts as a successful load, of an empty table.
    if (Failed(children.ChildNodes(root)))
        return true;
    const int32_t count = children.Count();
    for (int32_t i = 0; i < count; ++i) {
        XmlNode entry;
        if (Failed(children.Item(i, entry)) || entry.GetName() != "Event")
            continue;
        const int32_t key = entry.GetAttrInt("key");
        std::string file = entry.GetAttrString("path");
        if (key <= 0 || file.empty()) {
            ReportAt(entry, "a key binding needs a \"key\" above 0 and a \"path\"; this one is skipped");
            continue;
        }
        // Texts starting with '=' are not checked on disk; a missing file is reported but still
        // bound.
        if (file[0] != '=' && !FileExists(file))
            ReportAt(entry, "event file \"" + file + "\" not found");
        bindings[key] = std::move(file); // a later entry of the same key wins
    }
    return true;
}

std::string KeyEventTable::Lookup(int32_t key) const {
    auto it = bindings.find(key);
    return it == bindings.end() ? std::string() : it->second;
}

} // namespace banneret
