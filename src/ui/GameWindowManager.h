#pragma once
// The window manager the game holds: message windows that hold up the event script, windows that see
// every mouse message first, the help target and the keyboard shortcuts (Space closes every window,
// F1 runs the help event for the window under the cursor).
#include <cstdint>
#include <string>
#include <vector>

#include "ui/WindowManager.h"

namespace banneret {

class HelpWindow;
class JsonWriter;
class Speaker;
class XmlNode;

class GameWindowManager : public WindowManager {
public:
    static constexpr int32_t KeySpace = 32;
    static constexpr int32_t KeyF1 = 112;
    static constexpr const char* HelpEventPath = "Event/Tutorial.xml";
    // The type of the balloons the help event opens.
    static constexpr const char* HelpBalloonType = "Tutorial";

    // Not handled while a capture is active. Up and Down (repeating) move the keyboard highlight of
    // the front-most window with key targets (menus, lists, answers); Return chooses it (a waiting
    // message without answers goes on). Not handled on repeats: Space: close requests to every
    // window. Escape: the front-most window the player may close closes (not handled when there is
    // none). F1 (not while a help balloon waits): the window under the cursor (or none, a message
    // balloon too) becomes the help target and the help event runs.
    bool KeyDown(int32_t key, bool repeat, InputState& input) override;
    void SetCaptureWindow(BaseWindow* window) override;
    void DeviceLost(RenderDevice* device) override;
    // A window in front of every waiting window (under the cursor, or holding the capture) takes the
    // input first and keeps it. Otherwise the waiting windows, then the input windows; while a window
    // waits (or the event side is locked) nothing else sees the input. When the last waiting window
    // has gone, the event script resumes.
    bool Dispatch(BaseWindow* under, InputState& input) override;

    // Every window goes, and the capture and help target with them (on mode changes).
    void ClearAll();
    // A window that holds up the event script until it closes (added to the windows as well when it
    // is not open yet).
    void AddWaitingWindow(BaseWindow* window);
    // Menus: the command window of a definition in the window definitions, or one built from an
    // event element (its "name" identifies it). An open window of that name is only brought to the
    // front. False when there is no such definition or the window cannot be built.
    // (Defined beside the command window.)
    bool OpenCommandWindow(const std::string& definitionName);
    bool OpenCommandWindowFromElement(const XmlNode& element);
    // A message (with its choices) built from a "Msg" element, pointing at `speaker` when there is
    // one; it waits. False when the element gives no text and no choice. (Defined beside the message
    // windows.)
    bool OpenMessage(Speaker* speaker, const XmlNode& element);
    // The game window of a type (the window type registry): an open one is brought to the front and,
    // when `argumentToOpen`, given the argument; otherwise a new one is created, given the argument
    // (when not empty), set up (InitByType; false drops it) and added. Whether a window of the type
    // is open afterwards.
    bool OpenWindowByType(const std::string& type, const std::string& argument, bool argumentToOpen);
    // A title (an announcement that closes itself); with `wait` it holds up the event script until it
    // closes or is clicked. False when the element gives no text and no picture. (Defined beside the
    // title window.)
    bool OpenTitle(const XmlNode& element, bool wait);
    // The one help panel, created hidden when there is none. (Defined beside the help window.)
    HelpWindow* GetHelpWindow();
    // Shows the help for the element at `anchor` (screen pixels) until the cursor has been away from
    // it for a second; whether the texts changed.
    bool ShowHelpText(const std::string& helpText, const std::string* infoText, const Rect& anchor);
    // The same with an item's description and name (the default item's for an unknown id) and a row
    // with the icons of the item's skills; false without the item catalogue or when the texts are
    // the ones shown already.
    bool ShowItemHelp(int32_t itemId, const Rect& anchor);
    // The same with a skill's description and name; false for an unknown skill.
    bool ShowSkillHelp(int32_t skillId, const Rect& anchor);
    // A tutorial balloon about the help target (brought to the front), built from the element; it
    // opens in any case and waits. (Defined beside the tutorial window.)
    void OpenTutorial(const XmlNode& element);
    // A pop-up balloon that closes itself after its display time and does not wait: from a text, or
    // built from a "Popup" element. False when it gets no text. (Defined beside the pop-up window.)
    bool OpenPopupText(Speaker* speaker, const std::string& text);
    bool OpenPopup(Speaker* speaker, const XmlNode& element);
    // A click-through overlay of pictures and texts; false when the element gives no tag. (Defined
    // beside the overlay window.)
    bool OpenPowered(const XmlNode& element);
    void SetHelpTarget(BaseWindow* window) { helpTarget = Ref<BaseWindow>(window); }
    // Draws the windows; the cursor position is kept for the help panel.
    void Update(Canvas& canvas, const InputState& input) override;
    int32_t CursorX() const { return cursorX; }
    int32_t CursorY() const { return cursorY; }
    // A window that sees every mouse message before the others.
    void AddInputWindow(BaseWindow* window);
    bool IsWaiting(const BaseWindow* window) const;
    // A close request to the front-most shown window that closes at once and does not wait; false
    // when there is none.
    bool CloseFrontWindow();
    // True while a message window holds up the event script.
    bool HasMessageWindow() const { return !waitingWindows.empty(); }
    int32_t WindowCount() const { return static_cast<int32_t>(windows.size()); }
    BaseWindow* HelpTarget() const { return helpTarget.Get(); }
    const std::vector<Ref<BaseWindow>>& WaitingWindows() const { return waitingWindows; }
    const std::vector<Ref<BaseWindow>>& InputWindows() const { return inputWindows; }
    // The state dump's keys of the windows: "window_skin" (the frame set shown, -1 before one is
    // loaded), "windows" (the open windows front to back: type, rectangle, layer, hidden and whether
    // each waits) and "waiting" (how many hold up the event script).
    void WriteDump(JsonWriter& json) const;

private:
    bool TakesReturn(const BaseWindow* window) const override { return IsWaiting(window); }
    // Whether the window comes before every waiting window in the front-to-back list.
    bool InFrontOfWaiting(const BaseWindow* window) const;
    // Offers the input to each window of `list` that is still open (with `firstOnly`, front to back
    // until one handles it); drops the ones that are not. Returns how many handled it.
    int32_t Offer(std::vector<Ref<BaseWindow>>& list, InputState& input, bool firstOnly);

    std::vector<Ref<BaseWindow>> waitingWindows;
    std::vector<Ref<BaseWindow>> inputWindows;
    Ref<BaseWindow> helpTarget;
    int32_t cursorX = -1, cursorY = -1;
};

} // namespace banneret
