/*
 * Holds the installed message sink in one atomic pointer; ShowSystemMessage loads it once,
 * forwards the key and returns the sink's answer, or false while none is set.
 */
#include "game/SystemMessageSink.h"

#include <atomic>

namespace banneret {

namespace {
std::atomic<SystemMessageSink*> installed{nullptr};
} // namespace

void SetSystemMessageSink(SystemMessageSink* sink) {
    installed.store(sink);
}

SystemMessageSink* CurrentSystemMessageSink() {
    return installed.load();
}

bool ShowSystemMessage(const std::string& key) {
    SystemMessageSink* sink = installed.load();
    return sink ? sink->ShowSystemMessage(key) : false;
}

} // namespace banneret
