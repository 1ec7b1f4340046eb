/*
 * Shows the status of either a roster person named by text or a live unit given as a counted
 * StatusSubject. UnitStatusWindow holds the shown person as personName, or as unit plus subject.
 * It takes parameters from the subject or computes them from the person and the item registry. It
 * redraws its cached texture only when values remembered at the last render differ, at most once
 * per RefreshInterval. MiniStatusWindow draws the name, level, HP and MP. StatusWindow adds job,
 * news marker, six parameter rows, equipment rows and skill icons, plus hover help, clicks and
 * camera focus. Wheel events swap between the two kinds through HandOver, and ShowUnitStatus
 * reuses an open window for a unit before opening a full one.
 */
#include "ui/StatusWindow.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/AbilitySet.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/JobDef.h"
#include "game/PasonDef.h"
#include "game/SkillRegistry.h"
#include "gfx/CharaCache.h"
#include "gfx/FontTable.h"
#include "gfx/GraphicsDevice.h"
#include "ui/GameWindowManager.h"
#include "ui/OpenWindow.h"
#include "ui/RectMath.h"
#include "ui/RosterAccess.h"

namespace banneret {

namespace {

constexpr const char* TagFont = "wnd_tag";
constexpr const char* Tag = "Status";
// The index order 0, 1, 2 matches SlotKey's mapping to wep, body and acs.
constexpr const char* RowNames[3] = {"WEP", "BODY", "ACS"};
// Each entry is at once a plane name, the tag text and a ParameterByName key.
constexpr const char* ParameterRows[6] = {"HitPoint", "MagicPoint", "Attack", "Defence", "Magic", "Speed"};

std::string Number(float v) {
    char text[32];
    // Rounds to a whole number: 12.6 prints as "13".
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(v));
    return text;
}

uint32_t SlotKey(const Pason& p, int32_t slot) {
    // Any slot other than 0 or 1 gives the accessory.
    return slot == 0 ? p.wep : slot == 1 ? p.body : p.acs;
}

} // namespace

// --- UnitStatusWindow -------------------------------------------------------------------------------

bool UnitStatusWindow::Command(const WindowArgument& argument) {
    // An object argument must implement StatusSubject; otherwise it is rejected and the shown
    // person is left unchanged. The `locked` flag does not block this path.
    if (const auto* object = std::get_if<Ref<RefCounted>>(&argument.value)) {
        const auto* shown = dynamic_cast<const StatusSubject*>(object->Get());
        if (!shown)
            return false;
        // `unit` keeps a counted reference to the same object that `subject` points into.
        unit = *object;
        subject = shown;
        personName = shown->StatusPerson().Name();
        texture.Release();
        return true;
    }
    const std::string* text = argument.Text();
    if (!text || locked)
        return false;
    // With a manager, the name must resolve in the roster. Without one, any text is accepted as it
    // is.
    if (owner) {
        Pason found;
        if (!RosterAccess(*owner).Person(*text, found))
            return false;
    }
    personName = *text;
    // Switching to a roster name drops the live unit, so later renders read the roster.
    unit = nullptr;
    subject = nullptr;
    texture.Release();
    return true;
}

bool UnitStatusWindow::MatchArgument(const WindowArgument& argument) const {
    // An object argument matches only while a subject is shown, and only the same object.
    if (const auto* object = std::get_if<Ref<RefCounted>>(&argument.value))
        return subject && object->Get() == unit.Get();
    const std::string* text = argument.Text();
    return text && !personName.empty() &&
           std::strncmp(text->c_str(), personName.c_str(), Pason::NameSize) == 0;
}

bool UnitStatusWindow::InitByType(WindowManager& manager) {
    owner = &manager;
    return BaseWindow::InitByType(manager);
}

bool UnitStatusWindow::Current(Pason& out) const {
    if (subject) {
        out = subject->StatusPerson();
        return true;
    }
    // Fails without a manager or when the name is not in the roster; callers then draw nothing.
    return owner && RosterAccess(*owner).Person(personName, out);
}

