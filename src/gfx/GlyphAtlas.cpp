/*
 * Packs glyph coverage into RGBA pages by shelves: a page fills left to right along a shelf, opens
 * a new shelf below when the row is full, and a new page is made only when the last one cannot
 * take a glyph. Add writes the glyph and its outline into the page's memory copy and widens that
 * page's band of dirty rows; PageTexture later sends the band to the GL texture. Glyphs are cached
 * by key, including ones stored blank, so each key is rasterised once until Clear.
 */
#include "gfx/GlyphAtlas.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>

namespace banneret {

namespace {
constexpr int32_t Gap = 1; // transparent texels between glyphs, so filtering never bleeds
}

GlyphAtlas::GlyphAtlas() = default;
GlyphAtlas::~GlyphAtlas() = default;

const AtlasGlyph* GlyphAtlas::Find(uint64_t key) const {
    auto it = glyphs.find(key);
    return it == glyphs.end() ? nullptr : &it->second;
}

bool GlyphAtlas::Place(int32_t w, int32_t h, int32_t& page, int32_t& x, int32_t& y) {
    // Too large even for an empty page, so it is refused before any page is made.
    if (w + Gap > PageSize || h + Gap > PageSize)
        return false;
    auto fits = [&](Page& p) {
        // A new shelf stays opened even if the rectangle then fails; only the last page is ever
        // tried, so a page once passed over is not revisited.
        if (p.shelfX + w + Gap > PageSize) {
            // A new shelf below the current one.
            p.shelfY += p.shelfHeight;
            p.shelfX = 0;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h + Gap > PageSize)
            return false;
        // Gap texels stay free left of and above each rectangle: a 10 x 12 rectangle on an empty
        // page lands at (1, 1), moving shelfX to 11 with a 13-row shelf.
        x = p.shelfX + Gap;
        y = p.shelfY + Gap;
        p.shelfX += w + Gap;
        p.shelfHeight = std::max(p.shelfHeight, h + Gap);
        return true;
    };
    if (!pages.empty() && fits(pages.back())) {
        page = PageCount() - 1;
        return true;
    }
    Page fresh;
    fresh.pixels.assign(static_cast<size_t>(PageSize) * PageSize * 4, 0);
    fresh.texture = DeviceTexture::Create(SurfaceDesc{TextureFormat::A8R8G8B8, TextureUsage::RenderTarget,
                                                      TexturePool::Default, PageSize, PageSize});
    if (!fresh.texture)
        return false;
    pages.push_back(std::move(fresh));
    page = PageCount() - 1;
    // On an empty page the size check above guarantees a fit.
    return fits(pages.back());
}

const AtlasGlyph* GlyphAtlas::Add(uint64_t key, const AtlasGlyph& metrics, const uint8_t* alpha,
                                  int32_t pitch) {
    AtlasGlyph g = metrics;
    g.page = -1;
    int32_t x = 0, y = 0;
    // The glyph and its outline side by side: the glyph one row down so both share a top.
    if (alpha && g.w > 0 && g.h > 0 && Place(2 * g.w + 2 + Gap, g.h + 2, g.page, x, y)) {
        g.x = x;
        g.y = y + 1;
        g.outlineX = x + g.w + Gap;
        g.outlineY = y;
        Page& p = pages[g.page];
        auto put = [&](int32_t px, int32_t py, uint8_t a) {
            uint8_t* dst = &p.pixels[(static_cast<size_t>(py) * PageSize + px) * 4];
            dst[0] = dst[1] = dst[2] = 0xFF;
            dst[3] = a;
        };
        // Anything outside the bitmap counts as empty, which gives the outline its ring one pixel
        // beyond the glyph.
        auto coverage = [&](int32_t col, int32_t row) -> int32_t {
            if (col < 0 || row < 0 || col >= g.w || row >= g.h)
                return 0;
            return alpha[static_cast<size_t>(row) * pitch + col];
        };
        for (int32_t row = 0; row < g.h; ++row)
            for (int32_t col = 0; col < g.w; ++col)
                put(g.x + col, g.y + row, static_cast<uint8_t>(coverage(col, row)));
        // Outline pixel (col, row) lies over glyph pixel (col - 1, row - 1); the copy shifted left
        // brings the glyph pixel to its right, and so on.
        for (int32_t row = 0; row < g.h + 2; ++row)
            for (int32_t col = 0; col < g.w + 2; ++col) {
                const int32_t cx = col - 1, cy = row - 1;
                // Example: two neighbours at 128 and two at 0 leave about 0.248, so the outline
                // alpha is about 192.
                double through = 1.0; // transparency left after the four copies
                for (int32_t a :
                     {coverage(cx + 1, cy), coverage(cx - 1, cy), coverage(cx, cy + 1), coverage(cx, cy - 1)})
                    through *= 1.0 - a / 255.0;
                put(g.outlineX + col, g.outlineY + row,
                    static_cast<uint8_t>(std::lround(255.0 * (1.0 - through))));
            }
        const int32_t top = y, bottom = y + g.h + 2;
        // Equal bounds mean no rows are waiting; otherwise the band grows to cover both, so rows
        // in between may be sent again.
        if (p.dirtyTop == p.dirtyBottom) {
            p.dirtyTop = top;
            p.dirtyBottom = bottom;
        } else {
            p.dirtyTop = std::min(p.dirtyTop, top);
            p.dirtyBottom = std::max(p.dirtyBottom, bottom);
        }
    } else {
        g.page = -1;
        g.w = g.h = 0;
    }
    // References into an unordered_map survive rehashing, so the returned pointer stays valid
    // until Clear.
    return &(glyphs[key] = g);
}

DeviceTexture* GlyphAtlas::PageTexture(int32_t page, bool upload) {
    if (page < 0 || page >= PageCount())
        return nullptr;
    Page& p = pages[page];
    DeviceTexture* t = p.texture.Get();
    if (!upload)
        return t;
    GLuint name = t->GLTexture();
    // Without a GL object the dirty band is kept for a later call.
    if (!name)
        return t;
    int32_t top = p.dirtyTop, bottom = p.dirtyBottom;
    // A changed upload count means the GL object was made anew, so the whole page is sent.
    if (t->UploadCount() != p.glUploads) {
        // A GL texture made anew holds nothing yet.
        top = 0;
        bottom = PageSize;
        p.glUploads = t->UploadCount();
    }
    if (bottom > top) {
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, PageSize, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE,
                        &p.pixels[static_cast<size_t>(top) * PageSize * 4]);
    }
    p.dirtyTop = p.dirtyBottom = 0;
    return t;
}

void GlyphAtlas::Clear() {
    pages.clear();
    glyphs.clear();
}

} // namespace banneret
