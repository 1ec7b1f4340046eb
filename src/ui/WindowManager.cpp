/*
 * Runs the window list: Init loads the skin, fonts, definitions and message planes in that order
 * and returns the first failure. DrawAll and HandleMouse are the per-frame passes. Each ends in
 * ProcessRemovals, so windows scheduled to close inside a handler leave the list only after the
 * walk. Lookups go front to back, so the first match is the front-most window. The keyboard
 * highlight is the pair keyWindow and keyIndex: MoveKeyHighlight moves it, KeyHighlight turns it
 * into screen pixels, and ChooseKeyTarget turns it into a synthetic left press.
 */
#include "ui/WindowManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "data/XmlNode.h"
#include "gfx/RenderDevice.h"
#include "gfx/TextureCache.h"

namespace banneret {

namespace {

// One value for the whole process, not one per manager: any manager's Configure overwrites it. It
// stays 0 until a positive finite setting is read.
std::atomic<float> messageWait{0.0f};

} // namespace

float WindowManager::MessageWait() {
    return messageWait.load();
}

WindowManager::WindowManager() = default;

WindowManager::~WindowManager() {
    // The windows go before the skin, fonts and planes they might still reach from destructors.
    captureWindow = nullptr;
    hoverWindow = nullptr;
    keyWindow = nullptr;
    removals.clear();
    // Swapping into a local empties `windows` before any window is released, so a window
    // destructor that reaches back into the manager sees an empty list and not one half cleared.
    std::vector<Ref<BaseWindow>> gone;
    gone.swap(windows);
    gone.clear();
}

void WindowManager::Configure(const XmlNode& section) {
    if (section.HasAttr("msgwait")) {
        float wait = section.GetAttrFloat("msgwait");
        // A NaN, infinite, zero or negative setting stores 0: msgwait=-5 gives 0, msgwait=300
        // gives 300. Without the attribute the previous value stays.
        messageWait.store(std::isfinite(wait) && wait > 0 ? wait : 0.0f);
    }
    skin.Configure(section);
}

Result WindowManager::Init(RenderDevice* d, int32_t skinNumber, const WindowResources& given) {
    device = d;
    // Stored before any loading, because the message planes are read through Sources(), which is
    // built from these resources.
    resources = given;
    // Start-up cannot go on without these; say which file stopped it.
    auto require = [](Result r, const std::string& path, const char* what) {
        if (Failed(r))
            std::fprintf(stderr, "%s: %s\n", path.c_str(), what);
        return r;
    };
    if (Result r = require(skin.LoadPieces(), WindowSkin::PiecesPath, "no window frame pieces could be read");
        Failed(r))
        return r;
    // This second attempt matters when the chosen image exists but fails to load. Select already
    // falls back to the first image for an unknown number.
    if (Failed(skin.Select(device, skinNumber))) {
        if (Result r = require(skin.Select(device, 0), "System/System.xml",
                               "the \"Window\" section names no window skin image that can be loaded");
            Failed(r))
            return r;
    }
    if (Result r = require(fonts.Load(device), "system/Fonts.xml", "the fonts could not be read"); Failed(r))
        return r;
    if (Result r = require(WindowDef::LoadFile(DefinitionPath, definitions), DefinitionPath,
                           "the window definitions could not be read");
        Failed(r))
        return r;
    if (Result r = messagePlanes.LoadFile(Sources(), MessagePlanePath, false); Failed(r)) {
        std::fprintf(stderr, "%s: the message balloon planes could not be read: %s\n", MessagePlanePath,
                     messagePlanes.LastError().c_str());
        return r;
    }
    // Definition coordinates are percentages, so x=50 becomes 0.5. Without a MsgBase or Tutorial
    // definition the header defaults stay.
    if (const WindowDef* def = FindDefinition("MsgBase")) {
        messageX = def->x * 0.01f;
        messageY = def->y * 0.01f;
    }
    if (const WindowDef* def = FindDefinition("Tutorial")) {
        tutorialX = def->x * 0.01f;
        tutorialY = def->y * 0.01f;
    }
    return S_OK;
}

const PlaneList& WindowManager::SystemPlanes() const {
    // A function-local static, so the returned reference stays valid when no list was handed in.
    static const PlaneList none;
    return resources.systemPlanes ? *resources.systemPlanes : none;
}

TextureRegion WindowManager::Image(const std::string& path) const {
    return resources.textures ? resources.textures->Get(path) : TextureRegion{};
}

void WindowManager::Update(Canvas& canvas, const InputState& input) {
    // The walk runs over a copy from the last element (back) to the first (front), so front
    // windows overdraw the others. A Draw that adds or schedules windows does not disturb the
    // walk.
    const std::vector<Ref<BaseWindow>> snapshot = windows;
    // Held as a counted reference so the window under the cursor outlives any draw call that
    // closes it.
    Ref<BaseWindow> under(WindowAt(input.x, input.y));
    const Rect keyed = KeyHighlight();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        BaseWindow* window = it->Get();
        window->Draw(canvas, *this);
        // While input is captured, the capture window gets no hover pass even when it is under the
        // cursor.
        if (window == under.Get() && (!input.captured || window != captureWindow.Get()))
            window->DrawHover(canvas, *this, input);
        if (window == keyWindow.Get() && !keyed.IsEmpty()) {
            PlaneDef cursor = SystemPlanes().Find("cursor");
            if (!cursor.Empty())
                canvas.DrawStretched(cursor.texture.Get(),
                                     Rect::FromXYWH(cursor.x, cursor.y, cursor.w, cursor.h), keyed);
        }
    }
    // With nothing under the cursor the hover is cleared without a sound, so leaving every window
    // forgets the highlighted element.
    if (!under)
        TrackHover(nullptr, Rect{}, false);
}

