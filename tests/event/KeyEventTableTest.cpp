#include <gtest/gtest.h>

#include "TestPaths.h"
#include "event/KeyEventTable.h"

namespace banneret {
namespace {

TEST(KeyEventTable, ReadsTheBindings) {
    KeyEventTable table;
    ASSERT_TRUE(table.Load((test::FixtureDir() / "event" / "KeyEvents.xml").string()));
    EXPECT_EQ(table.Lookup(112), "Event/Help.xml");
    EXPECT_EQ(table.Lookup(113), "Event/Second.xml"); // the last entry of a key wins
    // Keys of 0 or less, empty or missing paths and other elements bind nothing.
    for (int32_t key : {0, -4, 65, 66, 67, 114})
        EXPECT_EQ(table.Lookup(key), "") << key;
    EXPECT_EQ(table.Count(), 2u);
}

TEST(KeyEventTable, AMissingOrBrokenFileLeavesTheTableEmpty) {
    test::ScratchDir dir;
    KeyEventTable table;
    ASSERT_TRUE(table.Load((test::FixtureDir() / "event" / "KeyEvents.xml").string()));
    EXPECT_FALSE(table.Load((dir / "KeyEvents.xml").string()));
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.Lookup(112), "");
    const auto broken = dir.Write("Broken.xml", "<KeyEvents><Event key='112' path='a.xml'>");
    EXPECT_FALSE(table.Load(broken.string()));
    EXPECT_EQ(table.Count(), 0u);
}

} // namespace
} // namespace banneret
