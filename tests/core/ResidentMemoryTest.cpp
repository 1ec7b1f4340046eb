/*
 * Checks how resident memory is measured in KiB. ParseStatmResidentKb multiplies the second
 * whitespace-separated field, taken as a page count, by the page size, and returns -1 for missing
 * or malformed fields or a zero page size. ResidentKb is checked on the running process.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ResidentMemory.h"

namespace banneret {
namespace {

TEST(ResidentMemoryTest, TheSecondStatmFieldCountsPages) {
    struct Case {
        std::string text;
        int64_t page;
        int64_t kb;
    };
    const std::vector<Case> cases = {
        {"5000 1200 300 10 0 900 0\n", 4096, 4800},
        {"5000 1200 300 10 0 900 0", 65536, 76800},
        {"  7 3\n", 4096, 12},
        {"5000 0 0 0 0 0 0\n", 4096, 0},
        {"5000 3 0 0 0 0 0\n", 1536, 4}, // 4608 bytes, whole KiB only
        {"5000\n", 4096, -1},            // one field
        {"", 4096, -1},
        {"5000 -3 0\n", 4096, -1},
        {"5000 12abc 0\n", 4096, -1},
        {"5000 1200 0\n", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseStatmResidentKb(c.text, c.page), c.kb) << c.text;
}

TEST(ResidentMemoryTest, ThisProcessHasAResidentSetThatGrowsWithTouchedMemory) {
    const int64_t before = ResidentKb();
    ASSERT_GT(before, 0);
    std::vector<char> block(64u << 20, 1); // 64 MiB, every page written
    const int64_t after = ResidentKb();
    // Only 32 MiB of the 64 MiB block must show up as growth. Reading block after the second
    // measurement keeps it alive until then.
    EXPECT_GE(after - before, 32 * 1024) << "block " << static_cast<int>(block[block.size() / 2]);
}

} // namespace
} // namespace banneret
