#pragma once
// The map editor's read-out: the point under the cursor ("x %4.0f Y %4.0f z %3.0f") and, while the
// battle land's editor is on, the land type there ("\n<name>:<number>"). Half-transparent black
// without a frame, as large as its text; it checks the pick again at most every 500 ms.
#include <string>

#include "core/Math.h"
#include "ui/BaseWindow.h"

namespace banneret {

class LandAccess;

class InfomationWindow : public BaseWindow {
public:
    static constexpr const char* Type = "Infomation";
    static constexpr double RefreshMs = 500.0;
    static constexpr uint32_t Background = 0x80000000;

    explicit InfomationWindow(LandAccess& access) : access(access) {}
    std::string TypeName() const override { return Type; }
    // Renders again when 500 ms have passed since the last render and the pick moved.
    Result Draw(Canvas& canvas, WindowManager& manager) override;

    // The text for a point; with an editing land, its land type there follows.
    static std::string TextOf(const glm::vec3& point, const class EditableLand* editing);
    const std::string& Text() const { return text; }

protected:
    Result PrepareRender(WindowManager& manager) override;
    void DrawFrame(Canvas& canvas, WindowManager& manager) override;
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    LandAccess& access;
    glm::vec3 shown{0, 0, 0};
    double lastRender = -1.0e300;
    std::string text;
};

} // namespace banneret
