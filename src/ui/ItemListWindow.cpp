/*
 * Implements the inventory list: one row per owned item of the selected category, with icon, name,
 * stock and price, in one scrolling pane. The categories run from 1 to CategoryCount and match the
 * tabs. The entries are rebuilt from the roster's inventory each time the contents render. Draw
 * invalidates the window when the game variables' change counter has moved, and that invalidation
 * triggers the rebuild. Clicks pick a tab or preview an item in an open "EqStatus" window, a
 * double click equips, and a right press starts an item drag. Changing the category or removing
 * this window sends 0 to the equipment window, which drops its preview.
 */
#include "ui/ItemListWindow.h"

#include <algorithm>
#include <cstdio>

#include "data/Labels.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "gfx/FontTable.h"
#include "ui/DragWindow.h"
#include "ui/RectMath.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

constexpr const char* TagFont = "wnd_tag";
constexpr int32_t TagX = 8, TagY = 1;
constexpr uint32_t GreyText = 0xFF808080;
// Index k belongs to category k+1.
constexpr const char* TabPlanes[ItemListWindow::CategoryCount] = {"wep", "body", "acs", "pow", "event"};
// The tabs show the game's words for the item kinds: the labels "list.wep" .. "list.event".
constexpr const char* TabLabels[ItemListWindow::CategoryCount] = {"list.wep", "list.body", "list.acs",
                                                                  "list.pow", "list.event"};

} // namespace

ItemListWindow::ItemListWindow() {
    // The list always lives in panes[0].
    panes.emplace_back();
}

const ItemRegistry* ItemListWindow::Items() const {
    return owner ? owner->Host().items : nullptr;
}

bool ItemListWindow::Command(const WindowArgument& argument) {
    // A 16-bit number picks the category and a text sets the person. Any other argument is
    // refused.
    if (const int16_t* n = std::get_if<int16_t>(&argument.value))
        return SelectCategory(*n);
    if (const std::string* text = argument.Text()) {
        if (*text != person) {
            person = *text;
            // The window is redrawn only when the name actually changes.
            Invalidate();
        }
        return true;
    }
    return false;
}

bool ItemListWindow::MatchArgument(const WindowArgument& argument) const {
    return std::holds_alternative<int16_t>(argument.value);
}

bool ItemListWindow::InitByType(WindowManager& manager) {
    owner = &manager;
    // `owner` must be set before any call that reaches the host (items, variables, sounds).
    ReadPlanes(manager);
    return PlaceFromDefinition(manager);
}

void ItemListWindow::ReadPlanes(WindowManager& manager) {
    const WindowDef* def = manager.FindDefinition(TypeName());
    if (!def)
        return;
    auto read = [&](const char* plane, Rect& out) { def->FindPlane(plane, out); };
    read("list", list);
    read("item", item);
    read("name", name);
    read("count", count);
    read("price", price);
    read("icon", icon);
    read("info", info);
    read("subwnd", subwnd);
    for (int32_t k = 0; k < CategoryCount; ++k)
        read(TabPlanes[k], tabs[k]);
    // Like the planes, the text may come from a base definition.
    for (const WindowDef* d = def; d; d = d->base.Get())
        if (d->node.HasAttr("highmoney")) {
            highMoney = d->node.GetAttrString("highmoney");
            break;
        }
    // Render uses this flag to read the planes once when the window was not set up through
    // InitByType.
    planesRead = true;
}

bool ItemListWindow::SelectCategory(int32_t n) {
    // A number outside 1..CategoryCount changes nothing.
    if (n < 1 || n > CategoryCount)
        return false;
    category = n;
    if (owner) {
        owner->PlaySound("click");
        if (Ref<BaseWindow> eq{owner->FindOpenWindow("EqStatus")})
            eq->Command(WindowArgument(int32_t{0}));
    }
    Invalidate();
    return true;
}

