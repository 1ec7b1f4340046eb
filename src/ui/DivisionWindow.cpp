/*
 * Lays out the party list from the window definition's planes and draws it in two layers: the
 * frame with the caption and the five buttons, and a scrolling pane 0 that holds one row of member
 * figures per party. ReadPlanes fills the plane rectangles and records the manager in owner, which
 * Rows, CellAt and MemberAt use to reach the roster. CellAt and ButtonAt map window-local points
 * to cells and buttons, and the click, drag and drop handlers act on what they return. Draw
 * compares the game variables' change count with the one seen when pane 0 last rendered and
 * invalidates the window when they differ.
 */
#include "ui/DivisionWindow.h"

#include <algorithm>
#include <cstdio>

#include "game/GameVariables.h"
#include "gfx/FontTable.h"
#include "ui/DragRecord.h"
#include "ui/DragWindow.h"
#include "ui/GameWindowManager.h"
#include "ui/OpenWindow.h"
#include "ui/PatyEditWindow.h"
#include "ui/RectMath.h"
#include "ui/RosterAccess.h"
#include "ui/WindowDef.h"

namespace banneret {

namespace {

// Parallel tables indexed by button 0 to 4: the plane name in the definition, the system plane
// drawn for it, and the system text key of its help. buttons[i] holds the rect of entry i.
constexpr const char* ButtonNames[5] = {"training", "buy", "form", "stock", "employ"};
constexpr const char* ButtonPlanes[5] = {"mem_training", "mem_buy", "mem_form", "mem_stock", "mem_employ"};
constexpr const char* ButtonHelp[5] = {"com_training", "com_autobuy", "com_form", "com_stock", "com_employ"};

// Accepts a null name, so a miss in ButtonAt matches no button.
bool Is(const char* a, const char* b) {
    return a && std::string_view(a) == b;
}

} // namespace

// Pane 0 is the party pane. It is created here because RenderContents, CellAt and GetHotRect index
// panes[0] without checking.
DivisionWindow::DivisionWindow() {
    panes.emplace_back();
}

void DivisionWindow::ReadPlanes(WindowManager& manager) {
    owner = &manager;
    const WindowDef* def = manager.FindDefinition(Type);
    if (!def)
        return;
    // Every rect is cleared before lookup, so a plane that FindPlane does not fill stays empty
    // instead of keeping an earlier value. An empty button rect is never drawn.
    patys = paty = member = levtag = com = Rect{};
    def->FindPlane("patys", patys);
    def->FindPlane("paty", paty);
    def->FindPlane("member", member);
    def->FindPlane("levtag", levtag);
    def->FindPlane("com", com);
    for (int32_t i = 0; i < 5; ++i) {
        buttons[i] = Rect{};
        def->FindPlane(ButtonNames[i], buttons[i]);
    }
    // The new-party row is allowed unless the definition element carries a "nonewpaty" attribute,
    // whatever its value.
    allowNewParty = !def->node.HasAttr("nonewpaty");
}

bool DivisionWindow::InitByType(WindowManager& manager) {
    ReadPlanes(manager);
    // maxRows keeps its default of 8 when no roster is reachable.
    if (const RosterState* roster = RosterAccess(manager).Roster())
        maxRows = roster->MaxPaty();
    return ListWindow::InitByType(manager);
}

int32_t DivisionWindow::Rows() const {
    const RosterState* roster = owner ? RosterAccess(*owner).Roster() : nullptr;
    const int32_t parties = roster ? static_cast<int32_t>(roster->Parties().size()) : 0;
    // With 3 parties and the new-party row allowed this gives 4. With 8 parties and maxRows 8 it
    // stays 8, so the extra row disappears at the limit. Without an owner or roster it is 1, or 0
    // when new parties are off.
    return std::min(parties + (allowNewParty ? 1 : 0), maxRows);
}

Rect DivisionWindow::ButtonRect(int32_t index) const {
    // Button planes are relative to the top-left of com. An empty rect is not moved, so a missing
    // button stays empty.
    return buttons[index].IsEmpty() ? Rect{} : Moved(buttons[index], com.left, com.top);
}

Result DivisionWindow::Draw(Canvas& canvas, WindowManager& manager) {
    owner = &manager;
    // A change count different from the one recorded by RenderPane means the variables may have
    // changed, so the window is invalidated and rendered again.
    if (const GameVariables* vars = manager.Host().variables; vars && vars->ChangeCount() != changeSeen)
        Invalidate();
    return ListWindow::Draw(canvas, manager);
}

Result DivisionWindow::Render(RenderDevice* device, WindowManager& manager) {
    // An existing texture means the window is already rendered; nothing is redone until it is
    // released.
    if (!texture.Empty())
        return S_FALSE;
    if (!manager.FindDefinition(Type))
        return E_FAIL;
    // Planes are read again on each render, so the layout follows the current definition.
    ReadPlanes(manager);
    return ListWindow::Render(device, manager);
}

Result DivisionWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    // Releasing pane 0 makes it render again whenever the frame does.
    panes[0].Release();
    manager.Fonts().DrawTextAt("wnd_tag", Caption(manager).c_str(), 8, 1, FontTable::DefaultTextColor());
    for (int32_t i = 0; i < 5; ++i) {
        const PlaneDef plane = manager.SystemPlanes().Find(ButtonPlanes[i]);
        const Rect at = ButtonRect(i);
        // A button is drawn only when both its plane in the definition and its system plane exist.
        if (!at.IsEmpty() && !plane.Empty())
            canvas.DrawAt(plane.texture.Get(), static_cast<float>(at.left), static_cast<float>(at.top),
                          Rect::FromXYWH(plane.x, plane.y, plane.w, plane.h));
    }
    return S_OK;
}

