#pragma once
// The process-wide random generator: the classic 15-bit linear congruential sequence
// (seed = seed * 214013 + 2531011, value = (seed >> 16) & 0x7FFF), so a given seed replays the same
// game. Seeded once at start-up from the clock, or fixed by the command line for tests and replays.
#include <cstdint>

namespace banneret {

class Random {
public:
    static constexpr int kMax = 32767;

    // Restarts the sequence. Thread-safe.
    static void Seed(uint32_t seed);
    // The next value of the sequence, 0 .. 32767. Thread-safe: concurrent callers each get a distinct
    // step of the sequence.
    static int Next();
};

// A sequence of its own with the same steps, for what must not shift the game's sequence (the
// screen shake draws as often as frames are drawn). Not thread-safe.
class LocalRandom {
public:
    explicit LocalRandom(uint32_t seed = 1) : state(seed) {}
    void Seed(uint32_t seed) { state = seed; }
    // 0 .. 32767.
    int Next();

private:
    uint32_t state;
};

// Shortcut for Random::Next().
int Rand();

// offset + Rand() * width / 32767: a value from offset to offset + width, both ends included.
double RandomFactor(double offset, double width);

} // namespace banneret
