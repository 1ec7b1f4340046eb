/*
 * Implements the self-closing balloon: its open time comes from the host clock and is reset by
 * every successful SetText, and Draw removes the window once more than life has passed since then.
 * Both factory methods add the popup only after its text or element was accepted.
 */
#include "ui/PopupWindow.h"

#include "ui/GameWindowManager.h"

namespace banneret {

PopupWindow::PopupWindow(WindowManager& manager) : MsgBase(manager) {
    closeNow = false;
    openedAt = Now();
}

PopupWindow::~PopupWindow() = default;

double PopupWindow::Now() const {
    const WindowHost& host = Manager()->Host();
    // Without a host clock Now is always 0, so elapsed time stays 0 and the popup never expires.
    return host.now ? host.now() : 0.0;
}

bool PopupWindow::SetText(const std::string& value) {
    if (!MsgBase::SetText(value))
        return false;
    openedAt = Now();
    return true;
}

Result PopupWindow::Draw(Canvas& canvas, WindowManager& manager) {
    // Checked before drawing, so an expired popup draws nothing in its last frame.
    if (Now() - openedAt > life) {
        Notify(canvas.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return S_FALSE;
    }
    return MsgBase::Draw(canvas, manager);
}

bool GameWindowManager::OpenPopupText(Speaker* speaker, const std::string& text) {
    Ref<PopupWindow> popup = MakeRef<PopupWindow>(*this);
    if (!popup->SetText(text))
        return false;
    popup->SetSpeaker(speaker);
    AddWindow(popup.Get());
    return true;
}

bool GameWindowManager::OpenPopup(Speaker* speaker, const XmlNode& element) {
    Ref<PopupWindow> popup = MakeRef<PopupWindow>(*this);
    if (!popup->InitFromElement(element))
        return false;
    popup->SetSpeaker(speaker);
    AddWindow(popup.Get());
    return true;
}

} // namespace banneret
