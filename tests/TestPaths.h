#pragma once
// Locations the tests need: fixtures in the source tree, a scratch folder per test, and the game
// folder set for as long as a test needs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "core/Paths.h"

namespace banneret::test {

inline std::filesystem::path SourceDir() {
    const char* dir = std::getenv("BANNERET_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

// The whole content of a file (empty when it cannot be read).
inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many entries a folder holds.
inline size_t EntryCount(const std::filesystem::path& dir) {
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

inline std::filesystem::path FixtureDir() {
    return SourceDir() / "tests" / "fixtures";
}

// A fresh empty folder named after the running test, removed again by the destructor.
class ScratchDir {
public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "scratch";
        for (char& c : name)
            if (c == '/')
                c = '_';
        path = std::filesystem::temp_directory_path() /
               ("banneret_test_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path operator/(const std::string& rel) const { return path / rel; }

    // Writes `text` to a file below the folder, creating folders on the way.
    std::filesystem::path Write(const std::string& rel, const std::string& text) const {
        auto p = path / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

private:
    std::filesystem::path path;
};

// The process-wide game folder for the lifetime of the object: the folder in use when it was made
// comes back when it goes, however the test ends, so no test leaks its folder into the next. A
// fixture holds one as a member and calls Set in SetUp; a test body makes one with its folder.
class ScopedGameRoot {
public:
    ScopedGameRoot() : previous(GameRoot()) {}
    explicit ScopedGameRoot(const std::filesystem::path& dir) : ScopedGameRoot() { Set(dir); }
    ~ScopedGameRoot() { SetGameRoot(previous); }
    ScopedGameRoot(const ScopedGameRoot&) = delete;
    ScopedGameRoot& operator=(const ScopedGameRoot&) = delete;

    void Set(const std::filesystem::path& dir) { SetGameRoot(dir.string()); }

private:
    std::string previous;
};

} // namespace banneret::test
