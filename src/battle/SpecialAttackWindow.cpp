/*
 * Lists the focus unit's active skills and lets a press start one. CurrentRows reads each skill's
 * level, cost and usability from the live unit. Layout stores that as `rows`, along with the focus
 * in `unit` and the window size; Render then builds the texture through RenderContents. On every
 * Draw, Stale compares the live rows and focus with the stored ones and renders again when they
 * differ. RowRect and RowAt map window-local points to rows for presses, hover help and the hot
 * rectangle. Presses check again against the live rows before starting a skill.
 */
#include "battle/SpecialAttackWindow.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleField.h"
#include "battle/BattleUnit.h"
#include "core/Number.h"
#include "game/SkillRegistry.h"
#include "gfx/FontTable.h"
#include "ui/GameWindowManager.h"
#include "ui/RectMath.h"
#include "ui/RosterAccess.h"
#include "ui/WindowDef.h"

namespace banneret {

namespace {

constexpr const char* TagFont = "wnd_tag";
constexpr int32_t TagY = 1;
constexpr int32_t BottomMargin = 8;
// Sixty percent opaque dark grey, tinting the "white" plane when no "break" plane is defined.
constexpr Color4 Veil{0.1f, 0.1f, 0.1f, 0.6f}; // over a greyed row without a "break" plane

// Keeps left and top and takes absolute sizes, so a plane written with reversed corners still has
// a positive size: {10,5,2,1} becomes {10,5,18,9}.
Rect Normalised(const Rect& r) {
    return Rect{r.left, r.top, r.left + std::abs(r.right - r.left), r.top + std::abs(r.bottom - r.top)};
}

} // namespace

// Starts hidden; only a successful layout and render show it.
SpecialAttackWindow::SpecialAttackWindow(BattleField& f) : field(f) {
    closeNow = false;
    draggable = false;
    tuckable = true;
    keepRelative = true;
    hidden = true;
}

bool SpecialAttackWindow::InitByType(WindowManager& manager) {
    owner = &manager;
    return BaseWindow::InitByType(manager);
}

// A row is usable only when the unit is alive, the level is above 0, and the cost is non-negative
// and no more than current mp, and the skill has not been used. A cost of 12 against 10 mp
// therefore greys the row.
std::vector<SpecialAttackWindow::Row> SpecialAttackWindow::CurrentRows() const {
    std::vector<Row> out;
    const BattleUnit* focus = field.Focus();
    if (!focus)
        return out;
    const AttackController& attack = focus->Attack();
    for (const auto& [id, entry] : focus->Skills().Entries(SkillSet::Active)) {
        Row row{id, entry.level, attack.SkillCost(*focus, field, id), false};
        row.usable = focus->Alive() && entry.level > 0 && row.cost >= 0 && row.cost <= focus->Current().mp &&
                     !attack.SkillUsed(id);
        out.push_back(row);
    }
    return out;
}

// The four-iterator std::equal also reports a difference in row count, so a skill gained or lost
// makes the window stale. Costs are compared exactly, so any cost change re-renders.
bool SpecialAttackWindow::Stale() const {
    if (field.Focus() != unit.Get())
        return true;
    const std::vector<Row> now = CurrentRows();
    return !std::equal(now.begin(), now.end(), rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.skill == b.skill && a.level == b.level && a.usable == b.usable && a.cost == b.cost;
    });
}

Result SpecialAttackWindow::Draw(Canvas& canvas, WindowManager& manager) {
    // The window is unhidden before rendering, but Layout hides it again first. So S_FALSE (no
    // focus or no rows) leaves it hidden and skips the base draw. Once the stored rows are also
    // empty, Stale stays false, and the window does not lay itself out again every frame.
    if (Stale()) {
        hidden = false;
        texture.Release();
        if (Result r = Render(canvas.Device(), manager); Failed(r) || r == S_FALSE)
            return r;
    }
    return BaseWindow::Draw(canvas, manager);
}

// Any early return leaves `rows` empty and the window hidden, because both are reset first.
Result SpecialAttackWindow::Layout(WindowManager& manager) {
    rows.clear();
    hidden = true;
    const WindowDef* def = manager.FindDefinition(Type);
    if (!def)
        return E_FAIL;
    offsetY = -static_cast<float>(def->h);
    unit = Ref<BattleUnit>(field.Focus());
    if (!unit)
        return S_FALSE;
    Rect image, name;
    if (!def->FindPlane("image", image) || !def->FindPlane("name", name))
        return E_FAIL;
    imageRect = Normalised(image);
    nameRect = Normalised(name);
    rows = CurrentRows();
    if (rows.empty())
        return S_FALSE;
    w = std::max(1, def->w);
    // One icon height per row, below the plane's top offset, plus a margin: 3 rows of 32 at top 20
    // give 3*32+20+8 = 124.
    h = static_cast<int32_t>(rows.size()) * imageRect.Height() + imageRect.top + BottomMargin;
    PlaceRelative(manager, relX, relY);
    hidden = false;
    return S_OK;
}

