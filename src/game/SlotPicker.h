#pragma once
// Gives party members their slot in the party's local grid: the first free slot of the table for
// the member's weapon reach, then the first free slot of the fallback table, then (0, 0). Slots are
// compared for exact equality of both coordinates.
#include <array>
#include <utility>
#include <vector>

namespace banneret {

class Paty;

class SlotPicker {
public:
    using Slot = std::pair<float, float>;
    static constexpr float LongReach = 100.0f; // weapons reaching this far stand behind the leader

    SlotPicker() = default;
    // Starts with the slots of the party's members in use.
    explicit SlotPicker(const Paty& party);

    void Use(Slot slot) { used.push_back(slot); }
    bool IsUsed(Slot slot) const;
    // Picks the slot for a member with that weapon reach and counts it as used.
    Slot Pick(float weaponLen);
    // The fallback table: the 19 positions of a party's grid, in order.
    static const std::array<Slot, 19>& GridPositions();

private:
    std::vector<Slot> used;
};

} // namespace banneret
