#pragma once
// A party of the player's roster (and the stock): tactics, escape percentage and the members by
// name with their slot in the party's grid. Member 0 leads. This is the record the roster keeps and
// save files write, with the operations on one party; the rules that need the roster and the
// catalogues are in RosterState.
#include <cstdint>
#include <functional>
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

    bool HasRoom(int32_t maxMember) const { return Count() < maxMember; }
    bool IsFull(int32_t maxMember) const { return Count() >= maxMember; }
    // Removes a member; the later members move up. False when the name is not a member.
    bool Remove(std::string_view personName);
    // Inserts an entry at `index` (clamped to the packed run); the later members move down.
    void Insert(int32_t index, const PatyMember& entry);
    // Adds a person with the reach of its weapon. A member already in the party moves to
    // min(position, count) when position >= 0, else to the end, keeping its slot. A new member
    // needs room; it gets a fresh slot and goes to `position` when 0 <= position < count, else to
    // the end. An empty name fails.
    bool Add(std::string_view personName, float weaponLen, int32_t position, int32_t maxMember);
    // Gives a fresh slot to every member (from the last down to the second) whose slot equals an
    // earlier member's; `weaponLen` answers the reach of a member's weapon by name.
    void ResolveSlots(const std::function<float(const std::string&)>& weaponLen);
    // Tactics advance by one and wrap from 3 to 0; the escape percentage moves by a step and stays
    // within 0 .. 100.
    void NextTactics();
    void StepEscape(float step);
};

// The side a party fights on.
enum class Side : int32_t { User = 0, Enemy = 1, Neutral = 2 };
// "user", "fri", "friend" -> User; "ene", "enemy" -> Enemy; "ntl", "neutral" -> Neutral; any other
// text -> Enemy. Exact, case-sensitive.
Side SideFromName(std::string_view name);

} // namespace banneret
