/*
 * Counts the holders of one splash surface under a single mutex. Each Show adds a holder, keeps
 * the newest text, opens the surface when it is closed and repaints it. Each Release removes a
 * holder and closes the surface when the count reaches zero. ProgressText pairs the two calls over
 * a scope.
 */
#include "app/SplashWindow.h"

namespace banneret {

SplashWindow::SplashWindow(std::unique_ptr<SplashSurface> s) : surface(std::move(s)) {}

SplashWindow::~SplashWindow() {
    std::lock_guard guard(lock);
    if (open && surface)
        surface->Close();
    open = false;
}

void SplashWindow::Show(const std::string* newText) {
    std::lock_guard guard(lock);
    ++holders;
    if (newText)
        text = *newText;
    if (!surface)
        return;
    if (!open) {
        surface->Open();
        open = true;
    }
    surface->Paint(text);
}

void SplashWindow::Release() {
    std::lock_guard guard(lock);
    // A release with no holders is ignored, so the count never goes below zero and the surface is
    // not closed twice.
    if (holders <= 0)
        return;
    if (--holders == 0 && open) {
        if (surface)
            surface->Close();
        open = false;
    }
}

int SplashWindow::Holders() const {
    std::lock_guard guard(lock);
    return holders;
}

bool SplashWindow::IsOpen() const {
    std::lock_guard guard(lock);
    return open;
}

std::string SplashWindow::Text() const {
    std::lock_guard guard(lock);
    return text;
}

ProgressText::ProgressText(SplashWindow* s, const std::string& text, bool enabled) {
    if (s && enabled) {
        splash = s;
        splash->Show(&text);
    }
}

ProgressText::~ProgressText() {
    if (splash)
        splash->Release();
}

} // namespace banneret
