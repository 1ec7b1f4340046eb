#include "sound/WaveCache.h"

#include <cstdio>

namespace banneret {

WaveCache::WaveCache() : LoaderThread<std::string>(LoaderPriority::BelowNormal) {}

WaveCache::~WaveCache() {
    Shutdown();
}

void WaveCache::SetDevice(Ref<AudioDevice> newDevice) {
    std::lock_guard lock(cacheLock);
    device = std::move(newDevice);
}

Ref<WaveBuffer> WaveCache::Get(const std::string& path) {
    if (path.empty())
        return nullptr;
    {
        std::lock_guard lock(cacheLock);
        auto it = buffers.find(path);
        if (it != buffers.end())
            return it->second;
    }
    Process(path);
    std::lock_guard lock(cacheLock);
    auto it = buffers.find(path);
    return it != buffers.end() ? it->second : nullptr;
}

bool WaveCache::Process(const std::string& path) {
    Ref<AudioDevice> dev;
    {
        std::lock_guard lock(cacheLock);
        if (buffers.count(path))
            return false;
        dev = device;
    }
    if (!dev)
        return false;
    Ref<WaveBuffer> wave;
    std::string error;
    if (Failed(WaveBuffer::Load(path, *dev, wave, &error))) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::lock_guard lock(cacheLock);
    buffers.emplace(path, std::move(wave)); // a concurrent load that came first stays
    return true;
}

void WaveCache::Clear() {
    std::map<std::string, Ref<WaveBuffer>> dropped;
    std::lock_guard lock(cacheLock);
    dropped.swap(buffers);
}

void WaveCache::Shutdown() {
    Stop();
    std::map<std::string, Ref<WaveBuffer>> dropped;
    Ref<AudioDevice> dev;
    {
        std::lock_guard lock(cacheLock);
        dropped.swap(buffers);
        dev = std::move(device);
    }
    dropped.clear(); // buffers go before the device
}

size_t WaveCache::Count() const {
    std::lock_guard lock(cacheLock);
    return buffers.size();
}

bool WaveCache::Contains(const std::string& path) const {
    std::lock_guard lock(cacheLock);
    return buffers.count(path) != 0;
}

} // namespace banneret
