#pragma once
// Plane files by path, shared between their users: loaded on first use or ahead of time by the
// background loader. A plane file that includes itself, directly or through a cycle of files, fails
// to load instead of recursing, and the failure names the files of the cycle.
#include <string>

#include "data/ResourceCache.h"
#include "gfx/PlaneList.h"

namespace banneret {

class TextureCache;

class PlaneFileCache {
public:
    explicit PlaneFileCache(TextureCache* textures = nullptr);
    void SetTextures(TextureCache* t) { textures = t; }

    // The shared list, loaded now when missing; null for an empty path or a file that cannot be
    // loaded, and then `error` (when given) says why, as "path:line: what is wrong".
    Ref<SharedPlaneList> Get(const std::string& path, std::string* error = nullptr);
    void Request(const std::string& path) { cache.Request(path); }
    void Clear() { cache.Clear(); }
    size_t Count() const { return cache.Count(); }

    // Whether including `path` now, on this thread, would close a cycle of plane files: then
    // `cycle` names them, as "A.xml -> B.xml -> a.xml" (the last is `path` as spelt).
    static bool IncludeCycle(const std::string& path, std::string& cycle);

private:
    bool Load(const std::string& path, Ref<SharedPlaneList>& out);

    TextureCache* textures;
    ResourceCache<Ref<SharedPlaneList>> cache; // last: its worker stops before the members above go
};

} // namespace banneret