StatBlock UnitStatusWindow::MaxParameters(const Pason& person) const {
    // Without a subject the maximum equals the computed current values, so a roster person shows
    // the same number on both sides of "/".
    return subject ? subject->StatusMax() : Parameters(person);
}

StatBlock UnitStatusWindow::Parameters(const Pason& person) const {
    if (subject)
        return subject->StatusCurrent();
    const ItemRegistry* items = owner ? owner->Host().items : nullptr;
    // Without an item registry, the stored base parameters are shown unchanged.
    if (!items)
        return person.param;
    // Outside battle a person has no leader; its own abilities come with the battle.
    return AbilitySet::BattleParameters(person, AbilitySet{}, 0.0f, nullptr, 1.0f, *items);
}

float UnitStatusWindow::ParameterByName(const StatBlock& block, const std::string& name) {
    // HP and MP accept two spellings. Any unknown name gives 0.
    if (name == "Hp" || name == "HitPoint")
        return block.hp;
    if (name == "Mp" || name == "MagicPoint")
        return block.mp;
    if (name == "Attack")
        return block.atc;
    if (name == "Defence")
        return block.def;
    if (name == "Magic")
        return block.mag;
    if (name == "Speed")
        return block.spd;
    if (name == "Move")
        return block.mov;
    return 0.0f;
}

bool UnitStatusWindow::NeedsRefresh(const WindowManager& manager) const {
    if (subject) {
        // For a unit, unchanged current and maximum parameters and an unchanged level mean no
        // redraw.
        if (subject->StatusCurrent() == shownCurrent && subject->StatusMax() == shownMax &&
            subject->StatusPerson().level == shownLevel)
            return false;
    } else {
        const GameVariables* vars = manager.Host().variables;
        // For a roster person, a redraw is considered only when the game variables' change count
        // has moved since the last render.
        if (personName.empty() || !vars || vars->ChangeCount() == shownChangeCount)
            return false;
    }
    // Even when something changed, redraws are throttled to one per RefreshInterval since the last
    // render.
    const double now = manager.Host().now ? manager.Host().now() : 0.0;
    return now - renderedAt > RefreshInterval;
}

void UnitStatusWindow::RememberRendering(WindowManager& manager) {
    // Called from RenderContents once the person is found, so the remembered values are exactly
    // what was drawn.
    renderedAt = manager.Host().now ? manager.Host().now() : 0.0;
    if (subject) {
        shownCurrent = subject->StatusCurrent();
        shownMax = subject->StatusMax();
        shownLevel = subject->StatusPerson().level;
    }
    if (const GameVariables* vars = manager.Host().variables)
        shownChangeCount = vars->ChangeCount();
}

Result UnitStatusWindow::Draw(Canvas& canvas, WindowManager& manager) {
    owner = &manager;
    if (NeedsRefresh(manager))
        texture.Release();
    const Result r = BaseWindow::Draw(canvas, manager);
    CharaCache* charas = manager.Host().charas;
    // The unit's figure is drawn directly onto the canvas every frame, not into the cached
    // texture, so it follows the unit's animation. It is skipped when hidden, when the draw
    // failed, with nothing rendered, without a subject, without a chara cache or without an image
    // plane.
    if (Failed(r) || hidden || texture.Empty() || !subject || !charas || imageRect.IsEmpty())
        return r;
    // The image plane is window-local; offsetting by the window's x and y gives screen pixels.
    subject->DrawStatusFigure(canvas, *charas, Moved(imageRect, x, y)); // a unit without a sprite shows none
    return r;
}

bool UnitStatusWindow::HandOver(WindowManager& manager, BaseWindow& other) {
    // `keep` holds a counted reference to `other` for the duration of the hand-over.
    Ref<BaseWindow> keep(&other);
    const WindowArgument shown = subject ? WindowArgument(unit) : WindowArgument(personName);
    // The new window gets the same unit or name. If either step fails, nothing is added and this
    // window stays open.
    if (!other.InitByType(manager) || !other.Command(shown))
        return false;
    float fx = 0, fy = 0;
    CurrentRelativePosition(manager, fx, fy);
    // The new window takes this one's relative position, so the swap appears in place.
    other.PlaceRelative(manager, fx, fy);
    manager.AddWindow(&other);
    RequestClose(manager);
    return true;
}