void ItemListWindow::FillEntries() {
    entries.clear();
    const ItemRegistry* items = Items();
    const GameVariables* vars = owner ? owner->Host().variables : nullptr;
    if (items && vars)
        CollectEntries(*vars, *items);
}

void ItemListWindow::CollectEntries(const GameVariables& vars, const ItemRegistry& items) {
    for (const auto& [id, pieces] : vars.Roster().Inventory()) {
        const ItemDef& def = items.ById(id);
        // An id that ById does not know comes back as a different item, and that item is skipped.
        // So are items whose kind is not the selected category.
        if (def.id != id || def.kind != category)
            continue;
        entries.push_back(Entry{id, def.str, def.help, pieces, def.price, true});
    }
}

std::string ItemListWindow::PriceText(int32_t value) const {
    const GameVariables* vars = owner ? owner->Host().variables : nullptr;
    const std::string unit = vars ? vars->Roster().MoneyLabel() : std::string();
    // Values over 99999 are rounded to units of 10000: 123456 becomes (123456+5000)/10000 = 12,
    // which is followed by the highmoney text and the money label.
    if (value > 99999 && !highMoney.empty())
        return std::to_string((int64_t{value} + 5000) / 10000) + highMoney + " " + unit;
    return std::to_string(value) + " " + unit;
}

Result ItemListWindow::Draw(Canvas& canvas, WindowManager& manager) {
    // changeSeen is updated in RenderContents, so each change of the game variables triggers
    // exactly one rebuild.
    if (const GameVariables* vars = manager.Host().variables; vars && vars->ChangeCount() != changeSeen)
        Invalidate();
    return ListWindow::Draw(canvas, manager);
}

Result ItemListWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    // Without its definition the window cannot render at all.
    if (!manager.FindDefinition(TypeName()))
        return E_FAIL;
    owner = &manager;
    if (!planesRead)
        ReadPlanes(manager);
    return ListWindow::Render(device, manager);
}

Result ItemListWindow::RenderContents(Canvas&, WindowManager& manager) {
    // The counter is recorded before the rebuild, so Draw does not invalidate the same change
    // twice.
    if (const GameVariables* vars = manager.Host().variables)
        changeSeen = vars->ChangeCount();
    FillEntries();
    FontTable& fonts = manager.Fonts();
    const uint32_t color = FontTable::DefaultTextColor();
    fonts.DrawTextAt(TagFont, Caption(manager).c_str(), TagX, TagY, color);
    for (int32_t k = 0; k < CategoryCount; ++k)
        if (tabShown[k] && !tabs[k].IsEmpty())
            fonts.DrawText(TagFont, Label(TabLabels[k]), tabs[k], TextFormat::Center,
                           k + 1 == category ? color : GreyText);
    fonts.DrawText(TagFont, "Item", name, TextFormat::Left, color);
    fonts.DrawText(TagFont, "Stock", count, TextFormat::Center, color);
    fonts.DrawText(TagFont, "Price", price, TextFormat::Left, color);

    // The pane keeps its place when the list renders again (within the new length).
    const int32_t kept = panes[0].Offset();
    // The height is the rows plus the item plane's top offset, above and below. For example, 10
    // rows of 20 with a top of 4 give 208. The sum is done in 64 bits and capped at 1<<20 before
    // it is narrowed.
    const int64_t height =
        int64_t{item.Height()} * static_cast<int64_t>(entries.size()) + 2 * int64_t{item.top};
    panes[0].Init(list, static_cast<int32_t>(std::min<int64_t>(height, 1 << 20)));
    panes[0].ScrollBy(kept);
    return S_OK;
}

