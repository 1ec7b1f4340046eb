/*
 * Routes keyboard and mouse input for the game's windows on top of the base window manager.
 * KeyDown handles a few shortcut keys and passes nothing on to the base. Dispatch first lets a
 * window in front of every waiting window take the mouse input. Otherwise it offers the input to
 * the waiting windows (front-most first), then to every input window, and only then to the base
 * dispatch. Both lists hold references and lose their closed windows after each offer. When the
 * waiting list is empty, the host's resumeEvents callback restarts the event script; ClearAll
 * empties both lists and removes every window.
 */
#include "ui/GameWindowManager.h"

#include <algorithm>

#include "core/JsonWriter.h"
#include "platform/KeyCodes.h"
#include "ui/WindowTypeRegistry.h"

namespace banneret {

bool GameWindowManager::KeyDown(int32_t key, bool repeat, InputState& input) {
    // While a capture is active (a drag or a held button) the windows get no keys, and false lets
    // the caller pass the key on.
    if (input.captured)
        return false;
    // Up and Down repeat while held; the other keys act once a press.
    switch (key) {
    case VirtualKey::Up:
    case VirtualKey::Down:
        // The highlight moves inside the window that KeyWindow picks: Up moves it by -1 and Down
        // by +1. This case returns before the repeat check, so holding the key keeps the highlight
        // moving.
        return MoveKeyHighlight(KeyWindow(), key == VirtualKey::Up ? -1 : 1);
    default:
        break;
    }
    if (repeat)
        return false;
    switch (key) {
    case KeySpace:
        RequestCloseAll();
        return true;
    case VirtualKey::Return:
        return ChooseKeyTarget(input);
    case VirtualKey::Escape:
        return CloseFrontWindow();
    case KeyF1: {
        // One help balloon at a time.
        if (std::any_of(waitingWindows.begin(), waitingWindows.end(),
                        [](const Ref<BaseWindow>& w) { return w->TypeName() == HelpBalloonType; }))
            return false;
        // WindowAt may give no window, and the help target is then cleared. The key counts as
        // taken even when the host has no runEventFile callback to start the help event.
        helpTarget = Ref<BaseWindow>(WindowAt(input.x, input.y));
        if (host.runEventFile)
            host.runEventFile(HelpEventPath);
        return true;
    }
    default:
        return false;
    }
}

bool GameWindowManager::IsWaiting(const BaseWindow* window) const {
    return std::any_of(waitingWindows.begin(), waitingWindows.end(),
                       [&](const Ref<BaseWindow>& w) { return w.Get() == window; });
}

bool GameWindowManager::CloseFrontWindow() {
    // A copy, because RequestClose and ProcessRemovals change `windows` while it is being walked.
    const std::vector<Ref<BaseWindow>> snapshot = windows;
    for (const Ref<BaseWindow>& window : snapshot) {
        // Windows the player may not close (closeNow false), waiting windows and windows already
        // scheduled for removal are skipped. The first window that passes is the front-most one.
        if (window->hidden || !window->closeNow || IsWaiting(window.Get()) || !IsOpen(window.Get()))
            continue;
        window->RequestClose(*this);
        // Removals happen at once, so the next Escape press finds the window that now lies in
        // front.
        ProcessRemovals();
        return true;
    }
    return false;
}

void GameWindowManager::SetCaptureWindow(BaseWindow* window) {
    WindowManager::SetCaptureWindow(window);
    // The help panel hides whenever the capture goes to another window or is cleared. (A panel not
    // made yet would be made hidden, so there is nothing to make here.)
    BaseWindow* help = FindWindow("Help");
    if (help && help != window)
        help->hidden = true;
}

void GameWindowManager::DeviceLost(RenderDevice* d) {
    WindowManager::DeviceLost(d);
    // The local Ref keeps the target alive while it is notified, and it skips the call when no
    // target is set.
    if (Ref<BaseWindow> target = helpTarget)
        target->Notify(d, *this, static_cast<int32_t>(WindowNotice::DeviceLost));
}

int32_t GameWindowManager::Offer(std::vector<Ref<BaseWindow>>& list, InputState& input, bool firstOnly) {
    int32_t handled = 0;
    // Handlers may add windows to `list` or remove them, so the loop walks a copy.
    std::vector<Ref<BaseWindow>> snapshot = list;
    if (firstOnly) {
        // Front to back, as they lie on the screen.
        auto depth = [&](const Ref<BaseWindow>& w) {
            // The depth is the index in `windows`. A window missing from `windows` gets
            // windows.size(), so it sorts last, and stable_sort keeps the list order among equal
            // depths.
            return std::find(windows.begin(), windows.end(), w) - windows.begin();
        };
        std::stable_sort(
            snapshot.begin(), snapshot.end(),
            [&](const Ref<BaseWindow>& a, const Ref<BaseWindow>& b) { return depth(a) < depth(b); });
    }
    for (const Ref<BaseWindow>& window : snapshot) {
        // For example, a handler that ran ClearAll empties the list, and the windows still in the
        // copy must not be offered the input.
        if (list.empty())
            break; // a handler cleared everything
        if (IsOpen(window.Get()) && window->OnMouse(*this, input)) {
            ++handled;
            if (firstOnly)
                break;
        }
    }
    // This is how a waiting window that closed leaves waitingWindows, which lets the event script
    // resume.
    std::erase_if(list, [&](const Ref<BaseWindow>& w) { return !IsOpen(w.Get()); });
    return handled;
}

bool GameWindowManager::InFrontOfWaiting(const BaseWindow* window) const {
    // The walk runs front to back, so a waiting window met first means the target lies behind it.
    // For [menu, message (waiting), field] this gives true for the menu and false for the field; a
    // window that is not in the list gives false.
    for (const Ref<BaseWindow>& w : windows) {
        if (std::find(waitingWindows.begin(), waitingWindows.end(), w) != waitingWindows.end())
            return false;
        if (w.Get() == window)
            return true;
    }
    return false;
}

bool GameWindowManager::Dispatch(BaseWindow* under, InputState& input) {
    // Holds `under` alive, since a handler may close it before the base dispatch uses it.
    Ref<BaseWindow> keepUnder(under);
    const bool locked = host.eventsLocked && host.eventsLocked();
    int32_t waitedOn = 0;
    if (!waitingWindows.empty() && !locked) {
        // A window in front of every waiting window (a menu opened over a conversation) takes the
        // input that reaches it; the waiting windows get only what no such window took.
        Ref<BaseWindow> front(input.captured && captureWindow ? captureWindow.Get() : under);
        if (front && InFrontOfWaiting(front.Get())) {
            WindowManager::Dispatch(under, input);
            // The input taken by the front window may have closed a message, so the list is pruned
            // here too.
            std::erase_if(waitingWindows, [&](const Ref<BaseWindow>& w) { return !IsOpen(w.Get()); });
            if (waitingWindows.empty() && host.resumeEvents)
                host.resumeEvents();
            return true;
        }
        // Only the front-most waiting window that handles the input gets it.
        waitedOn = Offer(waitingWindows, input, true);
    }
    // Every input window is offered the input, even when a waiting window already took it.
    Offer(inputWindows, input, false);
    // Resuming a queue that is not held up does nothing.
    if (waitingWindows.empty() && host.resumeEvents)
        host.resumeEvents();
    // Windows behind a waiting window, or any window while the events are locked, get no input
    // from the base dispatch.
    if (waitedOn > 0 || locked)
        return true;
    // The window under the cursor may have closed meanwhile.
    if (under && !IsOpen(under))
        return false;
    return WindowManager::Dispatch(under, input);
}

void GameWindowManager::ClearAll() {
    // The lists are emptied first, so the windows being removed are no longer offered input or
    // counted as waiting.
    waitingWindows.clear();
    inputWindows.clear();
    for (const Ref<BaseWindow>& window : std::vector<Ref<BaseWindow>>(windows))
        ScheduleRemoval(window.Get());
    ProcessRemovals();
    // The field is cleared directly rather than through SetCaptureWindow, so the help-panel hiding
    // there does not run; the panel is being removed anyway.
    captureWindow = nullptr;
    helpTarget = nullptr;
    hoverWindow = nullptr;
    hoverRect = Rect{};
}

void GameWindowManager::AddWaitingWindow(BaseWindow* window) {
    if (!window)
        return;
    // A window that is already open is not added again. Adding it to the list twice is also
    // avoided.
    if (!IsOpen(window))
        AddWindow(window);
    Ref<BaseWindow> keep(window);
    if (std::find(waitingWindows.begin(), waitingWindows.end(), keep) == waitingWindows.end())
        waitingWindows.push_back(keep);
}

bool GameWindowManager::OpenWindowByType(const std::string& type, const std::string& argument,
                                         bool argumentToOpen) {
    if (Ref<BaseWindow> open{FindOpenWindow(type)}) {
        // An open window gets the argument only when argumentToOpen is set and the argument is not
        // empty.
        if (argumentToOpen && !argument.empty())
            open->Command(WindowArgument(argument));
        AddWindow(open.Get());
        return true;
    }
    Ref<BaseWindow> window = CreateWindowByType(type);
    if (!window)
        return false;
    if (!argument.empty())
        window->Command(WindowArgument(argument));
    if (!window->InitByType(*this))
        return false;
    AddWindow(window.Get());
    return true;
}

void GameWindowManager::AddInputWindow(BaseWindow* window) {
    Ref<BaseWindow> keep(window);
    // A null window and a window already in the list are both ignored.
    if (keep && std::find(inputWindows.begin(), inputWindows.end(), keep) == inputWindows.end())
        inputWindows.push_back(keep);
}

void GameWindowManager::WriteDump(JsonWriter& json) const {
    // Adds keys to an object the caller has already opened, and leaves that object open.
    json.Key("window_skin");
    json.Int(skin.Selected());
    json.Key("windows");
    json.BeginArray();
    for (const Ref<BaseWindow>& window : windows) {
        json.BeginObject();
        json.Key("type");
        json.String(window->TypeName());
        json.Key("x");
        json.Int(window->x);
        json.Key("y");
        json.Int(window->y);
        json.Key("w");
        json.Int(window->w);
        json.Key("h");
        json.Int(window->h);
        json.Key("layer");
        json.Int(window->layer);
        json.Key("hidden");
        json.Bool(window->hidden);
        json.Key("waits");
        // The same membership test as IsWaiting, done on the Ref.
        json.Bool(std::find(waitingWindows.begin(), waitingWindows.end(), window) != waitingWindows.end());
        json.EndObject();
    }
    json.EndArray();
    json.Key("waiting");
    json.Int(static_cast<int64_t>(waitingWindows.size()));
}

} // namespace banneret
