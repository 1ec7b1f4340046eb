// What a positioned effect really sounds like: OpenAL's wave writer records the mix to a file. The
// wave writer has to be chosen before OpenAL first opens a device in a process, so the playing
// half runs in a child process of this test program.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "SoundTestFiles.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "sound/SoundEffects.h"

extern char** environ;

namespace banneret {
namespace {

using namespace test;

constexpr const char* ChildTest = "PositionedSoundChild.DISABLED_PlaysToTheRight";

// The child: plays the tone once from the right of the listener and lets it sound out.
TEST(PositionedSoundChild, DISABLED_PlaysToTheRight) {
    const char* game = std::getenv("BANNERET_WAVE_GAME");
    ASSERT_NE(game, nullptr);
    test::ScopedGameRoot scopedRoot(game);
    SoundEffects sounds;
    ASSERT_EQ(sounds.Init(), S_OK);
    ASSERT_FALSE(sounds.IsSilent());
    sounds.SetListenerPosition(100, 100, 0);
    ASSERT_EQ(sounds.Play("tone", 103, 100, 0), S_OK); // 3 units to the right
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    sounds.Shutdown(); // closing the device completes the file
}

struct ChannelEnergy {
    double left = 0, right = 0;
};

// Sums the squared samples of a 16-bit stereo wave file as the wave writer writes it.
bool ReadEnergy(const std::filesystem::path& path, ChannelEnergy& energy) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = bytes.find("data");
    if (at == std::string::npos || at + 8 > bytes.size())
        return false;
    const char* p = bytes.data() + at + 8;
    size_t frames = (bytes.size() - at - 8) / 4;
    for (size_t i = 0; i < frames; ++i) {
        int16_t l, r;
        std::memcpy(&l, p + 4 * i, 2);
        std::memcpy(&r, p + 4 * i + 2, 2);
        energy.left += double(l) * l;
        energy.right += double(r) * r;
    }
    return frames > 0;
}

TEST(PositionedSound, IsLouderInTheNearerChannel) {
    ScratchDir dir;
    WaveShape tone;
    tone.frames = 22050 * 3 / 10; // 300 ms
    dir.Write("game/Sound/tone.wav", MakeWave(tone));
    dir.Write("game/System/WaveDefine.xml",
              R"(<WaveDefine rolloff="0.1"><File name="tone" path="Sound/tone.wav"/></WaveDefine>)");
    std::filesystem::path out = dir / "mix.wav";
    dir.Write("alsoft.conf",
              "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\nhrtf = false\n"
              "[wave]\nfile = " +
                  out.string() + "\n");

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ALSOFT_", 7) != 0)
            env.push_back(*e);
    env.push_back("ALSOFT_DRIVERS=wave");
    env.push_back("ALSOFT_CONF=" + (dir / "alsoft.conf").string());
    env.push_back("BANNERET_WAVE_GAME=" + (dir / "game").string());
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = std::string("--gtest_filter=") + ChildTest;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the playing child failed";

    ChannelEnergy energy;
    ASSERT_TRUE(ReadEnergy(out, energy)) << "no wave written to " << out;
    EXPECT_GT(energy.right, 0.0);
    EXPECT_GT(energy.right, 2 * energy.left) << "left " << energy.left << ", right " << energy.right;
}

} // namespace
} // namespace banneret
