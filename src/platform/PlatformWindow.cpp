/*
 * Wraps one SDL window and SDL's event queue. InitVideo starts SDL once and reserves two custom
 * event numbers, PlatformWindow creates and sizes the window, and PollMessages drains the queue
 * into PlatformMessage records. PostWake and PostRefresh push the custom events, which come back
 * as Wake and Refresh messages. The held-button flags let every mouse message carry both buttons.
 * WaitForInput only blocks and takes no event, leaving it for the next poll.
 */
#include "platform/PlatformWindow.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/KeyCodes.h"

namespace banneret {

namespace {

// Both stay at (Uint32)-1 until InitVideo registers the events. At that value PostWake and
// PostRefresh do nothing, and PollMessages never matches them.
Uint32 wakeEvent = static_cast<Uint32>(-1);
Uint32 refreshEvent = static_cast<Uint32>(-1);
bool videoUp = false;

} // namespace

bool InitVideo() {
    // A second call returns at once, so SDL is started only once per process.
    if (videoUp)
        return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0"); // SIGINT and SIGTERM arrive as a quit event
    // A click that activates the window is delivered as a click as well, not only as a focus
    // change.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return false;
    }
    // SDL_RegisterEvents returns (Uint32)-1 when it cannot reserve the numbers. Video still counts
    // as up then; only wake and refresh are unavailable.
    Uint32 first = SDL_RegisterEvents(2);
    if (first != static_cast<Uint32>(-1)) {
        wakeEvent = first;
        refreshEvent = first + 1;
    }
    videoUp = true;
    return true;
}

void ShutdownVideo() {
    if (!videoUp)
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp = false;
}

bool IsHeadless() {
    // Before InitVideo the answer comes from the environment variable; afterwards it comes from
    // the driver SDL actually started.
    const char* driver = videoUp ? SDL_GetCurrentVideoDriver() : SDL_getenv("SDL_VIDEODRIVER");
    if (!driver)
        return false;
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

void ShowMessageBox(const std::string& caption, const std::string& text, MessageIcon icon) {
    Uint32 flags = icon == MessageIcon::Error     ? SDL_MESSAGEBOX_ERROR
                   : icon == MessageIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                  : SDL_MESSAGEBOX_INFORMATION;
    // Falls back to stderr both when headless and when SDL cannot show the box.
    if (!IsHeadless() && SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

PlatformWindow::~PlatformWindow() {
    Destroy();
}

Result PlatformWindow::Create(const std::string& caption, int32_t width, int32_t height, bool locked) {
    if (!InitVideo())
        return E_FAIL;
    // Sizes below the minimum are raised, so 200 by 100 becomes 320 by 240. The same floor is then
    // set on later user resizing.
    if (width < MinWidth)
        width = MinWidth;
    if (height < MinHeight)
        height = MinHeight;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!locked)
        flags |= SDL_WINDOW_RESIZABLE;
    window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              flags);
    if (!window) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return E_FAIL;
    }
    SDL_SetWindowMinimumSize(window, MinWidth, MinHeight);
    // Turns on file-drop events, which PollMessages turns into DropFile messages.
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    return S_OK;
}

void PlatformWindow::Destroy() {
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
}

void PlatformWindow::SetCaption(const std::string& caption) {
    if (window)
        SDL_SetWindowTitle(window, caption.c_str());
}

void PlatformWindow::ClientSize(int32_t& width, int32_t& height) const {
    width = height = 0;
    if (window)
        SDL_GetWindowSize(window, &width, &height);
}

void PlatformWindow::WindowRect(int32_t rect[4]) const {
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (!window)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    SDL_GetWindowPosition(window, &rect[0], &rect[1]);
    SDL_GetWindowSize(window, &rect[2], &rect[3]);
    // Grows the client rectangle by the borders. A client at 100,130 sized 800 by 600, with a top
    // border of 30 and 1 elsewhere, gives 99,100,802,631.
    rect[0] -= left;
    rect[1] -= top;
    rect[2] += left + right;
    rect[3] += top + bottom;
}

void PlatformWindow::DesktopRect(int32_t rect[4]) const {
    SDL_Rect r{0, 0, 0, 0};
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    // A failed lookup gives a negative index, and with no window index 0 is used; in both cases
    // the first display's bounds are read.
    SDL_GetDisplayBounds(display < 0 ? 0 : display, &r);
    rect[0] = r.x;
    rect[1] = r.y;
    rect[2] = r.w;
    rect[3] = r.h;
}

void PlatformWindow::SetWindowRect(const int32_t rect[4]) {
    if (!window)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    // The inverse of WindowRect: it removes the borders again, so passing WindowRect's result back
    // leaves the window where it was.
    SDL_SetWindowPosition(window, rect[0] + left, rect[1] + top);
    SDL_SetWindowSize(window, rect[2] - left - right, rect[3] - top - bottom);
}

void PlatformWindow::SetClientSize(int32_t width, int32_t height) {
    if (window)
        SDL_SetWindowSize(window, width, height);
}

