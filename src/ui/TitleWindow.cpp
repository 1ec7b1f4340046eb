/*
 * Builds a centred title window from an XML element and plays it. OpenTitle creates the window and
 * sets `wait` before InitFromElement, because a waiting title takes its pause hold there; it then
 * adds the window to the manager. PrepareRender and RenderContents lay out the text over the
 * picture and draw both into the window texture. Each Draw measures the time since construction on
 * the host clock, removes the window once its lifetime is over, and during the first EntryMs ms
 * draws the texture as the pieces EntryPieces computes for the effect. The Remove notice, whether
 * it comes from expiry or a click, gives the pause hold back.
 */
#include "ui/TitleWindow.h"

#include <algorithm>
#include <cmath>

#include "core/Math.h"
#include "core/Random.h"
#include "data/XmlNode.h"
#include "game/GameVariables.h"
#include "gfx/FontTable.h"
#include "ui/GameWindowManager.h"

namespace banneret {

namespace {

// The element text without the layout around it (the line breaks and indentation of the file).
std::string TrimBlankEdges(const std::string& value) {
    const char* blanks = " \t\r\n";
    // "\n  Prologue\n" gives "Prologue"; a value made only of blanks gives an empty string.
    const size_t first = value.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(blanks) - first + 1);
}

// Appends the part of `src` that lies on the w x h texture, moving the destination by what is cut
// from the left and top.
void AddClipped(std::vector<TitleWindow::Piece>& pieces, Rect src, float dx, float dy, float alpha, int32_t w,
                int32_t h) {
    // src {-3,0,10,1} on an 8-wide texture becomes {0,0,8,1} drawn 3 to the right, so the visible
    // columns keep their place on screen.
    if (src.left < 0) {
        dx += static_cast<float>(-src.left);
        src.left = 0;
    }
    if (src.top < 0) {
        dy += static_cast<float>(-src.top);
        src.top = 0;
    }
    src.right = std::min(src.right, w);
    src.bottom = std::min(src.bottom, h);
    // A piece lying entirely off the texture is dropped.
    if (src.IsEmpty())
        return;
    TitleWindow::Piece piece;
    piece.src = src;
    piece.dx = dx;
    piece.dy = dy;
    piece.alpha = alpha;
    pieces.push_back(piece);
}

} // namespace

TitleWindow::TitleWindow(WindowManager& manager) : owner(&manager) {
    layer = 5;
    // Kept centred through the relative position (0.5, 0.5) on every frame, and fixed in place.
    keepRelative = true;
    relX = 0.5f;
    relY = 0.5f;
    closeNow = false;
    draggable = false;
    colour = FontTable::DefaultTextColor();
    // The entry effect and the lifetime both count from this time on the host clock.
    createdAt = Now();
}

TitleWindow::~TitleWindow() = default;

double TitleWindow::Now() const {
    const WindowHost& host = owner->Host();
    // Without a host clock every time is 0, so the elapsed time stays 0: the title stays in its
    // first entry frame and never expires.
    return host.now ? host.now() : 0.0;
}

int32_t TitleWindow::EffectOf(const std::string& show, int32_t randomValue) {
    // "old" is another name for Slash.
    if (show == "slash" || show == "old")
        return Slash;
    if (show == "label")
        return Label;
    if (show == "curtain")
        return Curtain;
    if (show == "slit")
        return Slit;
    if (show == "fade")
        return Fade;
    if (show == "cutin")
        return Cutin;
    if (show == "rotate")
        return Rotate;
    if (show == "mist")
        return Mist;
    if (show == "fall")
        return Fall;
    if (show == "none")
        return NoEffect;
    if (show == "random") {
        // C++ % keeps the sign of the dividend, so a negative result is shifted up: -4 stays -4
        // after %, then becomes 5 (Cutin).
        const int32_t r = randomValue % EffectCount;
        return r < 0 ? r + EffectCount : r;
    }
    return Label;
}

