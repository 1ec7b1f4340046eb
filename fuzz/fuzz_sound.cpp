// Sound files given to the game: WAV effects and MIDI music. A file is read whole or refused whole,
// and what is read stays inside the bounds the players rely on.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "sound/MidiSequence.h"
#include "sound/WaveFile.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace banneret::fuzz {

namespace wave {

// A three-byte buffer that, like the channel marker, a refused parse must leave untouched; the
// refusal check tests its size.
int FuzzOne(const uint8_t* data, size_t size) {
    WaveFormat format;
    format.channels = 7; // a marker that a refused file must leave alone
    std::vector<uint8_t> samples{1, 2, 3};
    std::string error;
    const Result r = WaveFile::Parse(std::span<const uint8_t>(data, size), format, samples, &error);
    if (Failed(r)) {
        FUZZ_CHECK(format.channels == 7 && samples.size() == 3, "a refused file changes nothing");
        FUZZ_CHECK(!error.empty(), "a refused file says why");
        return 0;
    }
    FUZZ_CHECK(format.formatTag == 1, "PCM only");
    FUZZ_CHECK(format.channels == 1 || format.channels == 2, std::to_string(format.channels));
    FUZZ_CHECK(format.bitsPerSample == 8 || format.bitsPerSample == 16, std::to_string(format.bitsPerSample));
    // Sample bytes are copied out of the input, so a successful parse cannot yield more of them
    // than the file's own size.
    FUZZ_CHECK(samples.size() <= size, "no more sample bytes than the file holds");
    return 0;
}

} // namespace wave

namespace midi {

int FuzzOne(const uint8_t* data, size_t size) {
    Ref<MidiSequence> sequence;
    std::string error;
    const Result r = MidiSequence::Parse(std::span<const uint8_t>(data, size), sequence, &error);
    if (Failed(r)) {
        // The handle starts empty, and a refusal must not hand back a partly built sequence.
        FUZZ_CHECK(!sequence, "a refused file makes no sequence");
        return 0;
    }
    FUZZ_CHECK(static_cast<bool>(sequence), "a read file makes a sequence");
    const auto& events = sequence->Events();
    const auto& sysex = sequence->SysexBytes();
    // Starting at zero makes the order check also refuse a negative first tick.
    int64_t last = 0;
    for (const MidiEvent& e : events) {
        FUZZ_CHECK(e.tick >= last, "events in time order");
        last = e.tick;
        FUZZ_CHECK(e.tick <= sequence->LengthTicks(), "no event after the end");
        // A status below 0x80 would be a data byte, and 0xFF meta events must not appear among the
        // playable events.
        FUZZ_CHECK(e.status >= 0x80 && e.status != 0xFF, "channel or system exclusive events only");
        // The offset is checked first so the size minus offset cannot wrap below zero; an offset
        // of 10 in a 4-byte store fails there instead of giving a huge limit.
        if (e.status == 0xF0)
            FUZZ_CHECK(e.sysexOffset <= sysex.size() && e.sysexLength <= sysex.size() - e.sysexOffset,
                       "system exclusive bytes inside the store");
    }
    const double length = sequence->LengthSeconds();
    FUZZ_CHECK(std::isfinite(length) && length >= 0.0, "a finite length");
    // Whatever timing the file declares, converting a fixed music time to ticks must not come out
    // negative.
    const int64_t loop = sequence->TicksFromMusicTime(768);
    FUZZ_CHECK(loop >= 0, "a loop point is never negative");
    return 0;
}

} // namespace midi

} // namespace banneret::fuzz
