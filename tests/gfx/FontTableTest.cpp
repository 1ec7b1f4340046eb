#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TestPaths.h"
#include "core/Paths.h"
#include "gfx/Canvas.h"
#include "gfx/FontLocator.h"
#include "gfx/FontTable.h"
#include "gfx/GraphicsDevice.h"

namespace banneret {
namespace {

struct StyleCase {
    int32_t size;
    const char* style;
    int32_t height, weight;
    bool italic;
};

class LogFontStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(LogFontStyleTest, SizeAndStyleLetters) {
    const StyleCase& c = GetParam();
    LogFont f = LogFont::FromAttributes(c.size, c.style, "DejaVu Sans");
    EXPECT_EQ(f.height, c.height);
    EXPECT_EQ(f.weight, c.weight);
    EXPECT_EQ(f.italic, c.italic);
    EXPECT_EQ(f.charSet, 1);
    EXPECT_EQ(f.outPrecision, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, LogFontStyleTest,
    ::testing::Values(StyleCase{0, "", 16, 400, false}, StyleCase{-5, "", 16, 400, false},
                      StyleCase{12, "bt", 12, 700, false}, StyleCase{12, "tn", 12, 400, false},
                      StyleCase{12, "t", 12, 100, false}, StyleCase{12, "hi", 12, 900, true},
                      StyleCase{12, "ib", 12, 700, true}, StyleCase{12, "xyz", 12, 400, false}));

TEST(LogFontTest, FaceNamesKeepAtMost31BytesWholeCharacters) {
    // 11 three-byte characters are 33 bytes: ten fit.
    std::string face;
    for (int i = 0; i < 11; ++i)
        face += "ゴ";
    EXPECT_EQ(LogFont::FromAttributes(0, "", face).faceName.size(), 30u);
    EXPECT_EQ(LogFont::FromAttributes(0, "", "DejaVu Sans").faceName, "DejaVu Sans");
}

TEST(FontLocatorTest, FacesResolveThroughFontconfigWithAJapaneseFallback) {
    FontMatch latin = LocateFont("DejaVu Sans", 400, false);
    EXPECT_TRUE(latin.familyMatched);
    EXPECT_NE(latin.file.find("DejaVuSans"), std::string::npos) << latin.file;
    FontMatch bold = LocateFont("DejaVu Sans", 700, false);
    EXPECT_TRUE(bold.bold) << bold.file;
    // A Japanese face name that is not installed gets the Japanese-capable fallback.
    FontMatch jp = LocateFont("ＭＳ ゴシック", 400, false);
    EXPECT_FALSE(jp.familyMatched);
    FontMatch gothic = LocateFont(FallbackFontFamily, 400, false);
    EXPECT_TRUE(gothic.familyMatched);
    EXPECT_EQ(jp.file, gothic.file);
    EXPECT_EQ(FindFontFile("No Such Face"), jp.file);
}

// A canvas that keeps the coloured quads text sends, without a GL context.
class TextCanvas : public Canvas {
public:
    std::vector<ColorQuadVertex> quads;
    int draws = 0;

protected:
    Result SubmitColorQuads(DeviceTexture*, const ColorQuadVertex* v, size_t n) override {
        quads.insert(quads.end(), v, v + n * 4);
        ++draws;
        return S_OK;
    }
};

class FontTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameRoot.Set(test::FixtureDir().string());
        device.Resize(320, 240);
        ASSERT_EQ(fonts.Load(&device, "gfx2d/Fonts.xml"), S_OK);
    }

