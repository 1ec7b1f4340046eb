#pragma once
// The way game rules reach the player with a keyed system message ("poormoney", "lowlevel" ...):
// the application installs a sink that plays "sysinfo" and shows the text of that key in a
// self-closing pop-up. Without a sink the message goes nowhere.
#include <string>

namespace banneret {

class SystemMessageSink {
public:
    virtual ~SystemMessageSink() = default;
    // Shows the system message of that key; the result is the pop-up's (the store ignores it).
    virtual bool ShowSystemMessage(const std::string& key) = 0;
};

// Installs the sink (nullptr removes it). Not owned.
void SetSystemMessageSink(SystemMessageSink* sink);
SystemMessageSink* CurrentSystemMessageSink();
// Shows through the installed sink; false without one.
bool ShowSystemMessage(const std::string& key);

} // namespace banneret
