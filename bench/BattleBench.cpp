// Battle steps of two engaged armies of N/2 units each on flat ground, for N = 250, 1000 and 4000,
// over the shipped game's persons and jobs; BM_BattleStepLogic gives every enemy one of the game's
// logic files (archer, berserker, healer and the chief with his script, in turn). Every unit keeps one hit
// point and never falls, so the armies stay whole and engaged for as long as the benchmark runs. The step
// runs without a window, GL context or sound device.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "battle/BattleField.h"
#include "battle/ScriptedLogic.h"
#include "core/Paths.h"
#include "core/Random.h"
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

struct Tables {
    SkillRegistry skills;
    ItemRegistry items;
    JobRegistry jobs;
    PasonRegistry pasons;
    BattleSettings settings;
    GameVariables variables;
    Tables() {
        SetGameRoot(std::string(BANNERET_SOURCE_DIR) + "/game");
        skills.Load();
        items.Load();
        jobs.Load();
        pasons.Load();
    }
};

Tables& Shared() {
    static Tables tables;
    return tables;
}

// Two armies of parties of five facing each other across 160 units: eight ranks 40 units apart, as
// wide as the number of units needs, so that every unit reaches the fight within the warm-up.
void BuildArmies(BattleField& field, int32_t total, LogicCache* logic = nullptr) {
    Tables& t = Shared();
    static PasonRules rules{t.pasons, t.jobs, t.settings, &t.variables, &t.items};
    Random::Seed(1);
    Pason person = EmptyPason();
    PasonEditor(person, rules).CreateByName("Brigand", "Squire", 3);
    const int32_t perSide = total / 2;
    const int32_t columns = (perSide + 7) / 8;
    const float width = columns * 40.0f;
    field.SetExtent(-400, -800, width + 400, 1000);
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t i = 0; i < perSide; i += 5) {
            auto party = MakeRef<BattleParty>(i + side * perSide + 1, side ? "enemy" : "user", side);
            party->position = {(i % columns) * 40.0f,
                               side ? 200.0f + (i / columns) * 40.0f : -(i / columns) * 40.0f};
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

void RunSteps(benchmark::State& state, bool withLogic) {
    Tables& t = Shared();
    static PasonRules rules{t.pasons, t.jobs, t.settings, &t.variables, &t.items};
    BattleField field;
    BattleTables tables;
    tables.rules = &rules;
    tables.items = &t.items;
    tables.skills = &t.skills;
    tables.settings = &t.settings;
    field.Connect(tables);
    field.Enter(1);
    LogicCache logic(LogicServices{&t.skills});
    BuildArmies(field, static_cast<int32_t>(state.range(0)), withLogic ? &logic : nullptr);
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
void BM_BattleStep(benchmark::State& state) {
    RunSteps(state, false);
}
BENCHMARK(BM_BattleStep)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_BattleStepLogic(benchmark::State& state) {
    RunSteps(state, true);
}
BENCHMARK(BM_BattleStepLogic)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
