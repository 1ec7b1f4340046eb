#pragma once
// Whole image files by path, shared by everyone who draws them: loaded on first use on the calling
// thread, or ahead of time by the background loader. Paths are kept exactly as the caller wrote
// them. A failed load is not remembered: the next Get reads the file again. Each file that cannot be
// loaded is reported once, with its reason.
#include <mutex>
#include <set>
#include <string>

#include "data/ResourceCache.h"
#include "gfx/TextureRegion.h"

namespace banneret {

class RenderDevice;

class TextureCache {
public:
    explicit TextureCache(const RenderDevice* device = nullptr);
    // The device textures are made for; set once before the first load.
    void SetDevice(const RenderDevice* d) { device = d; }

    // {0, 0, width, height, texture}, the texture's own reference included; the empty region for an
    // empty path or a file that cannot be loaded. The size is the texture's (padded when the format
    // rule asks for square textures).
    TextureRegion Get(const std::string& path);
    // Queues the path for the background loader.
    void Request(const std::string& path) { cache.Request(path); }
    // Drops every entry; regions that callers hold keep their textures.
    void Clear() { cache.Clear(); }

    size_t Count() const { return cache.Count(); }
    int64_t LoadCount() const { return cache.LoadCount(); }
    bool Contains(const std::string& path) const { return cache.Contains(path); }

private:
    bool Load(const std::string& path, TextureRegion& out) const;

    const RenderDevice* device;
    mutable std::mutex reportedLock;
    mutable std::set<std::string> reported; // paths whose failure was reported
    ResourceCache<TextureRegion> cache;     // last: its worker stops before the members above go
};

} // namespace banneret
