/*
 * Builds a speech balloon. The setters for text, font, face and speaker name store their value and
 * release the texture. LayOut, run by PrepareRender before each render, measures the name and
 * face, places the text block, the face column and anything a derived window adds, and then sizes
 * the window. DrawFrame stretches the nine message planes over the window and keeps the tail
 * plane, and RenderContents draws the face, name and text on top. Draw renders when the texture is
 * empty, and on every frame places the balloon above the speaker's screen point or at the default
 * place.
 */
#include "ui/MsgBase.h"

#include <algorithm>

#include "core/Math.h"
#include "data/XmlNode.h"
#include "game/GameVariables.h"
#include "gfx/ColorKeyCanvas.h"
#include "gfx/FaceCache.h"
#include "gfx/TextureFormatRule.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

Rect Piece(const TextureRegion& region) {
    return Rect::FromXYWH(region.x, region.y, region.w, region.h);
}

// The element text without the layout around it (the line breaks and indentation of the file).
std::string TrimBlankEdges(const std::string& value) {
    const char* blanks = " \t\r\n";
    const size_t first = value.find_first_not_of(blanks);
    // An all-blank value gives an empty string. For "\n  Hi \n", first is 3 and the last non-blank
    // is 4, so substr(3, 2) gives "Hi".
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(blanks) - first + 1);
}

} // namespace

MsgBase::MsgBase(WindowManager& manager) : owner(&manager) {
    layer = 3;
    closeNow = false;
    draggable = false;
    relX = manager.messageX;
    relY = manager.messageY;
}

MsgBase::~MsgBase() = default;

bool MsgBase::SetText(const std::string& value) {
    // A refused text leaves the previous text, size and texture untouched.
    if (textRequired && value.empty())
        return false;
    text = value;
    MeasureText();
    // Provisional place at the margins; LayOut later moves it under the name and beside the face.
    textRect = Rect::FromXYWH(Margin, Margin, textWidth, textHeight);
    texture.Release();
    return true;
}

bool MsgBase::InitFromElement(const XmlNode& element) {
    SetFont(element.GetAttrString("font"));
    GameVariables* variables = owner->Host().variables;
    // References are resolved only when the host has game variables; otherwise attribute values
    // are used as written.
    auto expand = [&](const std::string& value) {
        return variables ? variables->Scripts().ResolveReference(value) : value;
    };
    std::string message = expand(element.GetAttrString("msg"));
    if (textRequired && message.empty())
        message = TrimBlankEdges(element.GetText());
    SetFace(expand(element.GetAttrString("face")));
    std::string name = expand(element.GetAttrString("speaker"));
    // speaker takes precedence, and name is only the fallback.
    if (name.empty())
        name = expand(element.GetAttrString("name"));
    SetSpeakerName(name);
    return SetText(message);
}

void MsgBase::SetFont(const std::string& name) {
    fontName = name;
    // Remeasured because the text's size depends on the font.
    MeasureText();
    texture.Release();
}

void MsgBase::MeasureText() {
    // Measured with the font it is drawn with; no text takes no room (a question without one).
    Rect measured = text.empty() ? Rect{} : owner->Fonts().MeasureText(UsedFont(), text);
    textWidth = measured.Width();
    textHeight = measured.Height();
}

void MsgBase::SetSpeaker(Speaker* unit) {
    speaker = Ref<Speaker>(unit);
}

void MsgBase::SetSpeakerName(const std::string& name) {
    speakerName = name;
    texture.Release();
}

void MsgBase::SetFace(const std::string& name) {
    faceName = name;
    texture.Release();
}

void MsgBase::LayOut() {
    FaceCache* faces = owner->Host().faces;
    // No face cache, or a face without a positive size, leaves no face column.
    face = faces ? faces->Get(faceName) : TextureRegion{};
    if (face.Empty() || face.w <= 0 || face.h <= 0)
        face = TextureRegion{};

    // The speaker's name, then the text block and what goes under it, from (Margin, Margin).
    int32_t nameHeight = 0;
    nameRect = Rect{};
    if (!speakerName.empty()) {
        const Rect measured = owner->Fonts().MeasureText(UsedFont(), speakerName);
        nameRect = Rect::FromXYWH(Margin, Margin, measured.Width(), measured.Height());
        // The name's height plus NameGap pushes the text down: a 16-pixel name puts the text top
        // at 8 + 18 = 26.
        nameHeight = measured.Height() + NameGap;
    }
    int32_t blockWidth = textWidth, blockHeight = textHeight;
    textRect = Rect::FromXYWH(Margin, Margin + nameHeight, textWidth, textHeight);
    LayOutBelowText(blockWidth, blockHeight);
    // The block is as wide as the wider of the text (with derived extras) and the name.
    blockWidth = std::max(blockWidth, nameRect.Width());
    blockHeight += nameHeight;

    int32_t contentWidth = blockWidth, contentHeight = blockHeight;
    faceRect = Rect{};
    if (!face.Empty()) {
        // Example: a 64×80 face beside a 200×40 block gives a column of 66 and content of 266×80.
        // The face top stays at 8, and the text, name and extras move right by 66 and down by (80
        // - 40) / 2 = 20.
        const int32_t column = face.w + FaceGap;
        contentWidth = column + blockWidth;
        contentHeight = std::max(face.h, blockHeight);
        // Face and block centred on each other.
        faceRect = Rect::FromXYWH(Margin, Margin + (contentHeight - face.h) / 2, column, face.h);
        const int32_t dy = (contentHeight - blockHeight) / 2;
        textRect.left += column;
        textRect.right += column;
        textRect.top += dy;
        textRect.bottom += dy;
        if (!nameRect.IsEmpty())
            nameRect = Rect::FromXYWH(nameRect.left + column, nameRect.top + dy, nameRect.Width(),
                                      nameRect.Height());
        ShiftBelowText(column, dy);
    }
    // Only a change of size drops the texture. Content of 266×80 gives a 282×96 window.
    const int32_t newW = 2 * Margin + contentWidth, newH = 2 * Margin + contentHeight;
    if (newW != w || newH != h)
        texture.Release();
    w = newW;
    h = newH;
}

