#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <sys/stat.h>

#include <filesystem>

#include "ImageFiles.h"
#include "TestPaths.h"
#include "core/Diagnostics.h"
#include "core/Paths.h"
#include "gfx/DeviceTexture.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/ImageLimits.h"
#include "gfx/Texture.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"

namespace banneret {
namespace {

// Textures are decoded and described without a GL context; the device only lends its limits.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameRoot.Set(dir.Path().string());
        TextureFormatRule::Set(TextureFormatRule{});
        // 4 x 2: red, green, blue, half-transparent white on the top row; black below.
        ASSERT_TRUE(test::WriteImage(dir / "Tex/small.png", 4, 2, [](int x, int y) {
            const uint32_t top[4] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFF80};
            return y == 0 ? top[x] : 0x000000FFu;
        }));
        ASSERT_TRUE(test::WriteImage(dir / "Tex/wide.png", 300, 120, [](int, int) { return 0x336699FFu; }));
    }
    void TearDown() override { TextureFormatRule::Set(TextureFormatRule{}); }
    void SquareTextures() {
        TextureFormatRule rule;
        rule.squareTexturesOnly = true;
        TextureFormatRule::Set(rule);
    }

    test::ScratchDir dir;
    GraphicsDevice device;
    test::ScopedGameRoot gameRoot;
};

TEST_F(TextureTest, LoadsImagesAtTheirOwnSize) {
    ASSERT_TRUE(test::WriteImage(dir / "Tex/small.bmp", 4, 2, [](int, int) { return 0x102030FFu; }));
    for (const char* path : {"Tex/small.png", "tex/SMALL.png", "Tex\\small.bmp"}) {
        Texture t;
        ASSERT_EQ(t.LoadFromFile(&device, path), S_OK) << path;
        EXPECT_EQ(t.Info().width, 4);
        EXPECT_EQ(t.Info().height, 2);
        EXPECT_EQ(t.Desc().width, 4);
        EXPECT_EQ(t.Desc().pool, TexturePool::Managed);
        EXPECT_EQ(t.Get()->Pixels().size(), 4u * 2 * 4);
    }
    Texture t;
    ASSERT_EQ(t.LoadFromFile(&device, "Tex/small.png"), S_OK);
    const std::vector<uint8_t>& px = t.Get()->Pixels();
    EXPECT_EQ((std::vector<uint8_t>(px.begin(), px.begin() + 16)),
              (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}));
    EXPECT_EQ(px[16 + 3], 255);

    EXPECT_EQ(t.LoadFromFile(&device, "Tex/none.png"), E_FAIL);
    EXPECT_TRUE(t.Empty()); // a failed load leaves nothing behind
    EXPECT_EQ(t.Info().width, 0);
    EXPECT_EQ(t.LoadFromFile(nullptr, "Tex/small.png"), E_POINTER);
    EXPECT_EQ(t.LoadFromFile(&device, ""), E_POINTER);
    dir.Write("Tex/text.png", "not an image");
    EXPECT_EQ(t.LoadFromFile(&device, "Tex/text.png"), E_FAIL);
}

