#pragma once
// Background music by name ("System/BGMDefine.xml"). The music player arrives with the sound
// subsystem; until then the game is silent, and the volume it was asked for is kept.
#include <cstdint>
#include <string>

#include "core/Result.h"

namespace banneret {

class BgmPlayer {
public:
    Result LoadDefinitions(const std::string& path) {
        (void)path;
        return E_NOTIMPL;
    }
    Result Play(const std::string& name) {
        (void)name;
        return E_NOTIMPL;
    }
    // Hundredths of a decibel: 0 full, -10000 silent.
    void SetVolume(int32_t hundredthsDb) { volume = hundredthsDb; }
    int32_t Volume() const { return volume; }
    void Shutdown() {}

private:
    int32_t volume = 0;
};

} // namespace banneret
