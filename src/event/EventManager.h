#pragma once
// The interpreter of event files. Every element of an event file is a command, chosen by its name
// from the command table; the manager executes elements, keeps the queue of pending elements that
// pauses while a window waits (the window manager's waiting windows), and keeps the event objects
// (watchers) that the world view and the battle tick.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Result.h"
#include "data/XmlNode.h"
#include "event/EventCommand.h"
#include "event/EventContext.h"

namespace banneret {

class EventCheck;
class GameValue;
class JsonWriter;

// The tokens of a command string: the verb, usually a sub-verb, then the arguments.
using CommandTokens = std::vector<std::string>;

// A command-string verb: what it does, and the rules the data checker applies to a command string
// of it (may be empty: any such string passes).
struct CommandVerb {
    std::function<bool(const CommandTokens& tokens, EventContext& context)> run;
    std::function<void(const CommandTokens& tokens, const XmlNode& at, EventCheck& check)> check;
};

// A "param" value: true with `out` set when the source answers it.
using ParamSource = std::function<bool(const CommandTokens& tokens, EventContext& context, GameValue& out)>;

// What a name of the event language is.
enum class LanguageKind { Command, Object, Verb };

// One name of the event language and whether this build handles it.
struct LanguageEntry {
    std::string name;
    LanguageKind kind = LanguageKind::Command;
    bool available = false;
};

class EventManager {
public:
    static constexpr int32_t MaxNesting = 500;
    // The elements one run may execute (a start-up, a click, a key, a resume of the queue): files
    // that run each other twice would otherwise take 2^500 steps within the nesting limit.
    static constexpr int64_t MaxRunElements = 100000;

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
    // past the run's bound of elements (the file that crossed it is reported once, and the rest of
    // the run is skipped), or when the handler says false.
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

    // Owned handlers. A later handler of the same name replaces (and destroys) the earlier. Every
    // subsystem registers its commands, event objects and verbs at start-up.
    void Register(std::unique_ptr<EventCommand> command);
    void RegisterObject(std::unique_ptr<EventObject> object);
    EventCommand* FindCommand(const std::string& name) const;
    void RegisterVerb(const std::string& name, CommandVerb verb);
    const CommandVerb* FindVerb(const std::string& name) const;
    // A value of the "param" verb that a subsystem answers (tokens as the verb has them: token 1 the
    // value name, tokens 3 and on its arguments). A source that answers false leaves the value to
    // the verb's own rules (which fail for names they do not know).
    void RegisterParamValue(const std::string& name, ParamSource source);
    const ParamSource* FindParamValue(const std::string& name) const;
    // What hands the battle's rewards to the game variables ("UserData" with a "Get" child's
    // "result"); whether anything was paid. None registered: nothing is paid.
    void SetRewardPayer(std::function<bool(EventContext& context)> payer) { rewardPayer = std::move(payer); }
    bool PayRewards(EventContext& c) const { return rewardPayer && rewardPayer(c); }

    // The event language: every command, event object and command-string verb, handled or not. The
    // names the language has that no subsystem of this build handles are listed as not available.
    std::vector<LanguageEntry> Language() const;
    // Checks one element as a command (the data checker): its handler's rules, or a problem for a
    // name that nothing handles.
    void CheckElement(const XmlNode& element, EventCheck& check) const;
    // Checks a command string written at `at`: a verb that nothing handles is a problem; a known
    // verb applies its own rules.
    void CheckCommandString(const CommandTokens& tokens, const std::string& text, const XmlNode& at,
                            EventCheck& check) const;

    void Lock() { lockCount.fetch_add(1); }
    void Unlock() { lockCount.fetch_sub(1); }
    int32_t LockCount() const { return lockCount.load(); }
    int32_t Depth() const { return depth.load(); }
    // The names of the pending elements, front first (the state dump).
    std::vector<std::string> PendingNames() const;
    // The kinds of the pending watchers, in the order they started (the state dump).
    std::vector<std::string> WatcherNames() const;
    // Whether a pending watcher will still run children, on the clock alone, that `matters` accepts
    // (it is given the watcher's element, children and all).
    bool TimedRunPending(const std::function<bool(const XmlNode& element)>& matters) const;
    // The state dump's keys "queue" (the pending elements' names, front first) and "watchers".
    void WriteDump(JsonWriter& json) const;
    int32_t PendingCount() const { return static_cast<int32_t>(pending.size()); }
    // Elements executed since start (the benchmark).
    int64_t Executed() const { return executed; }
    // True while the current run is past its bound.
    bool RunStopped() const { return runStopped; }

private:
    friend class EventRun;
    bool WindowWaits() const;

    EventContext context;
    std::atomic<int32_t> lockCount{0};
    std::map<std::string, std::unique_ptr<EventCommand>> commands;
    std::map<std::string, EventObject*> objects;
    std::map<std::string, CommandVerb> verbs;
    std::map<std::string, ParamSource> paramValues;
    std::function<bool(EventContext& context)> rewardPayer;
    std::deque<XmlNode> pending;
    std::atomic<int32_t> depth{0};
    int64_t executed = 0;
    int32_t openRuns = 0;    // nested scopes of the run in progress
    int64_t runElements = 0; // executed in the run in progress
    bool runStopped = false; // the run in progress went past MaxRunElements
};

} // namespace banneret
