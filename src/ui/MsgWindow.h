#pragma once
// A message balloon that moves the camera to what it talks about, holds the battle still while it is
// open and closes on a click.
//
// - A "view" position ("x/y/dz" on the current land, or "=name" of a variable holding one) or, in
//   battle, the speaker draws the camera there over 500 ms, once per window; closing returns it.
// - A window with its text holds one hold on the battle's pause counter, given back when the window
//   closes (and, harmlessly, when it is destroyed without having closed).
// - A left press, left double click or right double click anywhere closes it, except that a message
//   opening after a pause (at least "msgwait" milliseconds after the last message closed) ignores
//   clicks during its first "msgwait" milliseconds, so a click meant for something else does not
//   dismiss it unread. Messages that follow each other quickly close at once.
// - Closing plays the sound "msg".
#include <cstdint>
#include <functional>
#include <string>

#include "ui/MsgBase.h"

namespace banneret {

class GraphicsDevice;

class MsgWindow : public MsgBase {
public:
    static constexpr double CameraMoveMs = 500.0;

    explicit MsgWindow(WindowManager& manager);
    ~MsgWindow() override;

    std::string TypeName() const override { return "MsgWindow"; }
    // Remove: the camera returns, "msg" plays, the close time is noted and the pause hold goes (once),
    // then the window leaves the manager.
    int32_t Notify(RenderDevice* device, WindowManager& manager, int32_t kind) override;
    bool OnMouse(WindowManager& manager, InputState& input) override;
    // The pause hold is taken when a text is set.
    bool SetText(const std::string& text) override;
    // "view" as above, then the balloon's own attributes. The camera moves only for a message that
    // opens.
    bool InitFromElement(const XmlNode& element) override;
    void SetSpeaker(Speaker* unit) override;

    bool CameraMoved() const { return cameraMoved; }
    bool HoldsPause() const { return pauseHeld; }
    double CreatedAt() const { return createdAt; }

    // Game-clock milliseconds at which the last message window closed (one value for the process).
    static double LastClosedAt();
    static void SetLastClosedAt(double ms);

protected:
    // Whether the msgwait rule makes this window ignore a dismissing click now.
    bool IgnoresClicks() const;
    double Now() const;
    void MoveCamera(const glm::vec3& point);
    void ReleasePause();

    bool cameraMoved = false;
    double createdAt = 0;

private:
    bool closed = false;
    bool pauseHeld = false;
    // The release of the pause hold, kept from the host that gave it.
    std::function<void(bool)> pauseRelease;
    GraphicsDevice* movedCamera = nullptr;
};

} // namespace banneret
