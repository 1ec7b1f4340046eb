/*
 * Accumulates game time: each Advance adds either the tick difference since the previous reading
 * or a fixed step, and Rebase and SetTickSource only reset that reading.
 */
#include "platform/GameClock.h"

#include <chrono>

namespace banneret {

uint32_t SystemTicks() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

GameClock::GameClock() : ticks(SystemTicks), last(SystemTicks()) {}

void GameClock::Advance() {
    uint32_t t = ticks();
    if (fixedStep > 0.0)
        now += fixedStep;
    else
        now += static_cast<double>(static_cast<uint32_t>(t - last));
    last = t;
}

void GameClock::Rebase() {
    last = ticks();
}

void GameClock::SetTickSource(std::function<uint32_t()> source) {
    ticks = source ? std::move(source) : std::function<uint32_t()>(SystemTicks);
    last = ticks();
}

} // namespace banneret