bool TitleWindow::InitFromElement(const XmlNode& element) {
    const WindowHost& host = owner->Host();
    auto expand = [&](const std::string& value) {
        // References in values are resolved through the scripts when game variables exist;
        // otherwise the value is used as it is.
        return host.variables ? host.variables->Scripts().ResolveReference(value) : value;
    };
    picture = element.GetAttrString("tex");
    fontName = element.GetAttrString("font");
    text = expand(element.GetAttrString("msg"));
    // The element's own text is used only when there is no "msg".
    if (text.empty())
        text = TrimBlankEdges(element.GetText());
    // With neither text nor picture the result is false, and OpenTitle adds no window.
    if (text.empty() && picture.empty())
        return false;
    const std::string show = expand(element.GetAttrString("show"));
    // The generator is drawn from only when asked for, so other titles leave seeded runs alone.
    effect = EffectOf(show, show == "random" ? Rand() : 0);
    if (element.HasAttr("col"))
        colour = static_cast<uint32_t>(element.GetAttrIntHex("col"));
    const float lifeValue = element.GetAttrFloat("life");
    // A life of 0, or one that is not finite, keeps 3000 ms. A negative life is kept and never
    // ends, because Draw expires only a positive one.
    if (lifeValue != 0 && std::isfinite(lifeValue))
        life = lifeValue;
    // `wait` must be set before this call.
    if (wait)
        pauseHold.Take(host);
    // Drops any earlier rendering, so a re-initialised title is drawn again.
    texture.Release();
    return true;
}

Result TitleWindow::PrepareRender(WindowManager& manager) {
    if (text.empty() && picture.empty())
        return S_FALSE;
    textRect = text.empty() ? Rect{} : manager.Fonts().MeasureText(UsedFont(), text);
    image = picture.empty() ? TextureRegion{} : manager.Image(picture);
    pictureRect = image.Empty() ? Rect{} : Rect{0, 0, image.w, image.h};

    // The content is the union of the two, each centred on the union's centre.
    const int32_t width = std::max(textRect.Width(), pictureRect.Width());
    // With text 200x30 and picture 100x80 the content is 200x80, the text lies at (0,25) and the
    // picture at (50,0).
    const int32_t height = std::max(textRect.Height(), pictureRect.Height());
    // E_FAIL when both measure empty, for example a picture that did not load and no text.
    if (width <= 0 || height <= 0)
        return E_FAIL;
    auto centre = [&](const Rect& r) {
        return Rect::FromXYWH((width - r.Width()) / 2, (height - r.Height()) / 2, r.Width(), r.Height());
    };
    textRect = centre(textRect);
    pictureRect = centre(pictureRect);
    w = width;
    h = height;
    return S_OK;
}

void TitleWindow::DrawFrame(Canvas&, WindowManager&) {
    // The inner area is the whole window, so the contents can use all of it.
    inner = Rect{0, 0, w, h}; // no frame
}

Result TitleWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    Result drawn = S_OK;
    if (!image.Empty())
        drawn = canvas.DrawStretched(image.texture.Get(), Rect::FromXYWH(image.x, image.y, image.w, image.h),
                                     pictureRect);
    if (!text.empty()) {
        Result r = manager.Fonts().DrawText(UsedFont(), text, textRect, TextFormat::Center, colour);
        // A text failure replaces the picture's result.
        if (Failed(r))
            drawn = r;
    }
    return drawn;
}

