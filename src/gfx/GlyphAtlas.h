#pragma once
// Rasterised glyphs packed into a few large textures, so that text of any font draws as quads of one
// texture, a label in one draw. Beside each glyph the atlas keeps its one-pixel outline: the glyph's
// coverage shifted left, right, up and down, combined as four black copies drawn over each other
// would be (1 - the product of the four transparencies), two pixels wider and higher than the glyph.
// Drawing every outline of a label and then every glyph gives the same picture as drawing the four
// shifted black copies and then the text, in two passes instead of five. Glyphs are added on first use and
// kept until Clear. Each page keeps its pixels in memory and writes new glyphs into its GL texture as a band
// of rows at the next draw; when the GL texture was made anew (a new context), the page is written again
// whole.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/DeviceTexture.h"

namespace banneret {

struct AtlasGlyph {
    int32_t page = -1;                  // -1: nothing to draw (a blank glyph)
    int32_t x = 0, y = 0;               // top-left in the page
    int32_t w = 0, h = 0;               // size in pixels
    int32_t outlineX = 0, outlineY = 0; // the outline, (w + 2) x (h + 2), in the same page
    int32_t offsetX = 0;                // from the pen position to the bitmap's left
    int32_t offsetY = 0;                // from the line's top to the bitmap's top
    int32_t advance = 0;                // pen movement
    uint32_t fontIndex = 0;             // which face of the font drew it (0 its own, 1 the fallback)
};

class GlyphAtlas {
public:
    // A page is paid for in full (PageSize^2 x 4 bytes in memory and again in GL) as soon as one glyph
    // lands on it, so pages are small and added as needed: one holds a few hundred glyphs of menu
    // sizes, and a glyph up to about 250 pixels wide with its outline.
    static constexpr int32_t PageSize = 512;

    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph stored for `key`, or nullptr.
    const AtlasGlyph* Find(uint64_t key) const;
    // Stores a glyph whose coverage is `alpha` (w x h bytes, rows from the top; drawn white with that
    // alpha). A glyph larger than a page, or without pixels, is stored as blank.
    const AtlasGlyph* Add(uint64_t key, const AtlasGlyph& metrics, const uint8_t* alpha, int32_t pitch);

    // The page's texture; with `upload` (device thread, with a context) every stored glyph is written
    // into its GL object first.
    DeviceTexture* PageTexture(int32_t page, bool upload = true);
    int32_t PageCount() const { return static_cast<int32_t>(pages.size()); }
    size_t GlyphCount() const { return glyphs.size(); }
    // Forgets every glyph and page.
    void Clear();

    // The memory copy of a page as rows of RGBA (tests).
    const std::vector<uint8_t>& PagePixels(int32_t page) const { return pages[page].pixels; }

private:
    struct Page {
        Ref<DeviceTexture> texture;
        std::vector<uint8_t> pixels; // RGBA
        int32_t shelfX = 0, shelfY = 0, shelfHeight = 0;
        int32_t dirtyTop = 0, dirtyBottom = 0; // rows not yet in GL
        int32_t glUploads = -1;                // the texture's upload count when it was last filled
    };
    bool Place(int32_t w, int32_t h, int32_t& page, int32_t& x, int32_t& y);

    std::vector<Page> pages;
    std::unordered_map<uint64_t, AtlasGlyph> glyphs;
};

} // namespace banneret
