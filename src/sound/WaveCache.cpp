/*
 * Wraps a ResourceCache whose loader makes WaveBuffers on the current device. The device is copied
 * under deviceLock and the lock is released before the file is read.
 */
#include "sound/WaveCache.h"

#include <cstdio>

namespace banneret {

WaveCache::WaveCache()
    : cache([this](const std::string& path, Ref<WaveBuffer>& out) { return Load(path, out); }) {}

WaveCache::~WaveCache() {
    Shutdown();
}

void WaveCache::SetDevice(Ref<AudioDevice> newDevice) {
    std::lock_guard lock(deviceLock);
    device = std::move(newDevice);
}

bool WaveCache::Load(const std::string& path, Ref<WaveBuffer>& out) {
    Ref<AudioDevice> dev;
    {
        std::lock_guard lock(deviceLock);
        dev = device;
    }
    // Without a device the load fails and nothing is cached.
    if (!dev)
        return false;
    std::string error;
    if (Failed(WaveBuffer::Load(path, *dev, out, &error))) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void WaveCache::Shutdown() {
    cache.Stop();
    cache.Clear(); // the buffers go before the device
    std::lock_guard lock(deviceLock);
    device = nullptr;
}

} // namespace banneret
