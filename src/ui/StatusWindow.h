#pragma once
// The person status windows: "MiniStatus" (portrait, name, level, hit and magic points) and "Status"
// (portrait, name, job, level, six parameters with their parts, equipment, skills with icons and the
// mark of the person's news article). Outside battle they show an owned person, named by a text
// argument; they render again when the roster changes (at most every 500 ms). In battle they show a
// unit, given as a counted argument that is a StatusSubject: its parameters now, at most and from its
// leader, its figure moving as the unit does; they render again when its values change (at most
// every 500 ms). The wheel swaps one
// for the other at the same place on the screen: backward over the small window opens the full one,
// forward over the full window the small one. Hovering the parts of the full window shows their help;
// a click on the name or the news mark opens the person's article.
//
// Planes: "image" (the portrait), "name"; the small window "Level", "HitPoint", "MagicPoint" (row
// origins) with the row parts "tag", "value", "now", "slash", "src"; the full window also "job",
// "news", the rows "Attack", "Defence", "Magic", "Speed", "WEP", "BODY", "ACS", the row parts "plus",
// "leader", "updown", "itemtag", "item", and "skillarea".
#include <cstdint>
#include <string>
#include <vector>

#include "game/Pason.h"
#include "game/StatBlock.h"
#include "ui/BaseWindow.h"
#include "ui/StatusSubject.h"

namespace banneret {

class WindowDef;

class UnitStatusWindow : public BaseWindow {
public:
    static constexpr double RefreshInterval = 500.0;

    // A text names the person shown (unless `locked`); a unit (a StatusSubject) is shown itself.
    // Whether it was taken.
    bool Command(const WindowArgument& argument) override;
    // The unit shown, or a text equal to the person's name (compared over 16 bytes).
    bool MatchArgument(const WindowArgument& argument) const override;
    bool InitByType(WindowManager& manager) override;
    // Renders again when the roster (or the unit's values) changed and 500 ms have passed since the
    // last rendering; a unit's figure is drawn over the window every frame.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    // Gives the person to `other`; when it takes it, `other` opens at this window's relative place
    // and this window closes. Whether `other` took over.
    bool HandOver(WindowManager& manager, BaseWindow& other);
    bool NeedsRefresh(const WindowManager& manager) const;

    // The shown person now (false when the roster no longer holds it).
    bool Current(Pason& out) const;
    // The parameters now: the unit's, or the person's with the equipment worn.
    StatBlock Parameters(const Pason& person) const;
    // The highest parameters: the unit's, or the same as Parameters for a person.
    StatBlock MaxParameters(const Pason& person) const;
    // The unit shown, or null while a roster person is.
    const StatusSubject* Subject() const { return subject; }
    static float ParameterByName(const StatBlock& block, const std::string& name);

    const std::string& PersonName() const { return personName; }
    bool locked = false;

protected:
    // Reads the planes of the window's definition and draws the frame's tag; false without one.
    const WindowDef* BeginContents(WindowManager& manager);
    Rect Plane(const WindowDef& def, const char* name) const;
    void RememberRendering(WindowManager& manager);

    WindowManager* owner = nullptr;
    std::string personName;
    Ref<RefCounted> unit; // keeps `subject` alive
    const StatusSubject* subject = nullptr;
    Rect imageRect;
    double renderedAt = -1e9;
    uint32_t shownChangeCount = 0;
    StatBlock shownCurrent, shownMax; // the unit's values at the last rendering
    int32_t shownLevel = 0;
};

// Shows a unit's status: an open "Status" window that shows it comes to the front, else such a
// "MiniStatus" window; with neither a new "Status" window opens for it. The window, or null when the
// object is not a StatusSubject or no window could be made.
BaseWindow* ShowUnitStatus(WindowManager& manager, const Ref<RefCounted>& unit);

class MiniStatusWindow : public UnitStatusWindow {
public:
    static constexpr const char* Type = "MiniStatus";
    std::string TypeName() const override { return Type; }
    bool OnMouse(WindowManager& manager, InputState& input) override;

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;
};

class StatusWindow : public UnitStatusWindow {
public:
    static constexpr const char* Type = "Status";
    std::string TypeName() const override { return Type; }
    bool OnMouse(WindowManager& manager, InputState& input) override;
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    bool OnMouseMove(int32_t localX, int32_t localY) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;
    bool InitByType(WindowManager& manager) override;

    // The skills shown as icons: the person's own, then those of the worn items.
    struct SkillIcon {
        int32_t id = 0;
        int32_t level = 0;
        Rect rect;
    };
    const std::vector<SkillIcon>& Icons() const { return icons; }
    // The skill icons laid out in `area` with cells of `cell`: overlapping when they do not fit; the
    // first lies on top (drawn last).
    static std::vector<Rect> LayoutIcons(const Rect& area, const Rect& cell, int32_t count);

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;
    // One parameter row: the tag, "/", "+", the value with the equipment, the person's own value and
    // the leader bonus (none outside battle).
    virtual void DrawParameterRow(Canvas& canvas, WindowManager& manager, const WindowDef& def,
                                  const Pason& person, const std::string& name);
    // Reads the rectangles of the definition (the news mark stays until the person is known).
    void ReadLayout(const WindowDef& def);
    // The equipment row `slot` (0 weapon, 1 body, 2 accessory) under the point, or -1.
    int32_t EquipmentRowAt(int32_t localX, int32_t localY) const;

    Rect nameRect, jobRect, newsRect, skillArea;
    Rect rowRects[3]; // WEP, BODY, ACS rows (their origin and the "item" part)
    std::vector<SkillIcon> icons;
};

} // namespace banneret
