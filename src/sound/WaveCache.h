#pragma once
// The wave data of the sound effects by file path: one master buffer per file, loaded ahead on a
// background thread (Request) or at once on the caller's thread when it is missing (Get). It is a
// ResourceCache like the other resource caches: the map is touched only under the cache's lock, and
// no file is read while a lock is held.
#include <mutex>
#include <string>

#include "core/RefCounted.h"
#include "data/ResourceCache.h"
#include "sound/AudioDevice.h"
#include "sound/WaveBuffer.h"

namespace banneret {

class WaveCache {
public:
    WaveCache();
    ~WaveCache();
    WaveCache(const WaveCache&) = delete;
    WaveCache& operator=(const WaveCache&) = delete;

    // The device buffers are made on. Set before the first Get or Request.
    void SetDevice(Ref<AudioDevice> device);

    // The master buffer of `path`, loading it now when it is not cached; empty when the file cannot
    // be loaded (the reason goes to stderr; nothing is cached for it, so the next Get tries again).
    // Keys are the caller's exact strings.
    Ref<WaveBuffer> Get(const std::string& path) { return cache.Get(path); }
    // Queues a background load of `path`; ignored after Shutdown.
    void Request(const std::string& path) { cache.Request(path); }
    // Drops every cached buffer; buffers still held elsewhere live on.
    void Clear() { cache.Clear(); }
    // Ends the thread (a load in progress finishes), empties the map and lets go of the device.
    void Shutdown();

    size_t Count() const { return cache.Count(); }
    bool Contains(const std::string& path) const { return cache.Contains(path); }

private:
    bool Load(const std::string& path, Ref<WaveBuffer>& out);

    mutable std::mutex deviceLock; // the device only; never held while a file is read
    Ref<AudioDevice> device;
    ResourceCache<Ref<WaveBuffer>> cache; // last: its worker stops before the members above go
};

} // namespace banneret
