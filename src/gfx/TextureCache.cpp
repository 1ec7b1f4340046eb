/*
 * Wraps a ResourceCache of texture regions whose loader is Load: each file goes through Texture's
 * square-aware load, and the result is one region covering the whole texture and sharing its
 * reference.
 */
#include "gfx/TextureCache.h"

#include "core/Diagnostics.h"
#include "gfx/Texture.h"

namespace banneret {

TextureCache::TextureCache(const RenderDevice* d)
    : device(d), cache([this](const std::string& path, TextureRegion& out) { return Load(path, out); }) {}

bool TextureCache::Load(const std::string& path, TextureRegion& out) const {
    Texture loaded;
    if (Failed(loaded.LoadFromFileSquare(device, path))) {
        // Said once a path: a failed load is tried again at every use.
        std::lock_guard lock(reportedLock);
        // insert's second member is true only when the path first enters the set, so repeated
        // failures of one path report once.
        if (reported.insert(path).second)
            ReportProblem(path, 0, loaded.LastError());
        return false;
    }
    out = TextureRegion{0, 0, loaded.Info().width, loaded.Info().height, loaded.Get()};
    return true;
}

TextureRegion TextureCache::Get(const std::string& path) {
    return cache.Get(path);
}

} // namespace banneret
