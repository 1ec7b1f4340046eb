#pragma once
// A chapter title or announcement: a frameless window centred on the screen with a line of text
// and/or a picture. It enters with one of nine one-second effects, stays for its lifetime (3000 ms
// unless "life" says otherwise; a negative life never ends) and then closes itself.
//
//   <Title msg="Prologue" font="title" tex="Tex/Title/crest.png" show="fade" col="0xFFFFE0A0"
//          life="2500" wait="1"/>
//
// A title that waits holds up the event script and the battle until it closes or is clicked away;
// one that does not wait lets the mouse through to the windows below.
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Canvas.h"
#include "ui/BaseWindow.h"
#include "ui/PauseHold.h"

namespace banneret {

class XmlNode;

class TitleWindow : public BaseWindow {
public:
    static constexpr double DefaultLife = 3000.0;
    static constexpr double EntryMs = 1000.0;
    static constexpr const char* DefaultFont = "title";

    enum Effect : int32_t {
        Slash = 0,
        Label = 1,
        Curtain = 2,
        Slit = 3,
        Fade = 4,
        Cutin = 5,
        Rotate = 6,
        Mist = 7,
        Fall = 8,
        EffectCount = 9,
        NoEffect = -1,
    };

    // One piece of an entry frame: the part `src` of the window texture drawn unscaled at (dx, dy)
    // with opacity `alpha`, or, when `turned`, the whole window turned by `angle` radians and scaled
    // by `scale` about its centre.
    struct Piece {
        Rect src;
        float dx = 0, dy = 0;
        float alpha = 1.0f;
        bool turned = false;
        float angle = 0, scale = 1;
    };

    // The clock and the pause counter come from `manager`'s host.
    explicit TitleWindow(WindowManager& manager);
    ~TitleWindow() override;

    std::string TypeName() const override { return "TitleWindow"; }
    // Removes itself once its lifetime is over; otherwise draws the entry effect for the time since
    // it opened (the plain window after the first second).
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    // Only a title that waits can be hit.
    bool HitTest(int32_t px, int32_t py) const override;
    // Left press and double clicks close a title that waits; every click is consumed.
    bool OnMouse(WindowManager& manager, InputState& input) override;
    // Remove gives the pause hold back.
    int32_t Notify(RenderDevice* device, WindowManager& manager, int32_t kind) override;

    // Reads "tex", "font", "msg" (else the element's text), "show", "col" and "life"; false when
    // there is neither text nor picture. A title that waits takes its pause hold here.
    virtual bool InitFromElement(const XmlNode& element);

    // The effect number of a "show" value; "random" takes `randomValue` modulo 9, other values give
    // the default (Label).
    static int32_t EffectOf(const std::string& show, int32_t randomValue);
    // The pieces that draw a w x h window at (x, y) `elapsed` ms after it opened with `effect`. Every
    // source rectangle lies inside (0, 0, w, h); pieces cut off entirely are left out.
    static std::vector<Piece> EntryPieces(int32_t effect, double elapsed, int32_t x, int32_t y, int32_t w,
                                          int32_t h);

    const std::string& Text() const { return text; }
    const std::string& Picture() const { return picture; }
    const std::string& FontName() const { return fontName; }
    int32_t EntryEffect() const { return effect; }
    uint32_t Colour() const { return colour; }
    double Life() const { return life; }
    double CreatedAt() const { return createdAt; }
    bool HoldsPause() const { return pauseHold.Held(); }

    bool wait = false;

protected:
    double Now() const;
    // Picture and text centred on each other, no frame; S_FALSE with nothing to show.
    Result PrepareRender(WindowManager& manager) override;
    void DrawFrame(Canvas& canvas, WindowManager& manager) override;
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;
    std::string UsedFont() const { return fontName.empty() ? DefaultFont : fontName; }

    std::string text;
    std::string fontName;
    std::string picture;
    int32_t effect = Label;
    uint32_t colour = 0;
    double createdAt = 0;
    double life = DefaultLife;

private:
    WindowManager* owner;
    PauseHold pauseHold;
    // The layout of the last render.
    TextureRegion image;
    Rect textRect, pictureRect;
};

} // namespace banneret
