#pragma once
// The wave data of the sound effects by file path: one master buffer per file, loaded ahead on a
// background thread (Request) or at once on the caller's thread when it is missing (Get). The map
// is touched only under its own lock, and no file is read while the lock is held.
#include <map>
#include <mutex>
#include <string>

#include "core/RefCounted.h"
#include "data/LoaderThread.h"
#include "sound/AudioDevice.h"
#include "sound/WaveBuffer.h"

namespace banneret {

class WaveCache final : public LoaderThread<std::string> {
public:
    WaveCache();
    ~WaveCache() override;

    // The device buffers are made on. Set before the first Get or Request.
    void SetDevice(Ref<AudioDevice> device);

    // The master buffer of `path`, loading it now when it is not cached; empty when the file cannot
    // be loaded (nothing is cached for it, so the next Get tries again). Keys are the caller's exact
    // strings. Request(path), inherited, queues a background load.
    Ref<WaveBuffer> Get(const std::string& path);
    // Drops every cached buffer; buffers still held elsewhere live on.
    void Clear();
    // Ends the thread (a load in progress finishes), empties the map and lets go of the device.
    void Shutdown();

    size_t Count() const;
    bool Contains(const std::string& path) const;

protected:
    // Loads `path` unless it is cached; the first of two concurrent loads wins.
    bool Process(const std::string& path) override;

private:
    mutable std::mutex cacheLock;
    std::map<std::string, Ref<WaveBuffer>> buffers;
    Ref<AudioDevice> device;
};

} // namespace banneret
