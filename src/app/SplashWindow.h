#pragma once
// The start-up splash: a borderless window with a picture and the latest progress text, open while
// at least one ProgressText is alive. Everything runs on the main thread (the window system's
// video calls belong there), so the window is repainted on each change instead of by a thread.
#include <memory>
#include <mutex>
#include <string>

namespace banneret {

// Where the splash is drawn. The real one is a window; tests use their own.
class SplashSurface {
public:
    virtual ~SplashSurface() = default;
    virtual void Open() = 0;
    virtual void Paint(const std::string& text) = 0;
    virtual void Close() = 0;
};

class SplashWindow {
public:
    explicit SplashWindow(std::unique_ptr<SplashSurface> surface);
    ~SplashWindow();
    SplashWindow(const SplashWindow&) = delete;
    SplashWindow& operator=(const SplashWindow&) = delete;

    // One more holder; shows `text` (when given), opening the window for the first holder.
    void Show(const std::string* text);
    // One holder less; the last one closes the window.
    void Release();

    int Holders() const;
    bool IsOpen() const;
    std::string Text() const;

private:
    mutable std::mutex lock;
    std::unique_ptr<SplashSurface> surface;
    int holders = 0;
    bool open = false;
    std::string text;
};

// A scoped progress message. When `enabled` is false (the game runs full screen), it shows
// nothing and releases nothing.
class ProgressText {
public:
    ProgressText(SplashWindow* splash, const std::string& text, bool enabled = true);
    ~ProgressText();
    ProgressText(const ProgressText&) = delete;
    ProgressText& operator=(const ProgressText&) = delete;

private:
    SplashWindow* splash = nullptr;
};

// The splash drawn in its own borderless window: "System/NowLoading.bmp", or a built-in picture
// when that file is missing, with the text at the top left.
std::unique_ptr<SplashSurface> MakeWindowSplashSurface();

} // namespace banneret
