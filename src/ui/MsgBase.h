#pragma once
// A speech balloon: the balloon frame of the manager's message planes, an optional face picture on
// the left and the text on the right, sized to fit the measured text (line breaks give several lines;
// there is no paging). It stands at the default message place, or, with a speaker, above the speaker's
// screen point with the balloon tail "fuki" under it, following the speaker every frame.
//
// Layout (window-local pixels, 8-pixel margins): the text block (and whatever a derived window puts
// under it) starts at (8, 8); a face takes a column of its width + 2 on the left and the two are
// centred vertically on each other. The layout is worked out from the measured sizes each time the
// window renders, so rendering again (a lost device) gives the same picture.
#include <cstdint>
#include <string>

#include "gfx/TextureRegion.h"
#include "ui/BaseWindow.h"
#include "ui/Speaker.h"

namespace banneret {

class WindowManager;
class XmlNode;

class MsgBase : public BaseWindow {
public:
    static constexpr int32_t Margin = 8;
    static constexpr int32_t FaceGap = 2;
    static constexpr uint32_t TextColor = 0xFF000000; // opaque black: no outline
    static constexpr const char* DefaultFont = "msg";
    // The speaker's name stands above the text in this colour, this far above it.
    static constexpr uint32_t NameColor = 0xFF7A2E12;
    static constexpr int32_t NameGap = 2;

    // The window works with `manager`'s fonts, message planes and host while it is open; it is placed
    // at the manager's default message place.
    explicit MsgBase(WindowManager& manager);
    ~MsgBase() override;

    std::string TypeName() const override { return "MsgBase"; }
    // Renders when needed, then stands at the speaker (bottom centre on its screen point, the tail
    // drawn there) or at the default place.
    Result Draw(Canvas& canvas, WindowManager& manager) override;

    // Stores the text and measures it; false (nothing stored) for an empty text when a text is
    // required.
    virtual bool SetText(const std::string& text);
    // Font, text ("msg", else the element's own text), face and speaker's name of a message element
    // ("speaker", else the person it points at, "name"); "msg", "face", "speaker" and "name" may name
    // a variable ("=name"). The SetText result.
    virtual bool InitFromElement(const XmlNode& element);
    virtual void SetFont(const std::string& name);
    virtual void SetSpeaker(Speaker* unit);
    virtual void SetFace(const std::string& name);
    // The name shown above the text; empty shows none.
    void SetSpeakerName(const std::string& name);

    const std::string& Text() const { return text; }
    const std::string& FaceName() const { return faceName; }
    const std::string& SpeakerName() const { return speakerName; }
    const Rect& NameRect() const { return nameRect; }
    const std::string& FontName() const { return fontName; }
    Speaker* CurrentSpeaker() const { return speaker.Get(); }
    // Window-local rectangles of the last layout.
    const Rect& TextRect() const { return textRect; }
    const Rect& FaceRect() const { return faceRect; }
    // The face picture of the last layout (empty: no face column).
    const TextureRegion& Face() const { return face; }
    const TextureRegion& Tail() const { return tail; }
    // The font texts are measured and drawn with ("msg" when none is set).
    std::string UsedFont() const { return fontName.empty() ? DefaultFont : fontName; }
    // Works out the layout (face, text and what derived windows add) and the window size from the
    // measured sizes and the current face; rendering does this first.
    void LayOut();

    bool textRequired = true;

protected:
    // What a derived window adds under the text: it gets the text block's width and height (from
    // (Margin, Margin)) and returns the block's extent; the default adds nothing.
    virtual void LayOutBelowText(int32_t& blockWidth, int32_t& blockHeight);
    // Moves what the derived window laid out by (dx, dy) (the face column and vertical centring).
    virtual void ShiftBelowText(int32_t dx, int32_t dy);
    // Face and text; derived windows draw their own parts after these.
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;
    // The balloon is laid out before its texture is made at that size.
    Result PrepareRender(WindowManager& manager) override;
    // The balloon frame over (0, 0, w, h); keeps the tail.
    void DrawFrame(Canvas& canvas, WindowManager& manager) override;
    WindowManager* Manager() const { return owner; }
    // The text's size in its font into textWidth, textHeight.
    void MeasureText();

    Ref<Speaker> speaker;
    std::string text;
    Rect textRect;
    Rect faceRect;
    std::string faceName;
    std::string speakerName;
    Rect nameRect;
    std::string fontName;
    TextureRegion tail;
    TextureRegion face;
    // The text's measured size.
    int32_t textWidth = 0, textHeight = 0;

private:
    WindowManager* owner;
};

} // namespace banneret
