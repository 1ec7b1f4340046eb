/*
 * Resolves poly models by name through a ResourceCache whose loader is this class's Load, and
 * numbers every name it is asked for so that a model can also be fetched by id. Get and Request
 * register the name's id before passing the name on to the cache, while GetById turns an id back
 * into its name under the id lock and then asks the cache.
 */
#include "gfx/PolyModelCache.h"

#include "core/Diagnostics.h"

namespace banneret {

PolyModelCache::PolyModelCache(TextureCache* textures)
    : textures(textures),
      cache([this](const std::string& name, Ref<PolyModel>& out) { return Load(name, out); }) {}

// A fresh model is built for every load. On failure it is dropped, out is left untouched and the
// reason is reported, with a generic message when the model gave none.
bool PolyModelCache::Load(const std::string& name, Ref<PolyModel>& out) {
    Ref<PolyModel> model = MakeRef<PolyModel>();
    std::string error;
    if (Failed(model->Load(textures, name, &error))) {
        ReportProblemText(error.empty() ? "Poly/" + name + ": cannot be loaded" : error);
        return false;
    }
    out = std::move(model);
    return true;
}

Ref<PolyModel> PolyModelCache::Get(const std::string& name) {
    // Called for its side effect: the name gets an id even when the load then fails.
    IdOf(name);
    return cache.Get(name);
}

void PolyModelCache::Request(const std::string& name) {
    IdOf(name);
    cache.Request(name);
}

int32_t PolyModelCache::IdOf(const std::string& name) {
    if (name.empty())
        return 0;
    std::lock_guard lock(idLock);
    // The candidate id is names.size() + 1, so with two names known a new name "x" gets 3 and is
    // stored as names[2]; a name already present keeps its id and names does not grow.
    auto [it, added] = ids.try_emplace(name, static_cast<int32_t>(names.size()) + 1);
    if (added)
        names.push_back(name);
    return it->second;
}

std::string PolyModelCache::NameOf(int32_t id) const {
    std::lock_guard lock(idLock);
    // Ids start at 1 and index names at id - 1; 0, negative ids and ids past the end give "".
    return id >= 1 && static_cast<size_t>(id) <= names.size() ? names[static_cast<size_t>(id) - 1]
                                                              : std::string();
}

Ref<PolyModel> PolyModelCache::GetById(int32_t id) {
    const std::string name = NameOf(id);
    // An empty name means the id was never given, so no load is tried; NameOf returns a copy, so
    // the id lock is already released when the cache is asked.
    return name.empty() ? nullptr : cache.Get(name);
}

} // namespace banneret