Result ItemListWindow::RenderPane(RenderDevice* device, WindowManager& manager, size_t index) {
    // Other panes and an empty list are drawn by the base class.
    if (index != 0 || panes[0].ContentHeight() < 1)
        return ListWindow::RenderPane(device, manager, index);
    const ItemRegistry* items = manager.Host().items;
    // The icon sheet is loaded once, and only when the definition has an "icon" plane.
    if (!iconsLoaded) {
        iconsLoaded = true;
        if (!icon.IsEmpty())
            icons.LoadFile(manager.Sources(), IconPlanePath, false);
    }
    return RenderPaneWith(device, manager, 0, [&](Canvas& canvas) {
        FontTable& fonts = manager.Fonts();
        const uint32_t color = FontTable::DefaultTextColor();
        const PlaneDef broken = manager.SystemPlanes().Find("break");
        const int32_t rowH = item.Height();
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            // Pane coordinates start at the list plane's top, and row i sits i row heights below
            // the item plane.
            const Rect row = Moved(item, 0, static_cast<int32_t>(i) * rowH);
            auto column = [&](const Rect& c) {
                // A column takes the plane's horizontal span, relative to the list, and the row's
                // vertical span.
                return Rect{c.left - list.left, row.top, c.right - list.left, row.bottom};
            };
            if (!icon.IsEmpty() && items) {
                TextureRegion picture = icons.Find(items->IconName(e.id));
                if (!picture.Empty()) {
                    // The icon is no taller than a row and is centred in it. With a row of 20 and
                    // an icon plane 16 high, it is drawn 2 pixels below the row's top.
                    const int32_t side = std::min(icon.Height(), rowH);
                    const Rect at = Rect::FromXYWH(icon.left - list.left, row.top + (rowH - side) / 2,
                                                   icon.Width(), side);
                    canvas.DrawStretched(picture.texture.Get(),
                                         Rect::FromXYWH(picture.x, picture.y, picture.w, picture.h), at);
                }
            }
            fonts.DrawDefault(e.name.c_str(), column(name), TextFormat::Left | TextFormat::VCenter, color);
            char pieces[16];
            std::snprintf(pieces, sizeof pieces, "%d", e.count);
            fonts.DrawDefault(pieces, column(count), TextFormat::Center | TextFormat::VCenter, color);
            fonts.DrawDefault(PriceText(e.price).c_str(), column(price),
                              TextFormat::Right | TextFormat::VCenter, color);
            // An entry marked unavailable is covered with the system plane "break" when that plane
            // exists.
            if (!e.available && !broken.Empty())
                canvas.DrawStretched(broken.texture.Get(),
                                     Rect::FromXYWH(broken.x, broken.y, broken.w, broken.h), row);
        }
        return S_OK;
    });
}

int32_t ItemListWindow::Notify(RenderDevice* device, WindowManager& manager, int32_t kind) {
    if (kind == static_cast<int32_t>(WindowNotice::Remove))
        if (Ref<BaseWindow> eq{manager.FindOpenWindow("EqStatus")})
            eq->Command(WindowArgument(int32_t{0}));
    return ListWindow::Notify(device, manager, kind);
}

int32_t ItemListWindow::EntryAt(int32_t localX, int32_t localY) const {
    if (!Inside(list, localX, localY) || item.Height() <= 0)
        return -1;
    const int32_t px = localX - list.left;
    // Local window coordinates are turned into pane coordinates by adding the scroll offset. For
    // example, with list.top 40, item.top 4, rows of 20 and an offset of 30, localY 70 gives py
    // 60, which is row (60-4)/20 = 2.
    const int32_t py = localY - list.top + panes[0].Offset();
    if (px < item.left || px >= item.right || py < item.top)
        return -1;
    const int32_t row = (py - item.top) / item.Height();
    return row < static_cast<int32_t>(entries.size()) ? row : -1;
}

int32_t ItemListWindow::TabAt(int32_t localX, int32_t localY) const {
    for (int32_t k = 0; k < CategoryCount; ++k)
        if (tabShown[k] && Inside(tabs[k], localX, localY))
            return k + 1;
    return 0;
}

