#include "gfx/TextureCache.h"

#include "gfx/Texture.h"

namespace banneret {

TextureCache::TextureCache(const RenderDevice* d)
    : device(d), cache([this](const std::string& path, TextureRegion& out) { return Load(path, out); }) {}

bool TextureCache::Load(const std::string& path, TextureRegion& out) const {
    Texture loaded;
    if (Failed(loaded.LoadFromFileSquare(device, path)))
        return false;
    out = TextureRegion{0, 0, loaded.Info().width, loaded.Info().height, loaded.Get()};
    return true;
}

TextureRegion TextureCache::Get(const std::string& path) {
    return cache.Get(path);
}

} // namespace banneret
