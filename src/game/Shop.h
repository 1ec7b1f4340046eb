#pragma once
// Items on sale and persons for hire. Filled with the items and parties.
namespace banneret {

class XmlNode;

class Shop {
public:
    // "Item" section of the system file.
    void ReadSection(const XmlNode& section) { (void)section; }
};

} // namespace banneret
