/*
 * Builds character sets for the resource cache and draws their portraits, entering every set's
 * action names in one table: the one passed in, or the cache's own when given null.
 */
#include "gfx/CharaCache.h"

#include "core/Diagnostics.h"

namespace banneret {

CharaCache::CharaCache(PlaneSources sources, CharaActionTable* actions)
    : sources(sources), actions(actions ? actions : &ownActions),
      cache([this](const std::string& name, Ref<CharaSet>& out) { return Load(name, out); }) {}

bool CharaCache::Load(const std::string& name, Ref<CharaSet>& out) {
    Ref<CharaSet> set(new CharaSet);
    const Result r = set->Load(sources, *actions, name);
    // Problems are reported even when the load fails, so a broken file still leaves its messages.
    for (const std::string& problem : set->Problems())
        ReportProblemText(problem);
    if (Failed(r))
        return false;
    // Poses resolve only after loading has entered the set's actions in the table.
    set->ResolvePoses(*actions);
    out = std::move(set);
    return true;
}

Ref<CharaSet> CharaCache::Get(const std::string& name) {
    return cache.Get(name);
}

Result CharaCache::DrawPortrait(Canvas& canvas, const std::string& name, const Rect& rect, bool fit) {
    Ref<CharaSet> set = Get(name);
    if (!set)
        return E_FAIL;
    return set->DrawPortrait(canvas, *actions, rect, fit);
}

} // namespace banneret
