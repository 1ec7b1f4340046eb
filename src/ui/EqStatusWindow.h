#pragma once
// The equipment window: the status of one owned person (set by a text or by dropping the person on
// it) with a preview of what an item from the inventory would change. A 32-bit item key previews the
// item (0 drops the preview), the flag true equips the previewed item, and an item dropped on the
// window is previewed and equipped at once. Changed parameters show their new value and the
// difference ("▲" gains, "▼" losses). A click on the weapon, body or accessory row opens the
// inventory and the shop on that category; a double click takes the body armour or the accessory off
// (the weapon cannot be taken off: "wepislock").
#include <cstdint>

#include "ui/StatusWindow.h"

namespace banneret {

class EqStatusWindow : public StatusWindow {
public:
    static constexpr const char* Type = "EqStatus";
    static constexpr uint32_t GainColour = 0xFF00FFFF;
    static constexpr uint32_t LossColour = 0xFFFF0000;

    EqStatusWindow() { locked = true; }
    std::string TypeName() const override { return Type; }
    bool Command(const WindowArgument& argument) override;
    bool AcceptDrop(const DragRecord& drag) override;
    bool OnMouse(WindowManager& manager, InputState& input) override;
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    // Closes itself when the person has left the roster.
    Result Draw(Canvas& canvas, WindowManager& manager) override;

    // Sets the person shown (an owned name); the preview goes. False for a name not owned.
    bool SetPerson(const std::string& name);
    // Equips the previewed item on the person; the preview goes. False when nothing is previewed or
    // the item does not fit.
    bool Equip();
    // A double click: on the body or accessory row takes that piece off, on the weapon row refuses
    // ("wepislock"). Whether it was on an equipment row.
    bool OnDoubleClick(int32_t localX, int32_t localY);
    // The parameters with the previewed item minus those of now, in parameter order.
    StatBlock PreviewDifference() const;

    uint32_t previewKey = 0;
    bool passive = false;

protected:
    void DrawParameterRow(Canvas& canvas, WindowManager& manager, const WindowDef& def, const Pason& person,
                          const std::string& name) override;
};

} // namespace banneret
