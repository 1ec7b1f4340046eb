/*
 * Tests SoundEffects on each Output: names defined in WaveDefine.xml, start-interval gating,
 * volume as master plus the effect's own level clamped to a range, voices counted per effect id,
 * the cache of loaded files, and redefinition. SetUp writes wave files and a definition file into
 * a scratch directory and points the game root at it. It installs a tick source that reads the
 * fixture's now before calling Init. Tests advance that clock by hand instead of sleeping. They
 * sleep only where a sound must end on the device or a background preload must finish.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SoundTestFiles.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "sound/SoundEffects.h"

namespace banneret {
namespace {

using namespace test;

// Every case runs on each output of Outputs: where nothing sounds, the effects must give the same
// results silently.
class SoundEffectsTest : public ::testing::TestWithParam<Output> {
protected:
    void SetUp() override {
        WaveShape oneSecond;
        oneSecond.frames = 22050;
        dir.Write("Sound/long.wav", MakeWave(oneSecond));
        WaveShape blip;
        blip.frames = 441; // 20 ms
        dir.Write("Sound/blip.wav", MakeWave(blip));
        WaveShape stereo{1, 2, 22050, 16, -1, 2205};
        dir.Write("Sound/stereo.wav", MakeWave(stereo));
        // The first 30 bytes of a valid wave, so the file exists but cannot be loaded.
        dir.Write("Sound/broken.wav", MakeWave().substr(0, 30));
        // The definitions include a negative rolloff, levels on both sides of zero, explicit
        // intervals, and a path that does not exist.
        dir.Write("System/WaveDefine.xml", R"(<WaveDefine rolloff="-2">
  <File name="hit" path="Sound/long.wav" vol="-8000"/>
  <File name="loud" path="Sound/long.wav" vol="500"/>
  <File name="quick" path="Sound/long.wav" interval="0"/>
  <File name="slow" path="Sound/long.wav" interval="1000"/>
  <File name="blip" path="Sound/blip.wav"/>
  <File name="stereo" path="Sound/stereo.wav"/>
  <File name="broken" path="Sound/broken.wav"/>
  <File name="nofile" path="Sound/none.wav"/>
</WaveDefine>)");
        gameRoot.Set(dir.Path().string());
        // The lambda captures this, so each call reads the current value of now. It is set before
        // Init.
        sounds.SetTickSource([this] { return now; });
        ASSERT_EQ(sounds.Init(GetParam().device, GetParam().silent), S_OK);
        if (GetParam().Sounds())
            ASSERT_FALSE(sounds.IsSilent()) << "run with ALSOFT_DRIVERS=null";
        else
            ASSERT_TRUE(sounds.IsSilent());
    }

    ScratchDir dir;
    uint32_t now = 5000;
    SoundEffects sounds;
    test::ScopedGameRoot gameRoot;
};

// "hit" has no interval, so the 200 ms default applies: at +100 the start is refused, and at +250
// a second start is allowed. The second start gets its own voice because the one-second wave is
// still counted as sounding.
TEST_P(SoundEffectsTest, StartIntervalGatesRepeatsAndASecondCopyGetsItsOwnVoice) {
    int32_t id = sounds.IdOf("hit");
    EXPECT_EQ(sounds.Play("hit", 10, 0, 0), S_OK);
    now += 100;
    EXPECT_EQ(sounds.Play("hit", 10, 0, 0), S_FALSE);
    EXPECT_EQ(sounds.VoiceCount(id), 1);
    now += 150; // 250 ms after the first start, which still sounds
    EXPECT_EQ(sounds.Play("hit", -10, 0, 0), S_OK);
    EXPECT_EQ(sounds.VoiceCount(id), 2);
}

TEST_P(SoundEffectsTest, IntervalZeroOrAbsentIs200AndLongerIntervalsHold) {
    struct Case {
        const char* name;
        uint32_t silentUntil;
    };
    for (const Case& c : {Case{"quick", 200}, Case{"blip", 200}, Case{"slow", 1000}}) {
        SCOPED_TRACE(c.name);
        uint32_t start = now;
        EXPECT_EQ(sounds.Play(c.name), S_OK);
        // One tick before the interval is refused and the exact interval is allowed. Adding 5000
        // afterwards keeps one case from gating the next.
        now = start + c.silentUntil - 1;
        EXPECT_EQ(sounds.Play(c.name), S_FALSE);
        now = start + c.silentUntil;
        EXPECT_EQ(sounds.Play(c.name), S_OK);
        now += 5000;
    }
}

TEST_P(SoundEffectsTest, VolumeIsMasterPlusEffectClampedToTheRange) {
    struct Case {
        int32_t master;
        const char* name;
        int32_t expected;
    };
    // -3000 + -8000 clamps to -10000; -1000 + -8000 = -9000; 0 + 500 clamps to 0; -1000 + 500 =
    // -500; -20000 + 0 clamps to -10000.
    const Case cases[] = {{-3000, "hit", -10000},
                          {-1000, "hit", -9000},
                          {0, "loud", 0},
                          {-1000, "loud", -500},
                          {-20000, "quick", -10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.master) + " " + c.name);
        sounds.SetMasterVolume(c.master);
        // Each case moves a full second on, so the interval never blocks.
        now += 1000;
        ASSERT_EQ(sounds.Play(c.name), S_OK);
        EXPECT_EQ(sounds.LastVolume(sounds.IdOf(c.name)), c.expected);
    }
}

TEST_P(SoundEffectsTest, UnknownNamesAndUnloadableFilesArePendingAndCacheNothing) {
    int32_t before = sounds.IdOf("hit");
    EXPECT_EQ(sounds.Play("never-defined"), E_PENDING);
    // The first use of an unknown name assigns it a new positive id, and later uses keep that id.
    int32_t id = sounds.IdOf("never-defined");
    EXPECT_GT(id, 0);
    EXPECT_NE(id, before);
    EXPECT_EQ(sounds.Play("never-defined"), E_PENDING); // same id, still nothing
    EXPECT_EQ(sounds.IdOf("never-defined"), id);
    for (const char* name : {"broken", "nofile"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sounds.Play(name), E_PENDING);
        // After the interval has passed, the load is tried again and fails again.
        now += 1000;
        EXPECT_EQ(sounds.Play(name), E_PENDING); // tried again, still nothing
        EXPECT_EQ(sounds.VoiceCount(sounds.IdOf(name)), 0);
    }
    // Failed loads leave nothing in the cache.
    EXPECT_EQ(sounds.Cache().Count(), 0u);
    EXPECT_EQ(sounds.Play("stereo"), S_OK);  // a stereo file plays unpositioned
    // The definition file gives -2.
    EXPECT_FLOAT_EQ(sounds.Rolloff(), 0.0f); // a negative rolloff becomes 0
}

TEST_P(SoundEffectsTest, StoppedVoicesAreReusedAndRedefinitionKeepsTheId) {
    int32_t id = sounds.IdOf("blip");
    ASSERT_EQ(sounds.Play("blip"), S_OK);
    // Real time has to pass for the 20 ms blip to stop on the device; now += 300 then clears the
    // interval. A count of 1 shows the stopped voice was taken again.
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the 20 ms blip ends on the device
    now += 300;
    ASSERT_EQ(sounds.Play("blip"), S_OK);
    EXPECT_EQ(sounds.VoiceCount(id), 1);

    dir.Write("System/More.xml",
              R"(<WaveDefine><File name="blip" path="Sound/long.wav" vol="-100"/></WaveDefine>)");
    ASSERT_EQ(sounds.LoadDefinitions("System/More.xml"), S_OK);
    EXPECT_EQ(sounds.IdOf("blip"), id);
    EXPECT_EQ(sounds.VoiceCount(id), 0);  // its voices went with the old definition
    // The clock has not moved, so the redefinition also clears the start-interval gate.
    EXPECT_EQ(sounds.Play("blip"), S_OK); // and it may start at once
    EXPECT_EQ(sounds.LastVolume(id), -100);
}

TEST_P(SoundEffectsTest, PreloadFillsTheCacheAheadAndStopAllEmptiesIt) {
    EXPECT_FALSE(sounds.Preload("never-defined"));
    EXPECT_TRUE(sounds.Preload("stereo"));
    // The preload completes in the background, so this polls for up to 2 s (200 × 10 ms).
    for (int i = 0; i < 200 && !sounds.Cache().Contains("Sound/stereo.wav"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(sounds.Cache().Contains("Sound/stereo.wav"));

    ASSERT_EQ(sounds.Play("hit"), S_OK);
    sounds.StopAll();
    EXPECT_EQ(sounds.VoiceCount(sounds.IdOf("hit")), 0);
    // StopAll empties both the voices and the cache, so the next Play loads the file again.
    EXPECT_EQ(sounds.Cache().Count(), 0u);
    now += 1000;
    EXPECT_EQ(sounds.Play("hit"), S_OK); // loads its file again
    EXPECT_EQ(sounds.Cache().Count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Devices, SoundEffectsTest, ::testing::ValuesIn(Outputs),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SoundEffectsShipped, EveryDefinedEffectOfTheGameLoads) {
    test::ScopedGameRoot scopedRoot((SourceDir() / "game").string());
    SoundEffects sounds;
    ASSERT_EQ(sounds.Init(), S_OK);
    XmlNode root;
    // Reads the same definition file directly to list every File name, independently of
    // SoundEffects.
    ASSERT_EQ(root.Load("System/WaveDefine.xml"), S_OK);
    XmlNodeList files;
    ASSERT_EQ(files.SelectNodes(root, "File"), S_OK);
    ASSERT_GE(files.Count(), 20);
    for (int32_t i = 0; i < files.Count(); ++i) {
        std::string name = files.Item(i).GetAttrString("name");
        SCOPED_TRACE(name);
        EXPECT_EQ(sounds.Play(name), S_OK);
    }
    // The windows and the application ask for these by name.
    for (const char* name : {"cursor", "click", "msg", "question", "sysinfo", "test"})
        EXPECT_GT(sounds.VoiceCount(sounds.IdOf(name)), 0) << name;
    // The shipped definitions must give a positive rolloff.
    EXPECT_GT(sounds.Rolloff(), 0.0f);
}

} // namespace
} // namespace banneret
