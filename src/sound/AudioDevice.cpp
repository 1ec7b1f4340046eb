#include "sound/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdio>
#include <mutex>

namespace banneret {

namespace {

std::mutex sharedLock;
AudioDevice* shared = nullptr;

} // namespace

Ref<AudioDevice> AudioDevice::Acquire(const std::string& deviceName, bool silent) {
    if (silent)
        return Ref<AudioDevice>(new AudioDevice());
    std::lock_guard<std::mutex> lock(sharedLock);
    if (shared && shared->RefCount() > 0)
        return Ref<AudioDevice>(shared);
    shared = new AudioDevice(deviceName);
    return Ref<AudioDevice>(shared);
}

AudioDevice::AudioDevice(const std::string& deviceName) {
    ALCdevice* dev = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!dev) {
        std::fprintf(stderr, "sound: no audio device could be opened%s%s; sound and music are silent\n",
                     deviceName.empty() ? "" : " named ", deviceName.c_str());
        return;
    }
    // No effect slots are used, so no source gets auxiliary sends: each send costs every one of the
    // mixer's voices its buffers.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ALCcontext* ctx = alcCreateContext(dev, attributes);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        std::fprintf(stderr, "sound: the audio device gave no context; sound and music are silent\n");
        if (ctx)
            alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return;
    }
    ALCint rate = 0;
    alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
    // Positioned effects fade with distance as the data asks: inverse distance,
    // clamped at the reference distance, with the rolloff of each source.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    device = dev;
    context = ctx;
    frequency = rate > 0 ? rate : 44100;
}

AudioDevice::~AudioDevice() {
    {
        std::lock_guard<std::mutex> lock(sharedLock);
        if (shared == this)
            shared = nullptr;
    }
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context));
    }
    if (device)
        alcCloseDevice(static_cast<ALCdevice*>(device));
}

float AudioDevice::GainFromVolume(int volume) {
    return static_cast<float>(std::pow(10.0, static_cast<double>(volume) / 2000.0));
}

} // namespace banneret
