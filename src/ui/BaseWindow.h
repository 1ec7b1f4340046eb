#pragma once
// The base of every in-game window. A window draws its frame and contents once into its own texture
// and is then drawn each frame as one quad at its position. It is placed by fractions of the free
// screen space, dragged with the right button, closed (or tucked aside) with a right double click,
// and highlights the element under the cursor with the system plane "cursor".
//
// Windows are counted: the manager's lists, the event side and other windows each hold a reference.
// A window leaves the manager through Notify(Remove), which takes effect at the end of the current
// draw or input pass, so a window may close itself from inside its own handlers.
#include <cstdint>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/Canvas.h"
#include "gfx/Texture.h"
#include "platform/InputState.h"
#include "ui/WindowArgument.h"

namespace banneret {

class RenderDevice;
class WindowManager;
class XmlNode;
struct DragRecord;

// Notify kinds.
enum class WindowNotice : int32_t {
    Resized = 1,    // the size changed: render again now
    Redraw = 2,     // the contents changed: render again now
    DeviceLost = 3, // drop the texture; the next draw renders again
    Remove = 4,     // leave the manager at the end of the pass
};

class BaseWindow : public RefCounted {
public:
    // The highest layer data may give a window (drags lie above it).
    static constexpr int32_t MaxLayer = 9;

    BaseWindow() = default;
    ~BaseWindow() override;

    virtual std::string TypeName() const { return "BaseWindow"; }
    // Renders when there is no texture yet, follows the relative place when asked to, and draws the
    // texture at (x, y). Hidden windows draw nothing.
    virtual Result Draw(Canvas& canvas, WindowManager& manager);
    virtual void DrawHover(Canvas& canvas, WindowManager& manager, const InputState& input);
    // Resized and Redraw render again (their result), DeviceLost drops the texture and Remove asks
    // the manager to remove the window (1 for both); other kinds give 0.
    virtual int32_t Notify(RenderDevice* device, WindowManager& manager, int32_t kind);
    // A window-type command from the event script; refused by default.
    virtual bool Command(const WindowArgument& argument);
    // A dragged person or item let go over the window; refused by default.
    virtual bool AcceptDrop(const DragRecord& drag);
    // Whether this window is the instance the argument names.
    virtual bool MatchArgument(const WindowArgument& argument) const;
    virtual bool HitTest(int32_t px, int32_t py) const;
    virtual bool OnMouse(WindowManager& manager, InputState& input);
    // The set-up of a window created by its type name: by default its size and place from the
    // definition of its type. False drops the window.
    virtual bool InitByType(WindowManager& manager);
    // Takes the settings and the default place of its definition; false without one.
    virtual bool PlaceFromDefinition(WindowManager& manager);
    virtual void SetPosition(int32_t px, int32_t py);
    virtual void SetRelativePosition(int32_t screenW, int32_t screenH, float fx, float fy);
    // Makes the texture and draws the frame and contents into it (nothing when it exists).
    virtual Result Render(RenderDevice* device, WindowManager& manager);
    virtual bool OnLeftPress(int32_t localX, int32_t localY);
    virtual bool OnMouseMove(int32_t localX, int32_t localY);
    virtual bool OnRightPress(WindowManager& manager, InputState& input);
    virtual void DrawHoverAt(Canvas& canvas, WindowManager& manager, int32_t localX, int32_t localY);
    // The window-local rectangle of the element under the point; empty by default.
    virtual Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY);
    // The elements the keyboard walks with Up and Down (and the wheel, in menus) and chooses with
    // Return, as a click at their middle: window-local rectangles in order. None by default.
    virtual std::vector<Rect> KeyTargets(WindowManager& manager);
    // A window of another type that this window holds as one of its parts (drawn and fed input by
    // it, never in the manager's lists), or null. Others find it where they look for that type.
    virtual BaseWindow* Part(const std::string&) { return nullptr; }

    // Size from the definition when none is set (false without a definition), then the relative
    // place on the manager's screen.
    bool PlaceRelative(WindowManager& manager, float fx, float fy);
    // Pushes the window back inside the screen; whether it moved.
    bool KeepOnScreen(WindowManager& manager);
    void CurrentRelativePosition(WindowManager& manager, float& fx, float& fy) const;
    // Closes the window when `closeNow`, else toggles the tucked place of a tuckable window. Whether
    // it closed.
    bool RequestClose(WindowManager& manager);
    // The caption the window's tag shows: the "caption" of its definition, else the type name.
    std::string Caption(const WindowManager& manager) const;
    // The settings a window element or definition may give: "lock" non-zero keeps the window in its
    // relative place, neither dragged nor closed by the player; "close" 0 keeps it from being closed
    // by the player (Space, a right double click); "layer" (0 and up) its layer; "back" non-zero
    // keeps it behind the other windows of its layer, whatever input it gets (backdrops). Settings
    // the element does not name stay as they are.
    void ApplySettings(const XmlNode& element);

    int32_t x = 0, y = 0, w = 0, h = 0;
    bool keepRelative = false;
    float relX = 0, relY = 0;
    float offsetX = 0, offsetY = 0;
    int32_t dragX = 0, dragY = 0;
    Rect inner;
    Texture texture;
    uint32_t layer = 0;
    bool closeNow = true;
    bool draggable = true;
    bool hidden = false;
    bool hoverSound = true;
    bool tuckable = false;
    // Stays behind every other window of its layer: activation never brings it forward.
    bool stayBack = false;

protected:
    // Render's steps: the size is settled first (a window sized by its contents measures here; any
    // result but S_OK ends the render with that result, before a texture is made), then the frame is
    // drawn into the new texture (setting `inner`), then the contents, all in one pass.
    virtual Result PrepareRender(WindowManager& manager);
    virtual void DrawFrame(Canvas& canvas, WindowManager& manager);
    // Derived windows draw their contents here, inside `inner`, in the same pass as the frame.
    virtual Result RenderContents(Canvas& canvas, WindowManager& manager);
};

} // namespace banneret
