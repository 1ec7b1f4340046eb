#pragma once
// Locations the tests need: fixtures in the source tree and a scratch folder per test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace banneret::test {

inline std::filesystem::path SourceDir() {
    const char* dir = std::getenv("BANNERET_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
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

} // namespace banneret::test