Result DivisionWindow::RenderPane(RenderDevice* device, WindowManager& manager, size_t index) {
    if (index != 0)
        return ListWindow::RenderPane(device, manager, index);
    owner = &manager;
    const GameVariables* vars = manager.Host().variables;
    // Records the change count this render reflects, which Draw compares against.
    if (vars)
        changeSeen = vars->ChangeCount();
    const int32_t rows = Rows();
    // The offset is read before Init and restored after it, so the scroll position survives a
    // re-render.
    const int32_t kept = panes[0].Offset();
    // The height covers every row plus paty.top above and below. For example, 4 rows of height 40
    // with paty.top 4 give 168. It is computed in 64 bits and clamped to 0..1<<20 before
    // narrowing.
    const int64_t height = int64_t{paty.Height()} * rows + 2 * int64_t{paty.top};
    // When Init fails, nothing is rendered and S_FALSE is returned.
    if (!panes[0].Init(patys, static_cast<int32_t>(std::clamp<int64_t>(height, 0, 1 << 20))))
        return S_FALSE;
    panes[0].ScrollBy(kept);
    RosterAccess access(manager);
    const RosterState* roster = access.Roster();
    const PlaneDef tag = manager.SystemPlanes().Find("glaydwn");
    return RenderPaneWith(device, manager, 0, [&](Canvas& canvas) {
        if (!roster)
            return S_OK;
        FontTable& fonts = manager.Fonts();
        const auto& parties = roster->Parties();
        // Only rows that hold a party are drawn; the new-party row stays empty.
        for (int32_t r = 0; r < rows && r < static_cast<int32_t>(parties.size()); ++r) {
            const Rect row = Moved(paty, 0, r * paty.Height());
            const Paty& party = parties[static_cast<size_t>(r)];
            // Members are drawn from last to first, so where cells overlap, an earlier member is
            // drawn over a later one.
            for (int32_t n = party.Count() - 1; n >= 0; --n) {
                const Rect cell = Moved(member, row.left + n * member.Width(), row.top);
                Pason person;
                // A member whose record cannot be found is skipped, leaving its cell empty.
                if (!access.Person(party.members[static_cast<size_t>(n)].Name(), person))
                    continue;
                DrawPersonFigure(canvas, manager, person, cell, false);
                // The level tag plane is relative to the cell. The "glaydwn" system plane is
                // stretched to fill it behind the text.
                const Rect lev = Moved(levtag, cell.left, cell.top);
                if (!tag.Empty())
                    canvas.DrawStretched(tag.texture.Get(), Rect::FromXYWH(tag.x, tag.y, tag.w, tag.h), lev);
                char text[32];
                // Level 7 prints as "L . 7"; the width of 2 aligns one- and two-digit levels.
                std::snprintf(text, sizeof text, "L .%2d", person.level);
                fonts.DrawText("min_num", text, lev, TextFormat::Center | TextFormat::VCenter,
                               FontTable::DefaultTextColor());
            }
        }
        return S_OK;
    });
}

