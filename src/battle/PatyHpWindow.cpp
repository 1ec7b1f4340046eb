/*
 * Keeps and draws the battle's party gauge window. Rows come from AddParty, called for a serial
 * given as the window argument and for new "user" parties before each draw; each added row
 * releases the texture. PrepareRender then sizes the window for the rows, and RenderContents
 * paints the caption, portraits and empty cells into the texture. Draw lays the Pieces, which are
 * gauges, dead marks and stars built from the units' current values, over it every frame. RowRect
 * and CellRect stack rows by the "paty" height and cells by the "hmp" width, and UnitAt and
 * GetHotRect use them for hit tests.
 */
#include "battle/PatyHpWindow.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/BattleUnit.h"
#include "gfx/CharaCache.h"
#include "gfx/CharaSet.h"
#include "gfx/FontTable.h"
#include "gfx/GraphicsDevice.h"
#include "ui/RectMath.h"
#include "ui/WindowDef.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

constexpr const char* TagFont = "wnd_tag";
constexpr int32_t TagX = 8, TagY = 1;
constexpr const char* UserSide = "user";

// A plane of the definition as (x, y, x + |w|, y + |h|); the zero rectangle when missing.
Rect PlaneOf(const WindowDef& def, const char* name) {
    Rect r;
    if (!def.FindPlane(name, r))
        return Rect{};
    // Negative extents are made positive: left 10, right 4, top 20, bottom 8 become (10, 20, 16,
    // 32).
    return Rect{r.left, r.top, r.left + std::abs(r.right - r.left), r.top + std::abs(r.bottom - r.top)};
}

} // namespace

PatyHpWindow::PatyHpWindow(BattleField& f) : field(f) {
    keepRelative = true;
    draggable = false;
    closeNow = false;
    hoverSound = false;
    tuckable = true;
}

PatyHpWindow::Layout PatyHpWindow::ReadLayout(const WindowDef& def) {
    return Layout{PlaneOf(def, "paty"), PlaneOf(def, "image"), PlaneOf(def, "hmp"),
                  PlaneOf(def, "hp"),   PlaneOf(def, "mp"),    PlaneOf(def, "sp")};
}

// Full length 40, value 30 of max 100 gives 12. A max of zero, NaN or infinity gives the full
// length. An infinite value gives full or 0 by sign, NaN gives 0, and values outside 0 .. max are
// clamped.
int32_t PatyHpWindow::GaugeLength(int32_t full, float value, float max) {
    if (full <= 0)
        return 0;
    if (!(max > 0) || !std::isfinite(max))
        return full;
    if (!std::isfinite(value))
        return value > 0 ? full : 0;
    const double length = std::trunc(static_cast<double>(full) * value / max);
    return static_cast<int32_t>(std::clamp(length, 0.0, static_cast<double>(full)));
}

namespace {

// The party serial a window argument carries; nullopt for an argument of another kind.
std::optional<int32_t> SerialOf(const WindowArgument& argument) {
    // Both a 32-bit and a 16-bit integer are read as a serial.
    if (const auto* v = std::get_if<int32_t>(&argument.value))
        return *v;
    if (const auto* s = std::get_if<int16_t>(&argument.value))
        return *s;
    return std::nullopt;
}

} // namespace

bool PatyHpWindow::Command(const WindowArgument& argument) {
    const std::optional<int32_t> found = SerialOf(argument);
    if (!found)
        return false;
    const int32_t serial = *found;
    BattleParty* party = field.Party(serial);
    // False for a serial the field does not know or a party already shown.
    return party && AddParty(*party);
}

bool PatyHpWindow::MatchArgument(const WindowArgument& argument) const {
    const std::optional<int32_t> found = SerialOf(argument);
    if (!found)
        return false;
    const int32_t serial = *found;
    return std::any_of(rows.begin(), rows.end(), [&](const Row& row) { return row.serial == serial; });
}

bool PatyHpWindow::AddParty(BattleParty& party) {
    // The duplicate test reuses MatchArgument on the party's serial. The member list is copied
    // here, which is why a row does not follow later changes of the party.
    if (MatchArgument(WindowArgument(party.Serial())) || party.Members().empty())
        return false;
    rows.push_back(Row{party.Serial(), party.Members()});
    texture.Release(); // one row taller at the next draw
    return true;
}