Rect UnitStatusWindow::Plane(const WindowDef& def, const char* name) const {
    Rect r;
    // A plane missing from the definition leaves the default Rect, which callers treat as absent
    // by testing IsEmpty.
    def.FindPlane(name, r);
    return r;
}

const WindowDef* UnitStatusWindow::BeginContents(WindowManager& manager) {
    owner = &manager;
    // The definition's caption, else "Status" for both sizes.
    const std::string caption = Caption(manager);
    manager.Fonts().DrawTextAt(TagFont, caption == TypeName() ? Tag : caption.c_str(), 8, 1,
                               FontTable::DefaultTextColor());
    const WindowDef* def = manager.FindDefinition(TypeName());
    // The image plane is refreshed on every render, so Draw places the live figure with the
    // current layout.
    if (def)
        imageRect = Plane(*def, "image");
    return def;
}

// --- MiniStatusWindow -------------------------------------------------------------------------------

Result MiniStatusWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    const WindowDef* def = BeginContents(manager);
    Pason person;
    if (!def || !Current(person))
        return def ? S_OK : E_FAIL;
    RememberRendering(manager);
    RosterAccess roster(manager);
    FontTable& fonts = manager.Fonts();
    const uint32_t colour = FontTable::DefaultTextColor();
    // Only roster persons get their figure baked into the texture; units draw theirs live in Draw.
    if (!imageRect.IsEmpty() && !subject)
        DrawPersonFigure(canvas, manager, person, imageRect, true);
    fonts.DrawText("default", roster.DisplayName(person), Plane(*def, "name"), TextFormat::Center, colour);
    const Rect level = Plane(*def, "Level");
    // The "Level" plane is an origin: the "tag" and "value" planes are offsets from its top-left
    // corner.
    fonts.DrawText("tag", "Level", Moved(Plane(*def, "tag"), level.left, level.top), TextFormat::Center,
                   colour);
    fonts.DrawText("default", std::to_string(person.level),
                   Moved(Plane(*def, "value"), level.left, level.top), TextFormat::Center, colour);
    const StatBlock now = Parameters(person);
    const StatBlock most = MaxParameters(person);
    const std::pair<const char*, const char*> rows[2] = {{"HitPoint", "HP"}, {"MagicPoint", "MP"}};
    for (const auto& [plane, label] : rows) {
        // Each HP/MP plane is likewise an origin for its sub-planes. A row whose plane is missing
        // is skipped.
        const Rect origin = Plane(*def, plane);
        if (origin.IsEmpty())
            continue;
        auto part = [&](const char* name) { return Moved(Plane(*def, name), origin.left, origin.top); };
        fonts.DrawText("tag", label, part("tag"), TextFormat::Center, colour);
        fonts.DrawText("num", "/", part("slash"), TextFormat::Center | TextFormat::VCenter, colour);
        fonts.DrawText("num", Number(ParameterByName(now, plane)), part("now"),
                       TextFormat::Right | TextFormat::VCenter, colour);
        fonts.DrawText("num", Number(ParameterByName(most, plane)), part("src"), TextFormat::VCenter, colour);
    }
    return S_OK;
}

bool MiniStatusWindow::OnMouse(WindowManager& manager, InputState& input) {
    owner = &manager;
    // A backward wheel turn, while closeNow is set, swaps this window for the full StatusWindow.
    if (!hidden && input.kind == InputKind::WheelBackward && closeNow) {
        Ref<StatusWindow> full = MakeRef<StatusWindow>();
        HandOver(manager, *full);
        return true;
    }
    return UnitStatusWindow::OnMouse(manager, input);
}

