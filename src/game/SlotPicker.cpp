/*
 * Assigns party members positions in the party's local grid. A picker starts with the occupied
 * slots: the members of a party, or none. Each Pick scans the reach table chosen by the weapon
 * length, then the fallback table, for the first slot not in the used list, then records it and
 * returns it. Use marks a slot taken without picking one. The used list only grows; nothing frees
 * a slot.
 */
#include "game/SlotPicker.h"

#include <algorithm>
#include <array>

#include "game/Paty.h"

namespace banneret {

namespace {

using Slot = SlotPicker::Slot;

// Every entry after the origin has a y of 0 or more; this table is tried first for weapons at
// least LongReach long.
constexpr std::array<Slot, 12> LongTable = {{{0, 0},
                                             {-1, 0},
                                             {1, 0},
                                             {-0.5f, 1},
                                             {0.5f, 1},
                                             {0, 2},
                                             {-1.5f, 1},
                                             {1.5f, 1},
                                             {-1, 2},
                                             {1, 2},
                                             {-2, 0},
                                             {2, 0}}};
// Every entry after the origin has a y of 0 or less; this table is tried first for shorter
// weapons.
constexpr std::array<Slot, 12> ShortTable = {{{0, 0},
                                              {-0.5f, -1},
                                              {0.5f, -1},
                                              {-1.5f, -1},
                                              {1.5f, -1},
                                              {0, -2},
                                              {-1, -2},
                                              {1, -2},
                                              {-1, 0},
                                              {1, 0},
                                              {-2, 0},
                                              {2, 0}}};
// Exactly the union of the two reach tables, 19 distinct positions, so it still finds the free
// slots of the other table once the chosen one is full.
constexpr std::array<Slot, 19> FallbackTable = {{{0, 0},
                                                 {-1, 0},
                                                 {1, 0},
                                                 {-0.5f, -1},
                                                 {0.5f, -1},
                                                 {-0.5f, 1},
                                                 {0.5f, 1},
                                                 {-2, 0},
                                                 {2, 0},
                                                 {-1.5f, -1},
                                                 {1.5f, -1},
                                                 {-1.5f, 1},
                                                 {1.5f, 1},
                                                 {0, 2},
                                                 {0, -2},
                                                 {-1, 2},
                                                 {1, 2},
                                                 {-1, -2},
                                                 {1, -2}}};

} // namespace

const std::array<Slot, 19>& SlotPicker::GridPositions() {
    return FallbackTable;
}

SlotPicker::SlotPicker(const Paty& party) {
    // Count() bounds the loop rather than the members array, so only the first Count() members are
    // marked as used.
    for (int32_t i = 0; i < party.Count(); ++i) {
        const PatyMember& m = party.members[static_cast<size_t>(i)];
        used.push_back({m.x, m.y});
    }
}

bool SlotPicker::IsUsed(Slot slot) const {
    return std::find(used.begin(), used.end(), slot) != used.end();
}

SlotPicker::Slot SlotPicker::Pick(float weaponLen) {
    // Writes out only on success, so a failed scan leaves out as it was.
    auto firstFree = [this](const auto& table, Slot& out) {
        for (const Slot& slot : table)
            if (!IsUsed(slot)) {
                out = slot;
                return true;
            }
        return false;
    };
    Slot slot{0, 0};
    // A weapon length of exactly LongReach counts as long. Example: length 100 with (0, 0) and
    // (-1, 0) taken gives (1, 0).
    bool found = weaponLen >= LongReach ? firstFree(LongTable, slot) : firstFree(ShortTable, slot);
    // If both tables are full, slot keeps its starting (0, 0).
    if (!found)
        firstFree(FallbackTable, slot);
    // Recorded even when it is the (0, 0) default that is already in use, so the list can hold
    // duplicates.
    used.push_back(slot);
    return slot;
}

} // namespace banneret
