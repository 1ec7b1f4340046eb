#pragma once
// Sound effects by name ("System/WaveDefine.xml"). The effect player arrives with the sound
// subsystem; until then no effect plays, and the volume it was asked for is kept.
#include <cstdint>
#include <string>

#include "core/Result.h"

namespace banneret {

class SoundEffects {
public:
    // Nothing to set up yet: S_FALSE.
    Result Init() { return S_FALSE; }
    Result Play(const std::string& name) {
        (void)name;
        return E_NOTIMPL;
    }
    void SetMasterVolume(int32_t hundredthsDb) { volume = hundredthsDb; }
    int32_t MasterVolume() const { return volume; }

private:
    int32_t volume = 0;
};

} // namespace banneret