void ItemListWindow::ShowInEquipment(int32_t itemId, bool equip) {
    const ItemRegistry* items = Items();
    if (!owner || !items)
        return;
    Ref<BaseWindow> eq{owner->FindOpenWindow("EqStatus")};
    if (!eq)
        return;
    // The equipment window takes the item's 32-bit key as a preview; a following `true` equips it.
    eq->Command(WindowArgument(static_cast<int32_t>(items->ById(itemId).Key())));
    if (equip)
        eq->Command(WindowArgument(true));
}

bool ItemListWindow::OnMouse(WindowManager& manager, InputState& input) {
    owner = &manager;
    // Double clicks equip only while equipOnDoubleClick is set and the row holds an item id above
    // 0.
    if (!hidden && input.kind == InputKind::LeftDouble && equipOnDoubleClick) {
        const int32_t at = EntryAt(input.x - x, input.y - y);
        if (at >= 0 && entries[at].id > 0) {
            // The window is activated before the equipment window changes.
            manager.Activate(this);
            ShowInEquipment(entries[at].id, true);
            return true;
        }
    }
    return ListWindow::OnMouse(manager, input);
}

bool ItemListWindow::OnLeftPress(int32_t localX, int32_t localY) {
    if (int32_t tab = TabAt(localX, localY)) {
        SelectCategory(tab);
        return true;
    }
    const int32_t at = EntryAt(localX, localY);
    if (at >= 0 && entries[at].id > 0)
        ShowInEquipment(entries[at].id, false);
    // The press counts as handled even on empty space, so it never reaches the base class.
    return true;
}

bool ItemListWindow::OnRightPress(WindowManager& manager, InputState& input) {
    const ItemRegistry* items = manager.Host().items;
    // A drag starts only when item dragging is enabled, no capture is active and an item catalogue
    // exists.
    if (!dragItems || input.captured || !items)
        return false;
    const int32_t at = EntryAt(input.x - x, input.y - y);
    if (at < 0)
        return false;
    Ref<DragWindow> drag = MakeRef<DragWindow>();
    // An item that StartItemDrag refuses starts no drag, and the press goes unhandled.
    if (!drag->StartItemDrag(items->ById(entries[at].id)))
        return false;
    drag->BeginDrag(manager, input);
    return true;
}

std::vector<Rect> ItemListWindow::KeyTargets(WindowManager&) {
    std::vector<Rect> targets;
    for (int32_t k = 0; k < CategoryCount; ++k)
        if (tabShown[k] && !tabs[k].IsEmpty())
            targets.push_back(tabs[k]);
    // Without a row height the rows cannot be placed, so only the tabs are targets.
    if (item.Height() <= 0)
        return targets;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Rect row =
            Moved(item, list.left, list.top - panes[0].Offset() + static_cast<int32_t>(i) * item.Height());
        // A row counts only when its middle lies inside the visible list, and it is clipped to the
        // list. A row half scrolled out at the top is therefore dropped once its middle has left.
        const int32_t middle = (row.top + row.bottom) / 2;
        if (middle >= list.top && middle < list.bottom)
            targets.push_back(Rect{std::max(row.left, list.left), std::max(row.top, list.top),
                                   std::min(row.right, list.right), std::min(row.bottom, list.bottom)});
    }
    return targets;
}

Rect ItemListWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    if (int32_t tab = TabAt(localX, localY))
        return tabs[tab - 1];
    const int32_t at = EntryAt(localX, localY);
    if (at < 0)
        return Rect{};
    // The same geometry as KeyTargets, in window-local coordinates, clipped so the highlight never
    // leaves the list plane.
    Rect row = Moved(item, list.left, list.top - panes[0].Offset() + at * item.Height());
    row.left = std::max(row.left, list.left);
    row.top = std::max(row.top, list.top);
    row.right = std::min(row.right, list.right);
    row.bottom = std::min(row.bottom, list.bottom);
    return row;
}

} // namespace banneret
