#include "gfx/PolyModelCache.h"

#include <cstdio>

namespace banneret {

PolyModelCache::PolyModelCache(TextureCache* textures)
    : textures(textures),
      cache([this](const std::string& name, Ref<PolyModel>& out) { return Load(name, out); }) {}

bool PolyModelCache::Load(const std::string& name, Ref<PolyModel>& out) {
    Ref<PolyModel> model = MakeRef<PolyModel>();
    std::string error;
    if (Failed(model->Load(textures, name, &error))) {
        std::fprintf(stderr, "%s\n",
                     error.empty() ? ("Poly/" + name + ": cannot be loaded").c_str() : error.c_str());
        return false;
    }
    out = std::move(model);
    return true;
}

Ref<PolyModel> PolyModelCache::Get(const std::string& name) {
    return cache.Get(name);
}

} // namespace banneret
