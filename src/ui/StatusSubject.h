#pragma once
// What the status windows show of a live unit (a battle unit): its person record, its parameters now
// and at most, the bonus its leader gives, where the camera looks at it, and its figure as it moves.
// A status window given a counted object that is also a StatusSubject shows it in place of a roster
// person.
#include "core/Math.h"
#include "core/Result.h"
#include "game/Pason.h"
#include "game/StatBlock.h"
#include "gfx/Canvas.h"

namespace banneret {

class CharaCache;

class StatusSubject {
public:
    // The person as the unit carries it (level, equipment and skills as they are in this battle).
    virtual const Pason& StatusPerson() const = 0;
    virtual StatBlock StatusCurrent() const = 0;
    virtual StatBlock StatusMax() const = 0;
    // What the unit's leader adds to its parameters (nothing for a leader or a unit without one).
    virtual StatBlock StatusLeaderBonus() const = 0;
    virtual glm::vec3 StatusFocusPoint() const = 0;
    // The unit's current sprite frame standing on the bottom middle of `cell` (screen pixels).
    virtual Result DrawStatusFigure(Canvas& canvas, CharaCache& charas, const Rect& cell) const = 0;

protected:
    ~StatusSubject() = default;
};

} // namespace banneret