// Each layout a decoder may hand back comes out as R, G, B, A bytes: the direct copies (RGBA, RGB) and
// the converted ones (palettes, a palette colour key, BMP's BGR).
TEST_F(TextureTest, DecodesEveryPixelLayoutToRgba) {
    const SDL_Color colours[3] = {{200, 10, 20, 255}, {30, 220, 40, 255}, {50, 60, 230, 255}};
    struct Case {
        const char* file;
        Uint32 format;
        int keyedIndex; // the palette entry made transparent, or -1
    };
    const Case cases[] = {
        {"Tex/rgb.png", SDL_PIXELFORMAT_RGB24, -1},      {"Tex/rgba.png", SDL_PIXELFORMAT_ABGR8888, -1},
        {"Tex/indexed.png", SDL_PIXELFORMAT_INDEX8, -1}, {"Tex/keyed.png", SDL_PIXELFORMAT_INDEX8, 1},
        {"Tex/bgr.bmp", SDL_PIXELFORMAT_BGR24, -1},
    };
    for (const Case& c : cases) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 1, SDL_BITSPERPIXEL(c.format), c.format);
        ASSERT_NE(s, nullptr) << c.file;
        if (s->format->palette) {
            // A palette entry with alpha 0 is written as the file's transparent entry, which the
            // decoder hands back as a colour key.
            SDL_Color palette[3] = {colours[0], colours[1], colours[2]};
            if (c.keyedIndex >= 0)
                palette[c.keyedIndex].a = 0;
            SDL_SetPaletteColors(s->format->palette, palette, 0, 3);
        }
        for (int x = 0; x < 3; ++x) {
            Uint32 v = s->format->palette
                           ? static_cast<Uint32>(x)
                           : SDL_MapRGBA(s->format, colours[x].r, colours[x].g, colours[x].b, 255);
            SDL_memcpy(static_cast<uint8_t*>(s->pixels) + x * s->format->BytesPerPixel, &v,
                       s->format->BytesPerPixel);
        }
        const std::string path = (dir / c.file).string();
        ASSERT_EQ(std::string(c.file).ends_with(".bmp") ? SDL_SaveBMP(s, path.c_str())
                                                        : IMG_SavePNG(s, path.c_str()),
                  0)
            << c.file;
        SDL_FreeSurface(s);

        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        ASSERT_EQ(DecodeImageFile(c.file, rgba, w, h), S_OK) << c.file;
        ASSERT_EQ(w, 3);
        ASSERT_EQ(h, 1);
        ASSERT_EQ(rgba.size(), 12u);
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = &rgba[static_cast<size_t>(x) * 4];
            if (x == c.keyedIndex) {
                EXPECT_EQ(p[3], 0) << c.file << " pixel " << x;
                continue;
            }
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                      (std::vector<int>{colours[x].r, colours[x].g, colours[x].b, 255}))
                << c.file << " pixel " << x;
        }
    }
}

TEST_F(TextureTest, SquareTexturesArePadded) {
    Texture t;
    ASSERT_EQ(t.LoadFromFileSquare(&device, "Tex/wide.png"), S_OK);
    EXPECT_EQ(t.Desc().width, 300); // without the rule: as it is
    EXPECT_EQ(t.Desc().height, 120);

    SquareTextures();
    ASSERT_EQ(t.LoadFromFileSquare(&device, "Tex/wide.png"), S_OK);
    EXPECT_EQ(t.Info().width, 300);
    EXPECT_EQ(t.Info().height, 300);
    EXPECT_EQ(t.Desc().width, 300);
    EXPECT_EQ(t.Desc().height, 300);
    // The image sits unscaled in the top-left corner; below it the texture is transparent.
    const std::vector<uint8_t>& px = t.Get()->Pixels();
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 300 + x) * 4]; };
    EXPECT_EQ(at(299, 119)[0], 0x33);
    EXPECT_EQ(at(299, 119)[3], 0xFF);
    EXPECT_EQ(at(0, 120)[3], 0);
    EXPECT_EQ(at(299, 299)[3], 0);

    // A device that holds at most 256 rounds 300 below the image: the side is doubled once.
    device.ApplyCaps(DeviceCaps{256, false});
    ASSERT_EQ(t.LoadFromFileSquare(&device, "Tex/wide.png"), S_OK);
    EXPECT_EQ(t.Info().width, 512);
    EXPECT_EQ(t.Desc().height, 512);

    // The cache reports the texture's size, not the image's.
    device.ApplyCaps(DeviceCaps{});
    TextureCache cache(&device);
    TextureRegion region = cache.Get("Tex/wide.png");
    EXPECT_EQ(region.w, 300);
    EXPECT_EQ(region.h, 300);
}

TEST_F(TextureTest, BlankTextures) {
    Texture t;
    ASSERT_EQ(t.CreateBlank(&device, 200, 100), S_OK);
    EXPECT_EQ(t.Info().width, 200);
    EXPECT_EQ(t.Info().height, 100);
    EXPECT_TRUE(t.Get()->IsRenderTarget());
    EXPECT_EQ(t.Desc().pool, TexturePool::Default);

    // Managed blank textures when the rule says so; the size asked for is what `info` keeps.
    TextureFormatRule rule;
    rule.blankTextureMode = true;
    rule.squareTexturesOnly = true;
    TextureFormatRule::Set(rule);
    ASSERT_EQ(t.CreateBlank(&device, 200, 100), S_OK);
    EXPECT_FALSE(t.Get()->IsRenderTarget());
    EXPECT_EQ(t.Info().width, 200);
    EXPECT_EQ(t.Info().height, 100);
    EXPECT_EQ(t.Get()->Pixels().size(), 200u * 100 * 4);

    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-5, 10}, {10, -1}}) {
        EXPECT_EQ(t.CreateBlank(&device, w, h), E_INVALIDARG) << w << "x" << h;
        EXPECT_TRUE(t.Empty());
    }
    EXPECT_EQ(t.CreateBlank(nullptr, 10, 10), E_POINTER);
}

