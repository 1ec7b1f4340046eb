// Start-up of the shipped game, phase by phase, against a bare window with a GL context and one swap;
// then the cost of a title-screen frame against one full-screen textured quad on the same device.
// Runs headless (SDL's offscreen driver, OpenAL's null output). Every frame is finished before the
// clock stops, since a headless swap does not wait for the renderer.
//
// The CPU column counts every thread of the process (the music renderer, the loaders, Mesa's). For
// figures that depend little on the other load of the machine, run with LP_NUM_THREADS=0 (Mesa's
// software renderer then draws on the calling thread) and read that column.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/GameDatabase.h"
#include "core/Paths.h"
#include "gfx/Canvas.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderDevice.h"
#include "platform/PlatformWindow.h"
#include "sound/BgmPlayer.h"
#include "sound/SoundEffects.h"

namespace {

using namespace banneret;

constexpr int32_t Width = 800, Height = 600;

std::string InstanceDir() {
    static const std::string dir = [] {
        auto path = std::filesystem::temp_directory_path() / "banneret_bench_instance";
        std::filesystem::create_directories(path);
        // The single-instance lock refuses a folder that others can reach.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }();
    return dir;
}

AppOptions Options(bool mute) {
    AppOptions options;
    options.dataDir = BANNERET_SOURCE_DIR "/game";
    options.instanceDir = InstanceDir();
    options.seed = 1;
    options.fixedStep = true;
    options.mute = mute;
    options.windowedWidth = Width;
    options.windowedHeight = Height;
    return options;
}

// The application up to the point named: the objects and the system file; plus the main window;
// plus the device, the data, the sound and the windows (the title screen is open then).
enum class Stage { Objects, Window, Initialised };

std::unique_ptr<GameApp> StartApp(const AppOptions& options, Stage stage) {
    auto app = std::make_unique<GameApp>(nullptr, options);
    if (!app->CheckFirstInstance() || !app->LoadSystemFile("System/System.xml"))
        return nullptr;
    if (stage == Stage::Objects)
        return app;
    if (Failed(app->CreateMainWindow()))
        return nullptr;
    if (stage == Stage::Window)
        return app;
    if (Failed(app->Initialise()))
        return nullptr;
    return app;
}

// The reference: a window with a GL 3.3 context, one cleared frame, one swap.
void BareWindow(benchmark::State& state) {
    for (auto _ : state) {
        PlatformWindow window;
        DisplayAdapter adapter;
        GraphicsDevice device;
        if (Failed(window.Create("bench", Width, Height, false)) || Failed(adapter.Create()) ||
            Failed(device.Create(adapter, window.Handle()))) {
            state.SkipWithError("no GL device");
            return;
        }
        device.BeginFrame(true);
        device.EndFrame();
        device.Present();
        Canvas::FinishDrawing();
        device.Destroy();
        window.Destroy();
    }
}
BENCHMARK(BareWindow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The application object and the system file (no window yet).
void StartupObjects(benchmark::State& state) {
    for (auto _ : state) {
        auto app = StartApp(Options(true), Stage::Objects);
        if (!app) {
            state.SkipWithError("start-up failed");
            return;
        }
    }
}
BENCHMARK(StartupObjects)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The data files start-up reads, through the database's start-up table (the system planes' pictures
// are decoded on a device without a context: nothing is uploaded).
void StartupDatabase(benchmark::State& state) {
    RenderDevice device;
    for (auto _ : state) {
        GameDatabase database;
        database.Textures().SetDevice(&device);
        if (Failed(database.LoadStartupFiles())) {
            state.SkipWithError("a data file failed to load");
            return;
        }
    }
}
BENCHMARK(StartupDatabase)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The effects and the music player as start-up makes them, with and without --mute.
void StartupSound(benchmark::State& state, bool mute) {
    for (auto _ : state) {
        SoundEffects sounds;
        BgmPlayer music;
        sounds.Init({}, mute);
        BgmPlayer::Options options;
        options.silent = mute;
        music.Init(options);
        music.Play("world");
    }
}
BENCHMARK_CAPTURE(StartupSound, mute, true)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(StartupSound, sound, false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Everything up to the first frame of the title screen, finished.
void StartupToFirstFrame(benchmark::State& state, bool mute) {
    for (auto _ : state) {
        auto app = StartApp(Options(mute), Stage::Initialised);
        if (!app) {
            state.SkipWithError("start-up failed");
            return;
        }
        app->Render();
        Canvas::FinishDrawing();
        state.PauseTiming();
        app.reset(); // shutting down is not start-up
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(StartupToFirstFrame, mute, true)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(StartupToFirstFrame, sound, false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One application on the title screen, shared by the frame benchmarks below (it goes before the
// video system does).
std::unique_ptr<GameApp> titleApp;
bool titleTried = false;

GameApp* TitleApp() {
    if (!titleTried) {
        titleTried = true;
        titleApp = StartApp(Options(true), Stage::Initialised);
        if (titleApp) {
            titleApp->Render(); // the windows make their textures in the first frame
            Canvas::FinishDrawing();
        }
    }
    return titleApp.get();
}

// A title-screen frame: the shipped game's menu, drawn and finished.
void TitleFrame(benchmark::State& state) {
    GameApp* app = TitleApp();
    if (!app) {
        state.SkipWithError("start-up failed");
        return;
    }
    for (auto _ : state) {
        app->Render();
        Canvas::FinishDrawing();
    }
}
BENCHMARK(TitleFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The floor of every frame: a cleared frame with nothing drawn, swapped and finished.
void EmptyFrame(benchmark::State& state) {
    GameApp* app = TitleApp();
    if (!app) {
        state.SkipWithError("start-up failed");
        return;
    }
    GraphicsDevice& device = app->Graphics();
    for (auto _ : state) {
        device.BeginFrame(true);
        device.EndFrame();
        device.Present();
        Canvas::FinishDrawing();
    }
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The unit of the frame above: a cleared frame with one full-screen picture (the title's own
// background), drawn and finished on the same device; blended as windows are drawn, and opaque.
void FullScreenQuad(benchmark::State& state, bool blended) {
    GameApp* app = TitleApp();
    if (!app) {
        state.SkipWithError("start-up failed");
        return;
    }
    GraphicsDevice& device = app->Graphics();
    TextureRegion picture = app->Database().Textures().Get("Tex/Title/back.png");
    if (picture.Empty()) {
        state.SkipWithError("Tex/Title/back.png cannot be read");
        return;
    }
    const Rect whole{0, 0, device.Width(), device.Height()};
    const uint32_t blend = device.GetRenderState(RenderState::AlphaBlendEnable);
    const uint32_t test = device.GetRenderState(RenderState::AlphaTestEnable);
    device.SetRenderState(RenderState::AlphaBlendEnable, blended ? 1 : 0);
    device.SetRenderState(RenderState::AlphaTestEnable, blended ? 1 : 0);
    for (auto _ : state) {
        device.BeginFrame(true);
        {
            Canvas canvas;
            canvas.BeginBackBuffer(&device);
            canvas.DrawStretched(picture.texture.Get(),
                                 Rect::FromXYWH(picture.x, picture.y, picture.w, picture.h), whole);
            canvas.End();
        }
        device.EndFrame();
        device.Present();
        Canvas::FinishDrawing();
    }
    device.SetRenderState(RenderState::AlphaBlendEnable, blend);
    device.SetRenderState(RenderState::AlphaTestEnable, test);
}
BENCHMARK_CAPTURE(FullScreenQuad, blended, true)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FullScreenQuad, opaque, false)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    SetGameRoot(BANNERET_SOURCE_DIR "/game");
    if (!InitVideo())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    titleApp.reset();
    ShutdownVideo();
    return 0;
}