int32_t PatyHpWindow::TakeNewParties() {
    int32_t added = 0;
    // Only parties whose side name equals "user" are taken; they are added in the order the field
    // lists them.
    for (const auto& [serial, party] : field.Parties())
        if (party->SideName() == UserSide && AddParty(*party))
            ++added;
    return added;
}

bool PatyHpWindow::InitByType(WindowManager& manager) {
    // The manager is kept so that a press can reach the host's camera.
    owner = &manager;
    if (const WindowDef* def = manager.FindDefinition(Type))
        layout = ReadLayout(*def);
    TakeNewParties();
    return BaseWindow::InitByType(manager);
}

Rect PatyHpWindow::RowRect(size_t row) const {
    // Row i is the "paty" plane moved down i heights: with top 30 and height 40, row 2 starts at
    // 110.
    return Moved(layout.paty, 0, static_cast<int32_t>(row) * layout.paty.Height());
}

Rect PatyHpWindow::CellRect(size_t row, size_t member) const {
    const Rect r = RowRect(row);
    // Member j's cell is the "hmp" plane offset by the row's corner plus j cell widths.
    return Moved(layout.hmp, r.left + static_cast<int32_t>(member) * layout.hmp.Width(), r.top);
}

Result PatyHpWindow::PrepareRender(WindowManager& manager) {
    const WindowDef* def = manager.FindDefinition(Type);
    if (!def)
        return E_FAIL;
    layout = ReadLayout(*def);
    w = std::max(1, def->w);
    // The height grows by one "paty" height per row; max keeps both sides at least 1 pixel.
    h = std::max(1, def->h + static_cast<int32_t>(rows.size()) * layout.paty.Height());
    return S_OK;
}

Result PatyHpWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    manager.Fonts().DrawTextAt(TagFont, Caption(manager).c_str(), TagX, TagY, FontTable::DefaultTextColor());
    const PlaneDef cell = manager.SystemPlanes().Find("p_hmp");
    CharaCache* charas = manager.Host().charas;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Rect r = RowRect(i);
        const Row& row = rows[i];
        if (charas && !row.units.empty()) {
            const Ref<CharaSet> sprite = row.units.front()->SpriteName().empty()
                                             ? Ref<CharaSet>()
                                             : charas->Get(row.units.front()->SpriteName());
            if (sprite) {
                // Fitted to the portrait's height (and width), enlarged too when the picture is small.
                const Rect p = Moved(layout.image, r.left, r.top);
                // The portrait is fitted to the height, then capped by the width: a 48 x 48
                // portrait, sprite height 32 and size 40 give min(1.5, 1.2) = 1.2. It is drawn
                // bottom-centred.
                float scale = sprite->Hight() > 0 ? static_cast<float>(p.Height()) / sprite->Hight() : 1.0f;
                if (sprite->Size() > 0)
                    scale = std::min(scale, static_cast<float>(p.Width()) / sprite->Size());
                const CharaFrame& frame = sprite->GetFrame(charas->Actions(), "image", 1.25f, 0);
                CharaSet::DrawFrame(canvas, frame, static_cast<float>((p.left + p.right) / 2),
                                    static_cast<float>(p.bottom), scale);
            }
        }
        // Without the empty cell plane only portraits are painted.
        if (!cell.texture)
            continue;
        for (size_t j = 0; j < row.units.size(); ++j) {
            const Rect c = CellRect(i, j);
            canvas.DrawAt(cell.texture.Get(), static_cast<float>(c.left), static_cast<float>(c.top),
                          Rect::FromXYWH(cell.x, cell.y, cell.w, cell.h));
        }
    }
    return S_OK;
}

