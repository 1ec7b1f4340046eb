#include "event/EventManager.h"

#include "data/ResourceCache.h"
#include "data/XmlNodeList.h"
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
    explicit DepthGuard(std::atomic<int32_t>& d) : depth(d), level(d.fetch_add(1) + 1) {}
    ~DepthGuard() { depth.fetch_sub(1); }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    int32_t Level() const { return level; }

private:
    std::atomic<int32_t>& depth;
    int32_t level;
};

} // namespace

void EventObject::Tick(EventContext& c) {
    // Over a snapshot: a check may clear this kind (a mode change) or start new instances.
    const std::vector<Ref<EventObjectInstance>> snapshot = pending;
    for (const Ref<EventObjectInstance>& instance : snapshot) {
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
    if (!instance)
        return false;
    if (instance->Check(c))
        return true;
    pending.push_back(instance);
    return false;
}

EventManager::EventManager(EventContext c) : context(c) {
    context.events = this;
    RegisterControlCommands(*this);
    RegisterGameCommands(*this);
    RegisterWindowCommands(*this);
}

EventManager::~EventManager() {
    pending.clear();
    objects.clear();
    commands.clear();
}

void EventManager::SetContext(const EventContext& c) {
    context = c;
    context.events = this;
}

Result EventManager::RunFile(const std::string& path) {
    XmlNode root;
    if (context.documents) {
        if (!context.documents->Get(path, root))
            return E_FAIL;
    } else if (Failed(root.Load(path))) {
        return E_FAIL;
    }
    if (root.IsEmpty())
        return E_FAIL;
    ExecuteElement(root);
    // The time spent running the file is not game time.
    if (context.clock)
        context.clock->Rebase();
    return S_OK;
}

bool EventManager::ExecuteElement(const XmlNode& element) {
    DepthGuard guard(depth);
    if (guard.Level() > MaxNesting)
        return false;
    auto it = commands.find(element.GetName());
    if (it == commands.end())
        return false;
    ++executed;
    EventCommand* handler = it->second.get();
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
    for (int32_t i = count - 1; i >= 0; --i) {
        XmlNode child;
        if (Succeeded(children.Item(i, child)))
            pending.push_front(XmlNode(child));
    }
    ResumeQueue();
    return count;
}

bool EventManager::WindowWaits() const {
    return context.windows && context.windows->HasMessageWindow();
}

bool EventManager::ResumeQueue() {
    if (pending.empty() || WindowWaits())
        return false;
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
    if (obj != objects.end() && obj->second != command.get())
        objects.erase(obj); // the object being replaced leaves the object table too
    commands[name] = std::move(command);
}

void EventManager::RegisterObject(std::unique_ptr<EventObject> object) {
    if (!object)
        return;
    EventObject* raw = object.get();
    std::string name = raw->Name();
    Register(std::move(object));
    objects[name] = raw;
}

EventCommand* EventManager::FindCommand(const std::string& name) const {
    auto it = commands.find(name);
    return it == commands.end() ? nullptr : it->second.get();
}

std::vector<std::string> EventManager::PendingNames() const {
    std::vector<std::string> names;
    names.reserve(pending.size());
    for (const XmlNode& node : pending)
        names.push_back(node.GetName());
    return names;
}

} // namespace banneret
