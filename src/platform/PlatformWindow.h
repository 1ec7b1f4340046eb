#pragma once
// The main window over SDL. All calls on the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Result.h"
#include "platform/PlatformMessage.h"

struct SDL_Window;

namespace banneret {

// Initialises SDL's video and events once per process. False when no video driver can start.
bool InitVideo();
void ShutdownVideo();
// True when running without a display (the offscreen or dummy video driver).
bool IsHeadless();

// Shows a message box, or prints it on stderr when there is no display.
enum class MessageIcon { Information, Warning, Error };
void ShowMessageBox(const std::string& caption, const std::string& text, MessageIcon icon);

class PlatformWindow {
public:
    static constexpr int32_t MinWidth = 320;
    static constexpr int32_t MinHeight = 240;

    PlatformWindow() = default;
    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    // Creates the window with the given client size, centred, resizable unless `locked`.
    Result Create(const std::string& caption, int32_t width, int32_t height, bool locked);
    void Destroy();
    bool IsOpen() const { return window != nullptr; }
    SDL_Window* Handle() const { return window; }

    void SetCaption(const std::string& caption);
    void ClientSize(int32_t& width, int32_t& height) const;
    // Outer rectangle on the desktop: x, y, width, height.
    void WindowRect(int32_t rect[4]) const;
    void DesktopRect(int32_t rect[4]) const;
    void SetWindowRect(const int32_t rect[4]);
    void SetClientSize(int32_t width, int32_t height);
    bool SetFullScreen(bool on);
    bool IsMinimized() const;
    void Raise();
    void SetCapture(bool on);

    // Removes every pending message and appends it to `out`.
    void PollMessages(std::vector<PlatformMessage>& out);
    // Sleeps until input arrives or `timeoutMs` passed.
    static void WaitForInput(int32_t timeoutMs);
    // Wakes a thread that sleeps in WaitForInput (safe from any thread).
    static void PostWake();
    // Posts a refresh mouse message (kind 0) to the queue.
    void PostRefresh();

private:
    SDL_Window* window = nullptr;
    bool leftHeld = false;
    bool rightHeld = false;
    bool refreshPending = false;
};

} // namespace banneret