void MsgBase::LayOutBelowText(int32_t&, int32_t&) {}
void MsgBase::ShiftBelowText(int32_t, int32_t) {}

Result MsgBase::PrepareRender(WindowManager&) {
    LayOut();
    return S_OK;
}

void MsgBase::DrawFrame(Canvas& canvas, WindowManager& manager) {
    const RegionList& planes = manager.MessagePlanes();
    const TextureRegion lt = planes.Find("lt"), rt = planes.Find("rt"), lb = planes.Find("lb"),
                        rb = planes.Find("rb"), t = planes.Find("t"), b = planes.Find("b"),
                        l = planes.Find("l"), r = planes.Find("r"), c = planes.Find("c");
    tail = planes.Find("fuki");
    // inner is the area between the corner pieces: the edges stretch along it and c fills it.
    inner = Rect{lt.w, lt.h, w - rb.w, h - rb.h};
    auto at = [](int32_t v) { return static_cast<float>(v); };
    canvas.BeginBatch();
    canvas.DrawAt(lt, 0, 0);
    canvas.DrawAt(rt, at(inner.right), 0);
    canvas.DrawAt(lb, 0, at(inner.bottom));
    canvas.DrawAt(rb, at(inner.right), at(inner.bottom));
    canvas.DrawStretched(c.texture.Get(), Piece(c), inner);
    canvas.DrawStretched(t.texture.Get(), Piece(t), Rect::FromXYWH(inner.left, 0, inner.Width(), t.h));
    canvas.DrawStretched(b.texture.Get(), Piece(b),
                         Rect::FromXYWH(inner.left, inner.bottom, inner.Width(), b.h));
    canvas.DrawStretched(l.texture.Get(), Piece(l), Rect::FromXYWH(0, inner.top, l.w, inner.Height()));
    canvas.DrawStretched(r.texture.Get(), Piece(r),
                         Rect::FromXYWH(inner.right, inner.top, r.w, inner.Height()));
    canvas.EndBatch();
}

Result MsgBase::RenderContents(Canvas& canvas, WindowManager& manager) {
    if (!face.Empty())
        canvas.DrawAt(face, static_cast<float>(faceRect.left), static_cast<float>(h / 2 - face.h / 2));
    if (!speakerName.empty())
        manager.Fonts().DrawText(UsedFont(), speakerName, nameRect, TextFormat::Left, NameColor);
    if (text.empty())
        return S_OK;
    return manager.Fonts().DrawText(UsedFont(), text, textRect, TextFormat::Left, TextColor);
}

Result MsgBase::Draw(Canvas& canvas, WindowManager& manager) {
    if (hidden)
        return S_FALSE;
    if (texture.Empty()) {
        if (Result r = Render(canvas.Device(), manager); Failed(r))
            return r;
    }
    float sx = 0, sy = 0;
    // Screen coordinates that are not finite fall through to the default place.
    if (speaker && speaker->ScreenPoint(sx, sy) && IsFinite(sx) && IsFinite(sy)) {
        // The bottom centre of the balloon sits on the speaker's point, and saturation keeps
        // far-off points from overflowing. For example, a point at (400, 300) with a 282×96
        // balloon puts it at (259, 204).
        x = SaturateToInt32(static_cast<double>(sx) - w / 2);
        y = SaturateToInt32(static_cast<double>(sy) - h);
        Result r = canvas.DrawAt(texture, static_cast<float>(x), static_cast<float>(y));
        if (!tail.Empty())
            canvas.DrawAt(tail, sx, sy - 1);
        return r;
    }
    // No speaker, or one off the screen: the default place.
    SetRelativePosition(canvas.Width(), canvas.Height(), relX, relY);
    return canvas.DrawAt(texture, static_cast<float>(x), static_cast<float>(y));
}

} // namespace banneret
