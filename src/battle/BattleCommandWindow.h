#pragma once
// The battle's command bar ("BattleCommand"): three toggle buttons, in this order "move" (the move
// orders of the player's focus unit), "stop" (a hold on the battle: while it is on, the battle stands
// still) and "speed" (fast forward). Each shows the state it switches, read from the field every
// frame, so the bar always agrees with the keyboard (M) and the event script. A press on a button
// switches its state and plays "click"; every press on the bar is taken, so none reaches the field.
//
// The definition's planes named "move", "stop" and "speed" give each button's rectangle
// (window-local) and, in their attributes "up" and "down", the system planes drawn while it is off
// and on.
#include <array>
#include <cstdint>
#include <string>

#include "ui/BaseWindow.h"

namespace banneret {

class BattleField;

class BattleCommandWindow final : public BaseWindow {
public:
    static constexpr const char* Type = "BattleCommand";
    enum Button : int32_t { Move = 0, Stop = 1, Speed = 2, ButtonCount = 3 };
    static constexpr std::array<const char*, ButtonCount> ButtonNames = {"move", "stop", "speed"};

    struct ToggleButton {
        std::string up, down; // system plane names
        Rect rect;            // window-local
    };

    explicit BattleCommandWindow(BattleField& field);
    std::string TypeName() const override { return Type; }
    bool InitByType(WindowManager& manager) override;
    // E_FAIL without the definition; reads the buttons again with the frame.
    Result Render(RenderDevice* device, WindowManager& manager) override;
    // The frame, then each button's picture for its state now.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;
    // Switches the button under the point; always taken.
    bool OnLeftPress(int32_t localX, int32_t localY) override;

    // The first button containing the window-local point, or -1.
    int32_t ButtonAt(int32_t localX, int32_t localY) const;
    // Whether the state a button switches is on now.
    bool IsOn(int32_t button) const;
    const ToggleButton& ButtonOf(int32_t button) const { return buttons.at(static_cast<size_t>(button)); }

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    void ReadButtons(const WindowManager& manager);

    BattleField& field;
    WindowManager* owner = nullptr;
    std::array<ToggleButton, ButtonCount> buttons{};
};

} // namespace banneret
