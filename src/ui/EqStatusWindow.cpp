/*
 * Extends the status window with an equipment preview for the person named by personName. A
 * preview key, set by a command or a dropped item, makes the parameter rows show the value after
 * wearing it, with the gain or loss beside it. Equip applies that key through the roster and
 * clears it. Each change of person or preview releases the texture so the window renders again.
 * owner is set on each Draw and mouse event and is needed for roster access.
 */
#include "ui/EqStatusWindow.h"

#include <cmath>
#include <cstdio>

#include "game/GameVariables.h"
#include "game/ItemDef.h"
#include "game/ItemRegistry.h"
#include "game/SystemMessageSink.h"
#include "gfx/FontTable.h"
#include "ui/DragRecord.h"
#include "ui/OpenWindow.h"
#include "ui/RectMath.h"
#include "ui/RosterAccess.h"
#include "ui/WindowDef.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

// The person with `key` worn in the slot of its kind (1 weapon, 2 body, 3 accessory).
Pason Wearing(Pason person, uint32_t key) {
    // Any other kind leaves the person unchanged, so the preview shows no difference.
    switch (ItemKeyKind(key)) {
    case 1:
        person.wep = key;
        break;
    case 2:
        person.body = key;
        break;
    case 3:
        person.acs = key;
        break;
    default:
        break;
    }
    return person;
}

} // namespace

bool EqStatusWindow::SetPerson(const std::string& name) {
    Pason found;
    // With an owner, the name must exist in the roster; without one, any non-empty name is taken.
    if (owner && !RosterAccess(*owner).Person(name, found))
        return false;
    if (name.empty())
        return false;
    // The same person with no preview is already shown, so nothing is rendered again.
    if (name == personName && previewKey == 0)
        return true;
    personName = name;
    previewKey = 0;
    texture.Release();
    return true;
}

bool EqStatusWindow::Command(const WindowArgument& argument) {
    if (const std::string* text = argument.Text())
        return SetPerson(*text);
    if (const int32_t* key = std::get_if<int32_t>(&argument.value)) {
        // An int argument is a preview key. A new key clears passive and forces a render.
        if (static_cast<uint32_t>(*key) != previewKey) {
            previewKey = static_cast<uint32_t>(*key);
            passive = false;
            texture.Release();
        }
        return true;
    }
    // true equips the previewed item; false only sets passive and keeps the preview.
    if (const bool* flag = std::get_if<bool>(&argument.value)) {
        if (*flag)
            return Equip();
        passive = true;
        return true;
    }
    return false;
}

bool EqStatusWindow::Equip() {
    if (!owner || previewKey == 0)
        return false;
    RosterAccess access(*owner);
    if (!access.Ready())
        return false;
    // The preview is cleared whether or not the item was used.
    const bool done = access.Roster()->UseItem(personName, previewKey, access.Catalogue());
    previewKey = 0;
    texture.Release();
    return done;
}

bool EqStatusWindow::AcceptDrop(const DragRecord& drag) {
    if (drag.kind == DragRecord::PersonKind)
        return SetPerson(drag.personName);
    // An item dropped while a person is shown is equipped at once rather than previewed.
    if (drag.kind == DragRecord::ItemKind && !personName.empty()) {
        previewKey = drag.itemKey;
        return Equip();
    }
    return false;
}

StatBlock EqStatusWindow::PreviewDifference() const {
    StatBlock diff;
    Pason person;
    if (previewKey == 0 || !Current(person))
        return diff;
    const StatBlock now = Parameters(person);
    const StatBlock then = Parameters(Wearing(person, previewKey));
    // Each stat is the worn value minus the current one. Attack 12 now and 15 with the item gives
    // +3.
    for (size_t i = 0; i < StatBlock::Count; ++i)
        diff[i] = then[i] - now[i];
    return diff;
}

void EqStatusWindow::DrawParameterRow(Canvas& canvas, WindowManager& manager, const WindowDef& def,
                                      const Pason& person, const std::string& name) {
    const StatBlock diff = PreviewDifference();
    const float change = ParameterByName(diff, name);
    // Rows without a change are drawn by the status window as usual.
    if (change == 0.0f) {
        StatusWindow::DrawParameterRow(canvas, manager, def, person, name);
        return;
    }
    const Rect origin = Plane(def, name.c_str());
    if (origin.IsEmpty())
        return;
    FontTable& fonts = manager.Fonts();
    auto part = [&](const char* p) { return Moved(Plane(def, p), origin.left, origin.top); };
    char text[48];
    fonts.DrawText("tag", name, part("tag"), TextFormat::Center, FontTable::DefaultTextColor());
    // The now column shows the value after the change.
    std::snprintf(text, sizeof text, "%.0f",
                  static_cast<double>(ParameterByName(Parameters(person), name) + change));
    fonts.DrawText("num", text, part("now"), TextFormat::Right | TextFormat::VCenter,
                   FontTable::DefaultTextColor());
    // The sign becomes the arrow and the magnitude is rounded: a change of -2.4 prints "▼ 2".
    std::snprintf(text, sizeof text, change >= 0 ? "▲ %.0f" : "▼ %.0f",
                  static_cast<double>(std::fabs(change)));
    fonts.DrawText("num", text, part("updown"), TextFormat::VCenter, change >= 0 ? GainColour : LossColour);
}

Result EqStatusWindow::Draw(Canvas& canvas, WindowManager& manager) {
    owner = &manager;
    Pason person;
    // A person who can no longer be found closes the window.
    if (!personName.empty() && !Current(person)) {
        Notify(canvas.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return S_FALSE;
    }
    return StatusWindow::Draw(canvas, manager);
}

bool EqStatusWindow::OnLeftPress(int32_t localX, int32_t localY) {
    const int32_t slot = EquipmentRowAt(localX, localY);
    if (slot < 0 || !owner)
        return StatusWindow::OnLeftPress(localX, localY);
    // The row index plus one is the category passed to both lists, the same number used as the
    // item kind in MakeItemKey below.
    const WindowArgument category(static_cast<int16_t>(slot + 1));
    OpenWindow(*owner, "ShopList", category);
    OpenWindow(*owner, "ItemList", category);
    return true;
}

bool EqStatusWindow::OnDoubleClick(int32_t localX, int32_t localY) {
    const int32_t slot = EquipmentRowAt(localX, localY);
    // A double click on the first equipment row only shows a system message.
    if (slot == 0) {
        ShowSystemMessage("wepislock");
        return true;
    }
    if (slot < 0 || !owner)
        return false;
    RosterAccess access(*owner);
    // Other rows use the id-0 key of that row's kind on the person. The double click is consumed
    // even when the roster is not ready.
    if (access.Ready())
        access.Roster()->UseItem(personName, MakeItemKey(slot + 1, 0), access.Catalogue());
    return true;
}

bool EqStatusWindow::OnMouse(WindowManager& manager, InputState& input) {
    owner = &manager;
    // Double clicks are handled with window-local points while the window is shown; everything
    // else goes to the status window.
    if (!hidden && input.kind == InputKind::LeftDouble && OnDoubleClick(input.x - x, input.y - y))
        return true;
    return StatusWindow::OnMouse(manager, input);
}

} // namespace banneret