bool WindowManager::KeyDown(int32_t, bool, InputState&) {
    return false;
}

void WindowManager::SetCaptureWindow(BaseWindow* window) {
    captureWindow = Ref<BaseWindow>(window);
}

void WindowManager::DeviceLost(RenderDevice* d) {
    fonts.ReleaseFonts();
    NotifyAll(d, static_cast<int32_t>(WindowNotice::DeviceLost));
    // NotifyAll reaches the listed windows; the capture window is then notified on its own, held
    // by a local reference during the call.
    if (Ref<BaseWindow> capture = captureWindow)
        capture->Notify(d, *this, static_cast<int32_t>(WindowNotice::DeviceLost));
}

bool WindowManager::Dispatch(BaseWindow* under, InputState& input) {
    // While captured, the capture window takes the input even when the cursor is over another
    // window or none. The target is held so a handler that closes it frees nothing before
    // returning.
    Ref<BaseWindow> target(input.captured && captureWindow ? captureWindow.Get() : under);
    if (!target)
        return false;
    return target->OnMouse(*this, input);
}

Result WindowManager::DrawAll(RenderDevice* d, InputState& input) {
    Canvas canvas;
    // If the back buffer cannot begin, nothing is drawn and pending removals wait for the next
    // pass.
    if (Result r = canvas.BeginBackBuffer(d); Failed(r))
        return r;
    Update(canvas, input);
    ProcessRemovals();
    return canvas.End();
}

bool WindowManager::HandleMouse(InputState& input) {
    Ref<BaseWindow> under(WindowAt(input.x, input.y));
    bool handled = Dispatch(under.Get(), input);
    ProcessRemovals();
    return handled;
}

// Front-most because `windows` runs front to back. Windows scheduled for removal still count,
// since they stay in the list until ProcessRemovals.
BaseWindow* WindowManager::WindowAt(int32_t px, int32_t py) const {
    for (const Ref<BaseWindow>& window : windows)
        if (window->HitTest(px, py))
            return window.Get();
    return nullptr;
}

void WindowManager::AddWindow(BaseWindow* window) {
    if (!window)
        return;
    // Held so that erasing the window from the list cannot release it before it is inserted again.
    Ref<BaseWindow> keep(window);
    auto present = std::find(windows.begin(), windows.end(), keep);
    if (present != windows.end()) {
        // A window that stays at the back keeps its place once it is in the list.
        if (window->stayBack)
            return;
        windows.erase(present);
    }
    const uint32_t layer = window->layer;
    // Example: list [L3, A2, B2(back), C1]. A new non-back window of layer 2 goes before A2, the
    // first with layer <= 2. A new stay-back one goes before B2, giving [L3, A2, new, B2, C1].
    auto at = window->stayBack
                  ? std::find_if(windows.begin(), windows.end(),
                                 [&](const Ref<BaseWindow>& w) {
                                     return w->layer < layer || (w->layer == layer && w->stayBack);
                                 })
                  : std::find_if(windows.begin(), windows.end(),
                                 [&](const Ref<BaseWindow>& w) { return w->layer <= layer; });
    windows.insert(at, keep);
}

