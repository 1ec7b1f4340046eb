/*
 * Runs the party edit window and its variant with an equipment part. PatyEditWindow reads the
 * party at partyIndex through Shown, draws tactics, escape and members on a grid centred in the
 * "fomation" plane, and saves edits with WriteBack. A right press starts a person drag, and
 * AcceptDrop adds, moves or swaps members. ExPatyEditWindow places an EquipmentPart over its
 * "eqstatus" plane, passes input, drops and hot rectangles inside that plane to it, and shows the
 * chosen member there, the first by default.
 */
#include "ui/PatyEditWindow.h"

#include <algorithm>
#include <cstdio>

#include "data/Labels.h"
#include "game/GameVariables.h"
#include "game/SlotPicker.h"
#include "game/SystemMessageSink.h"
#include "gfx/FontTable.h"
#include "ui/DragRecord.h"
#include "ui/DragWindow.h"
#include "ui/OpenWindow.h"
#include "ui/RectMath.h"
#include "ui/RosterAccess.h"
#include "ui/WindowDef.h"
#include "ui/WindowManager.h"

namespace banneret {

std::string PatyEditWindow::TacticsText(int32_t value) {
    // Values 1 to 3 have their own label; any other value uses label 0.
    return Label(value >= 1 && value <= 3 ? "party.tactics." + std::to_string(value)
                                          : std::string("party.tactics.0"));
}

void PatyEditWindow::ReadPlanes(WindowManager& manager) {
    owner = &manager;
    const WindowDef* def = manager.FindDefinition(TypeName());
    if (!def)
        return;
    // Reset so planes the definition lacks do not keep old rectangles.
    fomation = tactics = ehp = eup = edown = Rect{};
    def->FindPlane("fomation", fomation);
    def->FindPlane("tactics", tactics);
    def->FindPlane("ehp", ehp);
    def->FindPlane("eup", eup);
    def->FindPlane("edown", edown);
}

bool PatyEditWindow::InitByType(WindowManager& manager) {
    ReadPlanes(manager);
    return BaseWindow::InitByType(manager);
}

bool PatyEditWindow::Command(const WindowArgument& argument) {
    // An argument that is neither an int32_t nor an int16_t keeps the index, and the call still
    // returns true.
    int32_t index = partyIndex;
    if (const int32_t* n = std::get_if<int32_t>(&argument.value))
        index = *n;
    else if (const int16_t* m = std::get_if<int16_t>(&argument.value))
        index = *m;
    if (index != partyIndex) {
        partyIndex = index;
        texture.Release();
    }
    return true;
}

Paty PatyEditWindow::Shown() {
    Paty party;
    const RosterState* roster = owner ? RosterAccess(*owner).Roster() : nullptr;
    if (!roster)
        return party;
    // A missing index falls back to party 0 and partyIndex follows, so later writes go there;
    // without party 0 a default Paty is shown.
    if (roster->PartyAt(partyIndex, party))
        return party;
    partyIndex = 0;
    if (!roster->PartyAt(0, party))
        party = Paty();
    return party;
}

Rect PatyEditWindow::SlotCell(float sx, float sy) const {
    // Positions count in cells from the plane's centre: fomation 0..200 wide, a CellSize of 40 and
    // sx -1 give px 60 and a cell spanning 40..80.
    const int32_t cx = (fomation.left + fomation.right) / 2;
    const int32_t cy = (fomation.top + fomation.bottom) / 2;
    const int32_t px = cx + static_cast<int32_t>(sx * CellSize);
    const int32_t py = cy + static_cast<int32_t>(sy * CellSize);
    return Rect{px - CellSize / 2, py - CellSize / 2, px + CellSize / 2, py + CellSize / 2};
}

int32_t PatyEditWindow::MemberAt(const Paty& party, int32_t localX, int32_t localY) const {
    // First member whose cell holds the point, or -1.
    for (int32_t i = 0; i < party.Count(); ++i) {
        const PatyMember& m = party.members[static_cast<size_t>(i)];
        if (Inside(SlotCell(m.x, m.y), localX, localY))
            return i;
    }
    return -1;
}

Result PatyEditWindow::Draw(Canvas& canvas, WindowManager& manager) {
    owner = &manager;
    // A change in the variables' count since the last render drops the texture so the party
    // redraws.
    if (const GameVariables* vars = manager.Host().variables; vars && vars->ChangeCount() != changeSeen)
        texture.Release();
    return BaseWindow::Draw(canvas, manager);
}

Result PatyEditWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    if (!manager.FindDefinition(TypeName()))
        return E_FAIL;
    ReadPlanes(manager);
    return BaseWindow::Render(device, manager);
}