    GraphicsDevice device;
    FontTable fonts;
    test::ScopedGameRoot gameRoot;
};

TEST_F(FontTableTest, LoadKeepsNamedDefinitionsAndSkipsIncompleteOnes) {
    EXPECT_EQ(fonts.DefinitionCount(), 4u); // bold, default, jp, msg
    ASSERT_NE(fonts.Definition("bold"), nullptr);
    EXPECT_EQ(fonts.Definition("bold")->height, 24); // the later definition wins
    EXPECT_EQ(fonts.Definition("bold")->weight, 700);
    EXPECT_EQ(fonts.Definition("default")->height, 16);
    EXPECT_EQ(fonts.Definition("noface"), nullptr);
    EXPECT_EQ(fonts.Definition(""), nullptr);

    FontTable other;
    EXPECT_EQ(other.Load(nullptr, "gfx2d/Fonts.xml"), E_POINTER);
    EXPECT_TRUE(Failed(other.Load(&device, "gfx2d/Missing.xml")));
    EXPECT_EQ(other.GetFont("msg"), nullptr); // no definitions at all
    EXPECT_EQ(other.MeasureText("msg", "x"), Rect{});
    EXPECT_EQ(other.DrawTextAt("msg", "x", 0, 0, 0xFFFFFFFF), E_FAIL);
}

TEST_F(FontTableTest, FontsHaveTheCellHeightAndUnknownNamesCacheTheFirstDefinition) {
    TextFont* msg = fonts.GetFont("msg");
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->FaceHeight(), 16); // the size is the font's height in pixels
    EXPECT_EQ(msg->LineHeight(), 16);
    EXPECT_EQ(fonts.GetFont("msg"), msg);

    TextFont* unknown = fonts.GetFont("wnd_tag");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->Definition(), *fonts.Definition("bold")); // first by name
    EXPECT_EQ(fonts.GetFont("wnd_tag"), unknown);
    EXPECT_EQ(fonts.CreatedCount(), 2u);

    // A Load that defines the name empties the created fonts, so the name now gets its own.
    test::ScratchDir dir;
    dir.Write("Fonts.xml", R"(<Fonts><Font name="wnd_tag" font="DejaVu Sans" size="10"/></Fonts>)");
    ASSERT_EQ(fonts.Load(&device, (dir / "Fonts.xml").string()), S_OK);
    EXPECT_EQ(fonts.CreatedCount(), 0u);
    ASSERT_NE(fonts.GetFont("wnd_tag"), nullptr);
    EXPECT_EQ(fonts.GetFont("wnd_tag")->Definition().height, 10);
    EXPECT_EQ(fonts.DefinitionCount(), 5u); // definitions are added, never removed

    fonts.ReleaseFonts();
    EXPECT_EQ(fonts.CreatedCount(), 0u);
    EXPECT_EQ(fonts.DefinitionCount(), 5u);
}

TEST_F(FontTableTest, MeasureTextCoversEveryLine) {
    const Rect one = fonts.MeasureText("msg", "ABCD");
    EXPECT_EQ(one.left, 0);
    EXPECT_EQ(one.top, 0);
    EXPECT_GT(one.right, 20);
    EXPECT_EQ(one.bottom, 16);
    const Rect two = fonts.MeasureText("msg", "AB\nABCD\r\nA");
    EXPECT_EQ(two.right, one.right); // the widest line
    EXPECT_EQ(two.bottom, 48);
    EXPECT_EQ(fonts.MeasureText("msg", "ABCD\n").bottom, 16); // a final line break opens no line
    EXPECT_EQ(fonts.MeasureText("msg", ""), Rect{});

    // Null text measures nothing and makes no font.
    fonts.ReleaseFonts();
    EXPECT_EQ(fonts.MeasureText("msg", nullptr), Rect{});
    EXPECT_EQ(fonts.CreatedCount(), 0u);
}

