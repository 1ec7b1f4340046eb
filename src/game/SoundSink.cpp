/*
 * Holds the installed sound sink in one atomic pointer; PlayGameSound loads it once and does
 * nothing while none is set.
 */
#include "game/SoundSink.h"

#include <atomic>

namespace banneret {

namespace {
std::atomic<SoundSink*> installed{nullptr};
} // namespace

void SetSoundSink(SoundSink* sink) {
    installed.store(sink);
}

SoundSink* CurrentSoundSink() {
    return installed.load();
}

void PlayGameSound(const std::string& name) {
    if (SoundSink* sink = installed.load())
        sink->PlaySound(name);
}

} // namespace banneret
