#pragma once
// What the person rules need to know about items, until the item catalogue answers it: the key of an
// item id (kind in the low 16 bits, id in the high 16 bits). The item catalogue implements it.
#include <cstdint>

namespace banneret {

class ItemLookup {
public:
    virtual ~ItemLookup() = default;
    // The item key of a registered item id, or 0 when the id names no item.
    virtual uint32_t ItemKeyOf(int32_t itemId) const = 0;
};

// Item kinds (the low half of an item key).
enum ItemKind : int32_t {
    ItemKindNone = 0,
    ItemKindWeapon = 1,
    ItemKindBody = 2,
    ItemKindAccessory = 3,
    ItemKindPower = 4,
    ItemKindEvent = 5,
};

inline constexpr int32_t ItemKeyKind(uint32_t key) {
    return static_cast<int32_t>(key & 0xFFFFu);
}
inline constexpr int32_t ItemKeyId(uint32_t key) {
    return static_cast<int32_t>(key >> 16);
}
inline constexpr uint32_t MakeItemKey(int32_t kind, int32_t id) {
    return (static_cast<uint32_t>(kind) & 0xFFFFu) | (static_cast<uint32_t>(id) << 16);
}

} // namespace banneret
