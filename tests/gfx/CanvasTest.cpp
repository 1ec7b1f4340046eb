#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/BillboardQuad.h"
#include "gfx/Canvas.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/Texture.h"

namespace banneret {
namespace {

// A canvas that keeps the quads it would send to the device, so the geometry can be checked
// without a GL context.
class RecordingCanvas : public Canvas {
public:
    struct Submit {
        DeviceTexture* texture;
        std::vector<QuadVertex> vertices;
        Material material;
    };
    std::vector<Submit> submits;

    // Each quad as {left, top, right, bottom} in target pixels.
    std::vector<Rect> QuadRects() const {
        std::vector<Rect> out;
        for (const Submit& s : submits)
            for (size_t i = 0; i + 3 < s.vertices.size(); i += 4)
                out.push_back(Rect{static_cast<int32_t>(std::lround(s.vertices[i].x)),
                                   static_cast<int32_t>(std::lround(s.vertices[i].y)),
                                   static_cast<int32_t>(std::lround(s.vertices[i + 2].x)),
                                   static_cast<int32_t>(std::lround(s.vertices[i + 2].y))});
        return out;
    }

protected:
    Result SubmitQuads(DeviceTexture* texture, const QuadVertex* v, size_t n) override {
        submits.push_back(Submit{texture, std::vector<QuadVertex>(v, v + n * 4), Device()->GetMaterial()});
        return S_OK;
    }
};

Ref<DeviceTexture> MakeTexture(int32_t w, int32_t h) {
    return DeviceTexture::Create(
        SurfaceDesc{TextureFormat::A8R8G8B8, TextureUsage::None, TexturePool::Managed, w, h});
}

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.Resize(320, 240); // a back buffer size without a context
        skin.Adopt(MakeTexture(64, 64));
        ASSERT_EQ(canvas.BeginBackBuffer(&device), S_OK);
    }
    void TearDown() override { Canvas::SetAdjust(0); }

    GraphicsDevice device;
    Texture skin;
    RecordingCanvas canvas;
};

