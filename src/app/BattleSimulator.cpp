#include "app/BattleSimulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Subsystems.h"
#include "battle/ScriptedLogic.h"
#include "core/JsonWriter.h"
#include "core/Paths.h"
#include "core/Random.h"
#include "core/ResidentMemory.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "event/EventCommand.h"
#include "event/EventManager.h"
#include "game/GameVariables.h"
#include "game/PasonEditor.h"
#include "game/Shop.h"
#include "gfx/RenderDevice.h"
#include "platform/GameClock.h"

namespace banneret {

namespace {

// Commands that only show something succeed at once: nobody is there to read or click.
class ShownAtOnce final : public EventCommand {
public:
    explicit ShownAtOnce(const char* n) : name(n) {}
    const char* Name() const override { return name; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        (void)element;
        (void)context;
        return true;
    }

private:
    const char* name;
};

// The commands that only show something: they succeed at once in a run.
constexpr const char* ShownOnly[] = {"Msg",      "Title",   "Popup", "Window",
                                     "Tutorial", "Powered", "Sound", "ZoomIn"};

// Whether running the children of `element` can change the battle: anything but what only shows
// something, at any depth (reinforcements, tactics, another watcher, a mode change).
bool ChangesBattle(const XmlNode& element) {
    XmlNodeList children;
    if (Failed(children.ChildNodes(element)))
        return false;
    for (int32_t i = 0; i < children.Count(); ++i) {
        const XmlNode child = children.Item(i);
        if (!child.IsElement())
            continue;
        const std::string name = child.GetName();
        const bool shown =
            std::any_of(std::begin(ShownOnly), std::end(ShownOnly), [&](const char* n) { return name == n; });
        if (!shown || ChangesBattle(child))
            return true;
    }
    return false;
}

// The application's side of the event language for a simulated run: the mode switch, and the
// speaker look-up in the battle. The side records are kept when the script ends the battle.
class SimulatedApp final : public AppControl {
public:
    SimulatedApp(Subsystems& s, EventManager& e) : subsystems(s), events(e) {}

    int32_t Mode() const override { return mode; }
    bool SetMode(int32_t next) override {
        if (next == mode)
            return false;
        GameMode* object = subsystems.ModeObject(next);
        if (!object)
            return false;
        events.ClearObjects();
        if (next == -1)
            events.ClearQueue();
        if (GameMode* previous = subsystems.ModeObject(mode)) {
            // The run is over once the script leaves the battle itself, for any mode (an event
            // scene on the battle field too); only that first departure is recorded.
            if (mode == 1 && !ended) {
                ended = true;
                endedSides.clear();
                for (const auto& [name, record] : subsystems.battle.Sides())
                    endedSides[name] = record;
                endedMs = subsystems.battle.Total();
                endedSteps = subsystems.battle.Steps();
            }
            previous->Leave();
        }
        mode = next;
        object->Enter(mode);
        return true;
    }
    bool ResetToTitle() override { return SetMode(-1); }
    bool PostNextMessage() override { return false; }
    bool NoCache() const override { return true; }
    void ClearCache(const std::string& word) override { (void)word; }
    void PreloadTexture(const std::string& path) override { (void)path; }
    Ref<Speaker> FindSpeaker(const std::string& name, int32_t id, bool hasId) override {
        return subsystems.battle.FindSpeaker(name, id, hasId);
    }

