// Whole event files run by the event manager on a store of game variables and a window manager
// without a device: the input is "Event/Fuzz.xml", and "Event/Other.xml" loads it twice, so inputs
// that load either file recurse. Every run ends: its depth goes back to 0, it executes at most the
// bound of one run, and the manager runs the next element afterwards.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "core/Diagnostics.h"
#include "core/Paths.h"
#include "data/ResourceCache.h"
#include "event/EventManager.h"
#include "game/GameVariables.h"
#include "ui/GameWindowManager.h"

#include <filesystem>
#include <string>

namespace banneret::fuzz::event {

namespace {

constexpr char kOther[] =
    R"(<Event><LoadEvent path="Event/Fuzz.xml"/><LoadEvent path="Event/Fuzz.xml"/></Event>)";

// Problems the run reports are expected; they are kept quiet.
class QuietSink final : public DiagnosticSink {
public:
    void Report(const Diagnostic&) override {}
};

struct Setting {
    Setting() {
        std::error_code ec;
        std::filesystem::create_directories(ScratchDir() + "/Event", ec);
        WriteScratchFile("Event/Other.xml", reinterpret_cast<const uint8_t*>(kOther), sizeof kOther - 1);
        SetGameRoot(ScratchDir());
        windows.SetScreenSize(800, 600);
        WindowHost host;
        host.resumeEvents = [this] { events.ResumeQueue(); };
        host.eventsLocked = [this] { return events.LockCount() > 0; };
        host.variables = &variables;
        windows.SetHost(std::move(host));
        EventContext context;
        context.variables = &variables;
        context.windows = &windows;
        context.documents = &documents;
        events.SetContext(context);
    }
    GameVariables variables;
    GameWindowManager windows;
    XmlDocumentCache documents{LoadXmlDocument};
    EventManager events;
};

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    // Never destroyed: its windows must not outlive what they use at exit.
    static Setting& setting = *new Setting;
    QuietSink quiet;
    ScopedDiagnosticSink scope(&quiet);
    WriteScratchFile("Event/Fuzz.xml", data, size);
    SetGameRoot(ScratchDir());
    setting.documents.Clear();
    setting.variables.Clear();
    setting.windows.ClearAll();
    setting.events.ClearQueue();

    EventManager& events = setting.events;
    const int64_t before = events.Executed();
    events.RunFile("Event/Fuzz.xml");
    FUZZ_CHECK(events.Depth() == 0, "the run left depth " + std::to_string(events.Depth()));
    FUZZ_CHECK(events.Executed() - before <= EventManager::MaxRunElements,
               "one run executed " + std::to_string(events.Executed() - before));
    events.ClearQueue();
    events.ClearObjects();

    // The next run starts afresh.
    XmlNode next;
    FUZZ_CHECK(Succeeded(next.LoadText("<Event/>")), "a plain element parses");
    FUZZ_CHECK(events.ExecuteElement(next), "the manager runs the next element");
    return 0;
}

} // namespace banneret::fuzz::event