Result PatyEditWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    // Noted at render time so Draw only reacts to later changes.
    if (const GameVariables* vars = manager.Host().variables)
        changeSeen = vars->ChangeCount();
    FontTable& fonts = manager.Fonts();
    const uint32_t colour = FontTable::DefaultTextColor();
    const uint32_t centred = TextFormat::Center | TextFormat::VCenter;
    fonts.DrawTextAt("wnd_tag", Caption(manager).c_str(), 8, 1, colour);
    const Paty party = Shown();
    fonts.DrawDefault(TacticsText(party.tactics).c_str(), tactics, centred, colour);
    fonts.DrawDefault(Label("party.up").c_str(), eup, centred, colour);
    fonts.DrawDefault(Label("party.down").c_str(), edown, centred, colour);
    char percent[32];
    // No decimals: 35 shows as "35%".
    std::snprintf(percent, sizeof percent, "%.0f%%", static_cast<double>(party.escape));
    fonts.DrawDefault(percent, ehp, centred, colour);
    const PlaneDef box = manager.SystemPlanes().Find("formbox");
    if (!box.Empty())
        for (const auto& [sx, sy] : SlotPicker::GridPositions()) {
            const Rect cell = SlotCell(sx, sy);
            canvas.DrawAt(box.texture.Get(), static_cast<float>((cell.left + cell.right - box.w) / 2),
                          static_cast<float>((cell.top + cell.bottom - box.h) / 2),
                          Rect::FromXYWH(box.x, box.y, box.w, box.h));
        }
    // Back rows first, so the front rows stand over them.
    std::vector<int32_t> order(static_cast<size_t>(party.Count()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int32_t>(i);
    // Stable, so members of one row keep party order.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return party.members[static_cast<size_t>(a)].y < party.members[static_cast<size_t>(b)].y;
    });
    RosterAccess access(manager);
    for (int32_t i : order) {
        const PatyMember& m = party.members[static_cast<size_t>(i)];
        Pason person;
        // Persons the roster does not find are skipped.
        if (access.Person(m.Name(), person))
            DrawPersonFigure(canvas, manager, person, SlotCell(m.x, m.y), true);
    }
    return S_OK;
}

bool PatyEditWindow::WriteBack(const Paty& party) {
    RosterState* roster = owner ? RosterAccess(*owner).Roster() : nullptr;
    return roster && roster->SetPartyAt(partyIndex, party);
}

bool PatyEditWindow::OnLeftPress(int32_t localX, int32_t localY) {
    // Consumed even without a manager.
    if (!owner)
        return true;
    Paty party = Shown();
    if (Inside(eup, localX, localY)) {
        // Each press steps the escape value by 10 and is saved at once.
        party.StepEscape(10.0f);
        WriteBack(party);
    } else if (Inside(edown, localX, localY)) {
        party.StepEscape(-10.0f);
        WriteBack(party);
    } else if (Inside(tactics, localX, localY)) {
        party.NextTactics();
        WriteBack(party);
    }
    // The member test follows any button, so a press hitting both does both.
    const int32_t at = MemberAt(party, localX, localY);
    if (at >= 0)
        ShowMember(party.members[static_cast<size_t>(at)].Name());
    return true;
}

void PatyEditWindow::ShowMember(const std::string& name) {
    // Opens or reuses a "Status" window; ExPatyEditWindow shows the member in its part instead.
    OpenWindow(*owner, "Status", WindowArgument(name));
}

const char* PatyEditWindow::OpenType(const WindowManager& manager) {
    // Sends callers to the extended window whenever one is open.
    return manager.FindOpenWindow(ExPatyEditWindow::Type) ? ExPatyEditWindow::Type : Type;
}

// --- ExPatyEditWindow -------------------------------------------------------------------------------

namespace {

// The equipment window as a part: no frame of its own, and a person who left the roster empties it
// instead of closing it.
class EquipmentPart final : public EqStatusWindow {
public:
    Result Draw(Canvas& canvas, WindowManager& manager) override {
        owner = &manager;
        Pason person;
        if (!personName.empty() && !Current(person)) {
            personName.clear();
            // The preview goes too, so no previewed item outlives the person.
            previewKey = 0;
            texture.Release();
        }
        return StatusWindow::Draw(canvas, manager);
    }

protected:
    // No frame: inner covers the part's whole `w` by `h`.
    void DrawFrame(Canvas&, WindowManager&) override { inner = Rect{0, 0, w, h}; }
};

} // namespace

// Made with the window, so equipment is set for Part and every forwarding method.
ExPatyEditWindow::ExPatyEditWindow() : equipment(MakeRef<EquipmentPart>()) {}