// Pictures whose headers claim more than the device holds are refused from their header, before any
// pixel is decoded, and every refusal says why. The inputs are the stored fuzz regressions.
TEST_F(TextureTest, PictureHeadersAreCheckedBeforeDecoding) {
    const std::filesystem::path stored = test::SourceDir() / "fuzz/regressions/fuzz_image";
    struct Case {
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        {"header_claims_30000x30000.png", "30000 x 30000 pixels: wider than the largest texture"},
        {"header_claims_100000x100000.png", "100000 x 100000 pixels: wider"},
        {"header_claims_33554432_wide.png", "33554432 x 1 pixels: wider"},
        {"header_claims_zero_height.png", "PNG header gives a size of 16 x 0"},
        {"cut_inside_ihdr.png", "PNG header cut short"},
        {"cut_inside_idat.png", "not a readable PNG picture"},
        {"bmp_claims_60000_wide.bmp", "60000 x 2 pixels: wider"},
        {"bmp_height_int_min.bmp", "2 x 2147483648 pixels: taller"},
        {"jpeg_frame_claims_65535_square.jpg", "65535 x 65535 pixels: wider"},
        {"jpeg_without_frame.jpg", "JPEG without a frame header"},
    };
    for (const Case& c : cases) {
        std::filesystem::copy_file(stored / c.file, dir / "Tex" / c.file);
        Texture t;
        EXPECT_EQ(t.LoadFromFile(&device, std::string("Tex/") + c.file), E_FAIL) << c.file;
        EXPECT_NE(t.LastError().find(c.why), std::string::npos) << c.file << ": " << t.LastError();
        EXPECT_TRUE(t.Empty());
    }
    // Under the side limit, over the memory bound.
    SetMaxTextureSide(65536);
    std::filesystem::copy_file(stored / "header_claims_30000x30000.png", dir / "Tex/big.png");
    Texture t;
    EXPECT_EQ(t.LoadFromFile(&device, "Tex/big.png"), E_FAIL);
    EXPECT_EQ(t.LastError(), "30000 x 30000 pixels: more than 256 MB");
    SetMaxTextureSide(0);

    // Not a file: a folder, and a FIFO that nobody writes (the load must not wait for a writer).
    std::filesystem::create_directories(dir / "Tex/folder.png");
    ASSERT_EQ(::mkfifo((dir / "Tex/fifo.png").c_str(), 0600), 0);
    for (auto [file, why] :
         {std::pair{"Tex/folder.png", "is a folder, not a file"},
          std::pair{"Tex/fifo.png", "is not a regular file"}, std::pair{"Tex/none.png", "missing"}}) {
        EXPECT_EQ(t.LoadFromFile(&device, file), E_FAIL) << file;
        EXPECT_EQ(t.LastError(), why) << file;
    }
}

// No texture of a size the device cannot hold is ever made, whoever asks: a blank window surface as
// wide as a text of millions of characters is refused, not handed to the driver.
TEST_F(TextureTest, SizesPastTheDeviceAreRefused) {
    for (auto [w, h] :
         {std::pair{33554432, 16}, {16, 33554432}, {16385, 1}, {16384, 16384}, {2147483647, 2}}) {
        EXPECT_FALSE(DeviceTexture::Create(
            SurfaceDesc{TextureFormat::A8R8G8B8, TextureUsage::None, TexturePool::Managed, w, h}))
            << w << "x" << h;
        Texture t;
        EXPECT_EQ(t.CreateBlank(&device, w, h), E_INVALIDARG) << w << "x" << h;
        EXPECT_TRUE(t.Empty());
    }
    EXPECT_EQ(TextureSizeProblem(8192, 8192), ""); // the largest square within the memory bound
    EXPECT_NE(TextureSizeProblem(8192, 8193), "");
    // A square-only device pads a tall image to a square past the bound.
    SquareTextures();
    ASSERT_TRUE(test::WriteImage(dir / "Tex/tall.png", 1, 9000, [](int, int) { return 0xFFFFFFFFu; }));
    Texture t;
    EXPECT_EQ(t.LoadFromFileSquare(&device, "Tex/tall.png"), E_INVALIDARG);
    EXPECT_EQ(t.LastError(), "as a square texture, 9000 x 9000 pixels: more than 256 MB");
}

