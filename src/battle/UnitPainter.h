#pragma once
// Draws the battle's units beside the model: each unit as billboards of its character sprite's frame
// for its state, facing and state time, back to front by the current y (smaller y first). The model
// keeps its own list order; only drawing sorts.
#include <map>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/CharaSet.h"

namespace banneret {

class BattleUnit;
class CameraDevice;
class CharaCache;

class UnitPainter {
public:
    explicit UnitPainter(CharaCache* charas = nullptr) : charas(charas) {}
    void SetCache(CharaCache* c) { charas = c; }
    // The sprite of a unit (loaded once per name), or null when it has none.
    CharaSet* SpriteOf(const BattleUnit& unit);
    Result Draw(CameraDevice& device, const std::vector<Ref<BattleUnit>>& units);
    void Clear() { sets.clear(); }

private:
    CharaCache* charas = nullptr;
    std::map<std::string, Ref<CharaSet>> sets;
};

} // namespace banneret