void WindowManager::ScheduleRemoval(BaseWindow* window) {
    Ref<BaseWindow> keep(window);
    // A window not in the list is ignored, and one already scheduled is not added twice, so each
    // round removes it at most once.
    if (std::find(windows.begin(), windows.end(), keep) == windows.end())
        return;
    if (std::find(removals.begin(), removals.end(), keep) == removals.end())
        removals.push_back(keep);
}

void WindowManager::ProcessRemovals() {
    // Releasing a window may run its destructor, which may schedule more: take the list first.
    while (!removals.empty()) {
        std::vector<Ref<BaseWindow>> pending;
        pending.swap(removals);
        for (const Ref<BaseWindow>& window : pending) {
            auto it = std::find(windows.begin(), windows.end(), window);
            if (it != windows.end())
                windows.erase(it);
            // Clearing the hover and key references drops their hold on the closed window;
            // keyIndex -1 means no target is highlighted.
            if (hoverWindow == window) {
                hoverWindow = nullptr;
                hoverRect = Rect{};
            }
            if (keyWindow == window) {
                keyWindow = nullptr;
                keyIndex = -1;
            }
        }
    }
}

BaseWindow* WindowManager::FindWindow(const std::string& typeName, const WindowArgument& argument) const {
    for (const Ref<BaseWindow>& window : windows) {
        if (window->TypeName() != typeName)
            continue;
        if (argument.Empty() || window->MatchArgument(argument))
            return window.Get();
    }
    return nullptr;
}

bool WindowManager::IsOpen(const BaseWindow* window) const {
    auto same = [&](const Ref<BaseWindow>& w) { return w.Get() == window; };
    // A window scheduled for removal counts as closed even while still listed; null is never open.
    return window && std::any_of(windows.begin(), windows.end(), same) &&
           std::none_of(removals.begin(), removals.end(), same);
}

BaseWindow* WindowManager::FindOpenWindow(const std::string& typeName) const {
    for (const Ref<BaseWindow>& window : windows)
        if (window->TypeName() == typeName && IsOpen(window.Get()))
            return window.Get();
    // Parts are searched only when no whole window of the type is open; the result stays null when
    // no open window holds one.
    BaseWindow* part = nullptr;
    FindPartHolder(typeName, &part);
    return part;
}

BaseWindow* WindowManager::FindPartHolder(const std::string& typeName, BaseWindow** part) const {
    for (const Ref<BaseWindow>& window : windows)
        if (BaseWindow* held = window->Part(typeName); held && IsOpen(window.Get())) {
            if (part)
                *part = held;
            return window.Get();
        }
    return nullptr;
}

void WindowManager::RequestCloseAll() {
    // A copy, because each close request may change the list. Removals are applied once every
    // window has been asked.
    const std::vector<Ref<BaseWindow>> snapshot = windows;
    for (const Ref<BaseWindow>& window : snapshot)
        window->RequestClose(*this);
    ProcessRemovals();
}

bool WindowManager::RequestClose(const std::string& typeName, const WindowArgument& argument) {
    // Held so the close request can schedule the window's own removal without freeing it mid-call.
    Ref<BaseWindow> window(FindWindow(typeName, argument));
    return window && window->RequestClose(*this);
}

void WindowManager::NotifyAll(RenderDevice* d, int32_t kind) {
    const std::vector<Ref<BaseWindow>> snapshot = windows;
    for (const Ref<BaseWindow>& window : snapshot)
        window->Notify(d, *this, kind);
}

Result WindowManager::SelectSkin(int32_t number) {
    // Fonts and window textures go first so every window renders again with the new skin. A failed
    // load keeps the previous skin texture, but the windows have already been notified.
    DeviceLost(device);
    return skin.Select(device, number);
}

void WindowManager::ScreenSize(int32_t& width, int32_t& height) const {
    if (device) {
        width = device->Width();
        height = device->Height();
    } else {
        width = screenWidth;
        height = screenHeight;
    }
}