TEST_F(TextureTest, AdoptAndSurface) {
    Texture source, other;
    Ref<DeviceTexture> surface;
    EXPECT_EQ(other.GetSurface(surface), E_PENDING);
    EXPECT_EQ(other.Adopt(nullptr), E_POINTER);
    ASSERT_EQ(source.LoadFromFile(&device, "Tex/small.png"), S_OK);
    ASSERT_EQ(other.Adopt(source.Get()), S_OK);
    EXPECT_EQ(other.Get(), source.Get());
    EXPECT_EQ(other.Info().width, 4);
    EXPECT_EQ(other.Info().format, TextureFormat::A8R8G8B8);
    ASSERT_EQ(other.GetSurface(surface), S_OK);
    EXPECT_EQ(surface, source.Get());
    source.Release();
    EXPECT_TRUE(source.Empty());
    EXPECT_EQ(other.Get()->Width(), 4); // the other owner keeps it
}

TEST(TextureFormatRule, Cases) {
    const auto A8 = TextureFormat::A8R8G8B8, A4 = TextureFormat::A4R4G4B4, X8 = TextureFormat::X8R8G8B8;
    struct Case {
        TextureFormat a, b;
        bool noEx, manageTex, mirror, squareOnly;
        TextureFormat managed, target;
        bool blank, square, colorKey;
    };
    const Case cases[] = {
        {A8, A8, false, false, false, false, A8, A8, false, false, false}, // GL: always this
        {A4, A8, false, false, false, false, A4, A4, false, false, false}, // a render-target candidate
        {X8, A8, false, false, false, false, A8, X8, true, false, true},   // no alpha target: colour key
        {X8, A8, true, false, false, false, X8, X8, false, false, false},  // "noex" keeps the target format
        {A8, A4, false, true, false, false, A4, A4, true, false, false},   // "managetex"
        {A8, A8, false, false, true, false, A8, A8, false, true, false},   // "mirror"
        {A8, A8, false, false, false, true, A8, A8, false, true, false},   // a square-only device
    };
    for (const Case& c : cases) {
        TextureFormatRule r =
            TextureFormatRule::Decide(c.a, c.b, c.noEx, c.manageTex, c.mirror, c.squareOnly);
        EXPECT_EQ(r.managedFormat, c.managed);
        EXPECT_EQ(r.targetFormat, c.target);
        EXPECT_EQ(r.blankTextureMode, c.blank);
        EXPECT_EQ(r.squareTexturesOnly, c.square);
        EXPECT_EQ(r.colorKeyWindows, c.colorKey);
    }
}

TEST_F(TextureTest, CacheSharesAndRetries) {
    TextureCache cache(&device);
    EXPECT_TRUE(cache.Get("").Empty());
    EXPECT_EQ(cache.LoadCount(), 0); // an empty path touches nothing
    CollectingSink sink;
    {
        ScopedDiagnosticSink scope(&sink);
        EXPECT_TRUE(cache.Get("Tex/late.png").Empty());
        EXPECT_TRUE(cache.Get("Tex/late.png").Empty());
    }
    EXPECT_EQ(cache.LoadCount(), 2); // a missing file is tried every time, and reported once
    const std::vector<Diagnostic> problems = sink.Take();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Text(), "Tex/late.png: missing");
    ASSERT_TRUE(test::WriteImage(dir / "Tex/late.png", 2, 2, [](int, int) { return 0xFFFFFFFFu; }));
    TextureRegion late = cache.Get("Tex/late.png");
    ASSERT_FALSE(late.Empty());
    EXPECT_EQ(late.w, 2);

    TextureRegion a = cache.Get("Tex/small.png");
    TextureRegion b = cache.Get("Tex/small.png");
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ((std::array{a.x, a.y, a.w, a.h}), (std::array{0, 0, 4, 2}));
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(a.texture->Width(), 4); // still held here
    EXPECT_NE(cache.Get("Tex/small.png").texture, a.texture);

    // Ahead of time on the loader thread.
    cache.Request("Tex/wide.png");
    for (int i = 0; i < 500 && !cache.Contains("Tex/wide.png"); ++i)
        SDL_Delay(10);
    EXPECT_TRUE(cache.Contains("Tex/wide.png"));
}

} // namespace
} // namespace banneret
