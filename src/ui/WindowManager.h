#pragma once
// The z-ordered list of open windows, their input and drawing, and what they share: the skin, the
// fonts, the window definitions, the message planes, and the game's texture and plane-file caches and
// system planes, which the manager is handed and does not own.
//
// `windows` runs front to back: descending layer, and among equal layers the most recently activated
// first. Every walk goes over a snapshot of counted references, and the window whose handler runs is
// held meanwhile, so a handler that closes windows (or clears them all) frees nothing a caller
// still uses. Removals take effect at the end of each draw or input pass.
#include <cstdint>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/Canvas.h"
#include "gfx/FontTable.h"
#include "gfx/PlaneList.h"
#include "gfx/TextureRegion.h"
#include "platform/InputState.h"
#include "ui/BaseWindow.h"
#include "ui/WindowArgument.h"
#include "ui/WindowDef.h"
#include "ui/WindowHost.h"
#include "ui/WindowSkin.h"

namespace banneret {

class RenderDevice;
class XmlNode;

// What the windows draw from that belongs to the game: its texture and plane-file caches (so a
// preload or a clear of the "Cache" command reaches the windows too) and its system planes
// ("System/SystemPlane.xml", read once at start-up). They outlive the manager; any may be null
// (tests, tools), and then windows draw no pictures from it.
struct WindowResources {
    TextureCache* textures = nullptr;
    PlaneFileCache* planeFiles = nullptr;
    const PlaneList* systemPlanes = nullptr;
};

class WindowManager {
public:
    static constexpr const char* DefinitionPath = "System/WindowDefine.xml";
    static constexpr const char* MessagePlanePath = "System/MsgWndTexture.xml";

    WindowManager();
    virtual ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // The "Window" section of the system file: `msgwait` and the skin image list.
    virtual void Configure(const XmlNode& section);
    // Draws every window back to front, with the highlight on the window under the cursor.
    virtual void Update(Canvas& canvas, const InputState& input);
    virtual bool KeyDown(int32_t key, bool repeat, InputState& input);
    virtual void SetCaptureWindow(BaseWindow* window);
    // Fonts and every window texture go; each window renders again at its next draw.
    virtual void DeviceLost(RenderDevice* device);
    // Gives the input to the capture window, else to the window under the cursor.
    virtual bool Dispatch(BaseWindow* under, InputState& input);

    // Skin (number `skinNumber`, else 0), fonts, definitions and message planes, over the game's
    // `resources`. Each failure is returned and stops start-up.
    Result Init(RenderDevice* device, int32_t skinNumber, const WindowResources& resources);
    Result DrawAll(RenderDevice* device, InputState& input);
    bool HandleMouse(InputState& input);
    // Puts the window at the front of its layer; one that stays at the back goes behind the others of
    // its layer (in front of the earlier ones that stay at the back) and, once in, never moves.
    void AddWindow(BaseWindow* window);
    void Activate(BaseWindow* window) { AddWindow(window); }
    void ScheduleRemoval(BaseWindow* window);
    void ProcessRemovals();
    // Front to back, the first window of the type that, for a non-empty argument, matches it.
    BaseWindow* FindWindow(const std::string& typeName, const WindowArgument& argument = {}) const;
    bool IsOpen(const BaseWindow* window) const;
    // Front to back, the first window of the type that is open and not about to leave; without one,
    // the first such part of an open window (see BaseWindow::Part).
    BaseWindow* FindOpenWindow(const std::string& typeName) const;
    // Front to back, the first open window that holds a part of the type, or null; `part` gets it.
    BaseWindow* FindPartHolder(const std::string& typeName, BaseWindow** part = nullptr) const;
    void RequestCloseAll();
    // A close request to the window FindWindow gives; false when there is none.
    bool RequestClose(const std::string& typeName, const WindowArgument& argument = {});
    void NotifyAll(RenderDevice* device, int32_t kind);
    // Every window renders again with the skin `number` (an unknown one falls back to the first).
    Result SelectSkin(int32_t number);
    void ScreenSize(int32_t& width, int32_t& height) const;
    // The front-most window that takes the point, or none.
    BaseWindow* WindowAt(int32_t px, int32_t py) const;
    // The keyboard highlight: the window whose key targets it walks (the front-most that has any;
    // the game's manager also counts a waiting message) and the index of the highlighted one.
    virtual BaseWindow* KeyWindow();
    // Moves the highlight of `window` by `step` targets (wrapping; from none, Down takes the first
    // and Up the last) and plays "cursor". False when the window has no targets.
    bool MoveKeyHighlight(BaseWindow* window, int32_t step);
    // Return: a left press at the middle of the highlighted target of the key window (a waiting
    // window without targets takes it at its own middle). False when there is nothing to choose.
    bool ChooseKeyTarget(InputState& input);
    // The highlighted target in screen pixels; empty when none is highlighted.
    Rect KeyHighlight();
    // Remembers the highlighted element; plays "cursor" when it changes to a new one.
    void TrackHover(BaseWindow* window, const Rect& rect, bool sound);
    void PlaySound(const std::string& name) const;
    void CaptureMouse(bool hold) const;

    // The screen size to use while there is no device (tests and tools).
    void SetScreenSize(int32_t width, int32_t height) {
        screenWidth = width;
        screenHeight = height;
    }
    void SetHost(WindowHost h) { host = std::move(h); }
    const WindowHost& Host() const { return host; }
    RenderDevice* Device() const { return device; }
    const WindowDef* FindDefinition(const std::string& name) const;
    WindowDef::Map& Definitions() { return definitions; }
    WindowSkin& Skin() { return skin; }
    FontTable& Fonts() { return fonts; }
    const RegionList& MessagePlanes() const { return messagePlanes; }
    // The game's system planes; an empty list when none were handed in.
    const PlaneList& SystemPlanes() const;
    // The game's texture cache (null when none was handed in), and the whole image of `path` from it.
    TextureCache* Textures() const { return resources.textures; }
    TextureRegion Image(const std::string& path) const;
    PlaneSources Sources() const { return PlaneSources{resources.textures, resources.planeFiles}; }
    const std::vector<Ref<BaseWindow>>& Windows() const { return windows; }
    BaseWindow* CaptureWindow() const { return captureWindow.Get(); }
    BaseWindow* HoverWindow() const { return hoverWindow.Get(); }
    const Rect& HoverRect() const { return hoverRect; }
    // The default places of message and tutorial windows (fractions), from MsgBase and Tutorial.
    float messageX = 0.5f, messageY = 1.0f, tutorialX = 0.5f, tutorialY = 0.0f;

    // The "msgwait" setting in milliseconds: how long a message opened after a pause ignores clicks.
    static float MessageWait();

protected:
    WindowHost host;
    RenderDevice* device = nullptr;
    Ref<BaseWindow> hoverWindow;
    Rect hoverRect;
    WindowSkin skin;
    FontTable fonts;
    Ref<BaseWindow> captureWindow;
    std::vector<Ref<BaseWindow>> windows;
    std::vector<Ref<BaseWindow>> removals;
    WindowDef::Map definitions;
    WindowResources resources;
    RegionList messagePlanes;
    int32_t screenWidth = 0, screenHeight = 0;
    Ref<BaseWindow> keyWindow;
    int32_t keyIndex = -1;

    // Whether a window without key targets still takes Return (a waiting message).
    virtual bool TakesReturn(const BaseWindow*) const { return false; }
};

} // namespace banneret
