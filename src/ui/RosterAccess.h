#pragma once
// What the party, status and hiring windows share: the roster and the catalogues behind the window
// manager's host, the figure of a person in a cell, and the icon of a skill.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "game/RosterState.h"
#include "gfx/Canvas.h"

namespace banneret {

class GameVariables;
class WindowManager;
struct PasonDef;
struct JobDef;

// The roster and catalogues of a manager's host; Ready() when all of them are there.
struct RosterAccess {
    explicit RosterAccess(const WindowManager& manager);

    bool Ready() const { return variables && rules && items && shop; }
    // Only when Ready().
    RosterCatalogue Catalogue() const { return RosterCatalogue{*rules, *items, *shop}; }
    RosterState* Roster() const;
    // The owned person of that name; false when none (or no roster).
    bool Person(std::string_view name, Pason& out) const;
    // The definitions of a person record (defaults for unknown names); null without the rules.
    const PasonDef* Def(const Pason& person) const;
    const JobDef* Job(const Pason& person) const;
    // The character set a person is drawn with; empty without the rules.
    std::string Sprite(const Pason& person) const;
    // The display name of a person (its definition's "str", else its name).
    std::string DisplayName(const Pason& person) const;

    GameVariables* variables = nullptr;
    const PasonRules* rules = nullptr;
    const ItemRegistry* items = nullptr;
    const Shop* shop = nullptr;
};

// Draws a person's portrait standing on the bottom middle of `cell` (fitted into it when `fit`);
// E_FAIL when the person's character set cannot be had.
Result DrawPersonFigure(Canvas& canvas, WindowManager& manager, const Pason& person, const Rect& cell,
                        bool fit);
// Whether the person's character set can be had (a person without one cannot be dragged).
bool HasFigure(WindowManager& manager, const Pason& person);
// Draws the icon of a skill at (x, y): its plane of the skill icon texture, then the mark of its
// level (capped at the highest skill level) in the bottom-right corner. Nothing for an unknown skill.
Result DrawSkillIcon(Canvas& canvas, WindowManager& manager, int32_t skillId, int32_t level, int32_t x,
                     int32_t y);
// The size of one skill icon cell (the first skill's plane); 0 x 0 without skills.
Rect SkillIconCell(const WindowManager& manager);

} // namespace banneret
