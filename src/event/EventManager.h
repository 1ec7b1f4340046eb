#pragma once
// The interpreter of event files. Every element of an event file is a command, chosen by its name
// from the command table; the manager executes elements, keeps the queue of pending elements that
// pauses while a window waits (the window manager's waiting windows), and keeps the event objects
// (watchers) that the world view and the battle tick.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Result.h"
#include "data/XmlNode.h"
#include "event/EventCommand.h"
#include "event/EventContext.h"

namespace banneret {

class EventManager {
public:
    static constexpr int32_t MaxNesting = 500;

    // Registers every command and event object of the game. The context is the application's (or a
    // test's); its `events` is set to this manager.
    explicit EventManager(EventContext context = {});
    ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    EventContext& Context() { return context; }
    // Replaces the context (the application fills it once its members exist).
    void SetContext(const EventContext& c);

    // Runs an event file through the document cache (or, without a cache, straight from disk):
    // S_OK, or E_FAIL when the document cannot be had. The root element's result is not used.
    Result RunFile(const std::string& path);
    // One element with a resolving view: false for an unknown name, beyond 500 nested executions,
    // or when the handler says false.
    bool ExecuteElement(const XmlNode& element);
    // Every child at once, in document order; how many returned true.
    int32_t ExecuteChildren(const XmlNode& element);
    // The children go to the front of the pending queue in document order, then the queue drains.
    // Returns the number of children.
    int32_t QueueChildren(const XmlNode& element);
    // Runs pending elements until the queue is empty or a window waits. False when nothing could
    // run (empty queue, or a window waits).
    bool ResumeQueue();
    void TickObjects();
    void ClearObjects();
    void ClearQueue();

    // Owned handlers. A later handler of the same name replaces (and destroys) the earlier.
    void Register(std::unique_ptr<EventCommand> command);
    void RegisterObject(std::unique_ptr<EventObject> object);
    EventCommand* FindCommand(const std::string& name) const;

    void Lock() { lockCount.fetch_add(1); }
    void Unlock() { lockCount.fetch_sub(1); }
    int32_t LockCount() const { return lockCount.load(); }
    int32_t Depth() const { return depth.load(); }
    // The names of the pending elements, front first (the state dump).
    std::vector<std::string> PendingNames() const;
    int32_t PendingCount() const { return static_cast<int32_t>(pending.size()); }
    // Elements executed since start (the benchmark).
    int64_t Executed() const { return executed; }

private:
    bool WindowWaits() const;

    EventContext context;
    std::atomic<int32_t> lockCount{0};
    std::map<std::string, std::unique_ptr<EventCommand>> commands;
    std::map<std::string, EventObject*> objects;
    std::deque<XmlNode> pending;
    std::atomic<int32_t> depth{0};
    int64_t executed = 0;
};

} // namespace banneret
