/*
 * Shows the battle's focus unit. Render stores the focus in `unit` and builds the texture;
 * RenderContents writes the caption and the unit's name into it. Draw compares the stored unit
 * with the current focus and releases the texture on a change, so the base draw renders the new
 * name. It then paints the unit's animated sprite over the window every frame. `owner` is kept
 * from InitByType because OnLeftPress receives no manager.
 */
#include "battle/SelectCharactorWindow.h"

#include "battle/BattleField.h"
#include "battle/BattleUnit.h"
#include "battle/UnitPainter.h"
#include "gfx/CharaCache.h"
#include "gfx/CharaSet.h"
#include "gfx/FontTable.h"
#include "gfx/GraphicsDevice.h"
#include "ui/GameWindowManager.h"
#include "ui/RectMath.h"
#include "ui/StatusWindow.h"
#include "ui/WindowDef.h"

namespace banneret {

namespace {

constexpr const char* TagFont = "wnd_tag";
constexpr const char* NameFont = "funcy";
constexpr int32_t TagX = 8, TagY = 1;

} // namespace

// Not draggable and kept relative to its anchor, so it stays where the layout puts it.
SelectCharactorWindow::SelectCharactorWindow(BattleField& f) : field(f) {
    keepRelative = true;
    draggable = false;
    closeNow = false;
    hoverSound = false;
    tuckable = true;
}

bool SelectCharactorWindow::InitByType(WindowManager& manager) {
    owner = &manager;
    return BaseWindow::InitByType(manager);
}

// S_FALSE means the texture already exists and there is nothing to redo. The focus is read here,
// so the name drawn always belongs to the unit captured at render time.
Result SelectCharactorWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    if (!manager.FindDefinition(Type))
        return E_FAIL;
    unit = Ref<BattleUnit>(field.Focus());
    return BaseWindow::Render(device, manager);
}

// The caption is drawn even without a focus unit; the name needs both a unit and a "name" plane.
Result SelectCharactorWindow::RenderContents(Canvas&, WindowManager& manager) {
    FontTable& fonts = manager.Fonts();
    const uint32_t colour = FontTable::DefaultTextColor();
    fonts.DrawTextAt(TagFont, Caption(manager).c_str(), TagX, TagY, colour);
    const WindowDef* def = manager.FindDefinition(Type);
    Rect name;
    if (unit && def && def->FindPlane("name", name))
        fonts.DrawText(NameFont, unit->Name(), name, TextFormat::Center | TextFormat::VCenter, colour);
    return S_OK;
}

// Comparing against the stored pointer is what notices a focus change, including a change to or
// from no focus.
Result SelectCharactorWindow::Draw(Canvas& canvas, WindowManager& manager) {
    if (field.Focus() != unit.Get())
        texture.Release(); // the new name renders below
    // No sprite is drawn if the base draw failed, the window is hidden, or no texture was made.
    if (Result r = BaseWindow::Draw(canvas, manager); Failed(r) || hidden || texture.Empty())
        return r;
    CharaCache* charas = manager.Host().charas;
    const WindowDef* def = manager.FindDefinition(Type);
    Rect image;
    if (!unit || !charas || !def || !def->FindPlane("image", image) || unit->SpriteName().empty())
        return S_OK;
    const Ref<CharaSet> sprite = charas->Get(unit->SpriteName());
    if (!sprite)
        return S_OK;
    // The plane is window-local; moving it by the window's x and y gives the place on screen.
    const Rect at = Moved(image, x, y);
    // The pose follows the unit's state, and StateTime selects the frame, so the sprite animates
    // while the unit acts.
    const int32_t action = sprite->PoseAction(static_cast<int32_t>(PoseOf(unit->State())));
    const CharaFrame& frame =
        sprite->GetFrame(action, unit->Facing(), static_cast<int64_t>(unit->StateTime()));
    // The sprite stands on the plane's bottom edge, centred horizontally, scaled to fit the plane.
    return CharaSet::DrawFrame(canvas, frame, static_cast<float>((at.left + at.right) / 2),
                               static_cast<float>(at.bottom), sprite->PortraitScale(at, true));
}

bool SelectCharactorWindow::OnMouse(WindowManager& manager, InputState& input) {
    if (hidden || input.kind != InputKind::LeftDouble)
        return BaseWindow::OnMouse(manager, input);
    manager.Activate(this);
    // Uses the current focus rather than the stored unit, so the status opened matches the unit
    // now selected.
    if (BattleUnit* focus = field.Focus())
        ShowUnitStatus(manager, Ref<RefCounted>(focus));
    return true;
}

// Before InitByType `owner` is null and the press does nothing; every press is reported as
// handled.
bool SelectCharactorWindow::OnLeftPress(int32_t, int32_t) {
    GraphicsDevice* camera = owner ? owner->Host().camera : nullptr;
    if (const BattleUnit* focus = field.Focus(); focus && camera) {
        const glm::vec3 at = focus->FocusPoint();
        camera->SetTarget(at.x, at.y, at.z);
    }
    return true;
}

} // namespace banneret