std::vector<PatyHpWindow::Piece> PatyHpWindow::Pieces(const WindowManager& manager) const {
    std::vector<Piece> pieces;
    const PlaneList& planes = manager.SystemPlanes();
    const PlaneDef hp = planes.Find("p_hp");
    const PlaneDef ehp = planes.Find("p_ehp");
    const PlaneDef mp = planes.Find("p_mp");
    const PlaneDef star = planes.Find("p_star");
    const PlaneDef dead = planes.Find("dead");
    // The bottom `length` pixels of a gauge region; the gauge empties from the top.
    const auto cut = [](const PlaneDef& p, int32_t fullHeight, int32_t length) {
        return Rect::FromXYWH(p.x, p.y + fullHeight - length, p.w, length);
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = 0; j < rows[i].units.size(); ++j) {
            const BattleUnit& unit = *rows[i].units[j];
            // Cells are moved by the window's position, so pieces are in screen pixels.
            const Rect c = Moved(CellRect(i, j), x, y);
            // A member with no hit points gets only the dead mark, with no gauges and no star.
            if (unit.Current().hp <= 0) {
                pieces.push_back(
                    Piece{"dead", Rect::FromXYWH(dead.x, dead.y, dead.w, dead.h), c.left, c.top});
                continue;
            }
            // The cut keeps the bottom of the gauge: with hp.h 40 and length 12, the source starts
            // 28 pixels down and is drawn 28 pixels down, so the gauge empties from the top.
            const int32_t a = GaugeLength(hp.h, unit.Current().hp, unit.Max().hp);
            const bool low = unit.Current().hp <= unit.EscapeHp();
            pieces.push_back(Piece{low ? "p_ehp" : "p_hp", cut(low ? ehp : hp, hp.h, a),
                                   c.left + layout.hp.left, c.top + layout.hp.top + hp.h - a});
            const int32_t b = GaugeLength(mp.h, unit.Current().mp, unit.Max().mp);
            pieces.push_back(
                Piece{"p_mp", cut(mp, mp.h, b), c.left + layout.mp.left, c.top + layout.mp.top + mp.h - b});
            // The star is added only while the unit's attack still has skills left.
            if (unit.Attack().SkillsLeft(unit))
                pieces.push_back(Piece{"p_star", Rect::FromXYWH(star.x, star.y, star.w, star.h),
                                       c.left + layout.sp.left, c.top + layout.sp.top});
        }
    }
    return pieces;
}

Result PatyHpWindow::Draw(Canvas& canvas, WindowManager& manager) {
    TakeNewParties();
    // Gauges are skipped when the base draw fails, the window is hidden or it has no texture; that
    // result is returned as is.
    if (Result r = BaseWindow::Draw(canvas, manager); Failed(r) || hidden || texture.Empty())
        return r;
    const PlaneList& planes = manager.SystemPlanes();
    for (const Piece& piece : Pieces(manager)) {
        const PlaneDef plane = planes.Find(piece.plane);
        // A zero-length gauge cut yields an empty source and is not drawn.
        if (plane.texture && !piece.src.IsEmpty())
            canvas.DrawAt(plane.texture.Get(), static_cast<float>(piece.x), static_cast<float>(piece.y),
                          piece.src);
    }
    return S_OK;
}

BattleUnit* PatyHpWindow::UnitAt(int32_t localX, int32_t localY) const {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Rect r = RowRect(i);
        if (!Inside(r, localX, localY) || rows[i].units.empty())
            continue;
        // The portrait is tested before the cells and stands for the row's first member.
        if (Inside(Moved(layout.image, r.left, r.top), localX, localY))
            return rows[i].units.front().Get();
        for (size_t j = 0; j < rows[i].units.size(); ++j)
            if (Inside(CellRect(i, j), localX, localY))
                return rows[i].units[j].Get();
    }
    return nullptr;
}

bool PatyHpWindow::OnLeftPress(int32_t localX, int32_t localY) {
    if (BattleUnit* unit = UnitAt(localX, localY)) {
        field.Select(unit);
        if (GraphicsDevice* camera = owner ? owner->Host().camera : nullptr) {
            const glm::vec3 at = unit->FocusPoint();
            camera->SetTarget(at.x, at.y, at.z);
        }
    }
    // A press is always taken, even when it is not on a unit.
    return true;
}

// Only member cells are hot; elsewhere, portraits included, the result is the zero rectangle.
Rect PatyHpWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].units.size(); ++j)
            if (Inside(CellRect(i, j), localX, localY))
                return CellRect(i, j);
    return Rect{};
}

} // namespace banneret
