#pragma once
// Music rendered by a General MIDI synthesiser (a soundfont) into an OpenAL streaming source. A
// thread keeps about 370 ms of music queued ahead, so playback neither stalls nor waits for the
// frame loop (which sleeps up to 200 ms between polls while the window is inactive). Starting and
// stopping take the stream's lock only briefly; the thread renders one buffer per turn of the lock.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "sound/AudioDevice.h"
#include "sound/MidiSequencer.h"

namespace banneret {

class MusicStream final : private MidiSink {
public:
    static constexpr int SampleRate = 44100;
    static constexpr int FramesPerBuffer = 2048;
    static constexpr int BufferCount = 8;

    MusicStream();
    ~MusicStream() override;
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Loads the soundfont and makes the synthesiser; with a sounding device also the source and
    // its buffers, and with `thread` the thread that keeps the source fed (otherwise Pump does).
    // E_FAIL when the soundfont cannot be loaded (the stream then stays closed).
    Result Open(const std::string& soundFont, Ref<AudioDevice> device, bool thread);
    void Close();
    bool IsOpen() const noexcept { return synth != nullptr; }
    bool HasSource() const noexcept { return source != 0; }

    // Plays `sequence` from its beginning, repeating from `loopTick` (see MidiSequencer).
    void Start(Ref<MidiSequence> sequence, int64_t loopTick);
    void Stop();
    // Hundredths of a decibel, applied to the source at once.
    void SetVolume(int32_t volume);

    // Refills the buffers the source has played (the thread does this every 10 ms).
    void Pump();
    // Renders frames straight from the synthesiser, without OpenAL (measurements and tests).
    void RenderOffline(int16_t* out, int frames);

    // Samples into the piece rendered so far, and loops made since the last Start.
    int64_t Position() const;
    int32_t Loops() const;
    int64_t LoopStartSample() const;
    int64_t EndSample() const;

private:
    void Send(const MidiEvent& event, const MidiSequence& sequence) override;
    void AllNotesOff() override;
    void Render(int16_t* out, int frames) override;

    // Fills at most one free buffer; true when one was queued.
    bool FillOne();
    void StopLocked();
    void ThreadMain();

    mutable std::mutex lock; // guards the synthesiser, the sequencer and the buffer queue
    std::condition_variable wake;
    std::thread thread;
    bool stopping = false;

    void* settings = nullptr; // fluid_settings_t
    void* synth = nullptr;    // fluid_synth_t
    MidiSequencer sequencer{SampleRate};
    Ref<AudioDevice> device;
    uint32_t source = 0;
    std::vector<uint32_t> freeBuffers;
    std::vector<uint32_t> allBuffers;
    std::vector<int16_t> scratch;
};

} // namespace banneret
