/*
 * Tests the parsing of standard MIDI files into one time-ordered event list with a tempo map, the
 * refusal of malformed files, and the looping playback of a parsed sequence by MidiSequencer. The
 * parsing tests build files from the TrackBuilder, MidiHeader and Chunk helpers, then check the
 * events, tick lengths, seconds and music-time conversion. The sequencer tests run at 1000 samples
 * a second, so one sample is one millisecond. They play into a Recorder sink, which stamps each
 * event it receives and each all-notes-off with the number of frames rendered so far.
 * RenderSeconds drives the sequencer in blocks of 333 frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SoundTestFiles.h"
#include "sound/MidiSequence.h"
#include "sound/MidiSequencer.h"

namespace banneret {
namespace {

using namespace test;

// The span points into the string's own buffer, so the string must outlive it.
std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A failed parse records a test failure with the parser's error text but still returns what seq
// holds, so callers follow with ASSERT_TRUE.
Ref<MidiSequence> ParseOk(const std::string& bytes) {
    Ref<MidiSequence> seq;
    std::string error;
    EXPECT_EQ(MidiSequence::Parse(AsBytes(bytes), seq, &error), S_OK) << error;
    return seq;
}

TEST(MidiSequence, MergesTracksInTimeWithRunningStatusAndTheTempoMap) {
    // Track 1: tempo 120 bpm, then 60 bpm from tick 192 (two quarters at 96 a quarter).
    TrackBuilder conductor;
    // Microseconds per quarter: 500000 is 120 bpm and 1000000 is 60 bpm.
    conductor.Tempo(0, 500000).Tempo(192, 1000000);
    // Track 2: notes with running status; a system exclusive message; ends at tick 384.
    TrackBuilder notes;
    notes.Event(0, Bytes({0x90, 60, 100}))
        .Event(96, Bytes({62, 90})) // running status: note on 62
        .Event(96, Bytes({0xF0, 3, 0x7E, 0x09, 0xF7}))
        .Event(0, Bytes({0x90, 60, 0})) // status set again after the sysex
        .Event(96, Bytes({0xE0, 0x00, 0x40}));
    // Format 1, two tracks, 96 ticks a quarter. The note track's events fall at ticks 0, 96, 192,
    // 192 and 288, and End(96) closes it at 384. The check of five events shows that the tempo
    // changes go only into the tempo map.
    Ref<MidiSequence> seq = ParseOk(MidiHeader(1, 2, 96) + conductor.End() + notes.End(96));
    ASSERT_TRUE(seq);
    const auto& e = seq->Events();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[1].tick, 96);
    EXPECT_EQ(e[1].status, 0x90);
    EXPECT_EQ(e[1].data1, 62);
    EXPECT_EQ(e[2].status, 0xF0);
    // The sysex bytes are F0, length 3, then 7E 09 F7, which leaves a payload of two bytes.
    EXPECT_EQ(e[2].sysexLength, 2u); // the closing F7 is not part of the payload
    EXPECT_EQ(e[4].tick, 288);
    EXPECT_EQ(seq->LengthTicks(), 384);
    // 96 ticks at 120 bpm take 0.5 s, so tick 192 is at 1.0 s; at 60 bpm tick 288 is at 2.0 s and
    // tick 384 is at 3.0 s.
    EXPECT_DOUBLE_EQ(seq->SecondsAt(96), 0.5);
    EXPECT_DOUBLE_EQ(seq->SecondsAt(192), 1.0);
    EXPECT_DOUBLE_EQ(seq->SecondsAt(288), 2.0); // a second a quarter from tick 192
    EXPECT_DOUBLE_EQ(seq->LengthSeconds(), 3.0);
    // Loop points come in music time of 768 a quarter note.
    EXPECT_EQ(seq->TicksFromMusicTime(768), 96);
    // At 768 a quarter against the file's 96, the ratio is 8: 768 gives 96 ticks and 1152 gives
    // 144.
    EXPECT_EQ(seq->TicksFromMusicTime(1152), 144);
}

TEST(MidiSequence, RefusesFilesThatLie) {
    const std::string good = FourNotes();
    std::string longChunk = good;
    // Offset 6 from "MTrk" is the third byte of the big-endian chunk length, so 0x10 there adds
    // 4096 bytes.
    longChunk[good.find("MTrk") + 6] = 0x10; // track length far beyond the file
    TrackBuilder longVlq;
    // Five bytes, the first four with the continuation bit set.
    longVlq.Event(0, Bytes({0x90, 60, 100})).body += std::string("\xFF\xFF\xFF\xFF\x7F", 5);
    TrackBuilder noStatus;
    noStatus.Event(0, Bytes({60, 100}));
    TrackBuilder longMeta;
    longMeta.Event(0, Bytes({0xFF, 0x01, 0x7F, 'a'}));
    TrackBuilder badTempo;
    badTempo.Tempo(0, 0);
    TrackBuilder realTime;
    realTime.Event(0, Bytes({0xF8}));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The "header longer" case keeps "MThd" and three zero bytes of the length, then appends 0xFF
    // bytes, so the length reads 255 while only six bytes follow.
    const Case cases[] = {
        {"empty", ""},
        {"not MIDI", "RIFF" + good.substr(4)},
        {"header cut short", good.substr(0, 12)},
        {"header longer than the file",
         Chunk("MThd", std::string(6, '\0')).substr(0, 7) + std::string(7, '\xFF')},
        {"format 2", MidiHeader(2, 1, 96) + TrackBuilder().End()},
        {"no tracks", MidiHeader(0, 0, 96)},
        {"division 0", MidiHeader(0, 1, 0) + TrackBuilder().End()},
        {"fewer tracks than the header says", MidiHeader(1, 3, 96) + TrackBuilder().End()},
        {"track longer than the file", longChunk},
        {"track cut inside an event", good.substr(0, good.size() - 5)},
        {"delta of more than four bytes", MidiHeader(0, 1, 96) + Chunk("MTrk", longVlq.body)},
        {"running status without a status", MidiHeader(0, 1, 96) + noStatus.End()},
        {"meta event longer than its track", MidiHeader(0, 1, 96) + Chunk("MTrk", longMeta.body)},
        {"tempo of 0", MidiHeader(0, 1, 96) + badTempo.End()},
        {"real-time byte in a file", MidiHeader(0, 1, 96) + realTime.End()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<MidiSequence> seq;
        std::string error;
        // Every refusal must return E_FAIL, leave seq empty and fill in the error text.
        EXPECT_EQ(MidiSequence::Parse(AsBytes(c.bytes), seq, &error), E_FAIL);
        EXPECT_FALSE(seq);
        EXPECT_FALSE(error.empty());
    }
}

// Records what the sequencer sends, with the sample it was sent at.
struct Recorder final : MidiSink {
    struct Sent {
        int64_t sample;
        uint8_t status, data1;
    };
    std::vector<Sent> sent;
    std::vector<int64_t> notesOff;
    int64_t rendered = 0;

    // Events are stamped with the frames rendered so far. The tests expect exact samples such as
    // 500, which no 333-frame block boundary hits.
    void Send(const MidiEvent& e, const MidiSequence&) override {
        sent.push_back({rendered, e.status, e.data1});
    }
    void AllNotesOff() override { notesOff.push_back(rendered); }
    // Only the frame count matters here; the buffer is never written.
    void Render(int16_t*, int frames) override { rendered += frames; }

    // This matches a 0x9n status on any channel, including note-ons with velocity 0.
    std::vector<std::pair<int64_t, int>> NoteOns() const {
        std::vector<std::pair<int64_t, int>> out;
        for (const Sent& s : sent)
            if ((s.status & 0xF0) == 0x90)
                out.push_back({s.sample, s.data1});
        return out;
    }
};

void RenderSeconds(MidiSequencer& sequencer, Recorder& recorder, double seconds) {
    std::vector<int16_t> buffer(2 * 333);
    int64_t total = static_cast<int64_t>(seconds * sequencer.SampleRate());
    // The loop rounds up to whole blocks: at 1000 Hz, 4.2 s gives 13 blocks (4329 frames), and 1.0
    // s gives 4 blocks (1332).
    for (int64_t done = 0; done < total; done += 333) // odd block size: events fall inside blocks
        sequencer.Render(recorder, buffer.data(), 333);
}

TEST(MidiSequencer, LoopsFromTheLoopPointOrTheWholePiece) {
    Ref<MidiSequence> seq = ParseOk(FourNotes(96)); // notes at 0, 0.5, 1.0, 1.5 s; 2 s long
    ASSERT_TRUE(seq);
    using Ons = std::vector<std::pair<int64_t, int>>;
    // The four notes repeat every 2000 samples; the ninth note-on, at 4000, falls inside the last
    // block.
    const Ons whole = {{0, 60},    {500, 62},  {1000, 64}, {1500, 65}, {2000, 60},
                       {2500, 62}, {3000, 64}, {3500, 65}, {4000, 60}};
    struct Case {
        const char* what;
        int64_t loopTick;
        Ons expected;
        int64_t loopStartSample;
        std::vector<int64_t> repeats; // samples where the piece went back
    };
    // A loop tick at 0, at the end or beyond the end replays the whole piece. Tick 192 is the
    // third note at 1.0 s, so after the first pass each repeat lasts one second, giving repeats at
    // 2000, 3000 and 4000.
    const Case cases[] = {
        {"loop point 0", 0, whole, 0, {2000, 4000}},
        {"loop point at the end", 384, whole, 0, {2000, 4000}},
        {"loop point beyond the end", 5000, whole, 0, {2000, 4000}},
        {"loop point at the third note",
         192,
         {{0, 60},
          {500, 62},
          {1000, 64},
          {1500, 65},
          {2000, 64},
          {2500, 65},
          {3000, 64},
          {3500, 65},
          {4000, 64}},
         1000,
         {2000, 3000, 4000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiSequencer sequencer(1000);
        sequencer.Start(seq, c.loopTick);
        Recorder recorder;
        RenderSeconds(sequencer, recorder, 4.2);
        EXPECT_EQ(recorder.NoteOns(), c.expected);
        EXPECT_EQ(sequencer.LoopStartSample(), c.loopStartSample);
        EXPECT_EQ(sequencer.Loops(), static_cast<int32_t>(c.repeats.size()));
        // Every repeat first releases the notes still sounding.
        EXPECT_EQ(recorder.notesOff, c.repeats);
    }
}

TEST(MidiSequencer, RepeatsRestoreTheProgramInForceAtTheLoopPoint) {
    TrackBuilder t;
    // There is no tempo event, and the timings show 120 bpm: tick 96 is 500, the program change at
    // tick 144 is 750, and the piece ends at tick 192, which is 1000.
    t.Event(0, Bytes({0xC0, 5}))
        .Event(0, Bytes({0xB0, 7, 90}))
        .Event(0, Bytes({0x90, 60, 100}))
        .Event(96, Bytes({0x80, 60, 0}))
        .Event(0, Bytes({0x90, 62, 100}))
        .Event(48, Bytes({0xC0, 9})) // changes the instrument inside the loop
        .Event(48, Bytes({0x80, 62, 0}));
    Ref<MidiSequence> seq = ParseOk(MidiHeader(0, 1, 96) + t.End());
    ASSERT_TRUE(seq);
    MidiSequencer sequencer(1000);
    sequencer.Start(seq, 96); // loop from the second note
    Recorder recorder;
    RenderSeconds(sequencer, recorder, 1.6);
    std::vector<std::pair<int64_t, int>> programs, volumes;
    for (const auto& s : recorder.sent) {
        if ((s.status & 0xF0) == 0xC0)
            programs.push_back({s.sample, s.data1});
        if ((s.status & 0xF0) == 0xB0)
            volumes.push_back({s.sample, s.data1});
    }
    // Program 9 is reached inside the loop at 750 and 1250, and each repeat at 1000 and 1500 sends
    // program 5, which was in force at tick 96.
    EXPECT_EQ(programs,
              (std::vector<std::pair<int64_t, int>>{{0, 5}, {750, 9}, {1000, 5}, {1250, 9}, {1500, 5}}));
    EXPECT_EQ(volumes.size(), 3u); // sent at the start and again at each repeat
}

// A piece that holds only its end of track still has to consume rendered frames without counting
// repeats.
TEST(MidiSequencer, AnEmptyPieceNeverSpins) {
    Ref<MidiSequence> seq = ParseOk(MidiHeader(0, 1, 96) + TrackBuilder().End());
    ASSERT_TRUE(seq);
    MidiSequencer sequencer(1000);
    sequencer.Start(seq, 0);
    Recorder recorder;
    RenderSeconds(sequencer, recorder, 1.0);
    // Four blocks of 333 give 1332 frames.
    EXPECT_GE(recorder.rendered, 1000);
    EXPECT_EQ(sequencer.Loops(), 0);
}

} // namespace
} // namespace banneret
