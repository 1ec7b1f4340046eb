#pragma once
// The character cache: character sets by name, loaded on first use or ahead of time by the background
// loader, with their poses resolved. Sets are shared by reference; a set a caller holds outlives a
// Clear. The action-name table it fills is process-wide and outlives the cache's entries.
#include <string>

#include "core/RefCounted.h"
#include "data/ResourceCache.h"
#include "gfx/CharaActionTable.h"
#include "gfx/CharaSet.h"
#include "gfx/PlaneList.h"

namespace banneret {

class CharaCache {
public:
    explicit CharaCache(PlaneSources sources = {}, CharaActionTable* actions = nullptr);
    void SetSources(PlaneSources s) { sources = s; }

    // The set, loaded now when missing; null for an empty name or a set that cannot be loaded.
    Ref<CharaSet> Get(const std::string& name);
    void Request(const std::string& name) { cache.Request(name); }
    // Whether a request has reached the background loader (tests).
    bool WorkerStarted() const { return cache.WorkerStarted(); }
    void Clear() { cache.Clear(); }
    size_t Count() const { return cache.Count(); }
    int64_t LoadCount() const { return cache.LoadCount(); }

    CharaActionTable& Actions() { return *actions; }

    // The portrait of a set in `rect` (see CharaSet::DrawPortrait); E_FAIL when the set cannot be had.
    Result DrawPortrait(Canvas& canvas, const std::string& name, const Rect& rect, bool fit);

private:
    bool Load(const std::string& name, Ref<CharaSet>& out);

    PlaneSources sources;
    CharaActionTable ownActions;
    CharaActionTable* actions;
    ResourceCache<Ref<CharaSet>> cache; // last: its worker stops before the members above go
};

} // namespace banneret
