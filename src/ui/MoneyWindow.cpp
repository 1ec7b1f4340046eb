/*
 * Shows the roster's money with a caption, and renders its texture again only when the amount
 * changes. Draw compares the current money with the amount last drawn and releases the texture
 * when they differ. Render skips all work while a texture exists. RenderContents records the
 * amount it draws in shown.
 */
#include "ui/MoneyWindow.h"

#include <string>

#include "game/GameVariables.h"
#include "gfx/FontTable.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

constexpr const char* TagFont = "wnd_tag";
constexpr int32_t TagX = 8, TagY = 1;

} // namespace

Result MoneyWindow::Draw(Canvas& canvas, WindowManager& manager) {
    // Without game variables the texture is kept, and the amount last rendered stays on screen.
    if (const GameVariables* vars = manager.Host().variables; vars && vars->Roster().Money() != shown)
        texture.Release();
    return BaseWindow::Draw(canvas, manager);
}

Result MoneyWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    if (!manager.FindDefinition(Type))
        return E_FAIL;
    return BaseWindow::Render(device, manager);
}

Result MoneyWindow::RenderContents(Canvas&, WindowManager& manager) {
    const GameVariables* vars = manager.Host().variables;
    const WindowDef* def = manager.FindDefinition(Type);
    // Recorded before drawing so that the next Draw sees this amount as current; without variables
    // the window shows 0.
    shown = vars ? vars->Roster().Money() : 0;
    FontTable& fonts = manager.Fonts();
    const uint32_t color = FontTable::DefaultTextColor();
    fonts.DrawTextAt(TagFont, Caption(manager).c_str(), TagX, TagY, color);
    Rect plane;
    if (def && def->FindPlane("money", plane))
        fonts.DrawText("default", std::to_string(shown), plane, TextFormat::Right | TextFormat::VCenter,
                       color);
    // The unit label needs the variables, while the amount is drawn even without them.
    if (vars && def && def->FindPlane("unit", plane))
        fonts.DrawText("default", vars->Roster().MoneyLabel(), plane, TextFormat::Left | TextFormat::VCenter,
                       color);
    return S_OK;
}

} // namespace banneret
