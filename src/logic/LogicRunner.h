#pragma once
// The logic of one unit: its own pending list, always list, trigger slots and script engine, over
// the nodes of a shared logic file. Each step walks the pending list (a node leaves it the first
// time it returns true) and then every node of the always list.
#include <cstdint>
#include <vector>

#include "logic/LogicFile.h"

namespace banneret {

class LogicRunner {
public:
    // Trigger numbers.
    enum Trigger : int32_t {
        Dead = 1,
        LevelUp = 2,
        Revive = 3,
        Potion = 4,
        Avoid = 5,
        Counter = 6,
        AntiMagic = 7
    };

    // Takes the file's lists, slots, engine, version and has-logic flag; only when this unit has no
    // logic yet. False when nothing was taken.
    bool Attach(const LogicFile& file);
    bool HasLogic() const { return hasLogic; }
    const LogicVersion& Version() const { return version; }

    // One step on the unit. Returns the evaluations made.
    int32_t RunStep(LogicUnit& unit, const LogicServices& services);
    // Fires trigger `number` (1..7): the stored node's children on the unit; false without one.
    bool Fire(int32_t number, LogicUnit& unit, const LogicServices& services);

    std::vector<Ref<LogicNode>>& Pending() { return pending; }
    std::vector<Ref<LogicNode>>& Always() { return always; }
    LogicTriggers& Triggers() { return triggers; }
    const Ref<ScriptHost>& Engine() const { return engine; }
    void SetEngine(Ref<ScriptHost> e) { engine = std::move(e); }

private:
    std::vector<Ref<LogicNode>> pending;
    std::vector<Ref<LogicNode>> always;
    LogicTriggers triggers;
    Ref<ScriptHost> engine;
    LogicVersion version;
    bool hasLogic = false;
};

} // namespace banneret
