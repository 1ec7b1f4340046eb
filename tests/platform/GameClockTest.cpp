/*
 * Tests a game clock that adds up milliseconds from a pluggable tick source on each Advance. It
 * skips time across Rebase, copes with the 32-bit counter wrapping, and can step by a fixed amount
 * instead of reading the ticks.
 */
#include <gtest/gtest.h>

#include "platform/GameClock.h"

namespace banneret {
namespace {

TEST(GameClock, AdvancesByTicksAndFreezesOverRebase) {
    uint32_t ticks = 1000;
    GameClock clock;
    clock.SetTickSource([&] { return ticks; });
    ticks += 35;
    clock.Advance();
    EXPECT_DOUBLE_EQ(clock.Now(), 35.0);
    // Inactive: time passes outside, the frame only rebases.
    ticks += 5000;
    // Rebase drops the 5000 ms spent away, so only the earlier 35 and the later 20 count.
    clock.Rebase();
    ticks += 20;
    clock.Advance();
    EXPECT_DOUBLE_EQ(clock.Now(), 55.0);
}

TEST(GameClock, WrapOfTheSystemCounterAddsTheSmallDifference) {
    uint32_t ticks = 0xFFFFFFF0u;
    GameClock clock;
    clock.SetTickSource([&] { return ticks; });
    // Unsigned subtraction gives 0x10 - 0xFFFFFFF0 = 0x20, which is 32 ms and not a huge jump.
    ticks += 0x20; // wraps to 0x10
    clock.Advance();
    EXPECT_DOUBLE_EQ(clock.Now(), 32.0);
}

TEST(GameClock, FixedStepIgnoresTheTimer) {
    uint32_t ticks = 0;
    GameClock clock;
    clock.SetTickSource([&] { return ticks; });
    clock.SetFixedStep(20.0);
    for (int i = 0; i < 5; ++i) {
        ticks += 7 + i * 100;
        clock.Advance();
    }
    // Five fixed steps of 20 ms give 100, whatever the ticks did.
    EXPECT_DOUBLE_EQ(clock.Now(), 100.0);
}

} // namespace
} // namespace banneret
