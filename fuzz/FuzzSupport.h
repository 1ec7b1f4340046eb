#pragma once
// Helpers shared by the fuzz entry functions. Each entry (see FuzzTargets.h) is called by libFuzzer in
// the fuzz build and by the regression test over the stored inputs in the normal build, so nothing here
// depends on libFuzzer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace banneret::fuzz {

// Called when an entry finds a broken promise of the code under test. The default reports the
// message on stderr and aborts, which libFuzzer records as a crash with its input. The regression
// test installs a handler that throws instead, so that one bad input fails one check.
using FailureHandler = void (*)(const std::string& message);
void SetFailureHandler(FailureHandler handler);
[[noreturn]] void Fail(const char* file, int line, const std::string& message);

// A folder of this process in memory (/dev/shm) or the temporary folder, created on first use and removed at
// exit. Entries put the files they read here.
const std::string& ScratchDir();

// Writes `size` bytes to `name` below ScratchDir() (replacing it) and returns its full path.
std::string WriteScratchFile(std::string_view name, const uint8_t* data, size_t size);

// The input as text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

} // namespace banneret::fuzz

// Checks a promise of the code under test; `message` is streamed into a std::string.
#define FUZZ_CHECK(condition, message)                                                                       \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::banneret::fuzz::Fail(__FILE__, __LINE__,                                                       \
                                   std::string("check failed: " #condition ": ") + std::string(message));    \
    } while (0)
