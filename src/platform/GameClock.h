#pragma once
// Game time in milliseconds. It stands still while the window is inactive or minimised: every
// timed thing (animations, window time-outs, battle timers) reads Now().
#include <cstdint>
#include <functional>

namespace banneret {

// Milliseconds of a monotonic system timer; wraps at 2^32 like the timer the game was made for.
uint32_t SystemTicks();

class GameClock {
public:
    GameClock();

    // Adds the milliseconds since the last advance (modulo 2^32, so a wrap of the counter adds the
    // true small difference). With a fixed step, adds exactly that step instead.
    void Advance();
    // Drops the time since the last advance.
    void Rebase();
    double Now() const { return now; }

    // Tests and replays drive the clock: a tick source replaces the system timer, a fixed step
    // (milliseconds per Advance, 0 = off) makes every frame take the same game time.
    void SetTickSource(std::function<uint32_t()> source);
    void SetFixedStep(double stepMs) { fixedStep = stepMs; }
    double FixedStep() const { return fixedStep; }

private:
    std::function<uint32_t()> ticks;
    uint32_t last = 0;
    double now = 0.0;
    double fixedStep = 0.0;
};

} // namespace banneret
