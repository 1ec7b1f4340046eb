#pragma once
// A short notice in a message balloon (system messages, trap messages, the "Popup" element): it
// closes itself a while after its text was set and never holds up the event script. Unlike a message
// window it moves no camera, holds no pause and plays no sound; a close request (space, a right
// double click) leaves it alone. It uses the message balloon's definition and default place.
#include <string>

#include "ui/MsgBase.h"

namespace banneret {

class PopupWindow : public MsgBase {
public:
    static constexpr double DefaultLife = 3000.0;

    explicit PopupWindow(WindowManager& manager);
    ~PopupWindow() override;

    // Removes itself once its time is over; otherwise drawn as a balloon.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    // The display time starts again with every text set.
    bool SetText(const std::string& text) override;

    double OpenedAt() const { return openedAt; }

    double life = DefaultLife;

private:
    double Now() const;

    double openedAt = 0;
};

} // namespace banneret
