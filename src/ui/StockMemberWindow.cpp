/*
 * Keeps a scrolling list of the owned persons who are in no party, and lets them be picked,
 * dragged and dropped. FillEntries rebuilds the sorted entries from the roster. RenderPane calls
 * it and draws pane 0 row by row from the planes that ReadPlanes reads. Draw compares the game
 * variables' change count with the one taken at the last pane rendering and renders again when
 * they differ. RowAt maps window-local points to rows through the pane's scroll offset; the click,
 * the right press and the hot rectangle all go through it, so they act on the entries of the last
 * rendering.
 */
#include "ui/StockMemberWindow.h"

#include <algorithm>
#include <cstdio>

#include "game/GameVariables.h"
#include "gfx/FontTable.h"
#include "ui/DragRecord.h"
#include "ui/DragWindow.h"
#include "ui/OpenWindow.h"
#include "ui/PatyEditWindow.h"
#include "ui/RectMath.h"
#include "ui/RosterAccess.h"
#include "ui/WindowDef.h"
#include "ui/WindowManager.h"

namespace banneret {

StockMemberWindow::StockMemberWindow() {
    hoverSound = false;
    // The single pane, index 0, that every panes[0] access in this window relies on; it must exist
    // before any rendering or hit test.
    panes.emplace_back();
}

void StockMemberWindow::ReadPlanes(WindowManager& manager) {
    owner = &manager;
    const WindowDef* def = manager.FindDefinition(Type);
    if (!def)
        return;
    // Cleared first so that a plane the definition lacks stays empty instead of keeping the value
    // of an earlier read.
    list = member = image = name = level = Rect{};
    def->FindPlane("list", list);
    def->FindPlane("member", member);
    def->FindPlane("image", image);
    def->FindPlane("name", name);
    def->FindPlane("level", level);
}

bool StockMemberWindow::InitByType(WindowManager& manager) {
    ReadPlanes(manager);
    return ListWindow::InitByType(manager);
}

void StockMemberWindow::FillEntries() {
    entries.clear();
    if (!owner)
        return;
    RosterAccess access(*owner);
    const RosterState* roster = access.Roster();
    if (!roster)
        return;
    for (const auto& [id, person] : roster->Members()) {
        // Persons already in a party are left out.
        if (roster->PartyOf(person.Name()) >= 0)
            continue;
        Entry e{id, person.level, person.Name(), access.DisplayName(person)};
        // Inserts before the first entry with a lower level, or with the same level and a greater
        // name, so the list runs by level downward and by name upward. With [L10 "B", L8 "A"], a
        // new L10 "A" goes before "B"; an equal level and name goes after the one already there.
        auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& other) {
            return other.level < e.level || (other.level == e.level && other.name > e.name);
        });
        entries.insert(at, std::move(e));
    }
}

Result StockMemberWindow::Draw(Canvas& canvas, WindowManager& manager) {
    owner = &manager;
    // A change count that differs from the one taken at the last pane rendering drops the
    // rendering, so the roster is read again.
    if (const GameVariables* vars = manager.Host().variables; vars && vars->ChangeCount() != changeSeen)
        Invalidate();
    return ListWindow::Draw(canvas, manager);
}

Result StockMemberWindow::Render(RenderDevice* device, WindowManager& manager) {
    // An existing texture means the window is already rendered.
    if (!texture.Empty())
        return S_FALSE;
    if (!manager.FindDefinition(Type))
        return E_FAIL;
    // The planes are read again, so a changed definition takes effect.
    ReadPlanes(manager);
    return ListWindow::Render(device, manager);
}

Result StockMemberWindow::RenderContents(Canvas&, WindowManager& manager) {
    panes[0].Release();
    return manager.Fonts().DrawTextAt("wnd_tag", Caption(manager).c_str(), 8, 1,
                                      FontTable::DefaultTextColor());
}

Result StockMemberWindow::RenderPane(RenderDevice* device, WindowManager& manager, size_t index) {
    if (index != 0)
        return ListWindow::RenderPane(device, manager, index);
    owner = &manager;
    // The count is taken before the entries are read, so a change made during the rendering still
    // differs at the next Draw.
    if (const GameVariables* vars = manager.Host().variables)
        changeSeen = vars->ChangeCount();
    FillEntries();
    // The scroll offset is saved before Init and put back after it, so rebuilding keeps the list
    // where the user left it.
    const int32_t kept = panes[0].Offset();
    // The rows plus the first row's top margin, once above and once below: 5 entries of height 40
    // with top 4 give 208. The value is clamped to [0, 2^20] before it is narrowed to 32 bits.
    const int64_t height =
        int64_t{member.Height()} * static_cast<int64_t>(entries.size()) + 2 * int64_t{member.top};
    if (!panes[0].Init(list, static_cast<int32_t>(std::clamp<int64_t>(height, 0, 1 << 20))))
        return S_FALSE;
    panes[0].ScrollBy(kept);
    RosterAccess access(manager);
    return RenderPaneWith(device, manager, 0, [&](Canvas& canvas) {
        FontTable& fonts = manager.Fonts();
        const uint32_t colour = FontTable::DefaultTextColor();
        for (size_t i = 0; i < entries.size(); ++i) {
            // Row i lies i row heights below the first row; the image, level and name are placed
            // relative to its top-left corner.
            const Rect row = Moved(member, 0, static_cast<int32_t>(i) * member.Height());
            Pason person;
            // A person the roster no longer finds gets no figure but still gets its level and
            // name.
            if (access.Person(entries[i].name, person))
                DrawPersonFigure(canvas, manager, person, Moved(image, row.left, row.top), true);
            char text[32];
            // Level 7 gives "L 7".
            std::snprintf(text, sizeof text, "L%2d", entries[i].level);
            fonts.DrawDefault(text, Moved(level, row.left, row.top), TextFormat::Left | TextFormat::VCenter,
                              colour);
            fonts.DrawDefault(entries[i].shown.c_str(), Moved(name, row.left, row.top),
                              TextFormat::Center | TextFormat::VCenter, colour);
        }
        return S_OK;
    });
}

