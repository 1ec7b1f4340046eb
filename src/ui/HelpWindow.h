#pragma once
// The one help panel: a heading (font "info") over a description (font "default") of whatever the
// cursor points at. Windows and views show it through the window manager with the screen rectangle
// of the element described (the anchor); the panel hides itself once the cursor has been outside the
// anchor (and off the panel) for more than a second. The program never places it: it stays where the
// player dragged it (the top-left corner at first), and only its size follows its texts, taken from
// the "Help" definition (the plane "msg" is where the texts go).
#include <cstdint>
#include <string>
#include <vector>

#include "ui/BaseWindow.h"

namespace banneret {

class GameWindowManager;

class HelpWindow : public BaseWindow {
public:
    static constexpr double HideAfterMs = 1000.0;
    static constexpr const char* TextFont = "default";
    static constexpr const char* InfoFont = "info";
    static constexpr const char* TagFont = "wnd_tag";
    // Space between the heading and the description.
    static constexpr int32_t InfoGap = 3;
    // Margin around the texts when there is no "Help" definition.
    static constexpr int32_t Margin = 8;

    // The panel reads the clock and the cursor of `manager`.
    explicit HelpWindow(GameWindowManager& manager);
    ~HelpWindow() override;

    std::string TypeName() const override { return "Help"; }
    // Keeps the panel while the cursor is in the anchor; hides it a second after it left.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    // A right double click hides it; other input keeps it shown and drags it as any window.
    bool OnMouse(WindowManager& manager, InputState& input) override;
    // Sizes the panel to its texts, then frame, tag and texts.
    Result Render(RenderDevice* device, WindowManager& manager) override;

    // Shows the panel. False without a help text, and (keeping it shown) when both texts are the ones
    // shown already; true when they changed (the panel comes to the front and renders again).
    bool SetTexts(const std::string* helpText, const std::string* infoText);
    // Adds a skill icon to the row under the texts (the skill of that name at `level`); false for a
    // name the skill catalogue does not know.
    bool AddSkillIcon(const std::string& skillName, int32_t level);

    struct Icon {
        int32_t id = 0;
        int32_t level = 0;
    };
    const std::vector<Icon>& Icons() const { return icons; }
    const Rect& IconsRect() const { return iconsRect; }

    const std::string& HelpText() const { return helpText; }
    const std::string& InfoText() const { return infoText; }
    // Window-local rectangles of the last render.
    const Rect& TextRect() const { return textRect; }
    const Rect& InfoRect() const { return infoRect; }

    // Screen pixels of the element described.
    Rect anchor;
    double lastInside = 0;

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    double Now() const;
    // Works out the size and the text rectangles from the measured texts.
    void LayOut(WindowManager& manager);

    GameWindowManager* owner;
    std::string helpText;
    std::string infoText;
    Rect textRect;
    Rect infoRect;
    std::vector<Icon> icons;
    Rect iconCell;
    Rect iconsRect;
};

} // namespace banneret