bool ExPatyEditWindow::PlacePart(WindowManager& manager) {
    const WindowDef* def = manager.FindDefinition(Type);
    equipmentRect = Rect{};
    // False without the definition or a non-empty "eqstatus" plane; callers then skip the part.
    if (!def || !def->FindPlane("eqstatus", equipmentRect) || equipmentRect.IsEmpty())
        return false;
    // A changed plane size drops the part's texture so it redraws.
    if (equipment->w != equipmentRect.Width() || equipment->h != equipmentRect.Height())
        equipment->texture.Release();
    equipment->w = equipmentRect.Width();
    equipment->h = equipmentRect.Height();
    // Recomputed on each call from this window's x and y, so the part follows the window.
    equipment->x = x + equipmentRect.left;
    equipment->y = y + equipmentRect.top;
    return true;
}

void ExPatyEditWindow::ShowLeader() {
    const Paty party = Shown();
    // An empty party leaves the part's person as it was.
    if (party.Count() > 0)
        equipment->SetPerson(party.members[0].Name());
}

bool ExPatyEditWindow::Command(const WindowArgument& argument) {
    const int32_t before = partyIndex;
    PatyEditWindow::Command(argument);
    // Only a new party switches the part to its leader; the same index keeps the chosen member.
    if (partyIndex != before)
        ShowLeader();
    return true;
}

bool ExPatyEditWindow::InitByType(WindowManager& manager) {
    if (!PatyEditWindow::InitByType(manager))
        return false;
    equipment->InitByType(manager);
    PlacePart(manager);
    ShowLeader();
    return true;
}

Result ExPatyEditWindow::Draw(Canvas& canvas, WindowManager& manager) {
    const Result r = PatyEditWindow::Draw(canvas, manager);
    // The part is drawn only over a visible, drawn window that has its plane; otherwise the
    // window's result passes through.
    if (Failed(r) || hidden || texture.Empty() || !PlacePart(manager))
        return r;
    // When the part has no person, for instance after EquipmentPart cleared one who left, the
    // leader is shown again.
    if (equipment->PersonName().empty())
        ShowLeader();
    equipment->Draw(canvas, manager);
    return r;
}

int32_t ExPatyEditWindow::Notify(RenderDevice* device, WindowManager& manager, int32_t kind) {
    // These notices also drop the part's own texture so it redraws with the window.
    if (kind == static_cast<int32_t>(WindowNotice::DeviceLost) ||
        kind == static_cast<int32_t>(WindowNotice::Redraw) ||
        kind == static_cast<int32_t>(WindowNotice::Resized))
        equipment->texture.Release();
    return PatyEditWindow::Notify(device, manager, kind);
}

bool ExPatyEditWindow::OnMouse(WindowManager& manager, InputState& input) {
    owner = &manager;
    // Only uncaptured input inside the "eqstatus" plane reaches the part, shifted to the part's
    // origin.
    if (!hidden && !input.captured && PlacePart(manager) && Inside(equipmentRect, input.x - x, input.y - y)) {
        const int32_t px = input.x - equipment->x, py = input.y - equipment->y;
        switch (input.kind) {
        case InputKind::LeftPress:
            manager.Activate(this);
            equipment->OnLeftPress(px, py);
            return true;
        case InputKind::LeftDouble:
            manager.Activate(this);
            // A double click the part does not handle falls back to a press.
            if (!equipment->OnDoubleClick(px, py))
                equipment->OnLeftPress(px, py);
            return true;
        case InputKind::Move:
            equipment->OnMouseMove(px, py);
            return true;
        // Other kinds inside the plane go on to the base window.
        default:
            break;
        }
    }
    return PatyEditWindow::OnMouse(manager, input);
}

bool ExPatyEditWindow::AcceptDrop(const DragRecord& drag) {
    // Drops inside the part are shifted to its coordinates and handled there alone.
    if (!equipmentRect.IsEmpty() && Inside(equipmentRect, drag.dropX, drag.dropY)) {
        DragRecord inside = drag;
        inside.dropX -= equipmentRect.left;
        inside.dropY -= equipmentRect.top;
        return equipment->AcceptDrop(inside);
    }
    if (drag.kind == DragRecord::ItemKind && owner) {
        // An item on a member of the grid is equipped on that member, who is then shown.
        const Paty party = Shown();
        const int32_t at = MemberAt(party, drag.dropX, drag.dropY);
        if (at < 0)
            return false;
        const std::string name = party.members[static_cast<size_t>(at)].Name();
        equipment->SetPerson(name);
        // The dragged item becomes the preview, and Equip puts it on the member just shown.
        equipment->previewKey = drag.itemKey;
        return equipment->Equip();
    }
    // Person drags and everything else go to the formation logic.
    return PatyEditWindow::AcceptDrop(drag);
}

