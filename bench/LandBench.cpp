// Drawing a land at 800 x 600 on a hidden window: the ground (one draw per land type) and its
// terrain objects, each frame waited for. Cases: 0 the game's largest land (the world) with 300
// trees, rocks and cottages on it; 1 a 128 x 128 land of nine land types on rolling hills with the
// same objects; 2 the clear and the wait alone; 3 and 4 the grounds of 0 and 1 without objects.
// "objects" counts the objects in view (the others are not drawn).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "gfx/Canvas.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PolyModelCache.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"
#include "land/EditableLand.h"
#include "land/LandTypeTable.h"
#include "platform/PlatformWindow.h"

namespace banneret {
namespace {

// Holds one hidden window, the device, the texture and model caches and two lands, all built once
// by the static in BM_Land and shared by every case; the caches take the device and the texture
// cache at construction, so they must stay declared after them.
struct Scene {
    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    TextureCache textures{&device};
    PolyModelCache models{&textures};
    LandTypeTable types;
    EditableLand world;
    EditableLand big;
    bool ready = false;

    // Any failed step returns early with ready still false, so every case skips instead of drawing
    // on a half-built scene.
    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SetGameRoot(std::string(BANNERET_SOURCE_DIR) + "/game");
        if (!InitVideo() || Failed(window.Create("bench", 800, 600, false)) || Failed(adapter.Create()) ||
            Failed(device.Create(adapter, window.Handle())))
            return;
        device.ApplyCaps(device.QueryCaps());
        if (Failed(types.Load()))
            return;
        LandServices services;
        services.types = &types;
        services.textures = &textures;
        services.models = &models;
        for (EditableLand* land : {&world, &big}) {
            land->SetServices(services);
            land->Initialise(&device);
        }
        if (Failed(world.Open("Land/World.lnd")) || Failed(big.CreateFlat(128, 128, 48, 48)))
            return;
        // Nine land types in bands, and rolling hills.
        for (int16_t type = 1; type <= 9; ++type) {
            std::vector<int32_t> band;
            for (int32_t t = 0; t < big.TriangleCount(); ++t)
                if ((t / big.TrianglesPerRow() / 4 + t % big.TrianglesPerRow() / 16) % 9 == type - 1)
                    band.push_back(t);
            big.ChangeTypes(band, type, types.NameOf(type));
        }
        std::vector<float> heights;
        for (const LandVertex& v : big.Vertices())
            heights.push_back(20.0f * std::sin(v.x / 300.0f) * std::cos(v.y / 250.0f));
        big.SetHeights(heights);
        const char* names[] = {"pine", "tree", "rock", "cottage"};
        for (EditableLand* land : {&world, &big}) {
            const glm::vec3 c = land->Centre();
            for (int i = 0; i < 300; ++i) {
                // The offsets run over -400..380 in x and -300..280 in y around the centre, e.g. i
                // = 1 gives (340, 160); each object stands at the land's height there.
                const float x = c.x + static_cast<float>((i * 37) % 40 - 20) * 20;
                const float y = c.y + static_cast<float>((i * 53) % 30 - 15) * 20;
                land->AddObject(models.Get(names[i % 4]), glm::vec3(x, y, land->HeightAt(x, y)));
            }
        }
        device.SetView(450, 30);
        device.UpdateProjection(800.0f / 600.0f);
        // Both lands must hold all 300 objects, or the "objects" counter would not compare the
        // cases.
        ready = world.ObjectCount() == 300 && big.ObjectCount() == 300;
    }
    ~Scene() {
        device.Destroy();
        window.Destroy();
    }

    // A null land leaves only the clear and the wait, as case 2 measures.
    void Frame(EditableLand* land, bool objects = true) {
        device.BeginFrame(true);
        if (land) {
            const glm::vec3 c = land->Centre();
            device.SetTarget(c.x, c.y, land->HeightAt(c.x, c.y));
            TransformSaver worldSaved(device, TransformState::World);
            TransformSaver viewSaved(device, TransformState::View);
            // The world transform is folded into the view and world reset to identity, so objects
            // set their own world; the savers restore both before EndFrame.
            device.SetTransform(TransformState::View,
                                MatrixMultiply(device.GetTransform(TransformState::World),
                                               device.GetTransform(TransformState::View)));
            device.SetTransform(TransformState::World, MatrixIdentity());
            land->Render(device);
            if (objects)
                land->RenderObjects(device);
        }
        device.EndFrame();
        // Waiting here makes each timed frame include the device's work, not just the submission.
        Canvas::FinishDrawing();
    }
};

void BM_Land(benchmark::State& state) {
    static Scene scene;
    if (!scene.ready) {
        state.SkipWithError("no device or no game lands");
        return;
    }
    const int64_t arg = state.range(0);
    // Cases 0 and 3 draw the world, 1 and 4 the 128 x 128 land, and any other argument no land.
    EditableLand* land = arg == 0 || arg == 3 ? &scene.world : arg == 1 || arg == 4 ? &scene.big : nullptr;
    const bool objects = arg < 3;
    scene.Frame(land, objects); // buffers and textures made
    for (auto _ : state)
        scene.Frame(land, objects);
    if (land) {
        // Both counters read the land after its last timed frame.
        state.counters["triangles"] = land->TriangleCount();
        state.counters["objects"] = static_cast<double>(land->ObjectsDrawn());
    }
    if (const char* shot = std::getenv("BENCH_LAND_SHOT")) {
        scene.Frame(land, objects);
        // The variable gives a prefix: BENCH_LAND_SHOT=/tmp/land writes case 1 to /tmp/land1.png.
        scene.device.SaveScreenshot(shot + std::to_string(state.range(0)) + ".png");
    }
}
// Each case runs for at least two seconds so the frame times settle.
BENCHMARK(BM_Land)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace banneret

BENCHMARK_MAIN();
