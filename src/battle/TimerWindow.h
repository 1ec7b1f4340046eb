#pragma once
// A countdown on the battle clock ("Timer"): its argument, a number of milliseconds, starts the
// countdown at the battle time of that moment. The full bar (system plane "time_f") shrinks to the
// left over the empty one ("time_e") as battle time passes, so it stands still while the battle is
// paused and is empty once the time is up. The definition's plane "time" is the bar, window-local.
#include <cstdint>
#include <string>

#include "ui/BaseWindow.h"

namespace banneret {

class BattleField;

class TimerWindow final : public BaseWindow {
public:
    static constexpr const char* Type = "Timer";

    explicit TimerWindow(BattleField& field);
    std::string TypeName() const override { return Type; }
    // A number (or a text that reads as one) is the duration in ms, from now; anything else: false.
    bool Command(const WindowArgument& argument) override;
    bool InitByType(WindowManager& manager) override;
    // E_FAIL without the definition.
    Result Render(RenderDevice* device, WindowManager& manager) override;
    Result Draw(Canvas& canvas, WindowManager& manager) override;

    double Duration() const { return duration; }
    // The full part of the bar now, in screen pixels; empty when the time is up or nothing runs.
    Rect FullBar() const;

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    BattleField& field;
    Rect bar;
    double duration = 0;
    double start = 0;
};

} // namespace banneret