    bool ended = false;
    std::map<std::string, SideRecord> endedSides;
    double endedMs = 0;
    int64_t endedSteps = 0;

private:
    Subsystems& subsystems;
    EventManager& events;
    int32_t mode = -1;
};

struct SystemSections {
    BattleSettings battle;
    XmlNode gameData;
    bool hasGameData = false;
    XmlNode item;
    bool hasItem = false;
};

std::map<std::string, SideRecord> CopySides(const BattleField& field) {
    std::map<std::string, SideRecord> out;
    for (const auto& [name, record] : field.Sides())
        out[name] = record;
    return out;
}

// Called after every step of a run with the battle time so far.
using StepWatch = std::function<void(double battleMs)>;

// One run of at most `limit` ms of battle time; false when the event file could not be run or never
// started a battle.
bool RunOnce(const AppOptions& options, GameDatabase& db, const SystemSections& system, uint32_t seed,
             double limit, const StepWatch& watch, SimulationOutcome& outcome) {
    Random::Seed(seed);
    GameVariables variables;
    variables.Flags().LoadGlobalFlags();
    if (system.hasGameData)
        variables.Roster().ReadSettings(system.gameData);
    BattleSettings settings = system.battle; // "maxlev" may change it for this run only
    PasonRules rules{db.Pasons(), db.Jobs(), settings, &variables, &db.Items()};
    Shop shop;
    if (system.hasItem)
        shop.ReadSection(system.item);
    GameClock clock;
    clock.SetFixedStep(BattleField::StepMs);
    clock.SetTickSource([] { return 0u; });

    Subsystems subsystems;
    EventManager events;
    SimulatedApp app(subsystems, events);
    EventContext context;
    context.variables = &variables;
    context.clock = &clock;
    context.pasons = &db.Pasons();
    context.rules = &rules;
    context.items = &db.Items();
    context.models = &db.Models();
    context.shop = &shop;
    context.app = &app;
    events.SetContext(context);
    subsystems.RegisterEvents(events);
    for (const char* name : ShownOnly)
        events.Register(std::make_unique<ShownAtOnce>(name));

    BattleTables tables;
    tables.rules = &rules;
    tables.items = &db.Items();
    tables.skills = &db.Skills();
    tables.formations = &db.Formations();
    tables.events = &events;
    tables.clock = &clock;
    tables.settings = &settings;
    tables.attacks = &db.Attacks();
    BattleField& field = subsystems.battle;
    field.Connect(tables);
    subsystems.InstallBattleParts();
    InstallUnitLogic(field, db.LogicFiles());
    LandServices lands;
    lands.types = &db.LandTypes();
    lands.models = &db.Models(); // the walls, woods and buildings the units walk around
    lands.clock = &clock;
    subsystems.ConnectLands(lands);

    if (Failed(events.RunFile(options.simulate))) {
        std::fprintf(stderr, "%s: cannot be run: %s\n", options.simulate.c_str(),
                     XmlNode::LastError().c_str());
        return false;
    }
    auto running = [&] { return app.Mode() == 1 || app.Mode() == 2; };
    if (!running() && !app.ended) {
        std::fprintf(stderr, "%s: does not switch to the battle\n", options.simulate.c_str());
        return false;
    }
    // Steps the script is given, once one side alone stands, to end the battle its own way: its
    // watchers (a Count on the fallen side, a State on a fallen leader) are ticked with the steps
    // after the fall.
    constexpr int ScriptGraceSteps = 10;
    int grace = 0;
    while (true) {
        if (!running() || app.ended) {
            outcome.sides = app.endedSides;
            outcome.battleMs = app.endedMs;
            outcome.steps = app.endedSteps;
            outcome.winner = LargestShareAlive(outcome.sides);
            outcome.ended = "script";
            return true;
        }
        outcome.sides = CopySides(field);
        outcome.battleMs = field.Total();
        outcome.steps = field.Steps();
        outcome.winner = LastSideStanding(outcome.sides);
        // One side alone standing ends the run, unless the script will still act on the clock
        // (reinforcements for the fallen side, a watcher that ends the battle its own way).
        // The watchers' elements are only walked once the field itself looks decided.
        const bool fieldDecided =
            outcome.winner != "none" ||
            (field.Steps() > 0 && std::none_of(outcome.sides.begin(), outcome.sides.end(),
                                               [](const auto& s) { return s.second.alive > 0; }));
        const bool decided = fieldDecided && !events.TimedRunPending(ChangesBattle);
        if (decided && ++grace > ScriptGraceSteps) {
            outcome.ended = "side"; // one side alone stands, or everybody fell in one step
            return true;
        }
        if (!decided)
            grace = 0;
        if (field.Total() >= limit) {
            outcome.winner = "none"; // out of time: nobody won
            return true;
        }
        clock.Advance();
        field.AdvanceTo(clock.Now());
        events.ResumeQueue();
        if (watch)
            watch(field.Total());
    }
}

// The soak: battle time summed over the runs, and the resident memory printed at each full minute
// of it as {"soak_minute", "seed", "battle_ms", "rss_kb"}.
struct Soak {
    double limitMs = 0;
    double pastMs = 0; // of the runs before this one
    int32_t sampled = 0;
    uint32_t seed = 0;

