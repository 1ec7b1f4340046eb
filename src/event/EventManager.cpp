/*
 * Interprets event files. ExecuteElement looks each element up in the command table by name,
 * bounds nesting depth and the element count of one run, and hands the handler a view resolved
 * through the game variables. The pending queue takes children in document order and drains until
 * a message window waits. Event-object kinds keep their watchers in their own lists, which
 * TickObjects checks every step; a static counter orders their starts across kinds. A fixed
 * language table lets Language and the checks tell names this build lacks from names that do not
 * exist.
 */
#include "event/EventManager.h"

#include <algorithm>

#include "core/Diagnostics.h"
#include "core/JsonWriter.h"
#include "core/Paths.h"
#include "data/ResourceCache.h"
#include "data/XmlNodeList.h"
#include "event/EventCheck.h"
#include "event/StandardCommands.h"
#include "game/GameVariables.h"
#include "game/ResolvingNode.h"
#include "platform/GameClock.h"
#include "ui/GameWindowManager.h"

namespace banneret {

namespace {

// Counts one nesting level for as long as it lives.
class DepthGuard {
public:
    // `level` is the depth after this scope's increment: the outermost execution sees 1.
    explicit DepthGuard(std::atomic<int32_t>& d) : depth(d), level(d.fetch_add(1) + 1) {}
    ~DepthGuard() { depth.fetch_sub(1); }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    int32_t Level() const { return level; }

private:
    std::atomic<int32_t>& depth;
    int32_t level;
};

// The names of the event language. Each subsystem registers the handlers of its names; a name of
// this table that nothing registered is "not available" in this build.
struct LanguageName {
    const char* name;
    LanguageKind kind;
};
// Only names are listed here. Availability comes from what registered, so a table name may have no
// handler.
constexpr LanguageName LanguageNames[] = {
    // Commands.
    {"Event", LanguageKind::Command},
    {"ChkFlg", LanguageKind::Command},
    {"Choice", LanguageKind::Command},
    {"List", LanguageKind::Command},
    {"Rnd", LanguageKind::Command},
    {"Param", LanguageKind::Command},
    {"Command", LanguageKind::Command},
    {"LoadEvent", LanguageKind::Command},
    {"CallTrans", LanguageKind::Command},
    {"UserData", LanguageKind::Command},
    {"Mode", LanguageKind::Command},
    {"Shop", LanguageKind::Command},
    {"Sound", LanguageKind::Command},
    {"Cache", LanguageKind::Command},
    {"ZoomIn", LanguageKind::Command},
    {"Msg", LanguageKind::Command},
    {"Window", LanguageKind::Command},
    {"Title", LanguageKind::Command},
    {"Popup", LanguageKind::Command},
    {"Powered", LanguageKind::Command},
    {"Tutorial", LanguageKind::Command},
    {"Paty", LanguageKind::Command},
    {"Move", LanguageKind::Command},
    {"Bat", LanguageKind::Command},
    {"Land", LanguageKind::Command},
    {"Poly", LanguageKind::Command},
    {"AddLine", LanguageKind::Command},
    {"Result", LanguageKind::Command},
    // Event objects (watchers).
    {"Delay", LanguageKind::Object},
    {"Timer", LanguageKind::Object},
    {"Act", LanguageKind::Object},
    {"MAct", LanguageKind::Object},
    {"State", LanguageKind::Object},
    {"Count", LanguageKind::Object},
    {"Range", LanguageKind::Object},
    {"Tres", LanguageKind::Object},
    {"House", LanguageKind::Object},
    // Command-string verbs.
    {"window", LanguageKind::Verb},
    {"data", LanguageKind::Verb},
    {"ex", LanguageKind::Verb},
    {"param", LanguageKind::Verb},
    {"tutorial", LanguageKind::Verb},
    {"world", LanguageKind::Verb},
    {"battle", LanguageKind::Verb},
    {"landedit", LanguageKind::Verb},
};

const LanguageName* FindLanguageName(const std::string& name, LanguageKind kind) {
    for (const LanguageName& entry : LanguageNames)
        if (entry.kind == kind && name == entry.name)
            return &entry;
    return nullptr;
}

} // namespace

void EventCommand::Check(const XmlNode& element, EventCheck& check) const {
    check.CheckChildren(element);
}

// The snapshot keeps every instance alive while it is checked, even if a check clears or erases it
// from `pending`.
void EventObject::Tick(EventContext& c) {
    // Over a snapshot: a check may clear this kind (a mode change) or start new instances.
    const std::vector<Ref<EventObjectInstance>> snapshot = pending;
    for (const Ref<EventObjectInstance>& instance : snapshot) {
        // A check that emptied this kind's list, for example a mode change calling Clear, ends the
        // pass; the remaining snapshot instances are not checked.
        if (pending.empty())
            break;
        if (instance->Check(c))
            std::erase(pending, instance);
    }
}

void EventObject::Clear() {
    pending.clear();
}

bool EventObject::Start(const Ref<EventObjectInstance>& instance, EventContext& c) {
    // Shared by every EventObject kind, so start orders compare across kinds. An instance that
    // completes on its first check takes no number.
    static int64_t started = 0;
    if (!instance)
        return false;
    if (instance->Check(c))
        return true;
    instance->startOrder = ++started;
    pending.push_back(instance);
    return false;
}

EventManager::EventManager(EventContext c) : context(c) {
    // Set before registering, so no handler can see a context that points at another manager.
    context.events = this;
    // Registration order matters: a later handler of the same name replaces an earlier one.
    RegisterControlCommands(*this);
    RegisterGameCommands(*this);
    RegisterWindowCommands(*this);
    RegisterDelayObject(*this);
    RegisterStandardVerbs(*this);
}

EventManager::~EventManager() {
    // The body clears the tables before members are destroyed. Destroying `commands` destroys each
    // EventObject and its watchers, and a locked Delay watcher then calls Unlock while `lockCount`
    // is still alive. `objects` is cleared first, so its raw pointers never outlive their owners.
    pending.clear();
    objects.clear();
    commands.clear();
    verbs.clear();
}

void EventManager::SetContext(const EventContext& c) {
    context = c;
    // A context copied from elsewhere may point at another manager; this one must always point
    // here.
    context.events = this;
}

Result EventManager::RunFile(const std::string& path) {
    XmlNode root;
    // With a cache the document comes from it; otherwise it is loaded from disk.
    const bool read = context.documents ? context.documents->Get(path, root) : Succeeded(root.Load(path));
    if (!read || root.IsEmpty()) {
        // Said every time: a missing or broken event file is the author's to fix, and runs are rare.
        const std::string reason = XmlNode::LastError();
        // The message separates a missing file from one that exists but fails to parse, adding the
        // parser's last error when there is one.
        ReportProblem(path.empty() ? std::string("(no event file)") : path, 0,
                      !FileExists(path)
                          ? std::string("event file missing")
                          : "event file cannot be read" + (reason.empty() ? "" : ": " + reason));
        return E_FAIL;
    }
    // The root itself runs as a command, so its name must be a registered command. A root of any
    // other name does nothing, and S_OK is still returned.
    ExecuteElement(root);
    // The time spent running the file is not game time.
    if (context.clock)
        context.clock->Rebase();
    return S_OK;
}

// One run: from the outermost execution (or queue resume) to its end. Its count of elements starts
// at 0 with the outermost scope.
class EventRun {
public:
    // Only the outermost scope resets the counters. ResumeQueue opens a run, and each
    // ExecuteElement inside it opens a nested one (openRuns 2), so every element of a queue drain
    // counts toward a single MaxRunElements bound.
    explicit EventRun(EventManager& m) : m(m) {
        if (m.openRuns++ == 0) {
            m.runElements = 0;
            m.runStopped = false;
        }
    }
    ~EventRun() { --m.openRuns; }
    EventRun(const EventRun&) = delete;
    EventRun& operator=(const EventRun&) = delete;

private:
    EventManager& m;
};

bool EventManager::ExecuteElement(const XmlNode& element) {
    EventRun run(*this);
    // The guard is created before any early return, so the depth is always given back.
    DepthGuard guard(depth);
    // Once a run is stopped, every later execution in it returns false until the outermost scope
    // closes and the next run resets `runStopped`.
    if (guard.Level() > MaxNesting || runStopped)
        return false;
    // Unknown names return false without counting toward the run's bound.
    auto it = commands.find(element.GetName());
    if (it == commands.end())
        return false;
    // The report is made only once, by the element that crosses the bound, because `runStopped`
    // rejects every later one.
    if (++runElements > MaxRunElements) {
        runStopped = true;
        const std::string path = element.DocumentPath();
        ReportProblem(path.empty() ? std::string("(event)") : ReportedPath(path), element.GetLine(),
                      "the event run went past " + std::to_string(MaxRunElements) +
                          " elements and was stopped here (files that run each other too often?)");
        return false;
    }
    ++executed;
    EventCommand* handler = it->second.get();
    // The handler sees the element through the variables, not the raw node.
    ResolvingNode view(element, context.variables);
    return handler->Execute(view, context);
}

int32_t EventManager::ExecuteChildren(const XmlNode& element) {
    XmlNodeList children;
    if (Failed(children.ChildNodes(element)))
        return 0;
    int32_t trueCount = 0;
    const int32_t count = children.Count();
    for (int32_t i = 0; i < count; ++i) {
        XmlNode child;
        // A child that cannot be fetched is skipped, the same as one that returns false.
        if (Succeeded(children.Item(i, child)) && ExecuteElement(child))
            ++trueCount;
    }
    return trueCount;
}

int32_t EventManager::QueueChildren(const XmlNode& element) {
    XmlNodeList children;
    if (Failed(children.ChildNodes(element)))
        return 0;
    const int32_t count = children.Count();
    // Walking backwards with push_front keeps document order ahead of what was already queued.
    // With queue [X] and children A, B, B is pushed, then A, giving [A, B, X].
    for (int32_t i = count - 1; i >= 0; --i) {
        XmlNode child;
        if (Succeeded(children.Item(i, child)))
            pending.push_front(XmlNode(child));
    }
    ResumeQueue();
    // This is the child count, whether or not the drain ran any of them or a window paused it.
    return count;
}

bool EventManager::WindowWaits() const {
    return context.windows && context.windows->HasMessageWindow();
}

bool EventManager::ResumeQueue() {
    // Elements are popped before they run, so children an element queues go ahead of the rest.
    // After an element opens a message window, the remainder stays queued for the next resume;
    // true is returned even when the drain stopped early.
    if (pending.empty() || WindowWaits())
        return false;
    EventRun run(*this);
    while (!pending.empty()) {
        XmlNode next = std::move(pending.front());
        pending.pop_front();
        ExecuteElement(next);
        if (WindowWaits())
            break;
    }
    return true;
}

void EventManager::TickObjects() {
    // Kinds are ticked in the map's name order.
    for (auto& [name, object] : objects)
        object->Tick(context);
}

void EventManager::ClearObjects() {
    for (auto& [name, object] : objects)
        object->Clear();
}

void EventManager::ClearQueue() {
    pending.clear();
}

void EventManager::Register(std::unique_ptr<EventCommand> command) {
    if (!command)
        return;
    std::string name = command->Name();
    auto obj = objects.find(name);
    // Replacing an object with any handler drops its raw pointer here before the unique_ptr
    // assignment destroys it. Otherwise Tick, Language and the dump would reach a destroyed
    // object.
    if (obj != objects.end() && obj->second != command.get())
        objects.erase(obj); // the object being replaced leaves the object table too
    commands[name] = std::move(command);
}

void EventManager::RegisterObject(std::unique_ptr<EventObject> object) {
    if (!object)
        return;
    EventObject* raw = object.get();
    std::string name = raw->Name();
    // Register runs first because it may erase an older object entry of this name. The raw pointer
    // stays valid because `commands` now owns the object.
    Register(std::move(object));
    objects[name] = raw;
}

EventCommand* EventManager::FindCommand(const std::string& name) const {
    auto it = commands.find(name);
    return it == commands.end() ? nullptr : it->second.get();
}

void EventManager::RegisterVerb(const std::string& name, CommandVerb verb) {
    // Without a `run` a verb is not registered. An empty `check` is allowed and lets every string
    // of the verb pass.
    if (name.empty() || !verb.run)
        return;
    verbs[name] = std::move(verb);
}

const CommandVerb* EventManager::FindVerb(const std::string& name) const {
    auto it = verbs.find(name);
    return it == verbs.end() ? nullptr : &it->second;
}

void EventManager::RegisterParamValue(const std::string& name, ParamSource source) {
    paramValues[name] = std::move(source);
}

const ParamSource* EventManager::FindParamValue(const std::string& name) const {
    auto it = paramValues.find(name);
    // An empty function counts as not registered.
    return it == paramValues.end() || !it->second ? nullptr : &it->second;
}

std::vector<LanguageEntry> EventManager::Language() const {
    std::vector<LanguageEntry> entries;
    for (const LanguageName& name : LanguageNames) {
        bool available = false;
        switch (name.kind) {
        case LanguageKind::Command:
            // A table command name that a watcher kind took is not available as a command. For
            // example, "Mode" registered as an object shows here unavailable, then appears again
            // below as an available Object.
            available = commands.count(name.name) && !objects.count(name.name);
            break;
        case LanguageKind::Object:
            available = objects.count(name.name) > 0;
            break;
        case LanguageKind::Verb:
            available = verbs.count(name.name) > 0;
            break;
        }
        entries.push_back({name.name, name.kind, available});
    }
    // Names a subsystem brought that the table does not list.
    for (const auto& [name, command] : commands) {
        // A name is an object exactly when the objects table holds it, whatever the table lists it
        // as.
        const LanguageKind kind = objects.count(name) ? LanguageKind::Object : LanguageKind::Command;
        if (!FindLanguageName(name, kind))
            entries.push_back({name, kind, true});
    }
    for (const auto& [name, verb] : verbs)
        if (!FindLanguageName(name, LanguageKind::Verb))
            entries.push_back({name, LanguageKind::Verb, true});
    return entries;
}

void EventManager::CheckElement(const XmlNode& element, EventCheck& check) const {
    const std::string name = element.GetName();
    if (const EventCommand* command = FindCommand(name)) {
        command->Check(element, check);
        return;
    }
    // Table names are reported as missing from this build; anything else is unknown.
    if (FindLanguageName(name, LanguageKind::Command) || FindLanguageName(name, LanguageKind::Object))
        check.Report(element, "command \"" + name + "\" is not available in this build and is skipped");
    else
        check.Report(element, "unknown command \"" + name + "\" is skipped");
}

void EventManager::CheckCommandString(const CommandTokens& tokens, const std::string& text, const XmlNode& at,
                                      EventCheck& check) const {
    if (tokens.empty())
        return;
    const std::string& verb = tokens[0];
    // A lone "=" is not treated as a variable and goes on to the lookup.
    if (verb.size() > 1 && verb[0] == '=')
        return; // read from a variable when it runs
    if (const CommandVerb* handler = FindVerb(verb)) {
        // A handled verb without check rules passes silently.
        if (handler->check)
            handler->check(tokens, at, check);
        return;
    }
    if (FindLanguageName(verb, LanguageKind::Verb))
        check.Report(at, "command \"" + text + "\": verb \"" + verb + "\" is not available in this build");
    else
        check.Report(at, "command \"" + text + "\": unknown verb \"" + verb + "\"");
}

void EventManager::WriteDump(JsonWriter& json) const {
    json.Key("queue");
    json.BeginArray();
    for (const XmlNode& node : pending)
        json.String(node.GetName());
    json.EndArray();
    json.Key("watchers");
    json.BeginArray();
    for (const std::string& name : WatcherNames())
        json.String(name);
    json.EndArray();
}

std::vector<std::string> EventManager::WatcherNames() const {
    std::vector<std::pair<int64_t, std::string>> started;
    // Pairs sort by start order first; start orders are unique because the counter only grows, so
    // names never decide the order.
    for (const auto& [name, object] : objects)
        for (const Ref<EventObjectInstance>& instance : object->Pending())
            started.emplace_back(instance->startOrder, name);
    std::sort(started.begin(), started.end());
    std::vector<std::string> names;
    names.reserve(started.size());
    for (auto& [order, name] : started)
        names.push_back(std::move(name));
    return names;
}

bool EventManager::TimedRunPending(const std::function<bool(const XmlNode& element)>& matters) const {
    for (const auto& [name, object] : objects)
        for (const Ref<EventObjectInstance>& instance : object->Pending())
            if (const XmlNode* element = instance->TimedChildren(); element && matters(*element))
                return true;
    return false;
}

std::vector<std::string> EventManager::PendingNames() const {
    std::vector<std::string> names;
    names.reserve(pending.size());
    for (const XmlNode& node : pending)
        names.push_back(node.GetName());
    return names;
}

} // namespace banneret
