/*
 * Builds menu windows from named definitions or event-script elements. Each "Plane" child becomes
 * a CommandItem with a rectangle, a caption or picture, a command or event file to run, and on/off
 * flags that gate it. Items are gated again against the game flags at init and at every render.
 * Rendering also gives empty rectangles the size of their picture or text, and hit testing and the
 * keyboard targets use those rectangles afterwards. A click runs the item through the host's
 * runCommand and runEventFile. The manager's open functions bring an open window of the same name
 * forward instead of opening a second one.
 */
#include "ui/CommandWindow.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/DataFile.h"
#include "data/XmlNodeList.h"
#include "game/GameVariables.h"
#include "gfx/ImageLimits.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

CommandItem ReadItem(const XmlNode& plane) {
    CommandItem item;
    const int32_t ix = plane.GetAttrInt("x"), iy = plane.GetAttrInt("y");
    // |INT_MIN| does not fit: such a size is no size.
    auto magnitude = [](int32_t v) { return v == INT32_MIN ? 0 : std::abs(v); };
    item.rect = Rect::FromXYWH(ix, iy, magnitude(plane.GetAttrInt("w")), magnitude(plane.GetAttrInt("h")));
    item.caption = plane.GetAttrString("name");
    item.tex = plane.GetAttrString("tex");
    item.com = plane.GetAttrString("com");
    item.event = plane.GetAttrString("event");
    item.on = plane.GetAttrString("on");
    item.off = plane.GetAttrString("off");
    // Only an item with a command or an event reacts to clicks and keys; other items are just
    // drawn.
    item.clickable = !item.com.empty() || !item.event.empty();
    return item;
}

bool Contains(const Rect& r, int32_t px, int32_t py) {
    return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

} // namespace

std::string CommandWindow::TypeName() const {
    // The element's "name" serves as the type name, so Caption and the definition lookups in
    // PlaceRelative use it.
    return defName.empty() ? DefaultTypeName : defName;
}

// Reads the percent place from the window's own node, so windows built from bare event elements
// are placed without a definition of their name.
bool CommandWindow::PlaceFromDefinition(WindowManager& manager) {
    if (node.IsEmpty())
        return false;
    return PlaceRelative(manager, node.GetAttrInt("x") * 0.01f, node.GetAttrInt("y") * 0.01f);
}

bool CommandWindow::InitFromDefinition(WindowManager& manager, const std::string& name) {
    const WindowDef* def = manager.FindDefinition(name);
    if (!def || def->node.IsEmpty())
        return false;
    return InitFromElement(manager, def->node);
}

bool CommandWindow::InitFromElement(WindowManager& manager, const XmlNode& element) {
    if (element.IsEmpty())
        return false;
    GameVariables* variables = manager.Host().variables;
    owner = &manager;
    // Attributes are read through a node resolved against the game variables.
    node = ResolvingNode(element, variables);
    defName = node.GetAttrString("name");
    w = node.GetAttrInt("w");
    h = node.GetAttrInt("h");
    // The window becomes a texture of its size: one the device cannot hold is cut to what it can,
    // and the event file that asked for it is named.
    if (const int32_t side = MaxTextureSide(); w < 0 || h < 0 || w > side || h > side) {
        ReportAt(element, "the window \"" + defName + "\" of " + std::to_string(w) + " x " +
                              std::to_string(h) + " pixels is cut to 0 .. " + std::to_string(side));
        w = std::clamp(w, 0, side);
        h = std::clamp(h, 0, side);
    }
    // The size is settled before placing, because PlaceRelative centres on the free space that w
    // and h leave.
    PlaceFromDefinition(manager);
    fontName = node.GetAttrString("font");
    ApplySettings(node);
    title = node.GetAttrString("title");

    // Clearing first keeps a second init from appending duplicate items.
    items.clear();
    XmlNodeList planes;
    if (Succeeded(planes.SelectNodes(node, "Plane"))) {
        for (int32_t i = 0; i < planes.Count(); ++i)
            items.push_back(ReadItem(ResolvingNode(planes.Item(i), variables)));
    }
    UpdateEnabled(variables);
    return true;
}

void CommandWindow::UpdateEnabled(const GameVariables* variables) {
    // Without variables every item is enabled. Otherwise an item needs TestFlags to pass for its
    // on list against true and for its off list against false.
    for (CommandItem& item : items)
        item.enabled = !variables || (variables->Flags().TestFlags(item.on, true) &&
                                      variables->Flags().TestFlags(item.off, false));
}

