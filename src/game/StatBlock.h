#pragma once
// The seven parameters of a person, always in this order: hp, mp, atc, def, mag, spd, mov. The same
// names are the XML attribute names wherever parameters are read or written.
#include <array>
#include <cstddef>
#include <string_view>

namespace banneret {

struct StatBlock {
    static constexpr size_t Count = 7;

    float hp = 0;
    float mp = 0;
    float atc = 0;
    float def = 0;
    float mag = 0;
    float spd = 0;
    float mov = 0;

    // Parameter i (0 .. 6) in the fixed order.
    float& operator[](size_t i) { return this->*Members[i]; }
    float operator[](size_t i) const { return this->*Members[i]; }

    // The attribute name of parameter i, and the index of a name (-1 when it names none).
    static constexpr std::array<const char*, Count> Names = {"hp", "mp", "atc", "def", "mag", "spd", "mov"};
    static int IndexOf(std::string_view name) {
        for (size_t i = 0; i < Count; ++i)
            if (name == Names[i])
                return static_cast<int>(i);
        return -1;
    }

    bool operator==(const StatBlock&) const = default;

private:
    static constexpr std::array<float StatBlock::*, Count> Members = {
        &StatBlock::hp,  &StatBlock::mp,  &StatBlock::atc, &StatBlock::def,
        &StatBlock::mag, &StatBlock::spd, &StatBlock::mov};
};

static_assert(sizeof(StatBlock) == 28, "a StatBlock is seven 32-bit floats");

} // namespace banneret
