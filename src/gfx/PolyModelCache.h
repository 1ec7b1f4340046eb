#pragma once
// The model cache: poly models by name ("Poly/<name>"), loaded on first use or ahead of time by the
// background loader, shared by reference. A model a caller holds outlives a Clear.
//
// Every name the cache is asked for gets the next id (from 1) on first sight, and a model can be
// fetched by that id as well: holders of many model references (attack effects, say) keep a number.
// Ids are never reused and survive Clear; an id names the same model name for the whole run.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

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
    void Request(const std::string& name);
    // The id of `name`, giving it the next one when it is new; 0 for the empty name.
    int32_t IdOf(const std::string& name);
    // The model of an id IdOf gave (loaded now when missing); null for any other id or a model that
    // cannot be loaded.
    Ref<PolyModel> GetById(int32_t id);
    // The name of an id; "" for an id never given.
    std::string NameOf(int32_t id) const;
    // Whether a request has reached the background loader (tests).
    bool WorkerStarted() const { return cache.WorkerStarted(); }
    void Clear() { cache.Clear(); }
    size_t Count() const { return cache.Count(); }
    int64_t LoadCount() const { return cache.LoadCount(); }

private:
    bool Load(const std::string& name, Ref<PolyModel>& out);

    TextureCache* textures;
    mutable std::mutex idLock; // the two id maps; never held while the cache's own lock is taken
    std::map<std::string, int32_t> ids;
    std::vector<std::string> names;      // names[id - 1]
    ResourceCache<Ref<PolyModel>> cache; // last: its worker stops before the members above go
};

} // namespace banneret
