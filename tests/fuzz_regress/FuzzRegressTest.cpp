// Replays every stored fuzz input (the seeds in fuzz/corpus/<target>/ and the inputs that once found
// a fault, in fuzz/regressions/<target>/) through the same entry functions the fuzz programs run, in
// the normal sanitizer build. A fault found by fuzzing stays fixed once its input is stored.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Present when a sanitizer runtime is linked: lets a sanitizer report name the input that caused it.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace banneret::fuzz {
namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    int (*entry)(const uint8_t*, size_t);
};

void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

constexpr Target kTargets[] = {
    {"fuzz_xml", xml::FuzzOne},
    {"fuzz_xml_file", xml_file::FuzzOne},
    {"fuzz_number", number::FuzzOne},
    {"fuzz_paths", paths::FuzzOne},
    {"fuzz_binaryfile", binaryfile::FuzzOne},
    {"fuzz_control", control::FuzzOne},
    {"fuzz_replay", replay::FuzzOne},
    {"fuzz_command", command::FuzzOne},
    {"fuzz_event", event::FuzzOne},
    {"fuzz_save", save::FuzzOne},
    {"fuzz_wave", wave::FuzzOne},
    {"fuzz_midi", midi::FuzzOne},
    {"fuzz_poly", poly::FuzzOne},
    {"fuzz_chara", chara::FuzzOne},
    {"fuzz_land", land::FuzzOne},
    {"fuzz_logic", logic::FuzzOne},
    {"fuzz_image", image::FuzzOne},
};

fs::path FuzzDir() {
    return test::SourceDir() / "fuzz";
}

std::string currentInput;

void NameCurrentInput() {
    std::fprintf(stderr, "\nwhile replaying the fuzz input %s\n", currentInput.c_str());
}

[[noreturn]] void ThrowFailure(const std::string& message) {
    throw std::runtime_error(message);
}

std::vector<fs::path> StoredInputs(const std::string& target) {
    std::vector<fs::path> files;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path dir = FuzzDir() / kind / target;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzRegressTest : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override {
        SetFailureHandler(ThrowFailure);
        if (__sanitizer_set_death_callback)
            __sanitizer_set_death_callback(NameCurrentInput);
    }
    void TearDown() override { SetFailureHandler(nullptr); }
};

TEST_P(FuzzRegressTest, StoredInputsPass) {
    const Target target = GetParam();
    test::ScopedGameRoot gameRoot; // some entries point the game folder at their scratch files
    const std::vector<fs::path> files = StoredInputs(target.name);
    ASSERT_FALSE(files.empty()) << "no seeds in fuzz/corpus/" << target.name;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        currentInput = file.string();
        try {
            EXPECT_EQ(0, target.entry(bytes.data(), bytes.size())) << file;
        } catch (const std::exception& e) {
            ADD_FAILURE() << file << ": " << e.what();
        }
    }
    currentInput.clear();
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.name);
                         });

// A folder of stored inputs under a name no target has would never be replayed.
TEST(FuzzRegressLayoutTest, EveryInputFolderBelongsToATarget) {
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path dir = FuzzDir() / kind;
        ASSERT_TRUE(kind != std::string("corpus") || fs::is_directory(dir)) << dir;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            const bool known = std::any_of(std::begin(kTargets), std::end(kTargets),
                                           [&](const Target& t) { return name == t.name; });
            EXPECT_TRUE(known && entry.is_directory()) << entry.path() << " is not a fuzz target's folder";
        }
    }
}

} // namespace
} // namespace banneret::fuzz
