// CPU cost of the music: renders one minute of each shipped piece through the synthesiser, as the
// music thread does, without an audio device. Run from anywhere; the game folder is found from the
// source tree (or BANNERET_GAME_DIR).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "sound/BgmPlayer.h"
#include "sound/MidiSequence.h"
#include "sound/MusicStream.h"

namespace {

using namespace banneret;

std::string GameDir() {
    const char* dir = std::getenv("BANNERET_GAME_DIR");
    return dir ? dir : std::string(BANNERET_SOURCE_DIR) + "/game";
}

void RenderOneMinute(benchmark::State& state, const std::string& file) {
    SetGameRoot(GameDir());
    Ref<MidiSequence> sequence;
    std::string error;
    if (Failed(MidiSequence::Load(file, sequence, &error))) {
        state.SkipWithError((file + ": " + error).c_str());
        return;
    }
    MusicStream stream;
    if (Failed(stream.Open(BgmPlayer::DefaultSoundFont, nullptr, false))) {
        state.SkipWithError("the soundfont cannot be loaded");
        return;
    }
    std::vector<int16_t> buffer(MusicStream::FramesPerBuffer * 2);
    constexpr int64_t Frames = int64_t(MusicStream::SampleRate) * 60;
    for (auto _ : state) {
        stream.Start(sequence, 0);
        for (int64_t done = 0; done < Frames; done += MusicStream::FramesPerBuffer)
            stream.RenderOffline(buffer.data(), MusicStream::FramesPerBuffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Seconds of CPU per second of music: the share of one core the music thread takes.
    state.counters["core_share"] = benchmark::Counter(
        60.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK_CAPTURE(RenderOneMinute, title, std::string("Sound/Bgm/title.mid"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderOneMinute, world, std::string("Sound/Bgm/world.mid"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderOneMinute, town, std::string("Sound/Bgm/town.mid"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderOneMinute, battle, std::string("Sound/Bgm/battle.mid"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderOneMinute, boss, std::string("Sound/Bgm/boss.mid"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderOneMinute, victory, std::string("Sound/Bgm/victory.mid"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderOneMinute, sorrow, std::string("Sound/Bgm/sorrow.mid"))
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
