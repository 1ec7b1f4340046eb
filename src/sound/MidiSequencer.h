#pragma once
// Plays a MidiSequence against a synthesiser, sample by sample: the events fall on the sample
// where they are due, and the piece repeats forever from its loop point. When the end is reached
// every note is released, the playing position jumps back to the loop point, and the programs,
// controllers and pitch bends that were in force there are sent again, so every pass sounds the
// same.
#include <cstdint>
#include <vector>

#include "core/RefCounted.h"
#include "sound/MidiSequence.h"

namespace banneret {

// What the sequencer drives: a synthesiser, or a recorder in tests.
class MidiSink {
public:
    virtual ~MidiSink() = default;
    virtual void Send(const MidiEvent& event, const MidiSequence& sequence) = 0;
    virtual void AllNotesOff() = 0;
    // Renders `frames` interleaved stereo frames into `out`.
    virtual void Render(int16_t* out, int frames) = 0;
};

class MidiSequencer {
public:
    explicit MidiSequencer(int sampleRate) : rate(sampleRate) {}

    // Starts `sequence` from its beginning. It repeats from `loopTick` (file ticks); a loop point of
    // 0, or at or beyond the end of the piece, repeats the whole piece.
    void Start(Ref<MidiSequence> sequence, int64_t loopTick);
    // Forgets the piece; Render then only renders what the synthesiser still holds.
    void Clear();

    // Renders `frames` stereo frames, sending every event that falls due on the way.
    void Render(MidiSink& sink, int16_t* out, int frames);

    bool IsPlaying() const noexcept { return static_cast<bool>(sequence); }
    const Ref<MidiSequence>& Sequence() const noexcept { return sequence; }
    // Samples into the piece (it goes back at every loop), where the loop starts, and where it ends.
    int64_t Position() const noexcept { return position; }
    int64_t LoopStartSample() const noexcept { return loopStartSample; }
    int64_t EndSample() const noexcept { return endSample; }
    int64_t LoopTick() const noexcept { return loopTick; }
    // Times the piece went back to its loop point since Start.
    int32_t Loops() const noexcept { return loops; }
    int SampleRate() const noexcept { return rate; }

private:
    int rate;
    Ref<MidiSequence> sequence;
    std::vector<int64_t> due;     // sample of each event
    std::vector<MidiEvent> chase; // the state in force at the loop point
    size_t next = 0;
    size_t loopIndex = 0;
    int64_t loopTick = 0;
    int64_t position = 0;
    int64_t loopStartSample = 0;
    int64_t endSample = 0;
    int32_t loops = 0;
};

} // namespace banneret
