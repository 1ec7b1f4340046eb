#pragma once
// The item type keys of "Data/TypeName.xml": each key has a display text and the item kind of the
// category element it stands under ("Wepon", "Body", "Acs", "Pow", "Event"). Keys are unique across
// the categories; a later entry replaces an earlier one.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace banneret {

class XmlNode;

struct TypeName {
    std::string name;
    std::string str;
    int32_t kind = 0;
};

class TypeNameTable {
public:
    static constexpr int32_t UnknownKind = 0xFFFF;

    // The kind of a category name: "All" 0, "Wepon" 1, "Body" 2, "Acs" 3, "Pow" 4, "Event" 5; any
    // other text gives 0xFFFF.
    static int32_t KindOfCategory(std::string_view category);

    // Clears the table and reads the file; a missing or broken file returns the XML layer's error.
    Result Load(const std::string& path = "Data/TypeName.xml");
    void LoadFrom(const XmlNode& root);

    // The kind of a type key; 0 when it is not registered.
    int32_t KindOf(std::string_view key) const;
    const TypeName* Find(std::string_view key) const;
    size_t Count() const { return names.size(); }
    const std::map<std::string, TypeName, std::less<>>& All() const { return names; }

private:
    std::map<std::string, TypeName, std::less<>> names;
};

} // namespace banneret
