// Speed of the event interpreter: a long generated event file of variable operations ("Param") and
// flag tests ("ChkFlg" with a child), run through the document cache as the game runs its files.
// Reports elements executed per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/Paths.h"
#include "data/ResourceCache.h"
#include "event/EventManager.h"
#include "game/GameVariables.h"

namespace {

using namespace banneret;

// `pairs` times: a Param that adds to a variable, and a ChkFlg whose flag list holds every other
// time the file runs, with a comparing Param inside.
std::string GeneratedScript(int pairs) {
    // The flag "odd" toggles at the start of every run.
    std::string xml = "<Event>\n  <Choice><Event unflg=\"odd\"/><Event flg=\"odd\"/></Choice>\n";
    for (int i = 0; i < pairs; ++i) {
        const std::string n = std::to_string(i % 16);
        xml += "  <Param name=\"count" + n + "\" com=\"+\" val=\"1\"/>\n";
        xml += "  <ChkFlg on=\"odd\" off=\"never" + n + "\"><Param name=\"count" + n +
               "\" com=\"ld\" val=\"1000000\"/></ChkFlg>\n";
    }
    xml += "</Event>\n";
    return xml;
}

void RunGeneratedFile(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("banneret_event_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Event");
    std::ofstream(dir / "Event/Long.xml") << GeneratedScript(static_cast<int>(state.range(0)));
    SetGameRoot(dir.string());

    GameVariables variables;
    XmlDocumentCache documents(LoadXmlDocument);
    EventContext context;
    context.variables = &variables;
    context.documents = &documents;
    EventManager events(context);
    if (Failed(events.RunFile("Event/Long.xml"))) // loads the document into the cache
        state.SkipWithError("the generated file cannot be read");

    const int64_t before = events.Executed();
    for (auto _ : state)
        events.RunFile("Event/Long.xml");
    state.counters["elements_per_second"] =
        benchmark::Counter(static_cast<double>(events.Executed() - before), benchmark::Counter::kIsRate);
    SetGameRoot(".");
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(RunGeneratedFile)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
