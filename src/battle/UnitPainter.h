#pragma once
// Draws the battle's units beside the model: each unit as billboards of its character sprite's frame
// for its state, facing and state time, back to front by the current y (smaller y first). The model
// keeps its own list order; only drawing sorts. A unit hit in the last moments carries a thin hit-point
// bar over its head: the system plane "hpbar" as the frame, filled from the left with "plybar" (the
// player's side), "enebar" (the enemy), "fribar" (neutral) or "dwnbar" (at or below the escape line).
#include <map>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/CharaSet.h"
#include "gfx/PlaneList.h"

namespace banneret {

class BattleUnit;
class CameraDevice;
class CharaCache;
enum class UnitState : int32_t;

// The sprite pose a unit shows in a state.
CharaPose PoseOf(UnitState state);

class UnitPainter {
public:
    explicit UnitPainter(CharaCache* charas = nullptr) : charas(charas) {}
    void SetCache(CharaCache* c) { charas = c; }
    // The sprite of a unit (loaded once per name), or null when it has none.
    CharaSet* SpriteOf(const BattleUnit& unit);
    Result Draw(CameraDevice& device, const std::vector<Ref<BattleUnit>>& units);
    void Clear() { sets.clear(); }
    // The system planes the hit-point bars are drawn from; null: no bars.
    void SetBarPlanes(const PlaneList* planes) { barPlanes = planes; }

    // The fill plane of a unit's bar, or null when the unit shows none (not hit lately, or fallen).
    static const char* BarFill(const BattleUnit& unit);
    // The filled fraction of a unit's bar, within 0 .. 1.
    static float BarFraction(const BattleUnit& unit);

private:
    Result DrawBar(CameraDevice& device, const BattleUnit& unit, float top);

    CharaCache* charas = nullptr;
    const PlaneList* barPlanes = nullptr;
    std::map<std::string, Ref<CharaSet>> sets;
};

} // namespace banneret
