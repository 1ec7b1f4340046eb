#pragma once
// The party edit window ("PatyEdit"): one party on its formation grid of 19 positions (cells of 32
// pixels around the middle of "fomation"), with the tactics button and the escape percentage with
// its up and down buttons. Members are moved on the grid by dragging them with the right button; a
// member dropped on the leader's cell becomes the leader; the leader itself cannot be dragged
// ("dontmove_l"). A person dragged in from elsewhere joins the party. A click on a member shows its
// status.
//
// "ExPatyEdit" is the same window with an equipment part ("EqStatus") beside the grid, in its plane
// "eqstatus": it shows the party's leader until a member is clicked, takes items dragged onto it
// (previewed and equipped at once) and persons (shown); an item dropped on a member of the grid is
// equipped on that member, who is then shown; and the inventory list previews and equips
// into it as into an equipment window of its own. The part draws no frame of its own and lays out
// its contents by the "EqStatus" definition.
//
// Planes: "fomation", "tactics", "ehp" (the percentage), "eup", "edown"; "eqstatus".
#include <cstdint>
#include <string>

#include "core/RefCounted.h"
#include "game/Paty.h"
#include "ui/BaseWindow.h"
#include "ui/EqStatusWindow.h"

namespace banneret {

class PatyEditWindow : public BaseWindow {
public:
    static constexpr const char* Type = "PatyEdit";
    static constexpr int32_t CellSize = 32;
    static constexpr int32_t GridCount = 19;

    std::string TypeName() const override { return Type; }
    // An integer selects the party shown; anything else is ignored. Always accepted.
    bool Command(const WindowArgument& argument) override;
    bool MatchArgument(const WindowArgument&) const override { return true; }
    bool InitByType(WindowManager& manager) override;
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    Result Render(RenderDevice* device, WindowManager& manager) override;
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    bool OnRightPress(WindowManager& manager, InputState& input) override;
    bool AcceptDrop(const DragRecord& drag) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;

    // The party shown: `partyIndex`, else the first party (the index follows), else an empty one.
    Paty Shown();
    // The window-local cell of a slot or grid position.
    Rect SlotCell(float sx, float sy) const;
    // The member index whose cell holds the point, or -1.
    int32_t MemberAt(const Paty& party, int32_t localX, int32_t localY) const;
    // The tactics label: 1 "攻撃", 2 "遊撃", 3 "従軍", otherwise "待機" (or the game's own texts).
    static std::string TacticsText(int32_t tactics);
    // The type the party windows open to edit a party: "ExPatyEdit" while one is open, else "PatyEdit".
    static const char* OpenType(const WindowManager& manager);

    int32_t partyIndex = 0;

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;
    // What a click on a member shows besides its status.
    virtual void ShowMember(const std::string& name);

    WindowManager* owner = nullptr;

private:
    void ReadPlanes(WindowManager& manager);
    bool WriteBack(const Paty& party);

    uint32_t changeSeen = 0;
    Rect fomation, tactics, ehp, eup, edown;
};

class ExPatyEditWindow : public PatyEditWindow {
public:
    static constexpr const char* Type = "ExPatyEdit";
    ExPatyEditWindow();
    std::string TypeName() const override { return Type; }
    bool InitByType(WindowManager& manager) override;
    // Another party shows its leader in the equipment part.
    bool Command(const WindowArgument& argument) override;
    // The grid part, then the equipment part over the window.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    int32_t Notify(RenderDevice* device, WindowManager& manager, int32_t kind) override;
    // Left presses, double clicks and moves over the equipment part go to it; the rest (the
    // window's own drag with the right button, the wheel) stays with the window.
    bool OnMouse(WindowManager& manager, InputState& input) override;
    bool AcceptDrop(const DragRecord& drag) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;
    BaseWindow* Part(const std::string& type) override;

    EqStatusWindow& Equipment() { return *equipment; }
    // The window-local rectangle of the equipment part.
    const Rect& EquipmentRect() const { return equipmentRect; }

protected:
    // A clicked member is shown in the equipment part.
    void ShowMember(const std::string& name) override;

private:
    // Reads "eqstatus", sizes and places the part at the window's place; false without it.
    bool PlacePart(WindowManager& manager);
    // The shown party's leader into the equipment part (an empty party leaves it as it is).
    void ShowLeader();

    Ref<EqStatusWindow> equipment;
    Rect equipmentRect;
};

} // namespace banneret