// --- StatusWindow -----------------------------------------------------------------------------------

std::vector<Rect> StatusWindow::LayoutIcons(const Rect& area, const Rect& cell, int32_t count) {
    std::vector<Rect> out;
    // No cells are laid out for a zero count or a cell without width.
    if (count <= 0 || cell.Width() <= 0)
        return out;
    double step = cell.Width();
    // Icons are squeezed to overlap only when they do not fit side by side. With area width 100,
    // cell width 30 and 5 icons, the step is (100-30)/4 = 17.5. The offsets are then 0, 17, 35, 52
    // and 70, and the last icon ends at the area's right edge.
    if (count > 1 && area.Width() < count * cell.Width())
        step = static_cast<double>(area.Width() - cell.Width()) / (count - 1);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = area.left + static_cast<int32_t>(std::trunc(i * step));
        Rect r = Rect::FromXYWH(left, area.top, cell.Width(), cell.Height());
        // Each cell is also clipped to the area, so a tall cell never spills below it.
        r.right = std::min(r.right, area.right);
        r.bottom = std::min(r.bottom, area.bottom);
        out.push_back(r);
    }
    return out;
}

void StatusWindow::DrawParameterRow(Canvas&, WindowManager& manager, const WindowDef& def,
                                    const Pason& person, const std::string& name) {
    const Rect origin = Plane(def, name.c_str());
    if (origin.IsEmpty())
        return;
    FontTable& fonts = manager.Fonts();
    const uint32_t colour = FontTable::DefaultTextColor();
    auto part = [&](const char* p) { return Moved(Plane(def, p), origin.left, origin.top); };
    fonts.DrawText("tag", name, part("tag"), TextFormat::Center, colour);
    fonts.DrawText("num", "/", part("slash"), TextFormat::Center | TextFormat::VCenter, colour);
    fonts.DrawText("min_num", "+", part("plus"), TextFormat::Center | TextFormat::VCenter, colour);
    // Current (battle) value on the left of "/", base parameter from the person record on the
    // right.
    fonts.DrawText("num", Number(ParameterByName(Parameters(person), name)), part("now"),
                   TextFormat::Right | TextFormat::VCenter, colour);
    fonts.DrawText("num", Number(ParameterByName(person.param, name)), part("src"), TextFormat::VCenter,
                   colour);
    // The leader bonus is 0 for a roster person.
    const float leader = subject ? ParameterByName(subject->StatusLeaderBonus(), name) : 0.0f;
    fonts.DrawText("min_num", Number(leader), part("leader"), TextFormat::VCenter, colour);
}

