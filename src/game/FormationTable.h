#pragma once
// The formations of "Data/ArmyFormation.xml": army formations place parties (slot id, position and a
// turn in half-turns), party formations place members. Loaded once at start-up.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace banneret {

class XmlNode;

struct ArmySlot {
    int32_t id = 0;
    float x = 0;
    float y = 0;
    float dir = 0; // half-turns: 1.0 is 180 degrees
};

struct MemberPosition {
    float x = 0;
    float y = 0;
};

class FormationTable {
public:
    // A missing or broken file returns the XML layer's error and changes nothing.
    Result Load(const std::string& path = "Data/ArmyFormation.xml");
    void LoadFrom(const XmlNode& root);

    // The army formation of that name; an unregistered name falls back to the first in name order;
    // nullptr when there is none at all.
    const std::vector<ArmySlot>* Army(std::string_view name) const;
    // The party formation of that name, or nullptr.
    const std::vector<MemberPosition>* Party(std::string_view name) const;

    const std::map<std::string, std::vector<ArmySlot>, std::less<>>& Armies() const { return armies; }
    const std::map<std::string, std::vector<MemberPosition>, std::less<>>& Parties() const { return parties; }

private:
    std::map<std::string, std::vector<ArmySlot>, std::less<>> armies;
    std::map<std::string, std::vector<MemberPosition>, std::less<>> parties;
};

} // namespace banneret