Rect ExPatyEditWindow::GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) {
    if (!equipmentRect.IsEmpty() && Inside(equipmentRect, localX, localY)) {
        const Rect hot =
            equipment->GetHotRect(manager, localX - equipmentRect.left, localY - equipmentRect.top);
        // An empty result passes unmoved so callers still see no hot area.
        return hot.IsEmpty() ? hot : Moved(hot, equipmentRect.left, equipmentRect.top);
    }
    return PatyEditWindow::GetHotRect(manager, localX, localY);
}

BaseWindow* ExPatyEditWindow::Part(const std::string& type) {
    // Only EqStatusWindow::Type is held as a part; other types give null.
    return type == EqStatusWindow::Type ? equipment.Get() : nullptr;
}

void ExPatyEditWindow::ShowMember(const std::string& name) {
    // Selecting a grid member shows them in the part rather than opening a Status window.
    equipment->SetPerson(name);
}

bool PatyEditWindow::OnRightPress(WindowManager& manager, InputState& input) {
    owner = &manager;
    // Captured input is left alone.
    if (input.captured)
        return false;
    const Paty party = Shown();
    const int32_t at = MemberAt(party, input.x - x, input.y - y);
    if (at < 0)
        return false;
    // The first member cannot be dragged; a system message says so and the press is consumed.
    if (at == 0) {
        ShowSystemMessage("dontmove_l");
        return true;
    }
    RosterAccess access(manager);
    Pason person;
    if (!access.Person(party.members[static_cast<size_t>(at)].Name(), person))
        return false;
    Ref<DragWindow> drag = MakeRef<DragWindow>();
    // Fails without dragging when the drag window cannot start; the flag tells it whether
    // partyIndex is the stock index.
    if (!drag->StartPersonDrag(manager, person, partyIndex == RosterState::StockIndex,
                               access.DisplayName(person)))
        return false;
    drag->BeginDrag(manager, input);
    return true;
}

bool PatyEditWindow::AcceptDrop(const DragRecord& drag) {
    if (drag.kind != DragRecord::PersonKind || !owner)
        return false;
    RosterAccess access(*owner);
    RosterState* roster = access.Roster();
    if (!roster || !access.Ready())
        return false;
    Paty party = Shown();
    // A person not in this party is added first and the party re-read; a refused add rejects the
    // drop.
    if (party.IndexOf(drag.personName) < 0) {
        Pason person;
        if (!access.Person(drag.personName, person) ||
            !roster->AddToParty(person, partyIndex, -1, access.Catalogue()))
            return false;
        party = Shown();
    }
    const int32_t i = party.IndexOf(drag.personName);
    if (i < 0)
        return false;
    // Dropping the first member is refused with the same message but counts as handled.
    if (i == 0) {
        ShowSystemMessage("dontmove_l");
        return true;
    }
    const auto& grid = SlotPicker::GridPositions();
    // The drop must land in a grid cell; drops between cells are rejected.
    const auto target = std::find_if(grid.begin(), grid.end(), [&](const SlotPicker::Slot& p) {
        return Inside(SlotCell(p.first, p.second), drag.dropX, drag.dropY);
    });
    if (target == grid.end())
        return false;
    const int32_t other = MemberAt(party, drag.dropX, drag.dropY);
    PatyMember& moved = party.members[static_cast<size_t>(i)];
    // Swap: an occupant of the target cell takes the moved member's old position.
    if (other >= 0 && other != i) {
        party.members[static_cast<size_t>(other)].x = moved.x;
        party.members[static_cast<size_t>(other)].y = moved.y;
    }
    moved.x = target->first;
    moved.y = target->second;
    // Taking the first member's cell makes the moved member first: it is removed and reinserted at
    // 0, and slots are resolved again by each member's weapon length, with 0 for persons not
    // found.
    if (other == 0) {
        const PatyMember entry = moved;
        party.Remove(entry.Name());
        party.Insert(0, entry);
        const ItemRegistry* items = access.items;
        party.ResolveSlots([&](const std::string& name) {
            Pason p;
            return access.Person(name, p) ? RosterState::WeaponLen(p, *items) : 0.0f;
        });
    }
    return WriteBack(party);
}

Rect PatyEditWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    // Buttons win over members for the highlight.
    for (const Rect* r : {&tactics, &eup, &edown})
        if (Inside(*r, localX, localY))
            return *r;
    const Paty party = Shown();
    const int32_t at = MemberAt(party, localX, localY);
    if (at >= 0) {
        const PatyMember& m = party.members[static_cast<size_t>(at)];
        // The whole cell of the member is the hot area.
        return SlotCell(m.x, m.y);
    }
    return Rect{};
}

} // namespace banneret