DivisionWindow::Cell DivisionWindow::CellAt(int32_t localX, int32_t localY) const {
    // Without a row height or cell width no cell can be computed, and a point outside the pane
    // never hits.
    if (!Inside(patys, localX, localY) || paty.Height() <= 0 || member.Width() <= 0)
        return Cell{};
    // The point is made pane-relative, and the scroll offset is added so that rows scrolled out
    // above still count.
    const int32_t px = localX - patys.left;
    const int32_t py = localY - patys.top + panes[0].Offset();
    const int32_t rows = Rows();
    // Columns run to the roster's member limit, not the party's size, so empty cells are found too
    // and a drop can target a free place. Without a roster the limit is 8.
    const int32_t columns =
        owner && RosterAccess(*owner).Roster() ? RosterAccess(*owner).Roster()->MaxMember() : 8;
    // The first row holding the point decides, and a point between its cells gives no cell. The
    // new-party row is included, so a cell there has a row equal to the party count.
    for (int32_t r = 0; r < rows; ++r) {
        const Rect row = Moved(paty, 0, r * paty.Height());
        if (!Inside(row, px, py))
            continue;
        for (int32_t c = 0; c < columns; ++c)
            if (Inside(Moved(member, row.left + c * member.Width(), row.top), px, py))
                return Cell{r, c};
        return Cell{};
    }
    return Cell{};
}

std::string DivisionWindow::MemberAt(const Cell& cell) const {
    const RosterState* roster = owner ? RosterAccess(*owner).Roster() : nullptr;
    // Row and column are checked against the roster, so cells of the new-party row or beyond a
    // party's size give an empty name.
    if (!roster || cell.row < 0 || cell.row >= static_cast<int32_t>(roster->Parties().size()))
        return {};
    const Paty& party = roster->Parties()[static_cast<size_t>(cell.row)];
    if (cell.column < 0 || cell.column >= party.Count())
        return {};
    return party.members[static_cast<size_t>(cell.column)].Name();
}

const char* DivisionWindow::ButtonAt(int32_t localX, int32_t localY) const {
    for (int32_t i = 0; i < 5; ++i)
        if (Inside(ButtonRect(i), localX, localY))
            return ButtonNames[i];
    return nullptr;
}

bool DivisionWindow::OnLeftPress(int32_t localX, int32_t localY) {
    // Every path returns true, so the press is consumed even without an owner or on empty space.
    if (!owner)
        return true;
    if (Inside(com, localX, localY)) {
        const char* button = ButtonAt(localX, localY);
        // Inside the button area a press is consumed even between buttons. Training runs only when
        // the host provides runEventFile.
        if (Is(button, "form"))
            OpenWindow(*owner, PatyEditWindow::OpenType(*owner));
        else if (Is(button, "stock"))
            OpenWindow(*owner, "StockMember");
        else if (Is(button, "employ"))
            OpenWindow(*owner, "Employ", WindowArgument(true));
        else if (Is(button, "buy"))
            OpenWindow(*owner, "AutoBuy", WindowArgument(true));
        else if (Is(button, "training") && owner->Host().runEventFile)
            owner->Host().runEventFile(TrainingEvent);
        return true;
    }
    const Cell cell = CellAt(localX, localY);
    const std::string name = MemberAt(cell);
    if (name.empty())
        return true;
    // A press on a party's first member also opens the party edit for that row, before the status
    // window.
    if (cell.column == 0)
        OpenWindow(*owner, PatyEditWindow::OpenType(*owner), WindowArgument(cell.row));
    // Beside a party edit window with its equipment part the person shows there, else on its own.
    OpenWindow(*owner, owner->FindPartHolder("EqStatus") ? "EqStatus" : "Status", WindowArgument(name));
    return true;
}

bool DivisionWindow::OnMouseMove(int32_t localX, int32_t localY) {
    // Help texts need a GameWindowManager; under other managers the move is left unhandled.
    auto* games = dynamic_cast<GameWindowManager*>(owner);
    if (!games || !Inside(com, localX, localY))
        return false;
    for (int32_t i = 0; i < 5; ++i) {
        const Rect at = ButtonRect(i);
        if (!Inside(at, localX, localY))
            continue;
        const std::string text =
            games->Host().systemText ? games->Host().systemText(ButtonHelp[i]) : std::string();
        // The help is anchored at the button rect in screen coordinates. A button still consumes
        // the move when it has no text.
        if (!text.empty())
            games->ShowHelpText(text, nullptr, Moved(at, x, y));
        return true;
    }
    return false;
}

