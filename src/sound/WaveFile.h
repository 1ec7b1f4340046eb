#pragma once
// RIFF WAVE files as the sound effects use them: uncompressed PCM, mono or stereo, 8 or 16 bits.
// Every size field is checked against the bytes that are really there; a file that lies about a
// size, or has a format outside the above, is refused whole.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/Result.h"

namespace banneret {

struct WaveFormat {
    uint16_t formatTag = 0; // 1 = PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

class WaveFile {
public:
    // Reads the format and the sample bytes of a whole file image. On failure (E_FAIL) `format` and
    // `samples` are unchanged and `error` (when given) says what was wrong.
    static Result Parse(std::span<const uint8_t> bytes, WaveFormat& format, std::vector<uint8_t>& samples,
                        std::string* error = nullptr);
    // The same for a file of the game (through ResolvePath). A missing file is E_FAIL too.
    static Result Read(const std::string& path, WaveFormat& format, std::vector<uint8_t>& samples,
                       std::string* error = nullptr);
};

} // namespace banneret