TEST_F(CanvasTest, BeginSetsTheScreenTransformAndEndRestoresTheDevice) {
    canvas.End();
    device.SetRenderState(RenderState::ZEnable, 1);
    device.SetRenderState(RenderState::Lighting, 0);
    device.SetTextureStageState(TextureStageState::AddressU, TextureAddress::Wrap);
    const Matrix world = MatrixTranslation(5, 6, 7);
    device.SetTransform(TransformState::World, world);
    Material m;
    m.emissive = Color4{0.1f, 0.2f, 0.3f, 1};
    device.SetMaterial(m);

    Canvas::SetAdjust(0.5f);
    ASSERT_EQ(canvas.BeginBackBuffer(&device), S_OK);
    EXPECT_EQ(Canvas::Active(), &canvas);
    EXPECT_EQ(device.GetRenderState(RenderState::ZEnable), 0u);
    EXPECT_EQ(device.GetRenderState(RenderState::Lighting), 1u);
    EXPECT_EQ(device.GetRenderState(RenderState::Ambient), 0u);
    EXPECT_EQ(device.GetTextureStageState(TextureStageState::AddressU), TextureAddress::Border);
    EXPECT_EQ(device.GetMaterial().emissive, (Color4{1, 1, 1, 1}));
    // Pixel (x, y) reaches clip space at ((x + adjust) / w * 2 - 1, 1 - (y + adjust) / h * 2).
    const Matrix all = MatrixMultiply(device.GetTransform(TransformState::World),
                                      device.GetTransform(TransformState::Projection));
    glm::vec3 p = TransformCoord(glm::vec3(159.5f, 0, 0), all);
    EXPECT_NEAR(p.x, 0.0f, 1e-6);
    EXPECT_NEAR(p.y, 1.0f - 1.0f / 240.0f, 1e-6);

    EXPECT_EQ(canvas.End(), S_OK);
    EXPECT_EQ(Canvas::Active(), nullptr);
    EXPECT_EQ(device.GetRenderState(RenderState::ZEnable), 1u);
    EXPECT_EQ(device.GetRenderState(RenderState::Lighting), 0u);
    EXPECT_EQ(device.GetTextureStageState(TextureStageState::AddressU), TextureAddress::Wrap);
    EXPECT_EQ(device.GetTransform(TransformState::World), world);
    EXPECT_EQ(device.GetMaterial(), m);
    EXPECT_EQ(canvas.End(), S_FALSE);

    // Failures never draw: no device, nothing begun, a clear without a context.
    EXPECT_EQ(canvas.Begin(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(canvas.DrawAt(skin, 0, 0), E_POINTER);
    EXPECT_EQ(canvas.ClearTo(0), E_POINTER);
    EXPECT_TRUE(canvas.submits.empty());
}

TEST_F(CanvasTest, SetColorTintsThroughTheMaterialAndReturnsTheBase) {
    Color4 base = canvas.SetColor(0.5f, 0.25f, 1.0f, 0.75f);
    EXPECT_EQ(base, (Color4{1, 1, 1, 1}));
    const Material& m = device.GetMaterial();
    EXPECT_EQ(m.emissive, (Color4{0.5f, 0.25f, 1.0f, 0.75f}));
    EXPECT_EQ(m.diffuse, m.emissive);
    EXPECT_EQ(m.ambient, (Color4{1, 1, 1, 1}));
    // A quad drawn now goes out with that colour; restoring flushes nothing new.
    canvas.DrawAt(skin, 0, 0);
    canvas.SetColor(base);
    ASSERT_EQ(canvas.submits.size(), 1u);
    EXPECT_EQ(canvas.submits[0].material.emissive.r, 0.5f);
    EXPECT_EQ(device.GetMaterial().emissive, base);
}

TEST_F(CanvasTest, QuadsLandInTargetPixelsWithTextureCoordinatesOfTheSurface) {
    // A 100 x 50 source rectangle of a 200 x 100 texture, stretched to twice its size at (10, 20).
    Ref<DeviceTexture> t = MakeTexture(200, 100);
    EXPECT_EQ(canvas.DrawStretched(t.Get(), Rect{50, 25, 150, 75}, Rect{10, 20, 210, 120}), S_OK);
    ASSERT_EQ(canvas.submits.size(), 1u);
    const std::vector<QuadVertex>& v = canvas.submits[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(canvas.submits[0].texture, t.Get());
    const float expected[4][4] = {
        {10, 20, 0.25f, 0.25f}, {210, 20, 0.75f, 0.25f}, {210, 120, 0.75f, 0.75f}, {10, 120, 0.25f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
    }

    // An empty source draws nothing; so do empty textures.
    EXPECT_EQ(canvas.DrawStretched(t.Get(), Rect{5, 5, 5, 30}, Rect{0, 0, 10, 10}), S_FALSE);
    EXPECT_EQ(canvas.DrawStretched(t.Get(), Rect{5, 30, 50, 20}, Rect{0, 0, 10, 10}), S_FALSE);
    EXPECT_EQ(canvas.DrawTexture(Texture{}, MatrixIdentity()), S_FALSE);
    EXPECT_EQ(canvas.StretchWhole(Texture{}, Rect{0, 0, 5, 5}), S_FALSE);
    EXPECT_EQ(canvas.submits.size(), 1u);

    // DrawAt without a rectangle shows the image part from the texture's info; StretchWhole scales
    // the info size into the destination.
    canvas.submits.clear();
    EXPECT_EQ(canvas.DrawAt(skin, 3, 4), S_OK);
    EXPECT_EQ(canvas.StretchWhole(skin, Rect{0, 0, 32, 128}), S_OK);
    EXPECT_EQ(canvas.QuadRects(), (std::vector<Rect>{{3, 4, 67, 68}, {0, 0, 32, 128}}));
}

TEST_F(CanvasTest, NineSliceFramesAreOneDrawAroundTheInnerRectangle) {
    // A 64 x 64 skin: corners 8 x 6 (lt), 10 x 12 (rb), edges of matching thickness, centre 4 x 4.
    NineSlice p;
    p.lt = Rect{0, 0, 8, 6};
    p.t = Rect{8, 0, 12, 6};
    p.rt = Rect{12, 0, 22, 6};
    p.l = Rect{0, 6, 8, 10};
    p.c = Rect{8, 6, 12, 10};
    p.r = Rect{12, 6, 22, 10};
    p.lb = Rect{0, 10, 8, 22};
    p.b = Rect{8, 10, 12, 22};
    p.rb = Rect{12, 10, 22, 22};
    const Rect dst{100, 50, 200, 130};
    Rect inner = DrawNineSlice(canvas, skin, p, dst);
    EXPECT_EQ(inner, (Rect{108, 56, 190, 118}));
    ASSERT_EQ(canvas.submits.size(), 1u); // one batch
    EXPECT_EQ(canvas.QuadRects(), (std::vector<Rect>{
                                      {100, 50, 108, 56},   // lt
                                      {190, 118, 200, 130}, // rb
                                      {190, 50, 200, 56},   // rt: inner right, top (its own height)
                                      {100, 118, 108, 130}, // lb
                                      {100, 56, 108, 118},  // l
                                      {190, 56, 200, 118},  // r
                                      {108, 50, 190, 56},   // t
                                      {108, 118, 190, 130}, // b
                                      {108, 56, 190, 118},  // c
                                  }));

    // Without c the inside is left alone; without rb the inside reaches the right and bottom edges.
    canvas.submits.clear();
    NineSlice noCentre = p;
    noCentre.c = Rect{};
    EXPECT_EQ(DrawNineSlice(canvas, skin, noCentre, dst), inner);
    EXPECT_EQ(canvas.QuadRects().size(), 8u);
    canvas.submits.clear();
    NineSlice noCorner = p;
    noCorner.rb = Rect{};
    EXPECT_EQ(DrawNineSlice(canvas, skin, noCorner, dst), (Rect{108, 56, 200, 130}));
    EXPECT_EQ(canvas.QuadRects().size(), 8u);

    // An empty destination draws nothing.
    canvas.submits.clear();
    EXPECT_EQ(DrawNineSlice(canvas, skin, p, Rect{10, 10, 10, 40}), (Rect{10, 10, 10, 40}));
    EXPECT_TRUE(canvas.submits.empty());

    // Pieces by name.
    std::map<std::string, Rect> named{{"lt", p.lt}, {"c", p.c}, {"other", Rect{0, 0, 1, 1}}};
    NineSlice fromNames = NineSlice::FromNamed(named);
    EXPECT_EQ(fromNames.lt, p.lt);
    EXPECT_EQ(fromNames.c, p.c);
    EXPECT_TRUE(fromNames.rb.IsEmpty());
}

TEST_F(CanvasTest, TextureOrColourChangesSplitABatch) {
    Ref<DeviceTexture> other = MakeTexture(8, 8);
    canvas.BeginBatch();
    canvas.DrawAt(skin, 0, 0, Rect{0, 0, 4, 4});
    canvas.DrawAt(skin, 4, 0, Rect{0, 0, 4, 4});
    canvas.DrawAt(other.Get(), 8, 0, Rect{0, 0, 4, 4});
    canvas.SetColor(0, 0, 0, 1);
    canvas.DrawAt(other.Get(), 12, 0, Rect{0, 0, 4, 4});
    EXPECT_EQ(canvas.submits.size(), 2u);
    canvas.EndBatch();
    ASSERT_EQ(canvas.submits.size(), 3u);
    EXPECT_EQ(canvas.submits[0].vertices.size(), 8u);
    EXPECT_EQ(canvas.submits[1].material.emissive, (Color4{1, 1, 1, 1}));
    EXPECT_EQ(canvas.submits[2].material.emissive, (Color4{0, 0, 0, 1}));
    // A quad outside a batch goes out at once.
    canvas.DrawAt(skin, 0, 0, Rect{0, 0, 4, 4});
    EXPECT_EQ(canvas.submits.size(), 4u);
}

struct BillboardCase {
    int32_t w, h;
    float a;
    int32_t px, py;
    // Expected vertices in fan order: x, y, u, v.
    float expected[4][4];
};

class BillboardTest : public ::testing::TestWithParam<BillboardCase> {};

TEST_P(BillboardTest, StandsOnItsBottomCentre) {
    const BillboardCase& c = GetParam();
    Texture texture;
    ASSERT_EQ(texture.Adopt(MakeTexture(100, 50)), S_OK);
    PlaneDef plane{10, 5, c.w, c.h, c.px, c.py, c.a, nullptr};
    BillboardQuad quad;
    quad.Build(plane, texture);
    EXPECT_EQ(quad.texture, texture.Get());
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quad.vertices[i].x, c.expected[i][0], 1e-4) << i;
        EXPECT_NEAR(quad.vertices[i].y, c.expected[i][1], 1e-4) << i;
        EXPECT_NEAR(quad.vertices[i].u, c.expected[i][2], 1e-6) << i;
        EXPECT_NEAR(quad.vertices[i].v, c.expected[i][3], 1e-6) << i;
        EXPECT_EQ(quad.vertices[i].z, 0.0f);
    }
}

// Plane x 10, y 5 of a 100 x 50 texture: u 0.1 .. 0.1 + |w| / 100, v 0.1 .. 0.1 + |h| / 50.
INSTANTIATE_TEST_SUITE_P(
    Planes, BillboardTest,
    ::testing::Values(
        // Upright, an odd width halves down: -10 .. 10.
        BillboardCase{
            21,
            10,
            0,
            0,
            0,
            {{-10, -10, 0.1f, 0.1f}, {10, -10, 0.31f, 0.1f}, {10, 0, 0.31f, 0.3f}, {-10, 0, 0.1f, 0.3f}}},
        // Negative w mirrors left-right, negative h flips upside down; the size is the same.
        BillboardCase{
            -20,
            -10,
            0,
            0,
            0,
            {{-10, -10, 0.3f, 0.3f}, {10, -10, 0.1f, 0.3f}, {10, 0, 0.1f, 0.1f}, {-10, 0, 0.3f, 0.1f}}},
        // Half a turn turns it upside down about the bottom centre; px, py shift afterwards.
        BillboardCase{20,
                      10,
                      1,
                      3,
                      -4,
                      {{13, 6, 0.1f, 0.1f}, {-7, 6, 0.3f, 0.1f}, {-7, -4, 0.3f, 0.3f}, {13, -4, 0.1f, 0.3f}}},
        // -0.5 becomes 1.5 half turns: (x, y) -> (y, -x).
        BillboardCase{
            20,
            10,
            -0.5f,
            0,
            0,
            {{-10, 10, 0.1f, 0.1f}, {-10, -10, 0.3f, 0.1f}, {0, -10, 0.3f, 0.3f}, {0, 10, 0.1f, 0.3f}}},
        // 2.5 becomes 0.5: (x, y) -> (-y, x).
        BillboardCase{
            20,
            10,
            2.5f,
            0,
            0,
            {{10, -10, 0.1f, 0.1f}, {10, 10, 0.3f, 0.1f}, {0, 10, 0.3f, 0.3f}, {0, -10, 0.1f, 0.3f}}},
        // 5 loses 2 only once: 3 half turns, the same picture as 1.
        BillboardCase{
            20,
            10,
            5,
            0,
            0,
            {{10, 10, 0.1f, 0.1f}, {-10, 10, 0.3f, 0.1f}, {-10, 0, 0.3f, 0.3f}, {10, 0, 0.1f, 0.3f}}}));

} // namespace
} // namespace banneret