    void Watch(double battleMs) {
        while ((sampled + 1) * 60000.0 <= pastMs + battleMs) {
            ++sampled;
            JsonWriter json(true);
            json.BeginObject();
            json.Key("soak_minute");
            json.Int(sampled);
            json.Key("seed");
            json.Int(seed);
            json.Key("battle_ms");
            json.Number(battleMs);
            json.Key("rss_kb");
            json.Int(ResidentKb());
            json.EndObject();
            std::printf("%s\n", json.Str().c_str());
            std::fflush(stdout);
        }
    }
    bool Done() const { return pastMs >= limitMs; }
};

void WriteSides(JsonWriter& json, const std::map<std::string, SideRecord>& sides) {
    json.Key("sides");
    json.BeginObject();
    for (const auto& [name, record] : sides) {
        json.Key(name);
        json.BeginObject();
        record.WriteCounts(json);
        json.EndObject();
    }
    json.EndObject();
}

} // namespace

std::string LastSideStanding(const std::map<std::string, SideRecord>& sides) {
    std::string winner = "none";
    int32_t standing = 0;
    for (const auto& [name, record] : sides)
        if (record.alive > 0) {
            winner = name;
            ++standing;
        }
    return standing == 1 ? winner : "none";
}

std::string LargestShareAlive(const std::map<std::string, SideRecord>& sides) {
    std::string winner = "none";
    double best = -1;
    bool tie = false;
    for (const auto& [name, record] : sides) {
        if (record.total <= 0)
            continue;
        const double share = static_cast<double>(record.alive) / record.total;
        if (share > best) {
            best = share;
            winner = name;
            tie = false;
        } else if (share == best) {
            tie = true;
        }
    }
    return tie ? "none" : winner;
}

int RunBattleSimulation(const AppOptions& options) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.dataDir, ec)) {
        std::fprintf(stderr, "banneret: %s: no such game folder\n", options.dataDir.c_str());
        return 2;
    }
    SetGameRoot(options.dataDir);
    GameDatabase db;
    static RenderDevice device; // pictures are decoded, never drawn
    db.Textures().SetDevice(&device);
    if (Failed(db.LoadStartupFiles()))
        return 2;
    SystemSections system;
    XmlNode root;
    if (Failed(root.Load("System/System.xml"))) {
        std::fprintf(stderr, "System/System.xml: cannot be read: %s\n", XmlNode::LastError().c_str());
        return 2;
    }
    XmlNode section;
    if (Succeeded(root.SelectNode("Battle", section)))
        system.battle.Read(section);
    system.hasGameData = Succeeded(root.SelectNode("GameData", system.gameData));
    system.hasItem = Succeeded(root.SelectNode("Item", system.item));

    std::map<std::string, int32_t> wins;
    std::vector<double> battleTimes;
    int64_t allSteps = 0;
    double allWall = 0;
    const double runLimit = static_cast<double>(options.minutes) * 60000.0;
    Soak soak;
    soak.limitMs = static_cast<double>(options.soakMinutes) * 60000.0;
    for (int32_t seed = 1; seed <= options.seeds; ++seed) {
        if (options.soakMinutes > 0 && soak.Done())
            break;
        const auto start = std::chrono::steady_clock::now();
        SimulationOutcome outcome;
        soak.seed = static_cast<uint32_t>(seed);
        StepWatch watch;
        if (options.soakMinutes > 0)
            watch = [&soak](double ms) { soak.Watch(ms); };
        const double limit =
            options.soakMinutes > 0 ? std::min(runLimit, soak.limitMs - soak.pastMs) : runLimit;
        if (!RunOnce(options, db, system, static_cast<uint32_t>(seed), limit, watch, outcome))
            return 2;
        soak.pastMs += outcome.battleMs;
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        allSteps += outcome.steps;
        allWall += wall;
        battleTimes.push_back(outcome.battleMs);
        if (outcome.winner != "none")
            ++wins[outcome.winner];
        JsonWriter json(true);
        json.BeginObject();
        json.Key("seed");
        json.Int(seed);
        json.Key("winner");
        json.String(outcome.winner);
        json.Key("ended");
        json.String(outcome.ended);
        json.Key("battle_ms");
        json.Number(outcome.battleMs);
        json.Key("steps");
        json.Int(outcome.steps);
        WriteSides(json, outcome.sides);
        json.Key("wall_ms");
        json.Number(wall);
        json.EndObject();
        std::printf("%s\n", json.Str().c_str());
        std::fflush(stdout);
    }
    std::sort(battleTimes.begin(), battleTimes.end());
    const size_t n = battleTimes.size();
    const double median = n == 0  ? 0
                          : n % 2 ? battleTimes[n / 2]
                                  : (battleTimes[n / 2 - 1] + battleTimes[n / 2]) / 2;
    JsonWriter json(true);
    json.BeginObject();
    json.Key("runs");
    json.Int(static_cast<int64_t>(n));
    json.Key("wins");
    json.BeginObject();
    for (const auto& [name, count] : wins) {
        json.Key(name);
        json.Int(count);
    }
    json.EndObject();
    json.Key("median_battle_ms");
    json.Number(median);
    json.Key("steps_per_wall_second");
    json.Number(allWall > 0 ? static_cast<double>(allSteps) * 1000.0 / allWall : 0.0);
    json.EndObject();
    std::printf("%s\n", json.Str().c_str());
    return 0;
}

} // namespace banneret
