// "Delay": waits a time on the game clock, then runs its children. With "lock" it holds one count of
// the event manager's lock while it waits, given back however the watcher ends.
#include <cmath>
#include <memory>

#include "core/Number.h"
#include "data/XmlNode.h"
#include "event/EventCheck.h"
#include "event/EventCommand.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "event/StandardCommands.h"
#include "platform/GameClock.h"

namespace banneret {

namespace {

class DelayWatch final : public EventObjectInstance {
public:
    DelayWatch(const XmlNode& element, double wait, double start)
        : element(element), wait(wait), start(start) {}
    // Runs once, when the last Ref to the watcher drops. `locked` is set only after Lock has taken
    // its count, so this returns exactly the count the watcher took.
    ~DelayWatch() override {
        if (locked)
            locked->Unlock();
    }

    void Lock(EventManager& events) {
        events.Lock();
        locked = &events;
    }
    bool Check(EventContext& context) override {
        // Without a clock, `now` equals `start` and elapsed time is 0. A wait of 0 then completes,
        // while any positive wait never does. With a clock, wait 2.5 and start 10 give 11 − 10 = 1
        // < 2.5, so it keeps waiting; at 12.5 the children run.
        const double now = context.clock ? context.clock->Now() : start;
        if (now - start < wait)
            return false;
        if (context.events)
            context.events->ExecuteChildren(element);
        return true;
    }
    const XmlNode* TimedChildren() const override { return &element; }

private:
    XmlNode element;
    double wait;
    double start;
    EventManager* locked = nullptr;
};

class DelayObject final : public EventObject {
public:
    const char* Name() const override { return "Delay"; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        // A NaN or infinite time becomes 0, so the first check inside Start completes at once.
        float wait = element.GetAttrFloat("time");
        if (!std::isfinite(wait))
            wait = 0;
        auto watch = MakeRef<DelayWatch>(element, wait, context.clock ? context.clock->Now() : 0.0);
        // The lock is taken before Start. A delay that completes at once still takes a count and
        // returns it when `watch` goes out of scope here.
        if (element.GetAttrInt("lock") != 0 && context.events)
            watch->Lock(*context.events);
        return Start(watch, context);
    }
};

} // namespace

void RegisterDelayObject(EventManager& manager) {
    manager.RegisterObject(std::make_unique<DelayObject>());
}

} // namespace banneret
