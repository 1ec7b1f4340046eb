#include "gfx/GlyphAtlas.h"

#include <glad/gl.h>

#include <algorithm>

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
    if (w + Gap > PageSize || h + Gap > PageSize)
        return false;
    auto fits = [&](Page& p) {
        if (p.shelfX + w + Gap > PageSize) {
            // A new shelf below the current one.
            p.shelfY += p.shelfHeight;
            p.shelfX = 0;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h + Gap > PageSize)
            return false;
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
    return fits(pages.back());
}

const AtlasGlyph* GlyphAtlas::Add(uint64_t key, const AtlasGlyph& metrics, const uint8_t* alpha,
                                  int32_t pitch) {
    AtlasGlyph g = metrics;
    g.page = -1;
    if (alpha && g.w > 0 && g.h > 0 && Place(g.w, g.h, g.page, g.x, g.y)) {
        Page& p = pages[g.page];
        for (int32_t row = 0; row < g.h; ++row) {
            const uint8_t* src = alpha + static_cast<size_t>(row) * pitch;
            uint8_t* dst = &p.pixels[(static_cast<size_t>(g.y + row) * PageSize + g.x) * 4];
            for (int32_t col = 0; col < g.w; ++col, dst += 4) {
                dst[0] = dst[1] = dst[2] = 0xFF;
                dst[3] = src[col];
            }
        }
        if (p.dirtyTop == p.dirtyBottom) {
            p.dirtyTop = g.y;
            p.dirtyBottom = g.y + g.h;
        } else {
            p.dirtyTop = std::min(p.dirtyTop, g.y);
            p.dirtyBottom = std::max(p.dirtyBottom, g.y + g.h);
        }
    } else {
        g.page = -1;
        g.w = g.h = 0;
    }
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
    if (!name)
        return t;
    int32_t top = p.dirtyTop, bottom = p.dirtyBottom;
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
