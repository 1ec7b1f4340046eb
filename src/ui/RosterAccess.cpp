/*
 * Gathers the roster and the catalogues behind a window manager's host, and draws what the party,
 * status and hiring windows share: a person's portrait and a skill icon. RosterAccess only copies
 * four pointers out of the host when it is built, so each helper re-checks the pointer it needs
 * and returns null, empty or false when that pointer is missing. DrawPersonFigure and HasFigure
 * build a fresh RosterAccess on every call to resolve the person's sprite, and only then ask the
 * host's character cache.
 */
#include "ui/RosterAccess.h"

#include <algorithm>

#include "game/BattleSettings.h"
#include "game/GameVariables.h"
#include "game/JobRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/SkillRegistry.h"
#include "gfx/CharaCache.h"
#include "ui/WindowManager.h"

namespace banneret {

RosterAccess::RosterAccess(const WindowManager& manager)
    : variables(manager.Host().variables), rules(manager.Host().rules), items(manager.Host().items),
      shop(manager.Host().shop) {}

RosterState* RosterAccess::Roster() const {
    return variables ? &variables->Roster() : nullptr;
}

bool RosterAccess::Person(std::string_view name, Pason& out) const {
    return variables && !name.empty() && variables->Roster().Person(name, out);
}

const PasonDef* RosterAccess::Def(const Pason& person) const {
    return rules ? &rules->pasons.ByName(person.Name()) : nullptr;
}

const JobDef* RosterAccess::Job(const Pason& person) const {
    return rules ? &rules->jobs.ByName(person.JobName()) : nullptr;
}

std::string RosterAccess::Sprite(const Pason& person) const {
    if (!rules)
        return {};
    // The editor works on a copy, so the caller's record is left as it is.
    Pason copy = person;
    return PasonEditor(copy, *rules).TextureOf();
}

std::string RosterAccess::DisplayName(const Pason& person) const {
    const PasonDef* def = Def(person);
    // A definition whose "str" is empty falls back to the record's own name.
    return def && !def->str.empty() ? def->str : person.Name();
}

Result DrawPersonFigure(Canvas& canvas, WindowManager& manager, const Pason& person, const Rect& cell,
                        bool fit) {
    CharaCache* charas = manager.Host().charas;
    const std::string sprite = RosterAccess(manager).Sprite(person);
    if (!charas || sprite.empty())
        return E_FAIL;
    return charas->DrawPortrait(canvas, sprite, cell, fit);
}

bool HasFigure(WindowManager& manager, const Pason& person) {
    CharaCache* charas = manager.Host().charas;
    const std::string sprite = RosterAccess(manager).Sprite(person);
    return charas && !sprite.empty() && charas->Get(sprite);
}

Result DrawSkillIcon(Canvas& canvas, WindowManager& manager, int32_t skillId, int32_t level, int32_t x,
                     int32_t y) {
    const SkillRegistry* skills = manager.Host().skills;
    const SkillDef* skill = skills ? skills->ById(skillId) : nullptr;
    // An unknown skill or a missing icon sheet is not an error: S_FALSE, and nothing is drawn.
    if (!skill)
        return S_FALSE;
    const TextureRegion sheet = manager.Image(skills->IconTexture());
    if (!sheet.texture)
        return S_FALSE;
    const SkillPlane& icon = skill->icon;
    canvas.DrawAt(sheet.texture.Get(), static_cast<float>(x), static_cast<float>(y),
                  Rect::FromXYWH(icon.x, icon.y, icon.w, icon.h));
    // Without the rules the cap is 4; a level of 7 then looks up the mark of level 4, and a level
    // with no mark plane draws only the icon.
    const int32_t highest = manager.Host().rules ? manager.Host().rules->battle.skilllev : 4;
    const auto& marks = skills->LevelPlanes();
    const auto mark = marks.find(std::min(level, highest));
    if (mark != marks.end()) {
        const SkillPlane& m = mark->second;
        // The mark shares the icon's bottom-right corner: a 24x24 icon at x=10 with an 8x8 mark
        // puts the mark at x=26, y+16.
        canvas.DrawAt(sheet.texture.Get(), static_cast<float>(x + icon.w - m.w),
                      static_cast<float>(y + icon.h - m.h), Rect::FromXYWH(m.x, m.y, m.w, m.h));
    }
    return S_OK;
}

Rect SkillIconCell(const WindowManager& manager) {
    const SkillRegistry* skills = manager.Host().skills;
    if (!skills)
        return Rect{};
    // The first skill in the registry's iteration order with a positive size sets the cell; skills
    // with an empty plane are passed over.
    for (const auto& [id, skill] : skills->All())
        if (skill.icon.w > 0 && skill.icon.h > 0)
            return Rect{0, 0, skill.icon.w, skill.icon.h};
    return Rect{};
}

} // namespace banneret
