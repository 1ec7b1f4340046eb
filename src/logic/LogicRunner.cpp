#include "logic/LogicRunner.h"

#include "logic/LogicUnit.h"

namespace banneret {

bool LogicRunner::Attach(const LogicFile& file) {
    if (hasLogic)
        return false;
    engine = file.Engine();
    pending = file.Pending();
    always = file.Always();
    triggers = file.Triggers();
    hasLogic = file.HasLogic();
    version = file.Version();
    return true;
}

int32_t LogicRunner::RunStep(LogicUnit& unit, const LogicServices& services) {
    LogicStep step{unit, services};
    // By index: nodes appended during the walk ("Logic", "Once") are reached in the same walk. A
    // node that returns true leaves the list.
    for (size_t i = 0; i < pending.size() && step.budget > 0;) {
        Ref<LogicNode> node = pending[i];
        if (LogicNode::Run(*node, step) && i < pending.size() && pending[i].Get() == node.Get())
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // Over a snapshot: a node may add to the list while it is walked.
    const std::vector<Ref<LogicNode>> snapshot = always;
    for (const Ref<LogicNode>& node : snapshot) {
        if (step.budget <= 0)
            break;
        LogicNode::Run(*node, step);
    }
    return LogicStep::MaxEvaluations - step.budget;
}

bool LogicRunner::Fire(int32_t number, LogicUnit& unit, const LogicServices& services) {
    if (number < 1 || number > 7)
        return false;
    LogicTrigger& slot = triggers[static_cast<size_t>(number)];
    if (!slot.node)
        return false;
    slot.flag = 0;
    Ref<LogicNode> node = slot.node;
    LogicStep step{unit, services};
    return node->RunChildren(step);
}

} // namespace banneret
