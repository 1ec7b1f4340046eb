#pragma once
// The battle simulator: runs an event file that builds armies and switches to the battle, without a
// window, GL context or sound device, with the fixed step, once per seed; prints one JSON line per
// run and a summary line. The designers' balancing tool and the battle's performance harness.
#include <cstdint>
#include <map>
#include <string>

#include "app/CommandLine.h"
#include "battle/SideRecord.h"

namespace banneret {

// How one run ended: the winning side's name, or "none".
struct SimulationOutcome {
    std::string winner = "none";
    // What ended the run: "script" (the event script left the battle, as a "Count" does), "side" (one
    // side was left standing, or nobody), or "time" (the time limit).
    std::string ended = "time";
    double battleMs = 0;
    int64_t steps = 0;
    std::map<std::string, SideRecord> sides;
};

// The side left alone with living units, or the one with the largest share of its units alive (for
// a battle the event script ended); "none" when no side or more than one qualifies.
std::string LastSideStanding(const std::map<std::string, SideRecord>& sides);
std::string LargestShareAlive(const std::map<std::string, SideRecord>& sides);

// Runs `options.simulate` in the game folder `options.dataDir` for seeds 1 .. options.seeds; the exit
// code (0 when every run could start, 2 for a game folder or event file that cannot be used).
int RunBattleSimulation(const AppOptions& options);

} // namespace banneret