Result StatusWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    const WindowDef* def = BeginContents(manager);
    // Icons are cleared first, so after a failed lookup there are no icon hot spots or icon help.
    icons.clear();
    Pason person;
    if (!def || !Current(person))
        return def ? S_OK : E_FAIL;
    RememberRendering(manager);
    RosterAccess roster(manager);
    FontTable& fonts = manager.Fonts();
    const uint32_t colour = FontTable::DefaultTextColor();
    // The layout is read again on every render, so hot rectangles match the definition in use.
    ReadLayout(*def);
    if (!imageRect.IsEmpty() && !subject)
        DrawPersonFigure(canvas, manager, person, imageRect, true);
    fonts.DrawDefault(roster.DisplayName(person).c_str(), nameRect, TextFormat::Center, colour);
    const JobDef* job = roster.Job(person);
    // Uses the job definition's text, falling back to the person's own job name.
    fonts.DrawDefault(job && !job->str.empty() ? job->str.c_str() : person.JobName().c_str(), jobRect,
                      TextFormat::Center, colour);
    const PasonDef* pdef = roster.Def(person);
    const PlaneDef mark = manager.SystemPlanes().Find("chnew");
    if (pdef && !pdef->news.empty()) {
        if (!mark.Empty())
            canvas.DrawAt(mark.texture.Get(), static_cast<float>(newsRect.left),
                          static_cast<float>(newsRect.top), Rect::FromXYWH(mark.x, mark.y, mark.w, mark.h));
    } else {
        // Without news the marker's rectangle is cleared, so hover and click no longer treat it as
        // a target.
        newsRect = Rect{};
    }
    const Rect level = Plane(*def, "Level");
    fonts.DrawText("tag", "Level", Moved(Plane(*def, "tag"), level.left, level.top), TextFormat::Center,
                   colour);
    fonts.DrawText("num", std::to_string(person.level), Moved(Plane(*def, "value"), level.left, level.top),
                   TextFormat::Center | TextFormat::VCenter, colour);
    for (const char* parameter : ParameterRows)
        DrawParameterRow(canvas, manager, *def, person, parameter);

    const ItemRegistry* items = manager.Host().items;
    for (int32_t slot = 0; slot < 3; ++slot) {
        const Rect origin = Plane(*def, RowNames[slot]);
        if (origin.IsEmpty())
            continue;
        const Rect item = Moved(Plane(*def, "item"), origin.left, origin.top);
        fonts.DrawDefault(RowNames[slot], Moved(Plane(*def, "itemtag"), origin.left, origin.top),
                          TextFormat::Center, colour);
        // Without an item registry, the equipment names are drawn empty.
        const std::string itemName =
            items ? items->ById(ItemKeyId(SlotKey(person, slot))).str : std::string();
        fonts.DrawDefault(itemName.c_str(), item, TextFormat::Center, colour);
    }

    // Skills: the person's own, then those its equipment grants.
    const SkillRegistry* skills = manager.Host().skills;
    if (skills) {
        for (int32_t i = 0; i < person.SkillCount(); ++i)
            if (const int32_t id = skills->IdOf(person.SkillName(i)); id > 0)
                icons.push_back(SkillIcon{id, person.skills[i].level, Rect{}});
        if (items)
            for (int32_t slot = 0; slot < 3; ++slot)
                for (const ItemSkill& s : items->ById(ItemKeyId(SlotKey(person, slot))).skills)
                    if (const int32_t id = skills->IdOf(s.name); id > 0)
                        icons.push_back(SkillIcon{id, s.level, Rect{}});
    }
    const std::vector<Rect> cells =
        LayoutIcons(skillArea, SkillIconCell(manager), static_cast<int32_t>(icons.size()));
    for (size_t i = 0; i < icons.size() && i < cells.size(); ++i)
        icons[i].rect = cells[i];
    // Drawn last to first, so where squeezed cells overlap, earlier icons paint over later ones.
    for (size_t i = icons.size(); i-- > 0;)
        DrawSkillIcon(canvas, manager, icons[i].id, icons[i].level, icons[i].rect.left, icons[i].rect.top);
    return S_OK;
}

void StatusWindow::ReadLayout(const WindowDef& def) {
    nameRect = Plane(def, "name");
    jobRect = Plane(def, "job");
    newsRect = Plane(def, "news");
    skillArea = Plane(def, "skillarea");
    for (int32_t slot = 0; slot < 3; ++slot) {
        const Rect origin = Plane(def, RowNames[slot]);
        rowRects[slot] = Rect{};
        if (origin.IsEmpty())
            continue;
        const Rect item = Moved(Plane(def, "item"), origin.left, origin.top);
        // The row's hover area is the union of its origin plane and its offset item plane, so it
        // covers both the label and the item name.
        rowRects[slot] = Rect{origin.left, origin.top, std::max(origin.right, item.right),
                              std::max(origin.bottom, item.bottom)};
    }
}

bool StatusWindow::InitByType(WindowManager& manager) {
    // The layout is read before the first render so hot rectangles exist at once; the base then
    // records the manager.
    if (const WindowDef* def = manager.FindDefinition(TypeName()))
        ReadLayout(*def);
    return UnitStatusWindow::InitByType(manager);
}

int32_t StatusWindow::EquipmentRowAt(int32_t localX, int32_t localY) const {
    for (int32_t slot = 0; slot < 3; ++slot)
        if (Inside(rowRects[slot], localX, localY))
            return slot;
    return -1;
}