std::vector<TitleWindow::Piece> TitleWindow::EntryPieces(int32_t effect, double elapsed, int32_t x, int32_t y,
                                                         int32_t w, int32_t h) {
    std::vector<Piece> pieces;
    if (w <= 0 || h <= 0)
        return pieces;
    // p runs from 0 to 1 over the entry second.
    const double t = std::clamp(elapsed, 0.0, EntryMs);
    const double p = t / EntryMs;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float alpha = static_cast<float>(p);
    const Rect whole{0, 0, w, h};
    // Past the entry second every effect gives the whole window in place, through the default
    // case.
    if (t >= EntryMs)
        effect = NoEffect;
    switch (effect) {
    case Slash:
        // Rows converge from both sides.
        for (int32_t i = 0; i < h; ++i) {
            // At t 500, row 10 gets d = 10, so this even row is drawn 10 px to the right; at t 0,
            // row 100 starts 200 px off.
            const double d = (EntryMs - t) * 0.002 * i;
            const double dx = (i % 2 == 0) ? d : -d;
            AddClipped(pieces, Rect{0, i, w, i + 1}, static_cast<float>(x + dx), fy + static_cast<float>(i),
                       1.0f, w, h);
        }
        break;
    case Label: {
        // The left part in place, the rest trailing diagonally one column at a time.
        const int32_t c = static_cast<int32_t>(w * p);
        AddClipped(pieces, Rect{0, 0, c, h}, fx, fy, 1.0f, w, h);
        for (int32_t k = 0; c + k < w; ++k)
            AddClipped(pieces, Rect{c + k, 0, c + k + 1, h}, fx + static_cast<float>(c - k),
                       fy + static_cast<float>(k), 1.0f, w, h);
        break;
    }
    case Curtain:
        for (int32_t i = 0; i < w; ++i) {
            // The wave lies between 1 and 2 with a period of 200 columns. At p 0.5, column 50 gets
            // wave 2 and full height; column 150 gets wave 1 and half height.
            const double wave = (std::sin(0.0314159 * (i % 200)) + 1.0) / 2.0 + 1.0;
            const int32_t height = static_cast<int32_t>(std::min<double>(h, p * h * wave));
            AddClipped(pieces, Rect{i, 0, i + 1, height}, fx + static_cast<float>(i), fy, 1.0f, w, h);
        }
        break;
    case Slit: {
        // s is the tenth being revealed, one per 100 ms, and e falls from 50 to 0 within it; t 250
        // gives s 2 and e 25. Strip s is drawn e lower and strip s+1 e higher, with nothing
        // further right yet. At s 9 the second strip lies past w and is clipped away.
        const int32_t s = std::min(static_cast<int32_t>(t / 100.0), 9);
        const float e = static_cast<float>((100.0 * s + 100.0 - t) / 2.0);
        const int32_t left = s * w / 10, strip = w / 10;
        AddClipped(pieces, Rect{0, 0, left, h}, fx, fy, 1.0f, w, h);
        AddClipped(pieces, Rect{left, 0, left + strip, h}, fx + static_cast<float>(left), fy + e, 1.0f, w, h);
        AddClipped(pieces, Rect{left + strip, 0, left + 2 * strip, h}, fx + static_cast<float>(left + strip),
                   fy - e, 1.0f, w, h);
        break;
    }
    case Fade:
        AddClipped(pieces, whole, fx, fy, alpha, w, h);
        break;
    case Cutin:
        // Slides in from one width to the right while fading in.
        AddClipped(pieces, whole, static_cast<float>(x + (1.0 - p) * w), fy, alpha, w, h);
        break;
    case Rotate: {
        Piece piece;
        piece.src = whole;
        piece.dx = fx;
        piece.dy = fy;
        piece.turned = true;
        // Two full turns while shrinking from double size; this piece is not clipped, since its
        // source is the whole window.
        piece.angle = static_cast<float>(4.0 * p * kPi);
        piece.scale = static_cast<float>(2.0 - p);
        pieces.push_back(piece);
        break;
    }
    case Mist: {
        // Each row is shifted by a sine with a period of 100 rows whose phase moves on over the
        // entry; the amplitude shrinks from w to 0 while the rows fade in.
        const int32_t phase = static_cast<int32_t>(std::floor(100.0 * p));
        for (int32_t i = 0; i < h; ++i) {
            const double dx = (1.0 - p) * w * std::sin(0.0628319 * ((i + phase) % 100));
            AddClipped(pieces, Rect{0, i, w, i + 1}, static_cast<float>(x + dx), fy + static_cast<float>(i),
                       alpha, w, h);
        }
        break;
    }
    case Fall:
        // Starts 2h above its place: with h 40 and p 0.75 it lies 20 px above.
        AddClipped(pieces, whole, fx, static_cast<float>(y + (p - 1.0) * 2.0 * h), alpha, w, h);
        break;
    default:
        // NoEffect and unknown effect numbers draw the window unchanged.
        AddClipped(pieces, whole, fx, fy, 1.0f, w, h);
        break;
    }
    return pieces;
}