Result CommandWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    if (fontName.empty())
        fontName = DefaultFont;
    FontTable& fonts = manager.Fonts();
    const uint32_t color = FontTable::DefaultTextColor();
    if (!title.empty())
        fonts.DrawTextAt(TitleFont, title.c_str(), TitleX, TitleY, color);

    // Flags may have changed since init, so the gating is refreshed on each render.
    UpdateEnabled(manager.Host().variables);
    for (CommandItem& item : items) {
        if (!item.enabled)
            continue;
        if (!item.tex.empty()) {
            DeviceTexture* picture = nullptr;
            Rect src;
            // A system plane of that name is preferred to a manager image.
            PlaneDef plane = manager.SystemPlanes().Find(item.tex);
            TextureRegion image;
            if (!plane.Empty()) {
                picture = plane.texture.Get();
                src = Rect::FromXYWH(plane.x, plane.y, plane.w, plane.h);
            } else {
                image = manager.Image(item.tex);
                picture = image.texture.Get();
                src = Rect::FromXYWH(image.x, image.y, image.w, image.h);
            }
            if (!picture)
                continue; // nothing to show; the item still reacts inside its rectangle
            // An empty rectangle takes the picture's source size at the item's position, and later
            // hit tests use that size.
            if (item.rect.IsEmpty())
                item.rect = Rect::FromXYWH(item.rect.left, item.rect.top, src.Width(), src.Height());
            canvas.DrawStretched(picture, src, item.rect);
        } else {
            // A text item without a size gets the measured size of its caption.
            if (item.rect.IsEmpty()) {
                Rect size = fonts.MeasureText(fontName, item.caption);
                item.rect = Rect::FromXYWH(item.rect.left, item.rect.top, size.Width(), size.Height());
            }
            fonts.DrawText(fontName, item.caption, item.rect, TextFormat::Center, color);
        }
    }
    return S_OK;
}

const CommandItem* CommandWindow::ItemAt(int32_t localX, int32_t localY) const {
    // The first matching item in definition order wins; disabled or unclickable items never match.
    for (const CommandItem& item : items)
        if (item.clickable && item.enabled && Contains(item.rect, localX, localY))
            return &item;
    return nullptr;
}

Rect CommandWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    const CommandItem* item = ItemAt(localX, localY);
    return item ? item->rect : Rect{};
}

bool CommandWindow::OnMouse(WindowManager& manager, InputState& input) {
    // The wheel moves the keyboard highlight: forward moves it up by one, backward down by one.
    if (!hidden && (input.kind == InputKind::WheelForward || input.kind == InputKind::WheelBackward)) {
        manager.Activate(this);
        manager.MoveKeyHighlight(this, input.kind == InputKind::WheelForward ? -1 : 1);
        return true;
    }
    return BaseWindow::OnMouse(manager, input);
}

std::vector<Rect> CommandWindow::KeyTargets(WindowManager&) {
    // An item whose rectangle is still empty, because it has not been rendered and measured yet,
    // is not a target.
    std::vector<Rect> targets;
    for (const CommandItem& item : items)
        if (item.clickable && item.enabled && !item.rect.IsEmpty())
            targets.push_back(item.rect);
    return targets;
}

bool CommandWindow::OnLeftPress(int32_t localX, int32_t localY) {
    const CommandItem* item = ItemAt(localX, localY);
    if (!item)
        return false;
    // The command may close this window or every window (the manager holds the window meanwhile):
    // copy what runs.
    const std::string com = item->com;
    const std::string event = item->event;
    const WindowHost* host = owner ? &owner->Host() : nullptr;
    bool result = false;
    // An item with both a command and an event runs both. The result is true when the command
    // reports true or the event file succeeds.
    if (!com.empty() && host && host->runCommand)
        result = host->runCommand(com);
    if (!event.empty() && host && host->runEventFile && Succeeded(host->runEventFile(event)))
        result = true;
    return result;
}

bool GameWindowManager::OpenCommandWindow(const std::string& definitionName) {
    // An open window of that name is brought forward instead of opening another.
    if (BaseWindow* open = FindOpenWindow(definitionName)) {
        Activate(open);
        return true;
    }
    auto window = MakeRef<CommandWindow>();
    if (!window->InitFromDefinition(*this, definitionName))
        return false;
    AddWindow(window.Get());
    return true;
}

bool GameWindowManager::OpenCommandWindowFromElement(const XmlNode& element) {
    if (element.IsEmpty())
        return false;
    // A named menu that is open comes to the front; an unnamed element always opens a window of its
    // own (no open menu answers to the empty name).
    const std::string name = ResolvingNode(element, host.variables).GetAttrString("name");
    if (BaseWindow* open = name.empty() ? nullptr : FindOpenWindow(name)) {
        Activate(open);
        return true;
    }
    auto window = MakeRef<CommandWindow>();
    if (!window->InitFromElement(*this, element))
        return false;
    AddWindow(window.Get());
    return true;
}

} // namespace banneret