const WindowDef* WindowManager::FindDefinition(const std::string& name) const {
    auto it = definitions.find(name);
    return it == definitions.end() ? nullptr : it->second.Get();
}

BaseWindow* WindowManager::KeyWindow() {
    // A copy, because KeyTargets is each window's own code. Hidden windows and those about to
    // leave are skipped. Targets are asked on every call, so they can change from frame to frame.
    const std::vector<Ref<BaseWindow>> snapshot = windows;
    for (const Ref<BaseWindow>& window : snapshot) {
        if (window->hidden || !IsOpen(window.Get()))
            continue;
        if (TakesReturn(window.Get()) || !window->KeyTargets(*this).empty())
            return window.Get();
    }
    return nullptr;
}

bool WindowManager::MoveKeyHighlight(BaseWindow* window, int32_t step) {
    if (!window)
        return false;
    const int32_t count = static_cast<int32_t>(window->KeyTargets(*this).size());
    if (count == 0)
        return false;
    // Moving to another window resets the index, so its highlight starts from none.
    if (keyWindow.Get() != window) {
        keyWindow = Ref<BaseWindow>(window);
        keyIndex = -1;
    }
    // From none, a step >= 0 takes the first target and a negative step the last. Otherwise it
    // wraps: count 4, index 0, step -1 gives ((0-1)%4+4)%4 = 3.
    if (keyIndex < 0 || keyIndex >= count)
        keyIndex = step >= 0 ? 0 : count - 1;
    else
        keyIndex = ((keyIndex + step) % count + count) % count;
    PlaySound("cursor");
    return true;
}

Rect WindowManager::KeyHighlight() {
    BaseWindow* window = keyWindow.Get();
    // Empty unless the highlighted window is still the current KeyWindow, so a highlight left
    // behind on another window is neither drawn nor chosen.
    if (!window || keyIndex < 0 || window != KeyWindow())
        return Rect{};
    const std::vector<Rect> targets = window->KeyTargets(*this);
    if (keyIndex >= static_cast<int32_t>(targets.size()))
        return Rect{};
    const Rect& r = targets[static_cast<size_t>(keyIndex)];
    // Targets are window-relative: {10,20,30,40} on a window at (100,50) becomes {110,70,130,90}.
    return Rect{r.left + window->x, r.top + window->y, r.right + window->x, r.bottom + window->y};
}

bool WindowManager::ChooseKeyTarget(InputState& input) {
    Ref<BaseWindow> window(KeyWindow());
    if (!window)
        return false;
    Rect target = KeyHighlight();
    if (target.IsEmpty()) {
        if (!window->KeyTargets(*this).empty())
            return false; // nothing highlighted yet
        // Only a window without key targets reaches this line: one that TakesReturn accepted. It
        // is clicked at its own middle: x=100, w=200 gives click.x = (100+300)/2 = 200.
        target = Rect{window->x, window->y, window->x + window->w, window->y + window->h};
    }
    // A click at the target's middle, through the same dispatch as the mouse's.
    InputState click = input;
    click.kind = InputKind::LeftPress;
    click.x = (target.left + target.right) / 2;
    click.y = (target.top + target.bottom) / 2;
    // Cleared so Dispatch sends the press to the key window and not to a capture window.
    click.captured = false;
    Dispatch(window.Get(), click);
    ProcessRemovals();
    return true;
}

void WindowManager::TrackHover(BaseWindow* window, const Rect& rect, bool sound) {
    // An unchanged hover returns early without a sound, so a cursor resting on one element plays
    // "cursor" once. An empty rect counts as no hover.
    if (hoverWindow.Get() == window && hoverRect == rect)
        return;
    if (!window || rect.IsEmpty()) {
        hoverWindow = nullptr;
        hoverRect = Rect{};
        return;
    }
    hoverWindow = Ref<BaseWindow>(window);
    hoverRect = rect;
    if (sound)
        PlaySound("cursor");
}

void WindowManager::PlaySound(const std::string& name) const {
    // Host callbacks are optional; without one the call does nothing.
    if (host.playSound)
        host.playSound(name);
}

void WindowManager::CaptureMouse(bool hold) const {
    if (host.captureMouse)
        host.captureMouse(hold);
}

} // namespace banneret
