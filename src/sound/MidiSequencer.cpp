/*
 * Turns a MidiSequence into sample times and feeds it to a MidiSink. Start converts each event's
 * tick to a sample through the tempo map and gathers the controls in force at the loop point.
 * Render then advances a sample position, sending events as they fall due and jumping back to the
 * loop point at the end.
 */
#include "sound/MidiSequencer.h"

#include <algorithm>
#include <cmath>

namespace banneret {

namespace {

// Controllers 120 and above are channel mode messages (sound off, reset, notes off): never chased.
constexpr int ChasedControllers = 120;

} // namespace

void MidiSequencer::Start(Ref<MidiSequence> newSequence, int64_t newLoopTick) {
    Clear();
    if (!newSequence)
        return;
    sequence = std::move(newSequence);
    const std::vector<MidiEvent>& events = sequence->Events();
    int64_t length = sequence->LengthTicks();
    // An out-of-range loop point falls back to 0, which repeats the whole piece.
    loopTick = newLoopTick > 0 && newLoopTick < length ? newLoopTick : 0;

    // Each event's time is rounded to the nearest sample: at 44100 a second, an event at 1.0 s is
    // due at sample 44100.
    due.resize(events.size());
    for (size_t i = 0; i < events.size(); ++i)
        due[i] = std::llround(sequence->SecondsAt(events[i].tick) * rate);
    loopStartSample = std::llround(sequence->SecondsAt(loopTick) * rate);
    endSample = std::llround(sequence->LengthSeconds() * rate);
    // This is the first event at or after the loop tick. Render resumes from here on each pass,
    // and every event before it is scanned for the chase.
    loopIndex =
        static_cast<size_t>(std::lower_bound(events.begin(), events.end(), loopTick,
                                             [](const MidiEvent& e, int64_t t) { return e.tick < t; }) -
                            events.begin());

    // The last program, controller values and pitch bend of each channel before the loop point.
    int program[16];
    // -1 marks a value the piece never set before the loop point, which is then not resent.
    int bend[16][2];
    int controller[16][ChasedControllers];
    std::fill(&program[0], &program[0] + 16, -1);
    std::fill(&bend[0][0], &bend[0][0] + 32, -1);
    std::fill(&controller[0][0], &controller[0][0] + 16 * ChasedControllers, -1);
    for (size_t i = 0; i < loopIndex; ++i) {
        const MidiEvent& e = events[i];
        int channel = e.status & 0x0F;
        switch (e.status & 0xF0) {
        case 0xC0:
            program[channel] = e.data1;
            break;
        case 0xE0:
            bend[channel][0] = e.data1;
            bend[channel][1] = e.data2;
            break;
        case 0xB0:
            if (e.data1 < ChasedControllers)
                controller[channel][e.data1] = e.data2;
            break;
        default:
            break;
        }
    }
    // For each channel, the chase sends the program first, then the controllers in ascending
    // order, then the bend.
    for (int channel = 0; channel < 16; ++channel) {
        uint8_t ch = static_cast<uint8_t>(channel);
        if (program[channel] >= 0)
            chase.push_back({0, uint8_t(0xC0 | ch), uint8_t(program[channel]), 0, 0, 0});
        for (int c = 0; c < ChasedControllers; ++c)
            if (controller[channel][c] >= 0)
                chase.push_back({0, uint8_t(0xB0 | ch), uint8_t(c), uint8_t(controller[channel][c]), 0, 0});
        if (bend[channel][0] >= 0)
            chase.push_back(
                {0, uint8_t(0xE0 | ch), uint8_t(bend[channel][0]), uint8_t(bend[channel][1]), 0, 0});
    }
}

void MidiSequencer::Clear() {
    sequence = nullptr;
    due.clear();
    chase.clear();
    next = loopIndex = 0;
    loopTick = position = loopStartSample = endSample = 0;
    loops = 0;
}

void MidiSequencer::Render(MidiSink& sink, int16_t* out, int frames) {
    while (frames > 0) {
        int64_t span = frames;
        if (sequence) {
            const std::vector<MidiEvent>& events = sequence->Events();
            while (next < events.size() && due[next] <= position)
                sink.Send(events[next++], *sequence);
            // Only a piece whose end lies after its loop start repeats. Otherwise the position
            // stops at the end and only the synthesiser's tail is rendered.
            if (position >= endSample && endSample > loopStartSample) {
                sink.AllNotesOff();
                for (const MidiEvent& e : chase)
                    sink.Send(e, *sequence);
                // Span never passes the end, so the position lands on endSample and the jump goes
                // to the loop start: with end 88200 and loop start 22050, position becomes 22050.
                position = loopStartSample + (position - endSample);
                next = loopIndex;
                ++loops;
                // Going back to the top sends events due right at the loop start before any sample
                // is rendered.
                continue;
            }
            // Rendering stops at the next event or the end, so each event lands on its exact
            // sample.
            if (next < events.size())
                span = std::min(span, due[next] - position);
            if (endSample > position)
                span = std::min(span, endSample - position);
            span = std::max<int64_t>(span, 1);
        }
        sink.Render(out, static_cast<int>(span));
        // Each stereo frame is two int16 values.
        out += span * 2;
        frames -= static_cast<int>(span);
        if (sequence && (endSample > loopStartSample || position < endSample))
            position += span;
    }
}

} // namespace banneret
