#pragma once
// The master copy of one WAV file's samples: an OpenAL buffer that every voice of the effect plays
// from (the voices share its memory). On a silent device there is no buffer, only the length, so
// that voices still take as long as the sound would.
#include <cstdint>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "sound/WaveFile.h"

namespace banneret {

class AudioDevice;

class WaveBuffer final : public RefCounted {
public:
    // Reads the file and, on a device that sounds, uploads its samples. E_INVALIDARG for a file
    // that cannot be read (`error` says why), E_OUTOFMEMORY when OpenAL refuses the buffer.
    static Result Load(const std::string& path, const AudioDevice& device, Ref<WaveBuffer>& out,
                       std::string* error = nullptr);

    const WaveFormat& Format() const noexcept { return format; }
    bool IsMono() const noexcept { return format.channels == 1; }
    uint32_t Buffer() const noexcept { return buffer; }         // OpenAL buffer name, 0 when silent
    uint32_t DurationMs() const noexcept { return durationMs; } // at least 1

private:
    WaveBuffer() = default;
    ~WaveBuffer() override;

    WaveFormat format;
    uint32_t buffer = 0;
    uint32_t durationMs = 1;
};

} // namespace banneret
