#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "SoundTestFiles.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "sound/BgmPlayer.h"
#include "sound/MidiSequence.h"
#include "sound/MusicStream.h"

namespace banneret {
namespace {

using namespace test;

// On each output of Outputs (the null output with the soundfont sounds): the names, volumes and
// results are the same.
class BgmPlayerTest : public ::testing::TestWithParam<Output> {
protected:
    void SetUp() override {
        dir.Write("Sound/a.mid", FourNotes(96));
        dir.Write("Sound/b.mid", FourNotes(480));
        dir.Write("Sound/c.mid", FourNotes(480));
        dir.Write("Sound/broken.mid", FourNotes(96).substr(0, 30));
        dir.Write("System/BGMDefine.xml", R"(<BGMDefine>
  <File name="a" path="Sound/a.mid" vol="-500"/>
  <File name="b" path="Sound/b.mid" vol="-3000" loop_s="1536"/>
  <File name="late" path="Sound/c.mid" vol="-100" loop_s="99999"/>
  <File name="broken" path="Sound/broken.mid" vol="-2000" loop_s="768"/>
  <File name="nopath" vol="-100"/>
</BGMDefine>)");
        gameRoot.Set(dir.Path().string());
        BgmPlayer::Options options;
        options.deviceName = GetParam().device;
        options.silent = GetParam().silent;
        options.renderThread = false;
        ASSERT_EQ(music.Init(options), S_OK);
        sounding = GetParam().Sounds();
        ASSERT_EQ(music.IsSounding(), sounding) << "run with ALSOFT_DRIVERS=null and timgm6mb-soundfont";
    }

