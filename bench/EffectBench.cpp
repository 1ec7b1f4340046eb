// One frame of a battle with its attack effects on a hidden 800 x 600 window (the software renderer
// here): the Millbrook land, 200 units drawn from their sprites, and the effect layer with the arrows,
// homing stars, fire bolts and floating numbers of two engaged armies in which three units of four
// shoot. The attacks are drawn as their poly models, or (second argument 0) all as pictures. Every unit keeps
// one hit point and never falls, so the fight goes on; one battle step runs (untimed) between frames, so the
// effects keep moving. The frame waits until the device is done. BM_BattleStepEffects is the step of 1000
// such units with the effect layer, without a window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "BattleBenchTables.h"
#include "battle/AttackRegistry.h"
#include "battle/BattleEffects.h"
#include "battle/BattleField.h"
#include "battle/UnitAttacks.h"
#include "core/Paths.h"
#include "core/Random.h"
#include "game/BattleSettings.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/SkillRegistry.h"
#include "gfx/Canvas.h"
#include "gfx/CharaCache.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/PolyModelCache.h"
#include "gfx/TextureCache.h"
#include "land/LandTypeTable.h"
#include "platform/InputState.h"
#include "platform/PlatformWindow.h"

namespace banneret {
namespace {

// Two armies of `total` units in parties of five, 160 units apart; of every four units one holds a
// sword, the others a longbow, a star rod or an oak staff.
void BuildArmies(BattleField& field, int32_t total, glm::vec2 origin) {
    bench::GameTables& t = bench::SharedTables();
    Random::Seed(1);
    Pason person = EmptyPason();
    PasonEditor(person, t.rules).CreateByName("Brigand", "Squire", 3);
    const int32_t weapons[4] = {1, 21, 31, 30};
    const int32_t perSide = total / 2;
    const int32_t columns = (perSide + 7) / 8;
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t i = 0; i < perSide; i += 5) {
            auto party = MakeRef<BattleParty>(i + side * perSide + 1, side ? "enemy" : "user", side);
            party->position = origin + glm::vec2((i % columns) * 40.0f, side ? 160.0f + (i / columns) * 40.0f
                                                                             : -(i / columns) * 40.0f);
            party->direction = side ? 0.0f : 1.0f;
            for (int32_t m = 0; m < 5 && i + m < perSide; ++m) {
                Pason p = person;
                p.wep = t.items.ItemKeyOf(weapons[(i + m) % 4]);
                BattleUnit* unit = party->AddMember(field, p, static_cast<float>(m) * 0.8f - 1.6f, 0);
                unit->Abilities().gutsLife = 100;
            }
            party->SetEngagement(Engagement::Engaged);
            field.Register(party);
        }
}

void Connect(BattleField& field, CharaCache* charas, const PlaneList* planes) {
    bench::GameTables& t = bench::SharedTables();
    BattleTables tables = t.ForBattle();
    tables.charas = charas;
    field.Connect(tables);
    BattleSeams seams;
    seams.effects = [planes] { return std::make_unique<BattleEffects>(planes); };
    field.SetSeams(std::move(seams));
    InstallUnitAttacks(field);
    field.Enter(1);
}

struct Scene {
    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    TextureCache textures{&device};
    PlaneFileCache planeFiles{&textures};
    CharaCache charas{PlaneSources{&textures, &planeFiles}};
    PolyModelCache models{&textures};
    LandTypeTable types;
    PlaneList planes;
    std::unique_ptr<BattleField> field;
    InputState input;
    bool ready = false;

    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        bench::SharedTables();
        if (!InitVideo() || Failed(window.Create("bench", 800, 600, false)) || Failed(adapter.Create()) ||
            Failed(device.Create(adapter, window.Handle())))
            return;
        device.ApplyCaps(device.QueryCaps());
        if (Failed(planes.LoadFile(PlaneSources{&textures, &planeFiles}, "System/SystemPlane.xml", false)) ||
            Failed(types.Load()))
            return;
        field = std::make_unique<BattleField>();
        LandServices services;
        services.types = &types;
        services.textures = &textures;
        services.models = &models;
        field->BattleLand().SetServices(services);
        field->BattleLand().Initialise(&device);
        if (Failed(field->BattleLand().Open("Land/Millbrook.lnd")))
            return;
        Connect(*field, &charas, &planes);
        field->Init(device);
        const glm::vec3 centre = field->BattleLand().Centre();
        BuildArmies(*field, 200, {centre.x - 240, centre.y - 80});
        device.SetView(500, 40);
        device.UpdateProjection(800.0f / 600.0f);
        device.SetTarget(centre.x, centre.y, 0);
        for (int i = 0; i < 600; ++i) // twelve seconds: the armies meet and shoot
            field->Step();
        ready = true;
    }
    ~Scene() {
        field.reset();
        device.Destroy();
        window.Destroy();
    }
    // The whole frame, or (effectsOnly) the clear and the effect layer alone.
    void Frame(bool effectsOnly = false) {
        device.BeginFrame(true);
        {
            // As a frame of the game: the camera target moves into the view, objects set their world.
            TransformSaver world(device, TransformState::World);
            TransformSaver view(device, TransformState::View);
            device.SetTransform(TransformState::View,
                                MatrixMultiply(device.GetTransform(TransformState::World),
                                               device.GetTransform(TransformState::View)));
            device.SetTransform(TransformState::World, MatrixIdentity());
            if (effectsOnly)
                field->Effects().Draw(device);
            else
                field->Render(input);
        }
        device.EndFrame();
        Canvas::FinishDrawing();
    }
};

void BM_BattleFrameEffects(benchmark::State& state) {
    static Scene scene;
    if (!scene.ready) {
        state.SkipWithError("no device or no shipped game");
        return;
    }
    static_cast<BattleEffects&>(scene.field->Effects()).SetModels(state.range(1) ? &scene.models : nullptr);
    scene.Frame(); // textures, models and sprites in
    int64_t objects = 0, numbers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.field->Step();
        auto& layer = static_cast<BattleEffects&>(scene.field->Effects());
        objects += static_cast<int64_t>(layer.Flights().Count());
        numbers += static_cast<int64_t>(layer.Numbers().size());
        state.ResumeTiming();
        scene.Frame(state.range(0) == 1);
    }
    state.counters["objects"] = static_cast<double>(objects) / static_cast<double>(state.iterations());
    state.counters["numbers"] = static_cast<double>(numbers) / static_cast<double>(state.iterations());
    state.counters["units"] = static_cast<double>(scene.field->Units().size());
    if (const char* shot = std::getenv("BENCH_EFFECT_SHOT")) {
        scene.Frame();
        scene.device.SaveScreenshot(shot);
    }
}
// First argument 0: the whole frame (land, units, effects); 1: the clear and the effect layer alone.
// Second argument 1: attacks drawn as models; 0: as pictures.
BENCHMARK(BM_BattleFrameEffects)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

void BM_BattleStepEffects(benchmark::State& state) {
    BattleField field;
    Connect(field, nullptr, nullptr);
    field.SetExtent(-400, -800, 2000, 1000);
    BuildArmies(field, static_cast<int32_t>(state.range(0)), {0, 0});
    for (int i = 0; i < 1000; ++i)
        field.Step();
    int64_t objects = 0;
    for (auto _ : state) {
        field.Step();
        objects += static_cast<int64_t>(static_cast<BattleEffects&>(field.Effects()).Flights().Count());
    }
    state.counters["objects"] = static_cast<double>(objects) / static_cast<double>(state.iterations());
    field.Leave();
}
BENCHMARK(BM_BattleStepEffects)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace banneret

BENCHMARK_MAIN();
