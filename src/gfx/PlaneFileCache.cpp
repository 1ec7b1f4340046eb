#include "gfx/PlaneFileCache.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/Paths.h"

namespace banneret {

namespace {

// The plane files this thread is loading, outermost first, by the file they name (however the path
// was spelt) and as spelt: an include of one of them is a cycle.
struct LoadingFile {
    std::string identity;
    std::string spelt;
};
thread_local std::vector<LoadingFile> loading;
// Why the last load of this thread failed, for the Get that caused it.
thread_local std::string failure;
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

bool PlaneFileCache::IncludeCycle(const std::string& path, std::string& cycle) {
    const std::string file = FileIdentity(path);
    auto it = std::find_if(loading.begin(), loading.end(),
                           [&](const LoadingFile& f) { return f.identity == file; });
    if (it == loading.end())
        return false;
    cycle.clear();
    for (; it != loading.end(); ++it)
        cycle += it->spelt + " -> ";
    cycle += path;
    return true;
}

bool PlaneFileCache::Load(const std::string& path, Ref<SharedPlaneList>& out) {
    if (std::string cycle; IncludeCycle(path, cycle)) {
        failure = path + ": the plane files include each other: " + cycle;
        return false;
    }
    if (loading.size() >= MaxNesting) {
        failure = path + ": plane files nest deeper than " + std::to_string(MaxNesting);
        return false;
    }
    loading.push_back(LoadingFile{FileIdentity(path), path});
    Ref<SharedPlaneList> list = MakeRef<SharedPlaneList>();
    Result r = list->LoadFile(PlaneSources{textures, this}, path, false);
    loading.pop_back();
    if (Failed(r)) {
        failure = list->LastError();
        return false;
    }
    out = list;
    return true;
}

Ref<SharedPlaneList> PlaneFileCache::Get(const std::string& path, std::string* error) {
    failure.clear();
    Ref<SharedPlaneList> list = cache.Get(path);
    if (!list && error)
        *error = path.empty()      ? "no plane file named"
                 : failure.empty() ? path + ": cannot be loaded"
                                   : failure;
    return list;
}

} // namespace banneret
