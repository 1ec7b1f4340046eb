#pragma once
// A click-through overlay of pictures and texts at a place given in percent of the free screen space.
// It fades in over half a second and, when it has a lifetime, fades out over the last half second
// and then closes itself; without one it stays until the windows are cleared.
//
//   <Powered x="98" y="2" w="180" h="40" life="4000" col="0x60000000">
//     <Tag tex="crest" x="4" y="4"/>                      a system plane at its own size
//     <Tag msg="=chapter" font="info" x="44" y="10" col="0xFFFFFFFF"/>   "=name" shows a variable
//   </Powered>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/BaseWindow.h"

namespace banneret {

class XmlNode;

struct PoweredTag {
    Rect rect; // window-local; an empty one takes the size of what it shows
    std::string tex;
    std::string msg;
    std::string font;
    uint32_t colour = 0;
};

class PoweredWindow : public BaseWindow {
public:
    static constexpr uint32_t DefaultBackground = 0x60000000;
    static constexpr double FadeMs = 500.0;

    // The clock and the variables come from `manager`'s host.
    explicit PoweredWindow(WindowManager& manager);
    ~PoweredWindow() override;

    std::string TypeName() const override { return "Powered"; }
    // Removes itself once its lifetime is over; otherwise drawn with the fade of the moment.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    // Never hit: the windows below get the mouse.
    bool HitTest(int32_t px, int32_t py) const override;

    // Place, size, "life", "col" and the Tag children; false when no tag shows anything or the size
    // is not positive.
    virtual bool InitFromElement(const XmlNode& element);
    // A tag with a picture or a text; false (skipped) for one with neither.
    bool AddTag(const XmlNode& element);

    // The opacity `elapsed` ms after opening with a lifetime of `lifeMs` (0: none).
    static float AlphaAt(double elapsed, double lifeMs);

    const std::vector<PoweredTag>& Tags() const { return tags; }
    uint32_t Background() const { return background; }
    double Life() const { return life; }

protected:
    // The background colour, then every tag; no frame.
    void DrawFrame(Canvas& canvas, WindowManager& manager) override;
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    double Now() const;

    WindowManager* owner;
    std::vector<PoweredTag> tags;
    uint32_t background = DefaultBackground;
    double life = 0;
    double openedAt = 0;
};

} // namespace banneret
