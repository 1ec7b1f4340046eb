/*
 * Tests the shared random source of core/Random.h. Random::Seed resets one global state, and
 * Random::Next and Rand both draw from that same sequence. RandomFactor turns a draw into a scaled
 * value. Because the state is global, each test reseeds before it relies on exact values.
 */
#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace banneret {
namespace {

TEST(RandomTest, FollowsTheLinearCongruentialSequence) {
    // seed 1: 1 * 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41; and so on.
    Random::Seed(1);
    for (int expected : {41, 18467, 6334, 26500, 19169})
        EXPECT_EQ(expected, Random::Next());
    // A seed whose first step wraps past 32 bits.
    Random::Seed(0xDEADBEEFu);
    for (int expected : {18337, 16920, 18732})
        EXPECT_EQ(expected, Rand());
}

TEST(RandomTest, ReseedingRepeatsTheSequence) {
    Random::Seed(987654321u);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i)
        first.push_back(Rand());
    // Every draw must lie in 0..Random::kMax.
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](int v) { return v >= 0 && v <= Random::kMax; }));
    std::vector<int> distinct = first;
    std::sort(distinct.begin(), distinct.end());
    // More than 900 distinct values out of 1000 rules out a generator that is stuck or cycles
    // early.
    EXPECT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 900);
    Random::Seed(987654321u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(first[i], Rand()) << i;
}

TEST(RandomTest, ConcurrentCallersShareOneSequence) {
    // Two threads drawing at once take distinct steps: together they draw exactly the values one
    // thread would have drawn alone, none lost or repeated.
    constexpr int perThread = 20000;
    Random::Seed(42);
    std::vector<int> expected;
    for (int i = 0; i < 2 * perThread; ++i)
        expected.push_back(Rand());

    Random::Seed(42);
    std::vector<int> a, b;
    std::thread ta([&] {
        for (int i = 0; i < perThread; ++i)
            a.push_back(Random::Next());
    });
    std::thread tb([&] {
        for (int i = 0; i < perThread; ++i)
            b.push_back(Random::Next());
    });
    ta.join();
    tb.join();
    a.insert(a.end(), b.begin(), b.end());
    // The interleaving of the two threads is not fixed, so both lists are sorted and compared as
    // multisets.
    std::sort(a.begin(), a.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, a);
}

TEST(RandomTest, RandomFactorScalesTheDraw) {
    Random::Seed(1); // first draw 41
    // With a range of 32767 the draw is added unscaled, which shows the result is base + draw *
    // range / 32767: 10 + 41 * 32767 / 32767 = 51.
    EXPECT_DOUBLE_EQ(10.0 + 41.0, RandomFactor(10.0, 32767.0));
    Random::Seed(1);
    EXPECT_DOUBLE_EQ(0.995 + 41 * 0.055 / 32767, RandomFactor(0.995, 0.055));
    Random::Seed(5);
    for (int i = 0; i < 2000; ++i) {
        double f = RandomFactor(0.9, 0.1);
        ASSERT_GE(f, 0.9);
        ASSERT_LE(f, 1.0);
    }
}

} // namespace
} // namespace banneret
