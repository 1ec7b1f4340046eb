#include "gfx/PolyModelCache.h"

#include "core/Diagnostics.h"

namespace banneret {

PolyModelCache::PolyModelCache(TextureCache* textures)
    : textures(textures),
      cache([this](const std::string& name, Ref<PolyModel>& out) { return Load(name, out); }) {}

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
    return cache.Get(name);
}

} // namespace banneret
