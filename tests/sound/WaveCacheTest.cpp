/*
 * Checks that the wave cache reads a file only on a miss and then hands back that same buffer,
 * turns away broken files and an empty name without keeping an entry, and leaves buffers already
 * handed out usable after Clear. The second test cuts a generated WAV and a two-track MIDI file at
 * every length short of whole and expects each parser to return E_FAIL for every cut.
 */
#include <gtest/gtest.h>

#include "SoundTestFiles.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "sound/MidiSequence.h"
#include "sound/WaveCache.h"
#include "sound/WaveFile.h"

namespace banneret {
namespace {

using namespace test;

TEST(WaveCache, LoadsOnAMissKeepsOneMasterAndOutlivesClear) {
    ScratchDir dir;
    dir.Write("Sound/a.wav", MakeWave());
    // Forty bytes are the 12-byte RIFF header, the 24-byte fmt chunk and the four letters "data",
    // so the cut falls just before the data chunk's size.
    dir.Write("Sound/bad.wav", MakeWave().substr(0, 40));
    test::ScopedGameRoot scopedRoot(dir.Path().string());
    WaveCache cache;
    cache.SetDevice(AudioDevice::Acquire());

    Ref<WaveBuffer> first = cache.Get("Sound/a.wav");
    ASSERT_TRUE(first);
    // The default shape is 2205 mono frames at 22050 Hz, which is 100 ms.
    EXPECT_EQ(first->DurationMs(), 100u);
    EXPECT_TRUE(first->IsMono());
    EXPECT_EQ(cache.Get("Sound/a.wav"), first); // one master per file
    EXPECT_FALSE(cache.Get("Sound/bad.wav"));
    EXPECT_FALSE(cache.Get(""));
    // Only the good file is counted: failed lookups leave no entry behind.
    EXPECT_EQ(cache.Count(), 1u);

    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(first->DurationMs(), 100u); // still ours
    Ref<WaveBuffer> again = cache.Get("Sound/a.wav");
    ASSERT_TRUE(again);
    EXPECT_NE(again, first); // read anew
    cache.Shutdown();
    EXPECT_EQ(cache.Count(), 0u);
}

// A file cut anywhere is refused whole, never read past its end (the sanitizers watch).
TEST(SoundFiles, EveryTruncationIsRefused) {
    // 50 stereo 16-bit frames give 200 sample bytes, so every prefix from 0 to 243 bytes of the
    // 244-byte file is tried.
    const std::string wave = MakeWave({1, 2, 22050, 16, -1, 50});
    TrackBuilder notes;
    notes.Event(0, Bytes({0x90, 60, 100})).Event(96, Bytes({0x80, 60, 0}));
    // Format 1 with a tempo track at 400000 microseconds a quarter, and a note track whose end
    // event comes 10 ticks after the note-off.
    const std::string midi = MidiHeader(1, 2, 96) + TrackBuilder().Tempo(0, 400000).End() + notes.End(10);
    for (size_t size = 0; size < wave.size(); ++size) {
        WaveFormat format;
        std::vector<uint8_t> samples;
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(wave.data()), size);
        ASSERT_EQ(WaveFile::Parse(bytes, format, samples), E_FAIL) << size;
    }
    for (size_t size = 0; size < midi.size(); ++size) {
        Ref<MidiSequence> seq;
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(midi.data()), size);
        ASSERT_EQ(MidiSequence::Parse(bytes, seq), E_FAIL) << size;
    }
}

} // namespace
} // namespace banneret
