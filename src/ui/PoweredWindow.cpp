/*
 * Builds a frameless overlay panel from an XML element: InitFromElement reads the place as
 * percentages, the size, the life, the background colour and the "Tag" children, each a picture or
 * a text. DrawFrame clears to the background, RenderContents draws the tags over it, and Draw
 * fades the whole window in and out through the canvas colour and removes it once its life has
 * passed. A tag with zero width and height takes the size of its picture or measured text at its
 * first drawing and keeps it.
 */
#include "ui/PoweredWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Math.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/GameVariables.h"
#include "gfx/FontTable.h"
#include "ui/GameWindowManager.h"

namespace banneret {

namespace {

// left + |size|, in 64 bits and saturated.
int32_t Extend(int32_t left, int32_t size) {
    // A negative size counts by its magnitude: left 10 and size -30 give 40.
    return ClampToInt32(static_cast<int64_t>(left) + std::llabs(static_cast<int64_t>(size)));
}

} // namespace

PoweredWindow::PoweredWindow(WindowManager& manager) : owner(&manager) {
    closeNow = false;
    draggable = false;
    keepRelative = true;
    layer = 5;
    openedAt = Now();
}

PoweredWindow::~PoweredWindow() = default;

double PoweredWindow::Now() const {
    const WindowHost& host = owner->Host();
    return host.now ? host.now() : 0.0;
}

bool PoweredWindow::InitFromElement(const XmlNode& element) {
    // Percent to fraction: an "x" of 50 gives relX 0.5.
    relX = element.GetAttrFloat("x") * 0.01f;
    relY = element.GetAttrFloat("y") * 0.01f;
    w = element.GetAttrInt("w");
    h = element.GetAttrInt("h");
    const float lifeValue = element.GetAttrFloat("life");
    // A non-finite life becomes 0, which Draw and AlphaAt treat as a panel that never expires.
    life = std::isfinite(lifeValue) ? lifeValue : 0.0;
    if (element.HasAttr("col"))
        background = static_cast<uint32_t>(element.GetAttrIntHex("col"));
    XmlNodeList list;
    // A tag refused by AddTag is dropped without failing the panel.
    if (Succeeded(list.SelectNodes(element, "Tag")))
        for (int32_t i = 0; i < list.Count(); ++i)
            AddTag(list.Item(i));
    texture.Release();
    // A panel without a size could never be drawn.
    return !tags.empty() && w > 0 && h > 0;
}

bool PoweredWindow::AddTag(const XmlNode& element) {
    PoweredTag tag;
    const int32_t tx = element.GetAttrInt("x"), ty = element.GetAttrInt("y");
    tag.rect = Rect{tx, ty, Extend(tx, element.GetAttrInt("w")), Extend(ty, element.GetAttrInt("h"))};
    tag.tex = element.GetAttrString("tex");
    tag.msg = element.GetAttrString("msg");
    // With game variables the text is passed through the scripts' reference resolution.
    if (GameVariables* variables = owner->Host().variables)
        tag.msg = variables->Scripts().ResolveReference(tag.msg);
    // A tag with neither picture nor text draws nothing, so it is refused.
    if (tag.tex.empty() && tag.msg.empty())
        return false;
    tag.colour = element.HasAttr("col") ? static_cast<uint32_t>(element.GetAttrIntHex("col"))
                                        : FontTable::DefaultTextColor();
    tag.font = element.GetAttrString("font");
    if (tag.font.empty())
        tag.font = "default";
    tags.push_back(std::move(tag));
    return true;
}

void PoweredWindow::DrawFrame(Canvas& canvas, WindowManager&) {
    canvas.ClearTo(background); // no frame
    inner = Rect{0, 0, w, h};
}

Result PoweredWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    for (PoweredTag& tag : tags) {
        if (!tag.tex.empty()) {
            // A system plane by name, else a picture file; what is neither shows nothing.
            const PlaneDef plane = manager.SystemPlanes().Find(tag.tex);
            if (!plane.Empty()) {
                // Only a tag with both width and height zero takes the plane's size; the plane is
                // then drawn unscaled at the tag's corner.
                if (tag.rect.Width() == 0 && tag.rect.Height() == 0)
                    tag.rect = Rect::FromXYWH(tag.rect.left, tag.rect.top, plane.w, plane.h);
                canvas.DrawAt(plane.texture.Get(), static_cast<float>(tag.rect.left),
                              static_cast<float>(tag.rect.top),
                              Rect::FromXYWH(plane.x, plane.y, plane.w, plane.h));
                continue;
            }
            const TextureRegion image = manager.Image(tag.tex);
            if (image.Empty())
                continue;
            if (tag.rect.Width() == 0 && tag.rect.Height() == 0)
                tag.rect = Rect::FromXYWH(tag.rect.left, tag.rect.top, image.w, image.h);
            // A file picture is stretched to the tag's rectangle.
            canvas.DrawStretched(image.texture.Get(), Rect::FromXYWH(image.x, image.y, image.w, image.h),
                                 tag.rect);
            continue;
        }
        if (tag.rect.Width() == 0 && tag.rect.Height() == 0) {
            // Measured once; later drawings keep the stored size.
            const Rect measured = manager.Fonts().MeasureText(tag.font, tag.msg);
            tag.rect = Rect::FromXYWH(tag.rect.left, tag.rect.top, measured.Width(), measured.Height());
        }
        manager.Fonts().DrawText(tag.font, tag.msg, tag.rect, 0, tag.colour);
    }
    return S_OK;
}

float PoweredWindow::AlphaAt(double elapsed, double lifeMs) {
    double alpha = 1.0;
    // Fade in: alpha = elapsed × 0.002, so 250 elapsed gives 0.5 when that is within FadeMs.
    if (elapsed <= FadeMs)
        alpha = elapsed * 0.002;
    // Fade out overrides fade in: with life 3000 and elapsed 2900, if that is within FadeMs of the
    // end, alpha = 100 × 0.002 = 0.2; the clamp keeps 0 to 1.
    if (lifeMs > 0 && elapsed >= lifeMs - FadeMs)
        alpha = (lifeMs - elapsed) * 0.002;
    return static_cast<float>(std::clamp(alpha, 0.0, 1.0));
}

Result PoweredWindow::Draw(Canvas& canvas, WindowManager& manager) {
    const double elapsed = Now() - openedAt;
    // A life of 0 or less never removes the panel.
    if (life > 0 && elapsed >= life) {
        Notify(canvas.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return S_FALSE;
    }
    const Color4 restore = canvas.SetColor(1.0f, 1.0f, 1.0f, AlphaAt(elapsed, life));
    Result r = BaseWindow::Draw(canvas, manager);
    // Restores the colour so later windows are not faded.
    canvas.SetColor(restore);
    return r;
}

bool PoweredWindow::HitTest(int32_t, int32_t) const {
    // Never hit, so presses pass through the panel to what lies beneath.
    return false;
}

bool GameWindowManager::OpenPowered(const XmlNode& element) {
    Ref<PoweredWindow> overlay = MakeRef<PoweredWindow>(*this);
    // A panel with no usable tag or size is discarded without being added.
    if (!overlay->InitFromElement(element))
        return false;
    AddWindow(overlay.Get());
    return true;
}

} // namespace banneret
