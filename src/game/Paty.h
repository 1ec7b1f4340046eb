#pragma once
// A party of the player's roster (and the stock): tactics, escape percentage and the members by
// name with their slot in the party's grid. Member 0 leads. The rules of play on parties come with
// the party operations; this is the record the roster keeps and save files write.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace banneret {

struct PatyMember {
    static constexpr size_t NameSize = 16;
    char name[NameSize];
    float x;
    float y;

    std::string Name() const;
    void SetName(std::string_view text);
};

static_assert(sizeof(PatyMember) == 24, "a party member entry is 24 bytes");

class Paty {
public:
    static constexpr float DefaultEscape = 40.0f;

    int32_t tactics = 0;
    float escape = DefaultEscape; // percent of max hp below which members retreat
    std::vector<PatyMember> members;

    // Members up to the first entry without a name.
    int32_t Count() const;
    // The index of a person name (compared over the 16-byte field), or -1.
    int32_t IndexOf(std::string_view personName) const;
    // Appends a member at the end of the packed run.
    void Append(std::string_view personName, float x, float y);
};

} // namespace banneret
