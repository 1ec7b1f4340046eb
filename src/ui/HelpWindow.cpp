/*
 * Implements the single help panel and the manager's entry points that fill it.
 * GameWindowManager::Update records the cursor position each frame, and the panel's Draw compares
 * it with the anchor to decide when to hide. ShowHelpText, ShowItemHelp and ShowSkillHelp fetch
 * the panel or create it, set the anchor and the texts, and append skill icons. Any change to the
 * texts or icons releases the cached texture, so the next Render lays the panel out again and
 * redraws it. A panel that has not changed renders nothing.
 */
#include "ui/HelpWindow.h"

#include <algorithm>

#include "game/ItemDef.h"
#include "game/ItemRegistry.h"
#include "game/SkillRegistry.h"
#include "gfx/FontTable.h"
#include "ui/GameWindowManager.h"
#include "ui/RectMath.h"
#include "ui/RosterAccess.h"

namespace banneret {

namespace {

Rect Union(const Rect& a, const Rect& b) {
    // The smallest rectangle that covers both rectangles.
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace

HelpWindow::HelpWindow(GameWindowManager& manager) : owner(&manager) {
    // With closeNow false, CloseFrontWindow skips the panel, so Escape never closes it. The panel
    // stays hidden until it is first given texts.
    closeNow = false;
    hidden = true;
    layer = 0;
    draggable = true;
    lastInside = Now();
}

HelpWindow::~HelpWindow() = default;

double HelpWindow::Now() const {
    const WindowHost& host = owner->Host();
    // With no host clock the time stays 0, so lastInside is always 0 as well and the panel never
    // hides on its own.
    return host.now ? host.now() : 0.0;
}

bool HelpWindow::SetTexts(const std::string* help, const std::string* info) {
    if (!help)
        return false;
    // The panel shows and its timer restarts even when the texts are unchanged, so pointing at the
    // same element again keeps it up.
    hidden = false;
    lastInside = Now();
    // A null heading counts as an empty one.
    const std::string& newInfo = info ? *info : std::string();
    if (*help == helpText && newInfo == infoText)
        return false;
    owner->AddWindow(this);
    helpText = *help;
    infoText = newInfo;
    // The icons are cleared, so callers must add icons after SetTexts, which is the order
    // ShowItemHelp uses. Releasing the texture makes Render lay the panel out again.
    icons.clear();
    texture.Release();
    return true;
}

bool HelpWindow::AddSkillIcon(const std::string& skillName, int32_t level) {
    const SkillRegistry* skills = owner->Host().skills;
    const int32_t id = skills && !skillName.empty() ? skills->IdOf(skillName) : -1;
    // Rejects an empty name, a missing catalogue and any id below 1.
    if (id < 1)
        return false;
    icons.push_back(Icon{id, level});
    texture.Release();
    return true;
}

Result HelpWindow::Draw(Canvas& canvas, WindowManager& manager) {
    const int32_t cx = owner->CursorX(), cy = owner->CursorY();
    const double now = Now();
    // The anchor is half-open: a cursor on the right or bottom edge counts as outside.
    if (cx >= anchor.left && cx < anchor.right && cy >= anchor.top && cy < anchor.bottom)
        lastInside = now;
    // The difference of two Now() values is compared with HideAfterMs. For example, lastInside
    // 5000 and now 6200 give 1200, which is more than 1000, so the panel hides.
    if (now - lastInside > HideAfterMs)
        hidden = true;
    return BaseWindow::Draw(canvas, manager);
}

bool HelpWindow::OnMouse(WindowManager& manager, InputState& input) {
    if (input.kind == InputKind::RightDouble)
        hidden = true;
    if (hidden)
        return false;
    // Any input the panel receives counts as the cursor being inside, so the panel does not time
    // out while it is being dragged.
    lastInside = Now();
    return BaseWindow::OnMouse(manager, input);
}

void HelpWindow::LayOut(WindowManager& manager) {
    FontTable& fonts = manager.Fonts();
    textRect = helpText.empty() ? Rect{} : fonts.MeasureText(TextFont, helpText);
    infoRect = Rect{};
    Rect content = textRect;
    if (!infoText.empty()) {
        infoRect = fonts.MeasureText(InfoFont, infoText);
        // The description moves down below the heading. A heading 14 pixels high puts the
        // description 17 pixels lower (InfoGap is 3).
        textRect = Moved(textRect, 0, infoRect.Height() + InfoGap);
        content = Union(textRect, infoRect);
    }
    iconsRect = Rect{};
    if (!icons.empty()) {
        iconCell = SkillIconCell(manager);
        // The icon row sits under the texts and is one cell wide per icon; for example, 3 icons in
        // a 24-pixel cell make a row 72 pixels wide.
        iconsRect = Rect{content.left, content.bottom,
                         content.left + static_cast<int32_t>(icons.size()) * iconCell.Width(),
                         content.bottom + iconCell.Height()};
        content = Union(content, iconsRect);
    }
    Rect msg;
    const WindowDef* def = manager.FindDefinition(TypeName());
    int32_t dx = 0, dy = 0;
    if (def) {
        def->FindPlane("msg", msg);
        // The definition's frame around the "msg" plane is kept and the plane is resized to the
        // content. For example, a 200x100 definition with a 180x60 plane and 120x40 of content
        // gives a 140x80 panel.
        w = def->w - msg.Width() + content.Width();
        h = def->h - msg.Height() + content.Height();
        dx = msg.left;
        dy = msg.top;
    } else {
        // Without a definition the texts get a plain margin, so the panel still has a size.
        w = content.Width() + 2 * Margin;
        h = content.Height() + 2 * Margin;
        dx = dy = Margin;
    }
    // Moves every rectangle to the origin of the text area (the plane's corner, or the margin).
    textRect = Moved(textRect, dx, dy);
    infoRect = Moved(infoRect, dx, dy);
    iconsRect = Moved(iconsRect, dx, dy);
}

Result HelpWindow::Render(RenderDevice* device, WindowManager& manager) {
    // A texture that is still kept means nothing has changed since the last render.
    if (!texture.Empty())
        return S_FALSE;
    // The layout runs before the base render, so the frame is drawn at the new w and h.
    LayOut(manager);
    return BaseWindow::Render(device, manager);
}

Result HelpWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    for (size_t i = 0; i < icons.size(); ++i)
        DrawSkillIcon(canvas, manager, icons[i].id, icons[i].level,
                      iconsRect.left + static_cast<int32_t>(i) * iconCell.Width(), iconsRect.top);
    FontTable& fonts = manager.Fonts();
    const uint32_t colour = FontTable::DefaultTextColor();
    fonts.DrawTextAt(TagFont, Caption(manager).c_str(), 8, 1, colour);
    Result r = fonts.DrawText(TextFont, helpText, textRect, 0, colour);
    if (!infoText.empty()) {
        Result info = fonts.DrawText(InfoFont, infoText, infoRect, 0, colour);
        if (Failed(info))
            r = info;
    }
    return r;
}

HelpWindow* GameWindowManager::GetHelpWindow() {
    // A window found as "Help" that is not a HelpWindow is not used, and a new panel is made.
    if (auto* open = dynamic_cast<HelpWindow*>(FindWindow("Help")))
        return open;
    Ref<HelpWindow> help = MakeRef<HelpWindow>(*this);
    AddWindow(help.Get());
    return help.Get();
}

bool GameWindowManager::ShowHelpText(const std::string& helpText, const std::string* infoText,
                                     const Rect& anchor) {
    HelpWindow* help = GetHelpWindow();
    // The anchor is set even when SetTexts then reports no change.
    help->anchor = anchor;
    return help->SetTexts(&helpText, infoText);
}

bool GameWindowManager::ShowItemHelp(int32_t itemId, const Rect& anchor) {
    if (!host.items)
        return false;
    const ItemDef& item = host.items->ById(itemId);
    if (!ShowHelpText(item.help, &item.str, anchor))
        return false;
    HelpWindow* help = GetHelpWindow();
    for (const ItemSkill& skill : item.skills)
        help->AddSkillIcon(skill.name, skill.level);
    return true;
}

bool GameWindowManager::ShowSkillHelp(int32_t skillId, const Rect& anchor) {
    const SkillDef* skill = host.skills ? host.skills->ById(skillId) : nullptr;
    if (!skill)
        return false;
    return ShowHelpText(skill->help, &skill->str, anchor);
}

void GameWindowManager::Update(Canvas& canvas, const InputState& input) {
    // The cursor is stored before the windows draw, so HelpWindow::Draw sees this frame's
    // position.
    cursorX = input.x;
    cursorY = input.y;
    WindowManager::Update(canvas, input);
}

} // namespace banneret
