#pragma once
// Keys bound to event files, read once at start-up from "System/KeyEvents.xml": the "Event" children
// of the root, each with a virtual-key number "key" (above 0) and an event file "path" (not empty).
// A key listed twice keeps its last path. The application asks the table first for every key press.
#include <cstdint>
#include <map>
#include <string>

namespace banneret {

class KeyEventTable {
public:
    // Reads the bindings, replacing the previous ones. False when the document cannot be loaded;
    // the table is then empty. Entries without a key above 0 or without a path are skipped and
    // reported on stderr.
    bool Load(const std::string& path);
    // The event file bound to the key, or the empty text.
    std::string Lookup(int32_t key) const;
    size_t Count() const { return bindings.size(); }
    const std::map<int32_t, std::string>& Bindings() const { return bindings; }

private:
    std::map<int32_t, std::string> bindings;
};

} // namespace banneret
