#include "gfx/PlaneFileCache.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/Paths.h"

namespace banneret {

namespace {

// The plane files this thread is loading, outermost first, by the file they name (however the path
// was spelt): an include of one of them is a cycle.
thread_local std::vector<std::string> loading;
constexpr size_t MaxNesting = 64;

std::string FileIdentity(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(ResolvePath(path), ec);
    return ec ? ResolvePath(path) : p.string();
}

} // namespace

PlaneFileCache::PlaneFileCache(TextureCache* t)
    : textures(t),
      cache([this](const std::string& path, Ref<SharedPlaneList>& out) { return Load(path, out); }) {}

bool PlaneFileCache::Load(const std::string& path, Ref<SharedPlaneList>& out) {
    const std::string file = FileIdentity(path);
    if (loading.size() >= MaxNesting || std::find(loading.begin(), loading.end(), file) != loading.end())
        return false;
    loading.push_back(file);
    Ref<SharedPlaneList> list = MakeRef<SharedPlaneList>();
    Result r = list->LoadFile(PlaneSources{textures, this}, path, false);
    loading.pop_back();
    if (Failed(r))
        return false;
    out = list;
    return true;
}

Ref<SharedPlaneList> PlaneFileCache::Get(const std::string& path) {
    return cache.Get(path);
}

} // namespace banneret