bool PlatformWindow::SetFullScreen(bool on) {
    if (!window)
        return false;
    return SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool PlatformWindow::IsMinimized() const {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

void PlatformWindow::Raise() {
    if (window) {
        // Restoring first brings a minimised window back before it is raised.
        SDL_RestoreWindow(window);
        SDL_RaiseWindow(window);
    }
}

void PlatformWindow::SetCapture(bool on) {
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void PlatformWindow::WaitForInput(int32_t timeoutMs) {
    // A timeout of zero or less returns at once. A null event pointer makes SDL wait without
    // removing the event, so PollMessages still receives it.
    if (timeoutMs <= 0)
        return;
    SDL_WaitEventTimeout(nullptr, timeoutMs);
}

void PlatformWindow::PostWake() {
    if (wakeEvent == static_cast<Uint32>(-1))
        return;
    SDL_Event e{};
    e.type = wakeEvent;
    SDL_PushEvent(&e);
}

void PlatformWindow::PostRefresh() {
    // refreshPending keeps at most one refresh queued. It is set only when the push succeeds and
    // cleared when PollMessages reads the event, so a failed push lets the next call try again.
    if (refreshEvent == static_cast<Uint32>(-1) || refreshPending)
        return;
    SDL_Event e{};
    e.type = refreshEvent;
    if (SDL_PushEvent(&e) == 1)
        refreshPending = true;
}

void PlatformWindow::PollMessages(std::vector<PlatformMessage>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        PlatformMessage m;
        // Copies the current held flags into the message and appends it. The flags are updated
        // before this call, so a LeftDown carries leftDown true and a LeftUp carries false.
        auto mouseAt = [&](MouseMessage kind, int32_t x, int32_t y) {
            m.type = MessageType::Mouse;
            m.mouse = kind;
            m.x = x;
            m.y = y;
            m.leftDown = leftHeld;
            m.rightDown = rightHeld;
            out.push_back(m);
        };
        switch (e.type) {
        case SDL_QUIT:
            m.type = MessageType::Close;
            out.push_back(m);
            break;
        case SDL_MOUSEMOTION:
            mouseAt(MouseMessage::Move, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // A second press within the double-click time arrives as a double click, the way the
            // game's input model expects: press, release, double click, release.
            bool dbl = down && e.button.clicks >= 2 && e.button.clicks % 2 == 0;
            if (e.button.button == SDL_BUTTON_LEFT) {
                leftHeld = down;
                mouseAt(down ? (dbl ? MouseMessage::LeftDouble : MouseMessage::LeftDown)
                             : MouseMessage::LeftUp,
                        e.button.x, e.button.y);
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                rightHeld = down;
                mouseAt(down ? (dbl ? MouseMessage::RightDouble : MouseMessage::RightDown)
                             : MouseMessage::RightUp,
                        e.button.x, e.button.y);
            } else {
                // Other buttons take the cursor from SDL's current mouse state and leave the held
                // flags unchanged.
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                mouseAt(MouseMessage::Other, x, y);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            // Undoes the flipped direction so that a positive delta means forward. Purely
            // horizontal scrolling leaves y at 0 and is dropped just below.
            int32_t delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (delta == 0)
                break;
            // Each notch counts 120, the same unit ParseReplay uses for its wheel count.
            m.wheelDelta = delta * 120;
            mouseAt(MouseMessage::Wheel, x, y);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            m.type = e.type == SDL_KEYDOWN ? MessageType::KeyDown : MessageType::KeyUp;
            m.key = VirtualKeyFromSdl(e.key.keysym.sym);
            m.repeat = e.key.repeat != 0;
            // Keys without a virtual-key number are dropped rather than sent as key 0.
            if (m.key != 0)
                out.push_back(m);
            break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                m.type = MessageType::DropFile;
                m.text = e.drop.file;
                // SDL allocates the dropped path, so it is copied into the message before being
                // freed.
                SDL_free(e.drop.file);
                out.push_back(m);
            }
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                m.type = MessageType::Activate;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                m.type = MessageType::Deactivate;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                m.type = MessageType::Minimized;
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                m.type = MessageType::Maximized;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                m.type = MessageType::Restored;
                // Carries the client size read at this moment, not the numbers in the event.
                ClientSize(m.width, m.height);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                m.type = MessageType::Paint;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                m.type = MessageType::Close;
                break;
            default:
                // Other window events continue the poll loop and skip the push below.
                continue;
            }
            out.push_back(m);
            break;
        default:
            // The custom events are compared here because their numbers are known only at run time
            // and cannot be case labels.
            if (e.type == wakeEvent) {
                m.type = MessageType::Wake;
                out.push_back(m);
            } else if (e.type == refreshEvent) {
                // Clearing the flag lets the next PostRefresh post again. The refresh message
                // carries the current cursor and held flags.
                refreshPending = false;
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                mouseAt(MouseMessage::Refresh, x, y);
            }
            break;
        }
    }
}

} // namespace banneret
