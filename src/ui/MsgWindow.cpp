/*
 * Implements the message window's camera move, battle-pause hold and click dismissal. SetText
 * takes the host's battlePause callback once and calls it with true. MoveCamera pushes one camera
 * target per window. The Remove notice pops that target, plays "msg", records the close time in a
 * file-level value and releases the hold. IgnoresClicks weighs that time against this window's
 * creation time and the host clock.
 */
#include "ui/MsgWindow.h"

#include "data/XmlNode.h"
#include "game/GameVariables.h"
#include "gfx/GraphicsDevice.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

// One value shared by every MsgWindow: written on each close and read by IgnoresClicks.
double lastClosedAt = 0.0;

} // namespace

double MsgWindow::LastClosedAt() {
    return lastClosedAt;
}

void MsgWindow::SetLastClosedAt(double ms) {
    lastClosedAt = ms;
}

MsgWindow::MsgWindow(WindowManager& manager) : MsgBase(manager) {
    createdAt = Now();
}

MsgWindow::~MsgWindow() {
    ReleasePause();
}

double MsgWindow::Now() const {
    const WindowHost& host = Manager()->Host();
    // Without a host clock both times read 0, so the msgwait gap test fails and clicks are never
    // ignored.
    return host.now ? host.now() : 0.0;
}

void MsgWindow::ReleasePause() {
    if (!pauseHeld)
        return;
    // Cleared before the callback, so the destructor's call after a close does nothing.
    pauseHeld = false;
    if (pauseRelease)
        pauseRelease(false);
    pauseRelease = nullptr;
}

bool MsgWindow::SetText(const std::string& value) {
    if (!MsgBase::SetText(value))
        return false;
    const WindowHost& host = Manager()->Host();
    // closed stops a removed window from taking a hold that nothing would release; pauseHeld
    // limits repeated SetText calls to one hold.
    if (!pauseHeld && !closed && host.battlePause) {
        pauseRelease = host.battlePause;
        pauseRelease(true);
        pauseHeld = true;
    }
    return true;
}

void MsgWindow::MoveCamera(const glm::vec3& point) {
    GraphicsDevice* camera = Manager()->Host().camera;
    if (cameraMoved || !camera || !IsFinite(point))
        return;
    camera->PushTarget(point.x, point.y, point.z, CameraMoveMs);
    cameraMoved = true;
    movedCamera = camera;
}

bool MsgWindow::InitFromElement(const XmlNode& element) {
    const WindowHost& host = Manager()->Host();
    std::string view = element.GetAttrString("view");
    if (host.variables)
        view = host.variables->Scripts().ResolveReference(view);
    if (!MsgBase::InitFromElement(element))
        return false;
    glm::vec3 point{};
    if (!view.empty() && host.landPoint && host.landPoint(view, point))
        MoveCamera(point);
    return true;
}

void MsgWindow::SetSpeaker(Speaker* unit) {
    MsgBase::SetSpeaker(unit);
    const WindowHost& host = Manager()->Host();
    if (unit && host.mode && host.mode() == 1)
        MoveCamera(unit->FocusPoint());
}

int32_t MsgWindow::Notify(RenderDevice* device, WindowManager& manager, int32_t kind) {
    if (static_cast<WindowNotice>(kind) == WindowNotice::Remove && !closed) {
        closed = true;
        if (cameraMoved && movedCamera)
            movedCamera->PopTarget(CameraMoveMs);
        manager.PlaySound("msg");
        lastClosedAt = Now();
        ReleasePause();
    }
    return MsgBase::Notify(device, manager, kind);
}

bool MsgWindow::IgnoresClicks() const {
    const double wait = WindowManager::MessageWait();
    // Example with msgwait 300: a window closed at 1000 and the next created at 1500 ignores
    // clicks until 1800; created at 1200 instead, a click closes it at once.
    return wait > 0 && createdAt - lastClosedAt >= wait && Now() - createdAt <= wait;
}

bool MsgWindow::OnMouse(WindowManager& manager, InputState& input) {
    switch (input.kind) {
    case InputKind::LeftPress:
    case InputKind::LeftDouble:
    case InputKind::RightDouble:
        if (hidden)
            return false;
        if (!IgnoresClicks())
            Notify(manager.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return true;
    default:
        return MsgBase::OnMouse(manager, input);
    }
}

} // namespace banneret
