#pragma once
// The model cache: poly models by name ("Poly/<name>"), loaded on first use or ahead of time by the
// background loader, shared by reference. A model a caller holds outlives a Clear.
#include <string>

#include "core/RefCounted.h"
#include "data/ResourceCache.h"
#include "gfx/PolyModel.h"

namespace banneret {

class TextureCache;

class PolyModelCache {
public:
    explicit PolyModelCache(TextureCache* textures = nullptr);
    void SetTextures(TextureCache* t) { textures = t; }

    // The model, loaded now when missing; null for an empty name or a model that cannot be loaded
    // (the reason goes to stderr).
    Ref<PolyModel> Get(const std::string& name);
    void Request(const std::string& name) { cache.Request(name); }
    // Whether a request has reached the background loader (tests).
    bool WorkerStarted() const { return cache.WorkerStarted(); }
    void Clear() { cache.Clear(); }
    size_t Count() const { return cache.Count(); }
    int64_t LoadCount() const { return cache.LoadCount(); }

private:
    bool Load(const std::string& name, Ref<PolyModel>& out);

    TextureCache* textures;
    ResourceCache<Ref<PolyModel>> cache; // last: its worker stops before the members above go
};

} // namespace banneret
