// Battle steps of two engaged armies of N/2 units each on flat ground, for N = 250, 1000 and 4000,
// over the shipped game's persons, jobs and attacks, with the unit attack controller striking (melee
// swings with the full damage rules), with the plain straight mover and with the route-planning mover;
// then 1000 units with routes on a land full of block objects; BM_BattleStepLogic gives every enemy one of
// the game's logic files (archer, berserker, healer and the chief with his script, in turn). Every unit
// keeps one hit point and never falls, so the armies stay whole and engaged for as long as the benchmark
// runs. The step runs without a window, GL context or sound device.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "BattleBenchTables.h"
#include "battle/AttackRegistry.h"
#include "battle/BattleField.h"
#include "battle/ScriptedLogic.h"
#include "battle/UnitAttacks.h"
#include "battle/UnitMoverImpl.h"
#include "core/Paths.h"
#include "core/Random.h"
#include "data/XmlNode.h"
#include "game/BattleSettings.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/SkillRegistry.h"
#include "logic/LogicFile.h"

namespace {

using namespace banneret;

// Two armies of parties of five facing each other across 160 units: eight ranks 40 units apart, as
// wide as the number of units needs, so that every unit reaches the fight within the warm-up.
void BuildArmies(BattleField& field, int32_t total, glm::vec2 origin = {0, 0}, bool extent = true,
                 LogicCache* logic = nullptr) {
    bench::GameTables& t = bench::SharedTables();
    Random::Seed(1);
    Pason person = EmptyPason();
    PasonEditor(person, t.rules).CreateByName("Brigand", "Squire", 3);
    const int32_t perSide = total / 2;
    const int32_t columns = (perSide + 7) / 8;
    const float width = columns * 40.0f;
    if (extent)
        field.SetExtent(-400, -800, width + 400, 1000);
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t i = 0; i < perSide; i += 5) {
            auto party = MakeRef<BattleParty>(i + side * perSide + 1, side ? "enemy" : "user", side);
            party->position = origin + glm::vec2((i % columns) * 40.0f, side ? 200.0f + (i / columns) * 40.0f
                                                                             : -(i / columns) * 40.0f);
            party->direction = side ? 0.0f : 1.0f;
            for (int32_t m = 0; m < 5 && i + m < perSide; ++m) {
                BattleUnit* unit = party->AddMember(field, person, static_cast<float>(m) * 0.8f - 1.6f, 0);
                unit->Abilities().gutsLife = 100;
                if (logic && side == 1) {
                    static const char* const names[] = {"Archer", "Berserker", "Healer", "Ulf"};
                    Ref<LogicFile> file = logic->Get(names[(i + m) % 4]);
                    if (!file)
                        std::abort(); // the shipped logic files must load
                    auto scripted = std::make_unique<ScriptedLogic>(*unit, field);
                    scripted->Logic().Attach(*file);
                    unit->SetLogic(std::move(scripted));
                }
            }
            party->SetEngagement(Engagement::Engaged);
            field.Register(party);
        }
    }
}

void Connect(BattleField& field, bool routes) {
    bench::GameTables& t = bench::SharedTables();
    BattleTables tables = t.ForBattle();
    field.Connect(tables);
    if (routes) {
        BattleSeams seams;
        seams.mover = [] { return std::make_unique<UnitMoverImpl>(); };
        field.SetSeams(std::move(seams));
    }
    InstallUnitAttacks(field);
    field.Enter(1);
}

void Run(benchmark::State& state, BattleField& field) {
    for (int i = 0; i < 1000; ++i) // twenty seconds: the armies meet
        field.Step();
    for (auto _ : state)
        field.Step();
    state.counters["units"] = static_cast<double>(field.Units().size());
    // Units at their enemy (ready or striking) at the end: the fight is on, not a march.
    int64_t fighting = 0;
    for (const Ref<BattleUnit>& unit : field.Units())
        fighting += unit->State() == UnitState::Ready || unit->State() == UnitState::Attack;
    state.counters["fighting"] = static_cast<double>(fighting);
    state.counters["steps_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    field.Leave();
}

// Arguments: the number of units; 0 for the straight mover, 1 for routes.
void BM_BattleStep(benchmark::State& state) {
    BattleField field;
    Connect(field, state.range(1) != 0);
    BuildArmies(field, static_cast<int32_t>(state.range(0)));
    Run(state, field);
}

// A 20 x 20 block.
Ref<PolyModel> Block() {
    XmlNode root;
    root.LoadText(R"(<Model>
        <Poly type="index"><V x="-10" y="-10" z="0"/><V x="10" y="-10" z="0"/><V x="10" y="10" z="10"/>
          <V x="-10" y="10" z="0"/><I a="0" b="1" c="2"/><I a="0" b="2" c="3"/></Poly></Model>)");
    Ref<PolyModel> model = MakeRef<PolyModel>();
    model->ReadXml(nullptr, root);
    return model;
}

// 1000 units with routes on a land of 80 x 40 cells strewn with 600 block objects, some of them
// between the armies.
void BM_BattleStepObjects(benchmark::State& state) {
    BattleField field;
    Connect(field, true);
    EditableLand& land = field.BattleLand();
    land.Initialise(nullptr);
    land.CreateFlat(80, 40, 48, 48);
    const Ref<PolyModel> block = Block();
    Random::Seed(9);
    for (int32_t i = 0; i < 600; ++i) {
        const float x = static_cast<float>(RandomFactor(40, 3760)),
                    y = static_cast<float>(RandomFactor(40, 1880));
        land.AddObject(block, {x, y, 0}, static_cast<float>(RandomFactor(0.5, 2.5)), 0.0f,
                       ObjectLayer::Block);
    }
    field.SetExtent(0, 0, 3840, 1920);
    BuildArmies(field, static_cast<int32_t>(state.range(0)), {600, 700}, false);
    state.counters["objects"] = land.ObjectCount();
    Run(state, field);
}

BENCHMARK(BM_BattleStep)
    ->Args({250, 0})
    ->Args({1000, 0})
    ->Args({4000, 0})
    ->Args({250, 1})
    ->Args({1000, 1})
    ->Args({4000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleStepObjects)->Arg(1000)->Unit(benchmark::kMillisecond);

// Routes, and a logic file on every enemy.
void BM_BattleStepLogic(benchmark::State& state) {
    BattleField field;
    Connect(field, true);
    LogicCache logic(LogicServices{&bench::SharedTables().skills});
    BuildArmies(field, static_cast<int32_t>(state.range(0)), {0, 0}, true, &logic);
    Run(state, field);
}
BENCHMARK(BM_BattleStepLogic)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
