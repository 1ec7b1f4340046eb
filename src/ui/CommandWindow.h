#pragma once
// The data-driven menu: a framed window whose items are captions or pictures at fixed places, each
// item optionally guarded by flags and bound to a command string and/or an event file.
//
//   <Window name="townmenu" x="50" y="50" w="200" h="120" title="Town" font="default" lock="0">
//     <Plane name="Shop" x="20" y="20" w="160" h="24" com="window show shop" on="shop_open"/>
//     <Plane name="Leave" x="20" y="48" w="160" h="24" event="Event/leave.xml" off="in_battle"/>
//     <Plane tex="cursor" x="20" y="80"/>                 a system plane, else an image path
//   </Window>
//
// Menus come from the window definitions (the definition's name is the window's type name, so a
// menu is found by it) or straight from an event element with the same attributes. Attribute texts
// of the form "=name" read as the game variable `name` when the window is built. An item is clickable
// when it has a command or an event; it is enabled when every flag of `on` is set and every flag of
// `off` is clear (without game variables every item is enabled). Disabled items are neither drawn nor
// clickable; the enabled states are taken when the window is built and each time it renders. A
// locked window ("lock" non-zero) keeps its relative place and can be neither dragged nor closed by
// the player.
#include <cstdint>
#include <string>
#include <vector>

#include "game/ResolvingNode.h"
#include "ui/BaseWindow.h"

namespace banneret {

class GameVariables;
class XmlNode;

struct CommandItem {
    Rect rect;           // window-local; an empty one takes the picture's or the caption's size
    std::string caption; // "name"
    std::string tex;     // a system plane, else an image path
    std::string com;     // a command string
    std::string event;   // an event file
    std::string on, off; // "/"-separated flag lists
    bool clickable = false;
    bool enabled = true;
};

class CommandWindow : public BaseWindow {
public:
    static constexpr const char* DefaultTypeName = "CommandWindow";
    static constexpr const char* DefaultFont = "default";
    static constexpr const char* TitleFont = "wnd_tag";
    static constexpr int32_t TitleX = 8, TitleY = 1;

    // The definition's (or element's) name, or "CommandWindow" without one.
    std::string TypeName() const override;
    // The element's own x and y as percent of the free screen space; false before it is built.
    bool PlaceFromDefinition(WindowManager& manager) override;
    // The first clickable, enabled item under the point; empty when none.
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;
    // Runs the command and/or the event of the first clickable, enabled item under the point: the
    // command's result, true as well when the event ran (0 or more). Not handled off the items. The
    // window stays open.
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    // The wheel moves the keyboard highlight; other input as every window.
    bool OnMouse(WindowManager& manager, InputState& input) override;
    // The clickable, enabled items in their order.
    std::vector<Rect> KeyTargets(WindowManager& manager) override;

    // The menu of the window definition `name`; false when there is none.
    bool InitFromDefinition(WindowManager& manager, const std::string& name);
    // The menu an element describes; false for an empty element.
    bool InitFromElement(WindowManager& manager, const XmlNode& element);

    const std::vector<CommandItem>& Items() const { return items; }
    const std::string& Title() const { return title; }
    const std::string& FontName() const { return fontName; }

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    // The first clickable, enabled item containing the point, or nullptr.
    const CommandItem* ItemAt(int32_t localX, int32_t localY) const;
    void UpdateEnabled(const GameVariables* variables);

    std::vector<CommandItem> items;
    std::string defName;
    std::string title;
    std::string fontName;
    ResolvingNode node;
    // The manager that built the window: its host runs the commands and events of clicked items.
    WindowManager* owner = nullptr;
};

} // namespace banneret
