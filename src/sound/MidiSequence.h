#pragma once
// A Standard MIDI File (format 0 or 1) read into one time-ordered list of channel and system
// exclusive events, with its tempo map and its length. Every length in the file is checked against
// the bytes that are left; a file that lies is refused whole.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"

namespace banneret {

struct MidiEvent {
    int64_t tick = 0;
    uint8_t status = 0; // channel message (0x80..0xEF) or 0xF0 for system exclusive
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint32_t sysexOffset = 0; // into SysexBytes(), for 0xF0
    uint32_t sysexLength = 0;
};

class MidiSequence final : public RefCounted {
public:
    // The music time of loop points in the track definitions: 768 ticks per quarter note.
    static constexpr int32_t MusicTicksPerQuarter = 768;

    static Result Parse(std::span<const uint8_t> bytes, Ref<MidiSequence>& out, std::string* error = nullptr);
    // A file of the game (through ResolvePath). A missing file is E_FAIL too.
    static Result Load(const std::string& path, Ref<MidiSequence>& out, std::string* error = nullptr);

    const std::vector<MidiEvent>& Events() const noexcept { return events; }
    const std::vector<uint8_t>& SysexBytes() const noexcept { return sysex; }
    // The end of the piece: the latest end-of-track (or event) of all tracks, in file ticks.
    int64_t LengthTicks() const noexcept { return lengthTicks; }
    // Seconds from the start to `tick`, through the tempo map.
    double SecondsAt(int64_t tick) const;
    double LengthSeconds() const { return SecondsAt(lengthTicks); }
    // A loop point given in music time (768 per quarter note) in this file's ticks.
    int64_t TicksFromMusicTime(int64_t musicTicks) const;

private:
    struct Tempo {
        int64_t tick;
        double seconds;        // at `tick`
        double secondsPerTick; // from `tick` on
    };
    MidiSequence() = default;

    std::vector<MidiEvent> events;
    std::vector<uint8_t> sysex;
    std::vector<Tempo> tempos; // sorted, first at tick 0
    int64_t lengthTicks = 0;
    int32_t ticksPerQuarter = 0; // 0 for time-code files
    double ticksPerSecond = 0;   // time-code files only
};

} // namespace banneret
