#pragma once
// The one OpenAL device and context that the sound effects and the music share. OpenAL has one
// current context per process, so both players hold a reference to the same device; the last
// reference closes it. When no device opens (no sound card, no server), the device is "silent":
// the players keep every name, id, interval and result and simply produce no sound.
//
// Acquire and the last release happen on the main thread. OpenAL calls themselves are safe from
// any thread once the context is current (the music thread and the wave loader use them).
#include <string>

#include "core/RefCounted.h"

namespace banneret {

class AudioDevice final : public RefCounted {
public:
    // The shared device, opened on first use. `deviceName` picks an OpenAL device ("" is the default
    // device); it only matters for the call that opens it. `silent` asks for a device of its own
    // that opens nothing (a run that is muted throughout: no OpenAL context, no mixer thread).
    static Ref<AudioDevice> Acquire(const std::string& deviceName = {}, bool silent = false);

    bool IsSilent() const noexcept { return context == nullptr; }
    // The output rate of the device (0 when silent).
    int Frequency() const noexcept { return frequency; }

    // Hundredths of a decibel to an OpenAL gain: 10^(v / 2000); 0 is unity, -10000 is 1e-5.
    static float GainFromVolume(int volume);

private:
    AudioDevice() = default; // silent
    explicit AudioDevice(const std::string& deviceName);
    ~AudioDevice() override;

    void* device = nullptr;  // ALCdevice
    void* context = nullptr; // ALCcontext
    int frequency = 0;
};

} // namespace banneret
