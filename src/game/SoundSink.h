#pragma once
// The way game rules play a registered sound ("levup", "useitem"): the application installs a sink
// that hands the name to the sound effects. Without a sink nothing is played.
#include <string>

namespace banneret {

class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual void PlaySound(const std::string& name) = 0;
};

// Installs the sink (nullptr removes it). Not owned.
void SetSoundSink(SoundSink* sink);
SoundSink* CurrentSoundSink();
// Plays through the installed sink, if any.
void PlayGameSound(const std::string& name);

} // namespace banneret
