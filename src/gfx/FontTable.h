#pragma once
// The fonts of system/Fonts.xml and all text drawing.
//
//   <Fonts>
//     <Font name="default" font="DejaVu Sans" size="16" style="b"/>
//   </Fonts>
//
// `size` is the cell height in pixels (16 when missing or not positive); `style` holds flag letters:
// h heavy (900), else b bold (700), else t thin (100) unless n is there too, else normal (400); i
// italic. Face names resolve through fontconfig; a face that is not installed, and every character
// the face lacks, fall back to IPAGothic, so Japanese texts always draw.
//
// Fonts are made on first use and cached under the name asked for; a name without a definition
// uses the first definition in name order (and is cached under the unknown name). Text draws into the
// current canvas pass (Canvas::Active), or into the device's current target when no pass is open,
// with a one-pixel black outline unless the colour is exactly opaque black. Glyphs come from one
// atlas, so a label is one draw.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "gfx/Canvas.h"
#include "gfx/GlyphAtlas.h"

struct _TTF_Font;

namespace banneret {

class RenderDevice;
struct TextureFormatRule;

// Layout flags, as the window definitions write them.
namespace TextFormat {
inline constexpr uint32_t Left = 0, Top = 0;
inline constexpr uint32_t Center = 0x1;     // each line centred across the rectangle
inline constexpr uint32_t Right = 0x2;      // each line against the right edge
inline constexpr uint32_t VCenter = 0x4;    // the block of lines centred in the rectangle's height
inline constexpr uint32_t Bottom = 0x8;     // the block against the bottom edge
inline constexpr uint32_t NoClip = 0x100;   // glyphs outside the rectangle are drawn too
inline constexpr uint32_t CalcRect = 0x400; // measure only
} // namespace TextFormat

// A font definition: what a Font element asks for.
struct LogFont {
    static constexpr int32_t MaxHeight = 512; // larger sizes from data are cut to this

    int32_t height = 16;  // cell height in pixels
    int32_t weight = 400; // 100 thin .. 900 heavy
    bool italic = false;
    uint8_t charSet = 1;      // any character set
    uint8_t outPrecision = 7; // outline fonts only
    std::string faceName;     // at most 31 bytes, cut at a character boundary

    // The definition of a Font element's size, style and font attributes.
    static LogFont FromAttributes(int32_t size, std::string_view style, std::string_view face);
    bool operator==(const LogFont&) const = default;
};

// One created font: the face found for a definition at its pixel height, with the fallback face for
// the characters it lacks.
class TextFont {
public:
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    const LogFont& Definition() const { return definition; }
    // The height of one line in pixels: the definition's cell height.
    int32_t LineHeight() const { return definition.height; }
    // The face's own height at the size chosen for it (equal to the cell height where the face allows).
    int32_t FaceHeight() const;
    const std::string& File() const { return file; }
    bool FamilyMatched() const { return familyMatched; }
    // True when the face itself (not the fallback) has the character.
    bool HasOwnGlyph(uint32_t codepoint) const;
    // The glyph of a character, rasterised into `atlas` on first use.
    const AtlasGlyph* Glyph(GlyphAtlas& atlas, uint32_t codepoint);

private:
    friend class FontTable;
    TextFont() = default;
    static std::unique_ptr<TextFont> Create(const LogFont& definition, uint32_t id);

    LogFont definition;
    std::string file;
    bool familyMatched = false;
    uint32_t id = 0;
    _TTF_Font* faces[2] = {nullptr, nullptr}; // own face, fallback face
    int32_t ascents[2] = {0, 0};
};

class FontTable {
public:
    static constexpr uint32_t OutlineColor = 0xFF000000;
    static constexpr uint32_t WhiteText = 0xFFFFFFFF;
    static constexpr uint32_t ColorKeyText = 0xFFF0F0F0; // survives the white colour key
    static constexpr const char* DefaultPath = "system/Fonts.xml";

    FontTable();
    ~FontTable();
    FontTable(const FontTable&) = delete;
    FontTable& operator=(const FontTable&) = delete;

    // Reads the Font elements (a later definition of a name replaces an earlier one; elements
    // without name or font are skipped) and forgets every created font. E_POINTER without a device;
    // the XML error when the file cannot be read.
    Result Load(RenderDevice* device, const std::string& path = DefaultPath);
    // The font for `name` (see above); nullptr when there is no definition at all or the font cannot
    // be made. The table keeps the font until ReleaseFonts or the next Load.
    TextFont* GetFont(const std::string& name);

    // Draws `text` (UTF-8, lines split at line breaks, no word wrap) into `rect` with the layout
    // `format` in `color` (0xAARRGGBB). E_POINTER for null text, E_FAIL without a font. With
    // TextFormat::CalcRect nothing is drawn.
    Result DrawText(const std::string& font, const char* text, const Rect& rect, uint32_t format,
                    uint32_t color);
    Result DrawText(const std::string& font, const std::string& text, const Rect& rect, uint32_t format,
                    uint32_t color) {
        return DrawText(font, text.c_str(), rect, format, color);
    }
    // At (x, y), left and top aligned.
    Result DrawTextAt(const std::string& font, const char* text, int32_t x, int32_t y, uint32_t color);
    // With the font "default".
    Result DrawDefault(const char* text, const Rect& rect, uint32_t format, uint32_t color);
    // {0, 0, width of the widest line, lines x line height}; all zero for null text or when there is
    // no font (null text makes no font).
    Rect MeasureText(const std::string& font, const char* text);
    Rect MeasureText(const std::string& font, const std::string& text) {
        return MeasureText(font, text.c_str());
    }
    // Forgets every created font and the glyph atlas; the definitions stay.
    void ReleaseFonts();

    const LogFont* Definition(const std::string& name) const;
    size_t DefinitionCount() const { return definitions.size(); }
    size_t CreatedCount() const { return created.size(); }
    GlyphAtlas& Atlas() { return atlas; }

    // White, or 0xFFF0F0F0 when window textures are colour-keyed (set at start-up).
    static uint32_t DefaultTextColor();
    static void SetDefaultTextColor(uint32_t argb);
    // The default text colour under a texture format rule: 0xFFF0F0F0 when windows are colour-keyed.
    static uint32_t TextColorForRule(const TextureFormatRule& rule);

    // Glyphs placed for one text: bitmap top-left relative to the line's pen start and the line's top.
    struct PlacedGlyph {
        const AtlasGlyph* glyph;
        int32_t x, y;
        int32_t line;
    };
    struct Layout {
        std::vector<PlacedGlyph> glyphs;
        std::vector<int32_t> lineWidths;
        int32_t lineHeight = 0;
        int32_t Width() const;
        int32_t Height() const { return static_cast<int32_t>(lineWidths.size()) * lineHeight; }
    };
    // Lays `text` out in `font`.
    Layout LayOut(TextFont& font, std::string_view text);

private:
    RenderDevice* device = nullptr;
    std::map<std::string, LogFont> definitions;
    std::map<std::string, std::unique_ptr<TextFont>> created;
    GlyphAtlas atlas;
    uint32_t nextFontId = 1;
    bool ttfStarted = false;
    std::vector<ColorQuadVertex> vertices; // reused between draws
};

} // namespace banneret
