/*
 * Turns font definitions from a data file into SDL_ttf faces and draws UTF-8 text with them
 * through one shared glyph atlas. Load reads the definitions, and GetFont creates one TextFont per
 * requested name on first use, starting SDL_ttf lazily. LayOut decodes text into positioned atlas
 * glyphs; DrawText aligns and clips them and emits them as coloured quads, one batch per atlas
 * page, with a black outline pass under the text. ReleaseFonts drops fonts, atlas and SDL_ttf
 * together, and every TextFont must be gone before SDL_ttf stops.
 */
#include "gfx/FontTable.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/Paths.h"
#include "core/Utf8.h"
#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "gfx/FontLocator.h"
#include "gfx/RenderDevice.h"
#include "gfx/TextureFormatRule.h"

namespace banneret {

namespace {

// Process-wide and atomic, so it can be read and set from any thread without a table instance.
std::atomic<uint32_t> defaultTextColor{FontTable::WhiteText};

constexpr uint32_t Replacement = 0xFFFD;

// The next code point of UTF-8 text; malformed bytes give U+FFFD one byte at a time.
uint32_t NextCodepoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // Lead bytes C2..DF, E0..EF and F0..F4 announce one, two or three continuation bytes. C0, C1,
    // F5 and above, and stray continuation bytes leave n at 0.
    size_t n = 0; // continuation bytes
    if (b0 >= 0xC2 && b0 < 0xE0)
        n = 1;
    else if (b0 >= 0xE0 && b0 < 0xF0)
        n = 2;
    else if (b0 >= 0xF0 && b0 < 0xF5)
        n = 3;
    // A sequence that would run past the end of the text gives U+FFFD for its lead byte alone.
    if (n == 0 || i + n >= text.size()) {
        ++i;
        return Replacement;
    }
    // Keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for n = 1, 2 or 3. For C3 A9, cp
    // starts as 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
    uint32_t cp = b0 & (0x3F >> n);
    for (size_t k = 1; k <= n; ++k) {
        const uint8_t b = byte(i + k);
        // A bad continuation byte skips only the lead byte, so the next call reads that byte as a
        // fresh start.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return Replacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    const uint32_t least = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
    i += n + 1;
    // Overlong forms, values past U+10FFFF and surrogates are rejected after the whole sequence is
    // consumed; E0 80 80 decodes to 0, which is below 0x800, and gives one U+FFFD for three bytes.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
        return Replacement;
    return cp;
}

bool Contains(std::string_view s, char c) {
    return s.find(c) != std::string_view::npos;
}

// The point size at which the face's height (ascent + descent) is the largest not above `pixels`.
int SizeForHeight(TTF_Font* face, int pixels) {
    // Binary search over point sizes from 1 to three times the target (at least 2), keeping the
    // largest size whose TTF_FontHeight fits; for pixels = 20 the search spans 1..60. If SDL_ttf
    // refuses a size, the search stops with the best size found so far, and the face is left set
    // to that size.
    pixels = std::clamp(pixels, 1, LogFont::MaxHeight);
    int lo = 1, hi = std::max(2, pixels * 3), best = 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (TTF_SetFontSize(face, mid) != 0)
            break;
        if (TTF_FontHeight(face) <= pixels) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    TTF_SetFontSize(face, best);
    return best;
}

TTF_Font* OpenFace(const std::string& file, int height, int style) {
    if (file.empty())
        return nullptr;
    // The face opens with the pixel height as its point size; SizeForHeight then resizes it so
    // that the face's pixel height, not its point size, matches the definition.
    TTF_Font* face = TTF_OpenFont(ResolvePath(file).c_str(), height);
    if (!face)
        return nullptr;
    TTF_SetFontStyle(face, style);
    SizeForHeight(face, height);
    return face;
}

} // namespace

// --- LogFont -------------------------------------------------------------------------------------

LogFont LogFont::FromAttributes(int32_t size, std::string_view style, std::string_view face) {
    // Style letters are checked in order: h gives 900, b gives 700, t without n gives 100,
    // anything else gives 400, and i sets italic, so "bi" gives weight 700 italic. A size of 0 or
    // less means 16, and sizes above MaxHeight are cut to it.
    LogFont f;
    f.height = size > 0 ? std::min(size, MaxHeight) : 16;
    if (Contains(style, 'h'))
        f.weight = 900;
    else if (Contains(style, 'b'))
        f.weight = 700;
    else if (Contains(style, 't') && !Contains(style, 'n'))
        f.weight = 100;
    else
        f.weight = 400;
    f.italic = Contains(style, 'i');
    // The face name passes through Utf8Prefix with a limit of 31.
    f.faceName = std::string(Utf8Prefix(face, 31));
    return f;
}

// --- TextFont ------------------------------------------------------------------------------------

std::unique_ptr<TextFont> TextFont::Create(const LogFont& definition, uint32_t id) {
    // The id forms the upper half of every atlas key this font makes, so glyphs of fonts with
    // different ids never collide.
    std::unique_ptr<TextFont> font(new TextFont);
    font->definition = definition;
    font->id = id;
    // Weights from 600 up count as bold.
    const bool wantBold = definition.weight >= 600;
    const FontMatch match = LocateFont(definition.faceName, definition.weight, definition.italic);
    // What the file lacks in weight or slant is made up by the renderer.
    int style = TTF_STYLE_NORMAL;
    if (wantBold && !match.bold)
        style |= TTF_STYLE_BOLD;
    if (definition.italic && !match.italic)
        style |= TTF_STYLE_ITALIC;
    font->file = match.file;
    font->familyMatched = match.familyMatched;
    font->faces[0] = OpenFace(match.file, definition.height, style);
    // A font whose main face cannot be opened is not created at all; the caller gets null.
    if (!font->faces[0])
        return nullptr;
    // The fallback face is opened only when it is a different file. It supplies the glyphs the
    // main face lacks and is never given an italic style.
    const FontMatch fallback = LocateFont(FallbackFontFamily, wantBold ? 700 : 400, false);
    if (!fallback.file.empty() && fallback.file != match.file)
        font->faces[1] =
            OpenFace(fallback.file, definition.height, wantBold && !fallback.bold ? TTF_STYLE_BOLD : 0);
    // The ascents let Glyph put fallback glyphs on the main face's baseline.
    for (int k = 0; k < 2; ++k)
        if (font->faces[k])
            font->ascents[k] = TTF_FontAscent(font->faces[k]);
    return font;
}

TextFont::~TextFont() {
    for (TTF_Font*& face : faces)
        if (face)
            TTF_CloseFont(face);
}

int32_t TextFont::FaceHeight() const {
    return faces[0] ? TTF_FontHeight(faces[0]) : 0;
}

bool TextFont::HasOwnGlyph(uint32_t codepoint) const {
    return faces[0] && TTF_GlyphIsProvided32(faces[0], codepoint) != 0;
}

const AtlasGlyph* TextFont::Glyph(GlyphAtlas& atlas, uint32_t codepoint) {
    // The font id sits in the high 32 bits and the code point in the low 32. Failures and blanks
    // also go through atlas.Add, with no pixels.
    const uint64_t key = (static_cast<uint64_t>(id) << 32) | codepoint;
    if (const AtlasGlyph* g = atlas.Find(key))
        return g;
    int which = 0;
    // The fallback face is used only when the main face lacks the glyph and the fallback has it;
    // otherwise the main face is asked, even for a glyph it lacks.
    if (!HasOwnGlyph(codepoint) && faces[1] && TTF_GlyphIsProvided32(faces[1], codepoint))
        which = 1;
    TTF_Font* face = faces[which];
    AtlasGlyph metrics;
    metrics.fontIndex = static_cast<uint32_t>(which);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (!face || TTF_GlyphMetrics32(face, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0)
        return atlas.Add(key, metrics, nullptr, 0);
    metrics.advance = advance;
    // The glyph is rendered in white and converted to ARGB8888, so the top byte of each 32-bit
    // pixel is the coverage read below.
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(face, codepoint, SDL_Color{255, 255, 255, 255});
    SDL_Surface* surface =
        rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (rendered)
        SDL_FreeSurface(rendered);
    if (!surface)
        return atlas.Add(key, metrics, nullptr, 0);
    // Only the covered part of the cell goes into the atlas.
    std::vector<uint8_t> alpha(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
    // The bounds start inverted, so a fully transparent cell leaves right < left.
    int left = surface->w, right = -1, top = surface->h, bottom = -1;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                            static_cast<size_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const uint8_t a = static_cast<uint8_t>(row[x] >> 24);
            alpha[static_cast<size_t>(y) * surface->w + x] = a;
            if (a) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    SDL_UnlockSurface(surface);
    const int pitch = surface->w;
    SDL_FreeSurface(surface);
    if (right < left)
        return atlas.Add(key, metrics, nullptr, 0); // a blank such as a space
    // Only the inked box is stored: ink in columns 3..9 and rows 2..15 gives w = 7 and h = 14.
    // With minX = -2 and left = 1, offsetX is -1, so the box starts one pixel left of the pen. A
    // fallback glyph whose face ascent is 13, under a main ascent of 15, moves down 2.
    metrics.w = right - left + 1;
    metrics.h = bottom - top + 1;
    // The rendered cell starts where the glyph's ink starts when that lies left of the pen.
    metrics.offsetX = std::min(0, minX) + left;
    // A fallback face stands on the same baseline as the font's own face.
    metrics.offsetY = top + (which == 1 ? ascents[0] - ascents[1] : 0);
    // The first covered pixel of the alpha copy is passed, with the full cell width as the row
    // pitch.
    return atlas.Add(key, metrics, &alpha[static_cast<size_t>(top) * pitch + left], pitch);
}

// --- FontTable -----------------------------------------------------------------------------------

FontTable::FontTable() = default;

FontTable::~FontTable() {
    // Closes every face and stops SDL_ttf if it was started.
    ReleaseFonts();
}

uint32_t FontTable::DefaultTextColor() {
    return defaultTextColor.load();
}

void FontTable::SetDefaultTextColor(uint32_t argb) {
    defaultTextColor.store(argb);
}

uint32_t FontTable::TextColorForRule(const TextureFormatRule& rule) {
    // Colour-keyed windows get ColorKeyText instead of white.
    return rule.colorKeyWindows ? ColorKeyText : WhiteText;
}

Result FontTable::Load(RenderDevice* d, const std::string& path) {
    if (!d)
        return E_POINTER;
    // The device is kept even when the file then fails to load; DrawText begins its own canvas on
    // it when none is active.
    device = d;
    // Fonts made from earlier definitions are dropped before reading, so GetFont builds them again
    // from the new ones.
    ReleaseFonts();
    XmlNode root;
    if (Result r = LoadDataFile(path, root, true); Failed(r))
        return r;
    XmlNodeList list;
    // A file without Font elements is not an error; the table simply gains no definitions.
    if (Failed(list.SelectNodes(root, "Font")))
        return S_OK;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode e = list.Item(i);
        std::string name = e.GetAttrString("name");
        // Elements without a name or a face are skipped silently, and a repeated name replaces the
        // earlier definition.
        if (name.empty())
            continue;
        std::string face = e.GetAttrString("font");
        if (face.empty())
            continue;
        const int32_t size = e.GetAttrInt("size");
        // An oversized font is still defined after the report, at MaxHeight.
        if (size > LogFont::MaxHeight)
            ReportAt(e, "the font \"" + name + "\" is " + std::to_string(size) + " pixels high; " +
                            std::to_string(LogFont::MaxHeight) + " is used");
        definitions[name] = LogFont::FromAttributes(size, e.GetAttrString("style"), face);
    }
    return S_OK;
}

const LogFont* FontTable::Definition(const std::string& name) const {
    auto it = definitions.find(name);
    return it == definitions.end() ? nullptr : &it->second;
}

TextFont* FontTable::GetFont(const std::string& name) {
    // Fonts are cached under the requested name, so an unknown name gets its own TextFont and id
    // even though it uses the first definition.
    if (auto it = created.find(name); it != created.end())
        return it->second.get();
    const LogFont* def = Definition(name);
    // An unknown name falls back to the first entry of the definitions; only an empty table gives
    // null.
    if (!def) {
        if (definitions.empty())
            return nullptr;
        def = &definitions.begin()->second;
    }
    // SDL_ttf is started on first need and stopped again by ReleaseFonts.
    if (!ttfStarted) {
        if (TTF_Init() != 0)
            return nullptr;
        ttfStarted = true;
    }
    std::unique_ptr<TextFont> font = TextFont::Create(*def, nextFontId++);
    // A failed creation is not cached, so the next call for the same name tries again.
    if (!font)
        return nullptr;
    TextFont* raw = font.get();
    created[name] = std::move(font);
    return raw;
}

void FontTable::ReleaseFonts() {
    // The order matters: each TextFont closes its faces in its destructor, and that must happen
    // before TTF_Quit. The atlas goes too, because its glyphs belong to those fonts.
    created.clear();
    atlas.Clear();
    if (ttfStarted) {
        TTF_Quit();
        ttfStarted = false;
    }
}

int32_t FontTable::Layout::Width() const {
    // The widest line's width, or 0 when there are no lines.
    int32_t w = 0;
    for (int32_t lw : lineWidths)
        w = std::max(w, lw);
    return w;
}

FontTable::Layout FontTable::LayOut(TextFont& font, std::string_view text) {
    Layout layout;
    // Empty text gives no lines and no glyphs, but the line height is still set.
    layout.lineHeight = font.LineHeight();
    if (text.empty())
        return layout;
    int32_t line = 0, pen = 0;
    const AtlasGlyph* previous = nullptr;
    uint32_t previousCp = 0;
    // The first line exists before any character is read, so text of only carriage returns still
    // has one line of width 0.
    layout.lineWidths.push_back(0);
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = NextCodepoint(text, i);
        // Carriage returns are dropped, so CRLF text lays out like LF text.
        if (cp == '\r')
            continue;
        if (cp == '\n') {
            // With the final break ignored, "ab\n" has one line and "ab\n\n" has two.
            if (i >= text.size())
                break; // a final line break opens no line
            ++line;
            pen = 0;
            // Kerning does not carry across a line break.
            previous = nullptr;
            layout.lineWidths.push_back(0);
            continue;
        }
        const AtlasGlyph* g = font.Glyph(atlas, cp);
        // Kerning applies only between two glyphs from the same face, since the kerning query
        // works within one font.
        if (previous && previous->fontIndex == g->fontIndex)
            pen += TTF_GetFontKerningSizeGlyphs32(font.faces[g->fontIndex], previousCp, cp);
        // Glyphs without a page, such as spaces and failed glyphs, are not placed but still
        // advance the pen.
        if (g->page >= 0)
            layout.glyphs.push_back(
                PlacedGlyph{g, pen + g->offsetX, line * layout.lineHeight + g->offsetY, line});
        pen += g->advance;
        // A line's width is the furthest the pen has reached, so a negative kern at its end cannot
        // shrink it.
        layout.lineWidths[line] = std::max(layout.lineWidths[line], pen);
        previous = g;
        previousCp = cp;
    }
    return layout;
}

Rect FontTable::MeasureText(const std::string& name, const char* text) {
    if (!text)
        return Rect{};
    TextFont* font = GetFont(name);
    if (!font)
        return Rect{};
    Layout layout = LayOut(*font, text);
    // The measured box always starts at 0, 0.
    return Rect{0, 0, layout.Width(), layout.Height()};
}

Result FontTable::DrawTextAt(const std::string& font, const char* text, int32_t x, int32_t y,
                             uint32_t color) {
    // Left-aligned into a rectangle whose other two fields are 32767, which lies far past any
    // normal text.
    return DrawText(font, text, Rect{x, y, 32767, 32767}, TextFormat::Left, color);
}

Result FontTable::DrawDefault(const char* text, const Rect& rect, uint32_t format, uint32_t color) {
    return DrawText("default", text, rect, format, color);
}

Result FontTable::DrawText(const std::string& name, const char* text, const Rect& rect, uint32_t format,
                           uint32_t color) {
    if (!text)
        return E_POINTER;
    TextFont* font = GetFont(name);
    if (!font)
        return E_FAIL;
    // CalcRect does nothing beyond finding the font; the rectangle is const and is not filled in.
    if (format & TextFormat::CalcRect)
        return S_OK;
    Layout layout = LayOut(*font, text);

    // An active canvas is drawn into as it is; otherwise a local canvas is begun on the device's
    // current render target for this call only.
    Canvas* canvas = Canvas::Active();
    Canvas own;
    if (!canvas) {
        if (!device)
            return E_POINTER;
        if (Result r = own.Begin(device, device->GetRenderTarget()); Failed(r))
            return r;
        canvas = &own;
    }
    if (layout.glyphs.empty())
        return S_OK;

    // For a rectangle from top 0 to bottom 100 and text 20 high, VCenter gives a block top of 40
    // and Bottom gives 80.
    const int32_t blockTop = (format & TextFormat::VCenter) ? rect.top + (rect.Height() - layout.Height()) / 2
                             : (format & TextFormat::Bottom) ? rect.bottom - layout.Height()
                                                             : rect.top;
    std::vector<int32_t> lineLeft(layout.lineWidths.size());
    for (size_t i = 0; i < lineLeft.size(); ++i) {
        const int32_t w = layout.lineWidths[i];
        // Each line is aligned on its own, so the lines of centred or right-aligned text start at
        // different x positions.
        lineLeft[i] = (format & TextFormat::Center)  ? rect.left + (rect.Width() - w) / 2
                      : (format & TextFormat::Right) ? rect.right - w
                                                     : rect.left;
    }
    const bool clip = !(format & TextFormat::NoClip);

    // The one-pixel black outline first (the four shifted black copies, combined in the atlas), then
    // the text itself. The outline stays inside the rectangle grown by the pixel it reaches out.
    struct Pass {
        bool outline;
        uint32_t argb;
        int32_t grow;
    };
    std::vector<Pass> passes;
    // Text drawn in the outline colour itself gets no outline pass.
    if (color != OutlineColor)
        passes.push_back({true, OutlineColor, 1});
    passes.push_back({false, color, 0});

    // Atlas pages are uploaded only when drawing happens on the device's thread; elsewhere the
    // page texture is taken as it is.
    const bool upload = canvas->Device() && canvas->Device()->OnDeviceThread();
    // Atlas coordinates are in texels; multiplying by 1/PageSize turns them into texture
    // coordinates from 0 to 1.
    const float scale = 1.0f / static_cast<float>(GlyphAtlas::PageSize);
    Result result = S_OK;
    // One batch per page holds the outline quads first and the text quads after them, so within a
    // page the text lies over its outline.
    for (int32_t page = 0; page < atlas.PageCount(); ++page) {
        vertices.clear();
        for (const Pass& pass : passes) {
            const float cl = static_cast<float>(rect.left - pass.grow),
                        cr = static_cast<float>(rect.right + pass.grow);
            const float ct = static_cast<float>(rect.top - pass.grow),
                        cb = static_cast<float>(rect.bottom + pass.grow);
            // Outline quads are one pixel larger on each side and read the glyph's outline copy
            // instead of its plain one.
            const int32_t border = pass.outline ? 1 : 0;
            for (const PlacedGlyph& p : layout.glyphs) {
                const AtlasGlyph& g = *p.glyph;
                if (g.page != page)
                    continue;
                float x0 = static_cast<float>(lineLeft[p.line] + p.x - border);
                float y0 = static_cast<float>(blockTop + p.y - border);
                float x1 = x0 + static_cast<float>(g.w + 2 * border),
                      y1 = y0 + static_cast<float>(g.h + 2 * border);
                float u0 = static_cast<float>(pass.outline ? g.outlineX : g.x);
                float v0 = static_cast<float>(pass.outline ? g.outlineY : g.y);
                float u1 = u0 + (x1 - x0), v1 = v0 + (y1 - y0);
                // A glyph at x0 = 8 against a clip edge of 10 gets x0 = 10 and u0 moved 2 texels
                // right, so the visible part keeps its texture.
                if (clip) {
                    // Texels and pixels are one to one, so clipping moves both edges alike.
                    if (x0 < cl)
                        u0 += cl - x0, x0 = cl;
                    if (y0 < ct)
                        v0 += ct - y0, y0 = ct;
                    if (x1 > cr)
                        u1 -= x1 - cr, x1 = cr;
                    if (y1 > cb)
                        v1 -= y1 - cb, y1 = cb;
                    // Quads clipped away entirely are dropped.
                    if (x1 <= x0 || y1 <= y0)
                        continue;
                }
                u0 *= scale, u1 *= scale, v0 *= scale, v1 *= scale;
                // Four vertices per quad, in the order top-left, top-right, bottom-right,
                // bottom-left, which is why the count passed below is the vertex count divided by
                // 4.
                vertices.push_back(ColorQuadVertex{x0, y0, 0, pass.argb, u0, v0});
                vertices.push_back(ColorQuadVertex{x1, y0, 0, pass.argb, u1, v0});
                vertices.push_back(ColorQuadVertex{x1, y1, 0, pass.argb, u1, v1});
                vertices.push_back(ColorQuadVertex{x0, y1, 0, pass.argb, u0, v1});
            }
        }
        if (vertices.empty())
            continue;
        // Each page's draw overwrites result, so the call returns the outcome of the last page
        // drawn.
        result =
            canvas->DrawColorQuads(atlas.PageTexture(page, upload), vertices.data(), vertices.size() / 4);
    }
    return Failed(result) ? result : S_OK;
}

} // namespace banneret
