// What the window texture cache buys on a hidden window over the shipped game's skins: one frame of
// 30 overlapping windows drawn from their cached textures, against the same textures drawn as 31
// bare quads straight to the back buffer (the goal is a ratio near 1: a window costs a quad).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "data/XmlNode.h"
#include "gfx/Canvas.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/PlaneList.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"
#include "platform/InputState.h"
#include "platform/PlatformWindow.h"
#include "ui/GameWindowManager.h"

namespace banneret {
namespace {

class PlacedWindow : public BaseWindow {
public:
    PlacedWindow(int32_t px, int32_t py, int32_t pw, int32_t ph) {
        x = px;
        y = py;
        w = pw;
        h = ph;
    }
};

struct Scene {
    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    // The caches the windows draw from (the game hands over its database's).
    TextureCache textures;
    PlaneFileCache planeFiles{&textures};
    PlaneList systemPlanes;
    GameWindowManager manager;
    std::vector<Ref<PlacedWindow>> windows;
    InputState input;
    bool ready = false;

    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SetGameRoot(std::string(BANNERET_SOURCE_DIR) + "/game");
        TextureFormatRule::Set(TextureFormatRule{});
        if (!InitVideo() || Failed(window.Create("bench", 320, 240, false)) || Failed(adapter.Create()) ||
            Failed(device.Create(adapter, window.Handle())) || Failed(device.ApplyCaps(device.QueryCaps())))
            return;
        XmlNode system, section;
        if (Succeeded(system.Load("System/System.xml")) && Succeeded(system.SelectNode("Window", section)))
            manager.Configure(section);
        textures.SetDevice(&device);
        if (Failed(systemPlanes.LoadFile(PlaneSources{&textures, &planeFiles}, "System/SystemPlane.xml",
                                         false)) ||
            Failed(manager.Init(&device, 0, WindowResources{&textures, &planeFiles, &systemPlanes})))
            return;
        for (int i = 0; i < 30; ++i) {
            windows.push_back(MakeRef<PlacedWindow>(i * 6, i * 4, 100, 60));
            manager.AddWindow(windows.back().Get());
        }
        Windows(); // every window renders its texture once
        ready = true;
    }
    ~Scene() {
        manager.ClearAll();
        windows.clear();
        device.Destroy();
        window.Destroy();
    }

    template <typename Draw> void Frame(Draw draw) {
        device.BeginFrame(true);
        draw();
        Canvas::FinishDrawing();
        device.EndFrame();
    }
    void Windows() {
        Frame([&] { manager.DrawAll(&device, input); });
    }
    void Quads() {
        Frame([&] {
            Canvas canvas;
            canvas.BeginBackBuffer(&device);
            for (int i = 0; i < 31; ++i)
                canvas.DrawAt(windows[i % 30]->texture, static_cast<float>(i * 6), static_cast<float>(i * 4));
            canvas.End();
        });
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_ThirtyWindows(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state)
        scene.Windows();
}
BENCHMARK(BM_ThirtyWindows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ThirtyOneQuads(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state)
        scene.Quads();
}
BENCHMARK(BM_ThirtyOneQuads)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace banneret

BENCHMARK_MAIN();