Result SpecialAttackWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    // Any result but S_OK, including S_FALSE, stops before a texture is made.
    if (Result r = Layout(manager); r != S_OK)
        return r;
    // Hidden while the base render runs, and shown again only when it succeeds.
    hidden = true; // until the texture is made
    if (Result r = BaseWindow::Render(device, manager); Failed(r))
        return r;
    hidden = false;
    return S_OK;
}

Result SpecialAttackWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    FontTable& fonts = manager.Fonts();
    const uint32_t colour = FontTable::DefaultTextColor();
    // The caption starts at the right edge of the icon column.
    fonts.DrawTextAt(TagFont, Caption(manager).c_str(), imageRect.right, TagY, colour);
    const SkillRegistry* skills = manager.Host().skills;
    const PlaneDef veil = manager.SystemPlanes().Find("break");
    const PlaneDef white = manager.SystemPlanes().Find("white");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const int32_t dy = static_cast<int32_t>(i) * imageRect.Height();
        if (Result r =
                DrawSkillIcon(canvas, manager, row.skill, row.level, imageRect.left, imageRect.top + dy);
            Failed(r))
            return r;
        const SkillDef* skill = skills ? skills->ById(row.skill) : nullptr;
        // A skill missing from the registry fails the whole render, leaving later rows undrawn.
        if (!skill)
            return E_FAIL;
        const Rect text = Moved(nameRect, 0, dy);
        // The display string is preferred, with the skill's name when it is empty.
        fonts.DrawText("default", skill->str.empty() ? skill->name : skill->str, text,
                       TextFormat::Left | TextFormat::VCenter, colour);
        // A negative cost shows no number; other costs round up, so 4.2 shows as 5.
        if (row.cost >= 0)
            fonts.DrawText("default", FormatNumber(std::ceil(row.cost)), text,
                           TextFormat::Right | TextFormat::VCenter, colour);
        if (row.usable)
            continue;
        // The cover spans from the icon's left edge to the name area's right edge for this row.
        const Rect cover = RowRect(static_cast<int32_t>(i));
        if (veil.texture) {
            canvas.DrawStretched(veil.texture.Get(), Rect::FromXYWH(veil.x, veil.y, veil.w, veil.h), cover);
        } else if (white.texture) {
            // The previous colour is restored so the tint does not carry into later drawing.
            const Color4 before = canvas.SetColor(Veil);
            canvas.DrawStretched(white.texture.Get(), Rect::FromXYWH(white.x, white.y, white.w, white.h),
                                 cover);
            canvas.SetColor(before);
        }
    }
    return S_OK;
}

// Row 2 with an image top of 20 and height 32 spans 84 to 116 vertically.
Rect SpecialAttackWindow::RowRect(int32_t i) const {
    return Rect{imageRect.left, imageRect.top + i * imageRect.Height(), nameRect.right,
                imageRect.top + (i + 1) * imageRect.Height()};
}

// Rows do not overlap, so the first hit is the only one.
int32_t SpecialAttackWindow::RowAt(int32_t localX, int32_t localY) const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (Inside(RowRect(static_cast<int32_t>(i)), localX, localY))
            return static_cast<int32_t>(i);
    return -1;
}

// Every press is reported as handled, so it never passes through to what lies behind.
bool SpecialAttackWindow::OnLeftPress(int32_t localX, int32_t localY) {
    const int32_t i = RowAt(localX, localY);
    if (!unit || i < 0 || hidden)
        return true; // the press stays with the window
    // The row as it stands now: a skill used since the last rendering is refused here too.
    const std::vector<Row> now = CurrentRows();
    // Refused if the focus changed or the row under the press now holds a different skill than the
    // one drawn.
    if (unit.Get() != field.Focus() || static_cast<size_t>(i) >= now.size() ||
        now[static_cast<size_t>(i)].skill != rows[static_cast<size_t>(i)].skill)
        return true;
    const Row& row = now[static_cast<size_t>(i)];
    const SkillRegistry* skills = field.Tables().skills;
    // Skill ids of 0 or below are refused along with unusable rows.
    if (row.skill <= 0 || !row.usable || !skills)
        return true;
    if (!unit->Attack().StartSkill(*unit, field, skills->NameOf(row.skill)))
        return true;
    // Releasing the texture makes the next render draw the row greyed, even before Stale would
    // notice.
    texture.Release(); // the row greys at the next draw
    if (owner)
        owner->PlaySound("click");
    return true;
}

// Hover uses the stored rows, so the help shown matches what is drawn. Only a GameWindowManager
// owner shows it, and the row rectangle is moved to screen coordinates.
bool SpecialAttackWindow::OnMouseMove(int32_t localX, int32_t localY) {
    const int32_t i = RowAt(localX, localY);
    if (!unit || i < 0 || hidden)
        return false;
    if (auto* game = dynamic_cast<GameWindowManager*>(owner))
        game->ShowSkillHelp(rows[static_cast<size_t>(i)].skill, Moved(RowRect(i), x, y));
    return true;
}

// An empty rectangle off the rows; otherwise the full row under the point.
Rect SpecialAttackWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    const int32_t i = RowAt(localX, localY);
    return i < 0 ? Rect{} : RowRect(i);
}

} // namespace banneret