TEST_F(FontTableTest, CharactersTheFaceLacksComeFromTheFallback) {
    TextFont* msg = fonts.GetFont("msg");
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(msg->HasOwnGlyph('A'));
    EXPECT_FALSE(msg->HasOwnGlyph(0x30C7)); // デ
    const AtlasGlyph* de = msg->Glyph(fonts.Atlas(), 0x30C7);
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(de->fontIndex, 1u);
    EXPECT_GE(de->page, 0);
    EXPECT_GT(de->w, 5);
    // Japanese text measures about one cell per character.
    const Rect r = fonts.MeasureText("jp", "データ読み込み中");
    EXPECT_GE(r.right, 8 * 10);
    EXPECT_LE(r.right, 8 * 14);
    // A blank glyph draws nothing but moves the pen; glyphs are stored once.
    const size_t stored = fonts.Atlas().GlyphCount();
    const AtlasGlyph* space = msg->Glyph(fonts.Atlas(), ' ');
    EXPECT_EQ(space->page, -1);
    EXPECT_GT(space->advance, 0);
    EXPECT_EQ(msg->Glyph(fonts.Atlas(), 0x30C7), de);
    EXPECT_EQ(fonts.Atlas().GlyphCount(), stored + 1);
}

TEST_F(FontTableTest, TextIsOutlinedUnlessItIsOpaqueBlack) {
    TextCanvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(&device), S_OK);
    const Rect r{10, 10, 200, 60};
    ASSERT_EQ(fonts.DrawText("msg", "Hi", r, TextFormat::Left, 0xFF000000), S_OK);
    const size_t plain = canvas.quads.size() / 4;
    ASSERT_EQ(plain, 2u);
    const std::vector<ColorQuadVertex> text = canvas.quads;
    canvas.quads.clear();
    // Any other colour, even one bit away, gets the outline: a black quad one pixel larger on every
    // side around each glyph, all of them before the text.
    ASSERT_EQ(fonts.DrawText("msg", "Hi", r, TextFormat::Left, 0xFF000001), S_OK);
    ASSERT_EQ(canvas.quads.size() / 4, 2 * plain);
    EXPECT_EQ(canvas.draws, 2); // one draw per label
    for (size_t q = 0; q < plain; ++q) {
        const ColorQuadVertex* outline = &canvas.quads[q * 4];
        const ColorQuadVertex* glyph = &canvas.quads[(plain + q) * 4];
        EXPECT_EQ(outline[0].argb, 0xFF000000u);
        EXPECT_EQ(glyph[0].argb, 0xFF000001u);
        EXPECT_EQ(outline[0].x, glyph[0].x - 1);
        EXPECT_EQ(outline[0].y, glyph[0].y - 1);
        EXPECT_EQ(outline[2].x, glyph[2].x + 1);
        EXPECT_EQ(outline[2].y, glyph[2].y + 1);
        EXPECT_EQ(glyph[2].x, text[q * 4 + 2].x);
    }

    EXPECT_EQ(fonts.DrawText("msg", nullptr, r, 0, 0xFFFFFFFF), E_POINTER);
    canvas.quads.clear();
    EXPECT_EQ(fonts.DrawText("msg", "Hi", r, TextFormat::CalcRect, 0xFFFFFFFF), S_OK);
    EXPECT_TRUE(canvas.quads.empty());
}

TEST_F(FontTableTest, LinesAreAlignedAndClippedToTheRectangle) {
    TextCanvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(&device), S_OK);
    const Rect size = fonts.MeasureText("msg", "WW\nW");
    const int32_t wide = size.right, narrow = fonts.MeasureText("msg", "W").right;
    auto bounds = [&](uint32_t format, const Rect& r) {
        canvas.quads.clear();
        fonts.DrawText("msg", "WW\nW", r, format, 0xFF000000);
        Rect b{32767, 32767, -32767, -32767};
        for (const ColorQuadVertex& v : canvas.quads) {
            b.left = std::min(b.left, static_cast<int32_t>(v.x));
            b.top = std::min(b.top, static_cast<int32_t>(v.y));
            b.right = std::max(b.right, static_cast<int32_t>(v.x));
            b.bottom = std::max(b.bottom, static_cast<int32_t>(v.y));
        }
        return b;
    };
    const Rect box{0, 0, 200, 100};
    const Rect left = bounds(TextFormat::Left, box);
    const Rect right = bounds(TextFormat::Right, box);
    const Rect centred = bounds(TextFormat::Center | TextFormat::VCenter, box);
    EXPECT_LE(left.left, 2);
    EXPECT_EQ(right.left - left.left, 200 - wide);
    EXPECT_EQ(centred.left - left.left, (200 - wide) / 2);
    EXPECT_EQ(centred.top - left.top, (100 - 32) / 2);
    // The second line's glyph is centred on its own width.
    EXPECT_EQ(canvas.quads.back().x - canvas.quads[0].x,
              static_cast<float>((200 - narrow) / 2 - (200 - wide) / 2));
    // A rectangle smaller than the text cuts the glyphs at its edges.
    const Rect clipped = bounds(TextFormat::Left, Rect{0, 0, 10, 8});
    EXPECT_LE(clipped.right, 10);
    EXPECT_LE(clipped.bottom, 8);
    const Rect free = bounds(TextFormat::Left | TextFormat::NoClip, Rect{0, 0, 10, 8});
    EXPECT_GT(free.right, 10);
}