Rect StatusWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    // Precedence when rectangles overlap: news, name, job, the equipment rows, then skill icons
    // from the last render.
    for (const Rect* r : {&newsRect, &nameRect, &jobRect, &rowRects[0], &rowRects[1], &rowRects[2]})
        if (Inside(*r, localX, localY))
            return *r;
    for (const SkillIcon& icon : icons)
        if (Inside(icon.rect, localX, localY))
            return icon.rect;
    return Rect{};
}

bool StatusWindow::OnMouseMove(int32_t localX, int32_t localY) {
    auto* games = dynamic_cast<GameWindowManager*>(owner);
    Pason person;
    if (!games || !Current(person))
        return false;
    RosterAccess roster(*games);
    const Rect hot = GetHotRect(*games, localX, localY);
    // Help is anchored in screen coordinates, the hot rectangle offset by the window's position.
    const Rect anchor = Moved(hot, x, y);
    // Returns true for any hot point, even when the matching help has nothing to show.
    if (hot.IsEmpty())
        return false;
    if (Inside(nameRect, localX, localY)) {
        if (const PasonDef* def = roster.Def(person))
            games->ShowHelpText(def->help, &def->str, anchor);
    } else if (Inside(jobRect, localX, localY)) {
        if (const JobDef* job = roster.Job(person))
            games->ShowHelpText(job->help, &job->str, anchor);
    } else if (int32_t slot = EquipmentRowAt(localX, localY); slot >= 0) {
        games->ShowItemHelp(ItemKeyId(SlotKey(person, slot)), anchor);
    } else {
        for (const SkillIcon& icon : icons)
            if (Inside(icon.rect, localX, localY)) {
                games->ShowSkillHelp(icon.id, anchor);
                break;
            }
    }
    return true;
}

bool StatusWindow::OnLeftPress(int32_t localX, int32_t localY) {
    Pason person;
    if (!owner || !Current(person))
        return false;
    // Name or news clicks open the person's news window, and only when the definition has news.
    if (Inside(nameRect, localX, localY) || Inside(newsRect, localX, localY)) {
        const PasonDef* def = RosterAccess(*owner).Def(person);
        if (def && !def->news.empty())
            OpenWindow(*owner, "News", WindowArgument(def->news));
    } else if (subject && !locked && Inside(imageRect, localX, localY)) {
        if (GraphicsDevice* camera = owner->Host().camera) {
            const glm::vec3 at = subject->StatusFocusPoint();
            camera->SetTarget(at.x, at.y, at.z);
        }
    }
    return true;
}

bool StatusWindow::OnMouse(WindowManager& manager, InputState& input) {
    owner = &manager;
    // A forward wheel turn swaps to the mini window only when not locked; the mini window's
    // backward swap has no such check.
    if (!hidden && input.kind == InputKind::WheelForward && !locked && closeNow) {
        Ref<MiniStatusWindow> small = MakeRef<MiniStatusWindow>();
        HandOver(manager, *small);
        return true;
    }
    return UnitStatusWindow::OnMouse(manager, input);
}

BaseWindow* ShowUnitStatus(WindowManager& manager, const Ref<RefCounted>& unit) {
    // Returns nullptr, and opens nothing, for an object that is not a StatusSubject.
    if (!dynamic_cast<const StatusSubject*>(unit.Get()))
        return nullptr;
    const WindowArgument argument(unit);
    // An open full window is preferred over an open mini one. Either is activated and returned
    // instead of opening a second window.
    for (const char* type : {StatusWindow::Type, MiniStatusWindow::Type})
        if (BaseWindow* open = manager.FindWindow(type, argument); open && manager.IsOpen(open)) {
            manager.Activate(open);
            return open;
        }
    // Otherwise a full StatusWindow opens for the unit.
    return OpenWindow(manager, StatusWindow::Type, argument);
}

} // namespace banneret