int32_t StockMemberWindow::RowAt(int32_t localX, int32_t localY) const {
    // A zero-height row would make the division below meaningless, so it counts as no row.
    if (!Inside(list, localX, localY) || member.Height() <= 0)
        return -1;
    const int32_t px = localX - list.left;
    if (px < member.left || px >= member.right)
        return -1;
    // The pane-relative y plus the scroll offset. With list.top 30, member.top 4, row height 40
    // and offset 100, localY 50 gives 116, which is row 2.
    const int32_t py = localY + panes[0].Offset() - list.top - member.top;
    if (py < 0)
        return -1;
    const int32_t row = py / member.Height();
    return row < static_cast<int32_t>(entries.size()) ? row : -1;
}

Rect StockMemberWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    const int32_t row = RowAt(localX, localY);
    if (row < 0)
        return Rect{};
    // The row in window coordinates after scrolling, clipped to the pane so that a half-hidden row
    // does not highlight outside it.
    Rect r = Moved(member, list.left, list.top - panes[0].Offset() + row * member.Height());
    return Rect{std::max(r.left, list.left), std::max(r.top, list.top), std::min(r.right, list.right),
                std::min(r.bottom, list.bottom)};
}

bool StockMemberWindow::SelectPerson(int32_t personId) {
    if (!owner)
        return false;
    RosterAccess access(*owner);
    const RosterState* roster = access.Roster();
    if (!roster)
        return false;
    const auto found = roster->Members().find(personId);
    if (found == roster->Members().end())
        return false;
    const std::string personName = found->second.Name();
    const int32_t party = roster->PartyOf(personName);
    // A person who is in a party is shown as that party in an open party edit window; reserve
    // persons skip this step.
    if (party >= 0)
        if (Ref<BaseWindow> edit{owner->FindOpenWindow(PatyEditWindow::OpenType(*owner))})
            edit->Command(WindowArgument(party));
    // Each open item or shop list is pointed at the person, and then the equipment status window
    // opens for it. The result is true whenever the person exists, even when no window is open.
    for (const char* list : {"ItemList", "ShopList"})
        if (Ref<BaseWindow> items{owner->FindOpenWindow(list)})
            items->Command(WindowArgument(personName));
    OpenWindow(*owner, "EqStatus", WindowArgument(personName));
    return true;
}

bool StockMemberWindow::OnLeftPress(int32_t localX, int32_t localY) {
    const int32_t row = RowAt(localX, localY);
    if (row >= 0)
        SelectPerson(entries[static_cast<size_t>(row)].id);
    // The press is consumed whether or not it hit a row.
    return true;
}

bool StockMemberWindow::OnRightPress(WindowManager& manager, InputState& input) {
    owner = &manager;
    // A press that another window has already captured is left to it.
    if (input.captured)
        return false;
    // The input is in screen coordinates; subtracting the window position makes them local.
    const int32_t row = RowAt(input.x - x, input.y - y);
    Pason person;
    // The entry may be stale; a person no longer in the roster gives no drag.
    if (row < 0 || !RosterAccess(manager).Person(entries[static_cast<size_t>(row)].name, person))
        return false;
    Ref<DragWindow> drag = MakeRef<DragWindow>();
    if (!drag->StartPersonDrag(manager, person, false, entries[static_cast<size_t>(row)].shown))
        return false;
    drag->BeginDrag(manager, input);
    return true;
}

bool StockMemberWindow::AcceptDrop(const DragRecord& drag) {
    if (drag.kind != DragRecord::PersonKind || !owner)
        return false;
    RosterState* roster = RosterAccess(*owner).Roster();
    // Passes StockIndex when the drag came from the reserve, else -1; the drop is taken only when
    // the roster removes the person.
    return roster &&
           roster->RemoveFromParty(drag.personName, drag.fromStock ? RosterState::StockIndex : -1, false);
}

} // namespace banneret