TEST(GlyphAtlasTest, OutlinesCombineTheFourShiftedCopies) {
    GlyphAtlas atlas;
    // Two pixels side by side, fully and half covered.
    const uint8_t alpha[2] = {255, 128};
    AtlasGlyph metrics;
    metrics.w = 2;
    metrics.h = 1;
    const AtlasGlyph* g = atlas.Add(7, metrics, alpha, 2);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->page, 0);
    EXPECT_EQ(atlas.Find(7), g);
    const std::vector<uint8_t>& px = atlas.PagePixels(0);
    auto a = [&](int32_t x, int32_t y) {
        return px[(static_cast<size_t>(y) * GlyphAtlas::PageSize + x) * 4 + 3];
    };
    EXPECT_EQ(a(g->x, g->y), 255);
    EXPECT_EQ(a(g->x + 1, g->y), 128);
    // The outline is 4 x 3 with the glyph at (1, 1): row 1 reads 255 (left of the full pixel), 128
    // (over the full pixel: only its half-covered neighbour reaches it), 255, 128 (right of the half pixel).
    const int32_t ox = g->outlineX, oy = g->outlineY;
    EXPECT_EQ((std::vector<int>{a(ox, oy + 1), a(ox + 1, oy + 1), a(ox + 2, oy + 1), a(ox + 3, oy + 1)}),
              (std::vector<int>{255, 128, 255, 128}));
    // Above the pixels: one copy each; the corners stay clear.
    EXPECT_EQ(a(ox + 1, oy), 255);
    EXPECT_EQ(a(ox + 2, oy), 128);
    EXPECT_EQ(a(ox, oy), 0);
    EXPECT_EQ(a(ox + 3, oy + 2), 0);
    // Where two copies meet their transparencies multiply: 1 - (1 - 1/2)(1 - 1) is full; a pixel
    // with two half copies reads 1 - 1/4.
    const uint8_t halves[3] = {128, 0, 128};
    metrics.w = 3;
    const AtlasGlyph* h = atlas.Add(8, metrics, halves, 3);
    EXPECT_NEAR(a(h->outlineX + 2, h->outlineY + 1), 192, 1);
    EXPECT_EQ(h->page, 0);
    EXPECT_GE(h->x, g->outlineX + 4); // placed beside, not over, the first glyph
}

TEST(ShippedFontsTest, TheGameDefinesEveryFontTheWindowsName) {
    test::ScopedGameRoot scopedRoot((test::SourceDir() / "game").string());
    GraphicsDevice device;
    FontTable fonts;
    ASSERT_EQ(fonts.Load(&device), S_OK); // system/Fonts.xml, whatever the folder's case
    for (const char* name :
         {"default", "wnd_tag", "tag", "num", "min_num", "msg", "title", "info", "funcy"}) {
        ASSERT_NE(fonts.Definition(name), nullptr) << name;
        TextFont* font = fonts.GetFont(name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_TRUE(font->FamilyMatched()) << name << " " << font->Definition().faceName;
        EXPECT_EQ(font->FaceHeight(), font->LineHeight()) << name;
    }
}

} // namespace
} // namespace banneret
