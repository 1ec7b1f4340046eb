/*
 * Shared helpers for the fuzz entries. Fail formats "file:line: message" and passes it to the
 * installed handler, which may throw; otherwise it prints the text and aborts. ScratchDir builds a
 * per-process folder once and removes it at exit. WriteScratchFile writes inputs there and fails
 * through FUZZ_CHECK.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace banneret::fuzz {

namespace {

// Stays null until SetFailureHandler runs; Fail then goes straight to stderr and abort.
FailureHandler failureHandler = nullptr;

std::string scratchDir;
std::once_flag scratchOnce;

void RemoveScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(scratchDir, ec);
}

} // namespace

void SetFailureHandler(FailureHandler handler) {
    failureHandler = handler;
}

void Fail(const char* file, int line, const std::string& message) {
    std::string text = std::string(file) + ":" + std::to_string(line) + ": " + message;
    if (failureHandler)
        failureHandler(text); // may throw
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

const std::string& ScratchDir() {
    std::call_once(scratchOnce, [] {
        namespace fs = std::filesystem;
        // Memory-backed when the system has it: entries write and sync a file on every input.
        const fs::path base =
            ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path dir = base / ("banneret_fuzz_" + std::to_string(::getpid()));
        std::error_code ec;
        // Clears a folder left by an earlier process with the same pid, so stale files never mix
        // with this run's.
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        scratchDir = dir.string();
        std::atexit(RemoveScratchDir);
    });
    return scratchDir;
}

std::string WriteScratchFile(std::string_view name, const uint8_t* data, size_t size) {
    std::string path = ScratchDir() + "/" + std::string(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Skipping the write when size is 0 means data may be null, and the file is still left empty.
    if (size > 0)
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    FUZZ_CHECK(out.good(), "cannot write the scratch file " + path);
    return path;
}

} // namespace banneret::fuzz
