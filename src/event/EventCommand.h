#pragma once
// The handlers of event elements. A command answers to one element name and performs one element;
// an event object is a command whose elements become pending watchers (instances) that the world
// view and the battle check every step until each reports completion.
#include <cstdint>
#include <vector>

#include "core/RefCounted.h"

namespace banneret {

class EventCheck;
class XmlNode;
struct EventContext;

class EventCommand {
public:
    virtual ~EventCommand() = default;
    // Performs the command for one element (a resolving view). The meaning of the result is the
    // command's own; structural commands use it ("Choice" stops at the first true child).
    virtual bool Execute(const XmlNode& element, EventContext& context) = 0;
    // The element name the handler answers to, as spelled in event files.
    virtual const char* Name() const = 0;
    // Checks one element for the data checker: the names it refers to, then the children it runs.
    // By default every child is a command of its own.
    virtual void Check(const XmlNode& element, EventCheck& check) const;
};

// One pending watcher, made per executed element of an event-object kind.
class EventObjectInstance : public RefCounted {
public:
    // Checks the watcher once; true when it has completed (it is then dropped).
    virtual bool Check(EventContext& context) = 0;
    // The element whose children a watcher runs on the clock alone, whatever the units do (a timer
    // before its last run, a delay); null for a watcher that waits on units or on the world.
    virtual const XmlNode* TimedChildren() const { return nullptr; }
    // When it joined its kind's pending list, counted over all kinds (the dump lists them in order).
    int64_t startOrder = 0;
};

class EventObject : public EventCommand {
public:
    // Checks every pending instance once, in list order, dropping each that completes; stops early
    // when a check has emptied the list.
    virtual void Tick(EventContext& context);
    // Drops every pending instance.
    virtual void Clear();
    int32_t PendingCount() const { return static_cast<int32_t>(pending.size()); }
    const std::vector<Ref<EventObjectInstance>>& Pending() const { return pending; }

protected:
    // Adds an initialised instance: checked once at once; kept when not complete. Returns whether it
    // completed at once (the element's result).
    bool Start(const Ref<EventObjectInstance>& instance, EventContext& context);

    std::vector<Ref<EventObjectInstance>> pending;
};

} // namespace banneret
