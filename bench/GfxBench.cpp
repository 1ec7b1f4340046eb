// Frame overhead of an empty scene, and loading 100 textures through the texture cache with and
// without its background loader. Runs headless (SDL's offscreen driver).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/TextureCache.h"
#include "platform/PlatformWindow.h"

namespace {

using namespace banneret;

struct Scene {
    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    bool ok = false;
    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ok = InitVideo() && Succeeded(window.Create("bench", 640, 480, false)) &&
             Succeeded(adapter.Create()) && Succeeded(device.Create(adapter, window.Handle())) &&
             Succeeded(device.ApplyCaps(device.QueryCaps()));
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// 100 images of 128 x 128 in a scratch game folder.
const std::string& ImageDir() {
    static std::string dir = [] {
        auto path = std::filesystem::temp_directory_path() / "banneret_bench_textures";
        std::filesystem::create_directories(path / "Tex");
        std::vector<uint8_t> rgba(128 * 128 * 4);
        for (int i = 0; i < 100; ++i) {
            for (size_t p = 0; p < rgba.size(); ++p)
                rgba[p] = static_cast<uint8_t>(p * 7 + i);
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), 128, 128, 32, 128 * 4,
                                                                SDL_PIXELFORMAT_ABGR8888);
            IMG_SavePNG(s, (path / "Tex" / ("t" + std::to_string(i) + ".png")).string().c_str());
            SDL_FreeSurface(s);
        }
        return path.string();
    }();
    return dir;
}

void EmptyFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ok) {
        state.SkipWithError("no GL device");
        return;
    }
    for (auto _ : state) {
        scene.device.BeginFrame(true);
        scene.device.EndFrame();
        scene.device.Present();
    }
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

// A frame of 100 lit, fogged quads on the ground, each drawn from memory as the 2D and sprite code do.
void HundredQuads(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ok) {
        state.SkipWithError("no GL device");
        return;
    }
    struct V {
        float x, y, z, nx, ny, nz, u, v;
    };
    scene.device.SetVertexFormat(VertexFormat::Xyz | VertexFormat::Normal | VertexFormat::Tex1);
    for (auto _ : state) {
        scene.device.BeginFrame(true);
        for (int i = 0; i < 100; ++i) {
            float x = static_cast<float>(i % 10) * 40 - 200, y = static_cast<float>(i / 10) * 40 - 200;
            const V quad[4] = {{x, y, 0, 0, 0, 1, 0, 0},
                               {x + 30, y, 0, 0, 0, 1, 1, 0},
                               {x + 30, y + 30, 0, 0, 0, 1, 1, 1},
                               {x, y + 30, 0, 0, 0, 1, 0, 1}};
            scene.device.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad, sizeof(V));
        }
        scene.device.EndFrame();
        scene.device.Present();
    }
}
BENCHMARK(HundredQuads)->Unit(benchmark::kMicrosecond);

void LoadTextures(benchmark::State& state, bool ahead) {
    Scene& scene = TheScene();
    SetGameRoot(ImageDir());
    for (auto _ : state) {
        TextureCache cache(&scene.device);
        // Ahead of use: everything is requested, the main thread waits for the worker (as a scene
        // start waits for its "Cache" command), then every Get hits.
        if (ahead) {
            for (int i = 0; i < 100; ++i)
                cache.Request("Tex/t" + std::to_string(i) + ".png");
            while (cache.Count() < 100)
                SDL_Delay(1);
        }
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(cache.Get("Tex/t" + std::to_string(i) + ".png"));
    }
}
BENCHMARK_CAPTURE(LoadTextures, on_demand, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTextures, with_worker, true)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