bool DivisionWindow::OnRightPress(WindowManager& manager, InputState& input) {
    owner = &manager;
    // A press already taken by a capture, such as a running drag, is left alone.
    if (input.captured)
        return false;
    // Input is in screen coordinates; subtracting the window position gives the local point that
    // CellAt expects.
    const std::string name = MemberAt(CellAt(input.x - x, input.y - y));
    RosterAccess access(manager);
    Pason person;
    if (name.empty() || !access.Person(name, person))
        return false;
    Ref<DragWindow> drag = MakeRef<DragWindow>();
    // StartPersonDrag refuses a person without a name or figure, and the press then goes
    // unhandled.
    if (!drag->StartPersonDrag(manager, person, false, access.DisplayName(person)))
        return false;
    drag->BeginDrag(manager, input);
    return true;
}

bool DivisionWindow::AcceptDrop(const DragRecord& drag) {
    if (!owner)
        return false;
    RosterAccess access(*owner);
    RosterState* roster = access.Roster();
    // Without a roster, or while the roster access is not ready, every drop is refused.
    if (!roster || !access.Ready())
        return false;
    if (drag.kind == DragRecord::ItemKind) {
        // An item is used on the member under the drop point; an empty cell refuses it.
        const std::string name = MemberAt(CellAt(drag.dropX, drag.dropY));
        return !name.empty() && roster->UseItem(name, drag.itemKey, access.Catalogue());
    }
    if (drag.kind != DragRecord::PersonKind)
        return false;
    // Any person drop inside the button area reports acceptance, even one that misses the buttons
    // or lands on training, which does nothing here.
    if (Inside(com, drag.dropX, drag.dropY)) {
        const char* button = ButtonAt(drag.dropX, drag.dropY);
        if (Is(button, "stock")) {
            // StockIndex is passed for a person dragged out of the stock, -1 otherwise.
            roster->RemoveFromParty(drag.personName, drag.fromStock ? RosterState::StockIndex : -1, false);
        } else if (Is(button, "form")) {
            // The party goes with it whenever the person is in one (the first party too).
            const int32_t party = roster->PartyOf(drag.personName);
            OpenWindow(*owner, PatyEditWindow::OpenType(*owner),
                       party >= 0 ? WindowArgument(party) : WindowArgument());
        } else if (Is(button, "buy")) {
            OpenWindow(*owner, "AutoBuy", WindowArgument(drag.personName));
        } else if (Is(button, "employ")) {
            OpenWindow(*owner, "Discharge", WindowArgument(drag.personName));
        }
        return true;
    }
    // A drop on any cell, empty or in the new-party row, passes row and column to AddToParty,
    // whose result is returned.
    const Cell cell = CellAt(drag.dropX, drag.dropY);
    if (cell.row < 0)
        return false;
    Pason person;
    if (!access.Person(drag.personName, person))
        return false;
    return roster->AddToParty(person, cell.row, cell.column, access.Catalogue());
}

Rect DivisionWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    const Cell cell = CellAt(localX, localY);
    if (cell.row >= 0) {
        // Builds the cell rect in window coordinates the same way CellAt does, minus the scroll
        // offset. It is then clipped to the pane so that a half-scrolled cell is not outlined
        // outside it.
        Rect r = Moved(member, patys.left + paty.left + cell.column * member.Width(),
                       patys.top + paty.top + cell.row * paty.Height() - panes[0].Offset());
        return Rect{std::max(r.left, patys.left), std::max(r.top, patys.top), std::min(r.right, patys.right),
                    std::min(r.bottom, patys.bottom)};
    }
    // ButtonAt returns an entry of ButtonNames, so the loop recovers its index to get the rect.
    if (const char* button = ButtonAt(localX, localY))
        for (int32_t i = 0; i < 5; ++i)
            if (Is(button, ButtonNames[i]))
                return ButtonRect(i);
    return Rect{};
}

} // namespace banneret