Result TitleWindow::Draw(Canvas& canvas, WindowManager& manager) {
    const double elapsed = Now() - createdAt;
    // Only a positive life expires; the removal gives the pause hold back.
    if (life > 0 && elapsed > life) {
        Notify(canvas.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        // The waiting event script goes on at once rather than at the next mouse message.
        if (manager.Host().requestRefresh)
            manager.Host().requestRefresh();
        return S_FALSE;
    }
    if (hidden)
        return S_FALSE;
    if (texture.Empty()) {
        Result r = Render(canvas.Device(), manager);
        // A render that produced no texture returns its result without drawing.
        if (Failed(r) || texture.Empty())
            return r;
    }
    if (keepRelative)
        SetRelativePosition(canvas.Width(), canvas.Height(), relX, relY);
    if (elapsed >= EntryMs || effect == NoEffect)
        return canvas.DrawAt(texture, static_cast<float>(x), static_cast<float>(y));

    Result result = S_OK;
    float currentAlpha = 1.0f;
    Color4 restore = Canvas::BaseColor();
    canvas.BeginBatch();
    for (const Piece& piece : EntryPieces(effect, elapsed, x, y, w, h)) {
        // Within one effect all pieces share the same alpha, so the colour changes at most once
        // per frame and is restored after the batch.
        if (piece.alpha != currentAlpha) {
            restore = canvas.SetColor(1.0f, 1.0f, 1.0f, piece.alpha);
            currentAlpha = piece.alpha;
        }
        Result r = S_OK;
        if (piece.turned) {
            const float halfW = static_cast<float>(w) / 2, halfH = static_cast<float>(h) / 2;
            // Moves the centre to the origin, rotates, scales, then moves to (dx, dy) plus half
            // the size, so the turn and the scale happen about the window centre.
            Matrix m = MatrixTranslation(-halfW, -halfH, 0);
            m = MatrixMultiply(m, MatrixRotationZ(piece.angle));
            m = MatrixMultiply(m, MatrixScaling(piece.scale, piece.scale, 1));
            m = MatrixMultiply(m, MatrixTranslation(piece.dx + halfW, piece.dy + halfH, 0));
            r = canvas.DrawTextureRect(texture, m, piece.src);
        } else {
            r = canvas.DrawAt(texture, piece.dx, piece.dy, piece.src);
        }
        // A failed piece is remembered while the rest are still drawn and the batch is still
        // ended; a piece failure takes precedence over the flush result.
        if (Failed(r))
            result = r;
    }
    Result flushed = canvas.EndBatch();
    if (currentAlpha != 1.0f)
        canvas.SetColor(restore);
    return Failed(result) ? result : flushed;
}

bool TitleWindow::HitTest(int32_t px, int32_t py) const {
    // A title that does not wait is never hit, so the mouse passes through to the windows below.
    return wait && BaseWindow::HitTest(px, py);
}

bool TitleWindow::OnMouse(WindowManager& manager, InputState& input) {
    switch (input.kind) {
    case InputKind::LeftPress:
    case InputKind::LeftDouble:
    case InputKind::RightDouble:
        // These clicks are consumed even by a title that does not wait.
        if (wait)
            Notify(manager.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return true;
    default:
        return BaseWindow::OnMouse(manager, input);
    }
}

int32_t TitleWindow::Notify(RenderDevice* device, WindowManager& manager, int32_t kind) {
    // The pause hold is released before the base class handles the removal.
    if (static_cast<WindowNotice>(kind) == WindowNotice::Remove)
        pauseHold.Release();
    return BaseWindow::Notify(device, manager, kind);
}

bool GameWindowManager::OpenTitle(const XmlNode& element, bool wait) {
    Ref<TitleWindow> title = MakeRef<TitleWindow>(*this);
    title->wait = wait;
    // On failure the window is not added, and the Ref releases it.
    if (!title->InitFromElement(element))
        return false;
    AddWindow(title.Get());
    // A waiting title is also registered as a waiting window.
    if (wait)
        AddWaitingWindow(title.Get());
    return true;
}

} // namespace banneret
