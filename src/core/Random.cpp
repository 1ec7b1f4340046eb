/*
 * Both generators advance with the same Step; Random keeps one atomic state shared by Rand and
 * RandomFactor, LocalRandom its own plain state.
 */
#include "core/Random.h"

#include <atomic>

namespace banneret {

namespace {

std::atomic<uint32_t> state{1};

constexpr uint32_t Step(uint32_t s) {
    return s * 214013u + 2531011u;
}

} // namespace

void Random::Seed(uint32_t seed) {
    state.store(seed, std::memory_order_relaxed);
}

int Random::Next() {
    uint32_t current = state.load(std::memory_order_relaxed);
    uint32_t next = Step(current);
    // A failed exchange reloads current with the newer state, so the step is retaken from it.
    while (!state.compare_exchange_weak(current, next, std::memory_order_relaxed))
        next = Step(current);
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

int LocalRandom::Next() {
    state = Step(state);
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

int Rand() {
    return Random::Next();
}

double RandomFactor(double offset, double width) {
    return offset + Rand() * width / Random::kMax;
}

} // namespace banneret
