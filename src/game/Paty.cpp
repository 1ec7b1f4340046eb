/*
 * Keeps a party's member list as entries with fixed-size names and positions, where the live
 * members are the packed run before the first empty name. Each edit first trims the vector to that
 * run, so the new or moved member lands right after the live ones. Add moves a member already
 * present, or places a new one at a slot that SlotPicker picks from the weapon length.
 * ResolveSlots moves later members off positions taken by earlier ones; tactics and escape are
 * small clamped counters.
 */
#include "game/Paty.h"

#include <algorithm>
#include <cstring>

#include "core/Utf8.h"
#include "game/SlotPicker.h"

namespace banneret {

std::string PatyMember::Name() const {
    return Utf8FromField(name, NameSize);
}

void PatyMember::SetName(std::string_view text) {
    Utf8CopyToField(text, name, NameSize);
}

int32_t Paty::Count() const {
    int32_t n = 0;
    while (n < static_cast<int32_t>(members.size()) && members[static_cast<size_t>(n)].name[0] != '\0')
        ++n;
    return n;
}

int32_t Paty::IndexOf(std::string_view personName) const {
    char key[PatyMember::NameSize];
    Utf8CopyToField(personName, key, sizeof key);
    int32_t n = Count();
    for (int32_t i = 0; i < n; ++i)
        if (std::strncmp(members[static_cast<size_t>(i)].name, key, sizeof key) == 0)
            return i;
    return -1;
}

void Paty::Append(std::string_view personName, float x, float y) {
    // Trimming to Count drops any entries after the first empty name before the new member is
    // added.
    members.resize(static_cast<size_t>(Count()));
    PatyMember m{};
    m.SetName(personName);
    m.x = x;
    m.y = y;
    members.push_back(m);
}

bool Paty::Remove(std::string_view personName) {
    int32_t i = IndexOf(personName);
    if (i < 0)
        return false;
    members.resize(static_cast<size_t>(Count()));
    members.erase(members.begin() + i);
    return true;
}

void Paty::Insert(int32_t index, const PatyMember& entry) {
    members.resize(static_cast<size_t>(Count()));
    // Out-of-range indices clamp: -2 inserts at the front, 99 at the end.
    index = std::clamp(index, 0, static_cast<int32_t>(members.size()));
    members.insert(members.begin() + index, entry);
}

bool Paty::Add(std::string_view personName, float weaponLen, int32_t position, int32_t maxMember) {
    if (personName.empty())
        return false;
    if (int32_t i = IndexOf(personName); i >= 0) {
        // Copied before Remove erases it, so a moved member keeps its position.
        PatyMember entry = members[static_cast<size_t>(i)];
        Remove(personName);
        // A negative position moves the member to the end.
        Insert(position >= 0 ? std::min(position, Count()) : Count(), entry);
        return true;
    }
    if (IsFull(maxMember))
        return false;
    PatyMember entry{};
    entry.SetName(personName);
    SlotPicker picker(*this);
    SlotPicker::Slot slot = picker.Pick(weaponLen);
    entry.x = slot.first;
    entry.y = slot.second;
    int32_t n = Count();
    Insert(position >= 0 && position < n ? position : n, entry);
    return true;
}

void Paty::ResolveSlots(const std::function<float(const std::string&)>& weaponLen) {
    SlotPicker picker(*this);
    // Runs from the last member down, comparing each only with earlier ones, so the first holder
    // of a position keeps it.
    for (int32_t i = Count() - 1; i >= 1; --i) {
        PatyMember& m = members[static_cast<size_t>(i)];
        for (int32_t j = 0; j < i; ++j) {
            const PatyMember& earlier = members[static_cast<size_t>(j)];
            if (earlier.x == m.x && earlier.y == m.y) {
                SlotPicker::Slot slot = picker.Pick(weaponLen(m.Name()));
                m.x = slot.first;
                m.y = slot.second;
                break;
            }
        }
    }
}

void Paty::NextTactics() {
    // Cycles 0, 1, 2, 3, 0; any out-of-range value restarts at 0.
    tactics = tactics >= 3 || tactics < 0 ? 0 : tactics + 1;
}

void Paty::StepEscape(float step) {
    float v = escape + step;
    // v != v holds only for NaN, which leaves escape unchanged; otherwise the value stays within
    // 0..100.
    escape = v != v ? escape : std::clamp(v, 0.0f, 100.0f);
}

Side SideFromName(std::string_view name) {
    if (name == "user" || name == "fri" || name == "friend")
        return Side::User;
    if (name == "ntl" || name == "neutral")
        return Side::Neutral;
    // Any other name, the empty one included, means Enemy.
    return Side::Enemy;
}

} // namespace banneret