    ScratchDir dir;
    BgmPlayer music;
    bool sounding = false;
    test::ScopedGameRoot gameRoot;
};

TEST_P(BgmPlayerTest, TheSameTrackGoesOnAndStopThenPlayRestartsIt) {
    EXPECT_EQ(music.Play("a"), S_OK);
    EXPECT_EQ(music.CurrentPath(), "Sound/a.mid");
    music.Pump();
    int64_t played = music.Stream().Position();
    EXPECT_EQ(played > 0, sounding);
    EXPECT_EQ(music.Play("a"), S_FALSE);
    EXPECT_EQ(music.Stream().Position(), played); // not restarted

    EXPECT_EQ(music.Play("_stop"), S_OK);
    EXPECT_EQ(music.CurrentPath(), "");
    EXPECT_EQ(music.AppliedVolume(), -10000);
    EXPECT_EQ(music.Play("a"), S_OK);
    EXPECT_EQ(music.Stream().Position(), 0); // from the beginning
    EXPECT_EQ(music.AppliedVolume(), -500);
}

TEST_P(BgmPlayerTest, VolumeIsTrackPlusMasterClampedAndMuteReplayToggleIt) {
    struct Case {
        const char* track;
        int32_t master;
        int32_t expected;
    };
    const Case cases[] = {{"a", 0, -500}, {"a", 800, 0}, {"b", -8000, -9600}, {"b", -1000, -4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.track) + " " + std::to_string(c.master));
        music.Play(c.track);
        music.SetMasterVolume(c.master); // applies to the playing track at once
        EXPECT_EQ(music.AppliedVolume(), c.expected);
    }
    EXPECT_EQ(music.Play("_mute"), E_INVALIDARG); // no track carries the name
    EXPECT_EQ(music.AppliedVolume(), -10000);
    EXPECT_EQ(music.CurrentPath(), "Sound/b.mid");
    EXPECT_EQ(music.Play("_replay"), E_INVALIDARG);
    EXPECT_EQ(music.AppliedVolume(), -4000);
}

TEST_P(BgmPlayerTest, AFailedTrackLeavesTheMusicThatPlays) {
    EXPECT_EQ(music.Play("unknown"), E_INVALIDARG);
    ASSERT_EQ(music.Play("b"), S_OK);
    int64_t loopStart = music.Stream().LoopStartSample();
    EXPECT_EQ(music.Play("broken"), E_FAIL);
    EXPECT_EQ(music.Play("broken"), E_FAIL); // never becomes current, so no S_FALSE
    EXPECT_EQ(music.CurrentPath(), "Sound/b.mid");
    EXPECT_EQ(music.TrackVolume(), -3000);
    EXPECT_EQ(music.TrackLoopStart(), 1536);
    EXPECT_EQ(music.AppliedVolume(), -3000);
    EXPECT_EQ(music.Stream().LoopStartSample(), loopStart);
    EXPECT_EQ(music.Tracks().count("nopath"), 0u); // a File without a path is skipped
}

TEST_P(BgmPlayerTest, LoopStartIsMusicTimeInTheFilesDivision) {
    ASSERT_EQ(music.Play("b"), S_OK); // 480 a quarter, loop_s 1536 = two quarters = 1 s
    EXPECT_EQ(music.TrackLoopStart(), 1536);
    if (sounding) {
        EXPECT_EQ(music.Stream().LoopStartSample(), 44100);
        EXPECT_EQ(music.Stream().EndSample(), 2 * 44100);
    }
    ASSERT_EQ(music.Play("late"), S_OK); // beyond the end: the whole piece
    EXPECT_EQ(music.TrackLoopStart(), 99999);
    if (sounding) {
        EXPECT_EQ(music.Stream().LoopStartSample(), 0);
    }
}

TEST_P(BgmPlayerTest, PreloadAndClearCache) {
    EXPECT_EQ(music.Preload("unknown"), E_INVALIDARG);
    EXPECT_EQ(music.Preload("broken"), E_FAIL);
    EXPECT_EQ(music.Preload("a"), S_OK);
    EXPECT_EQ(music.Preload("late"), S_OK);
    EXPECT_EQ(music.CachedCount(), 2u);
    music.ClearCache();
    EXPECT_EQ(music.CachedCount(), 0u);
    EXPECT_EQ(music.Play("a"), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Devices, BgmPlayerTest, ::testing::ValuesIn(Outputs),
                         [](const auto& info) { return std::string(info.param.label); });

// The music thread keeps the source fed on its own, well ahead of what has been heard: more than the
// 200 ms the frame loop may sleep while the window is inactive.
TEST(BgmPlayerThread, RendersAheadWithoutTheFrameLoop) {
    ScratchDir dir;
    dir.Write("Sound/long.mid", FourNotes()); // 2 s: no repeat within the test
    dir.Write("System/BGMDefine.xml", R"(<BGMDefine><File name="long" path="Sound/long.mid"/></BGMDefine>)");
    test::ScopedGameRoot scopedRoot(dir.Path().string());
    BgmPlayer music;
    ASSERT_EQ(music.Init(), S_OK);
    ASSERT_TRUE(music.IsSounding()) << "run with ALSOFT_DRIVERS=null and timgm6mb-soundfont";
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(music.Play("long"), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    double heard = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double rendered = static_cast<double>(music.Stream().Position()) / MusicStream::SampleRate;
    EXPECT_GE(rendered, heard + 0.2) << "rendered " << rendered << " s after " << heard << " s";
}

TEST(BgmPlayerShipped, EveryTrackOfTheGameLoadsAndWorldIsDefined) {
    test::ScopedGameRoot scopedRoot((SourceDir() / "game").string());
    BgmPlayer music;
    BgmPlayer::Options options;
    options.deviceName = "banneret-no-such-device"; // the files are the point here
    ASSERT_EQ(music.Init(options), S_OK);
    EXPECT_EQ(music.Tracks().count("world"), 1u);
    EXPECT_GE(music.Tracks().size(), 3u);
    for (const auto& [name, track] : music.Tracks()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(music.Preload(name), S_OK);
    }
}

// Every piece of the game sounds through the soundfont the game uses: instruments whose samples are
// loaded only when a piece selects them must still be heard, in the first seconds and after.
TEST(BgmPlayerShipped, EveryPieceOfTheGameIsHeard) {
    test::ScopedGameRoot scopedRoot((SourceDir() / "game").string());
    BgmPlayer music;
    BgmPlayer::Options options;
    options.deviceName = "banneret-no-such-device";
    ASSERT_EQ(music.Init(options), S_OK);
    MusicStream stream;
    ASSERT_EQ(stream.Open(BgmPlayer::DefaultSoundFont, nullptr, false), S_OK)
        << "run with timgm6mb-soundfont installed";
    std::vector<int16_t> buffer(MusicStream::FramesPerBuffer * 2);
    constexpr int Seconds = 6;
    for (const auto& [name, track] : music.Tracks()) {
        SCOPED_TRACE(name);
        Ref<MidiSequence> sequence;
        ASSERT_EQ(MidiSequence::Load(track.path, sequence), S_OK);
        stream.Start(sequence, 0);
        // Loudness per second: the piece must not fall silent after its first instruments.
        std::vector<double> energy(Seconds, 0.0);
        int64_t frames = 0;
        while (frames < int64_t(MusicStream::SampleRate) * Seconds) {
            stream.RenderOffline(buffer.data(), MusicStream::FramesPerBuffer);
            for (int i = 0; i < MusicStream::FramesPerBuffer; ++i) {
                int64_t second = (frames + i) / MusicStream::SampleRate;
                if (second < Seconds)
                    energy[second] += double(buffer[i * 2]) * buffer[i * 2];
            }
            frames += MusicStream::FramesPerBuffer;
        }
        int heard = 0;
        for (double e : energy)
            heard += std::sqrt(e / MusicStream::SampleRate) > 50.0 ? 1 : 0;
        EXPECT_GE(heard, Seconds - 2) << "seconds with sound out of " << Seconds;
    }
}

} // namespace
} // namespace banneret
