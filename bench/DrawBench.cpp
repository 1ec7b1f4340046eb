// The cost of one frame of 2D drawing straight to the back buffer of a hidden window: 30 nine-piece
// window frames and 100 short outlined labels (five passes each), waiting until the device is done.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "gfx/Canvas.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/FontTable.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"

namespace banneret {
namespace {

struct Scene {
    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    FontTable fonts;
    Texture skin;
    NineSlice pieces;
    std::vector<std::string> labels;
    bool ready = false;

    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SetGameRoot(std::string(BANNERET_SOURCE_DIR) + "/game");
        if (!InitVideo() || Failed(window.Create("bench", 800, 600, false)) || Failed(adapter.Create()) ||
            Failed(device.Create(adapter, window.Handle())))
            return;
        device.ApplyCaps(device.QueryCaps());
        if (Failed(fonts.Load(&device)))
            return;
        // A 48 x 48 skin of 16-pixel pieces: a light border around a translucent dark centre.
        std::vector<uint8_t> px(48 * 48 * 4);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const bool centre = x >= 16 && x < 32 && y >= 16 && y < 32;
                uint8_t* p = &px[(y * 48 + x) * 4];
                p[0] = p[1] = p[2] = centre ? 0x20 : 0xC0;
                p[3] = centre ? 0xC0 : 0xFF;
            }
        skin.Adopt(DeviceTexture::Create(
            SurfaceDesc{TextureFormat::A8R8G8B8, TextureUsage::None, TexturePool::Managed, 48, 48}, px));
        auto piece = [](int col, int row) { return Rect::FromXYWH(col * 16, row * 16, 16, 16); };
        pieces = NineSlice{piece(0, 0), piece(2, 0), piece(0, 2), piece(2, 2), piece(0, 1),
                           piece(2, 1), piece(1, 0), piece(1, 2), piece(1, 1)};
        for (int i = 0; i < 100; ++i)
            labels.push_back("Unit " + std::to_string(i) + " HP " + std::to_string(100 + i * 7));
        ready = true;
    }
    ~Scene() {
        fonts.ReleaseFonts();
        device.Destroy();
        window.Destroy();
    }

    // What one frame draws: frames, labels, or both.
    enum Parts { Both = 0, FramesOnly = 1, LabelsOnly = 2, Nothing = 3, PlainLabels = 4 };

    void Frame(int parts = Both) {
        device.BeginFrame(true);
        {
            Canvas canvas;
            canvas.BeginBackBuffer(&device);
            for (int i = 0; i < 30 && (parts == Both || parts == FramesOnly); ++i) {
                const int x = (i % 6) * 130 + 10, y = (i / 6) * 115 + 10;
                DrawNineSlice(canvas, skin, pieces, Rect{x, y, x + 120, y + 100});
            }
            for (int i = 0; i < 100 && (parts == Both || parts == LabelsOnly || parts == PlainLabels); ++i)
                fonts.DrawTextAt("default", labels[i].c_str(), (i % 5) * 155 + 15, (i / 5) * 29 + 12,
                                 parts == PlainLabels ? FontTable::OutlineColor : FontTable::WhiteText);
        }
        device.EndFrame();
        Canvas::FinishDrawing();
    }
};

void BM_FramesAndLabels(benchmark::State& state) {
    static Scene scene;
    if (!scene.ready) {
        state.SkipWithError("no device");
        return;
    }
    const int parts = static_cast<int>(state.range(0));
    scene.Frame(); // glyphs into the atlas
    for (auto _ : state)
        scene.Frame(parts);
    if (const char* shot = std::getenv("BENCH_DRAW_SHOT")) {
        scene.Frame();
        scene.device.SaveScreenshot(shot);
    }
}
// 0: the whole frame; 1: the frames alone; 2: the labels alone; 3: only the clear and the wait;
// 4: the labels in opaque black, which draws them once without an outline.
BENCHMARK(BM_FramesAndLabels)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
} // namespace banneret

BENCHMARK_MAIN();
