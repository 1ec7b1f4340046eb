// A burst and a volley of homing missiles in a battle, with a floating number, drawn on a hidden
// window and checked by regions of the picture.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../gfx/ImageFiles.h"
#include "battle/AttackFixture.h"
#include "battle/AttackKinds.h"
#include "battle/BattleEffects.h"
#include "battle/Interaction.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/PolyModelCache.h"
#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"

namespace banneret::test {
namespace {

// Colour channels of one read-back pixel, each 0..255 as taken from the bytes of rgba; the fourth
// byte is not kept.
struct Rgb {
    int r, g, b;
};

// Attack definitions loaded in SetUp. boom is a burst with a nested boomring spread, and the first
// test waits for the ring to appear after the burst lands. The poly names red, yellow and blue
// match planes in Planes, while dart and disc match the model files written into the scratch
// folder.
constexpr const char* Attacks = R"(<AttackObj>
  <Obj name="boom" mp="0"/>
  <Ex name="boom" type="burst" poly="red" speed="450" range="24" mag="1" failhit="0">
    <Ex name="boomring" type="spread" poly="yellow" speed="500" range="40" mag="1" failhit="0"/>
  </Ex>
  <Ex name="seeker" type="homing" poly="blue" speed="300" range="8" mag="1" failhit="0"/>
  <Ex name="dart" type="simple" poly="dart" speed="150" range="8"/>
  <Ex name="wave" type="spread" poly="disc" speed="500" range="60"/>
</AttackObj>)";

// A box of poly model parts, coloured by the picture sheet's texel at (u, v), glowing so that the
// light does not matter.
std::string BoxModel(glm::vec3 lo, glm::vec3 hi, float u, float v) {
    // Each vertex gets the same (u, v), so the whole box samples a single texel of Tex/fx.png.
    std::string xml = "<Model tex=\"Tex/fx.png\"><Diffuse r=\"0\" g=\"0\" b=\"0\" a=\"1\"/>"
                      "<Ambient r=\"0\" g=\"0\" b=\"0\" a=\"1\"/><Emissive r=\"1\" g=\"1\" b=\"1\" a=\"1\"/>"
                      "<Poly type=\"index\">";
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose hi or lo for x, y and z, so the loop covers all eight
        // corners; for example i = 5 gives (hi.x, lo.y, hi.z).
        const glm::vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        xml += "<V x=\"" + std::to_string(p.x) + "\" y=\"" + std::to_string(p.y) + "\" z=\"" +
               std::to_string(p.z) + "\" u=\"" + std::to_string(u) + "\" v=\"" + std::to_string(v) + "\"/>";
    }
    // Each row holds the corners of one face in loop order: z = lo, z = hi, y = lo, y = hi, x =
    // lo, x = hi. Each face's indices share the bit of that axis; for example, all of {0, 1, 3, 2}
    // have bit 2 clear.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Each quad is split into two triangles along the diagonal f[0]–f[2], so the six faces give
    // twelve index triples.
    for (const auto& f : faces)
        for (const auto& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}})
            xml += "<I a=\"" + std::to_string(t[0]) + "\" b=\"" + std::to_string(t[1]) + "\" c=\"" +
                   std::to_string(t[2]) + "\"/>";
    return xml + "</Poly></Model>";
}

// One 64 x 64 sheet: a red, a yellow and a blue picture in its top row, then the digits 0..9 as
// white bars (6 x 10) over a green copy of them, the row of gained hit points.
constexpr const char* Planes = R"(<Planes><File path="Tex/fx.png">
  <Plane name="red" x="0" y="0" w="16" h="16"/><Plane name="yellow" x="16" y="0" w="16" h="16"/>
  <Plane name="blue" x="32" y="0" w="16" h="16"/>
  <Plane name="N0" x="0" y="16" w="6" h="10"/><Plane name="N1" x="6" y="16" w="6" h="10"/>
  <Plane name="N2" x="12" y="16" w="6" h="10"/><Plane name="N3" x="18" y="16" w="6" h="10"/>
  <Plane name="N4" x="24" y="16" w="6" h="10"/><Plane name="N5" x="30" y="16" w="6" h="10"/>
  <Plane name="N6" x="36" y="16" w="6" h="10"/><Plane name="N7" x="42" y="16" w="6" h="10"/>
  <Plane name="N8" x="48" y="16" w="6" h="10"/><Plane name="N9" x="54" y="16" w="6" h="10"/>
  <Plane name="whitenum" x="0" y="16" w="6" h="10"/><Plane name="greennum" x="0" y="26" w="6" h="10"/>
  <Plane name="rednum" x="0" y="16" w="6" h="10"/><Plane name="purplenum" x="0" y="16" w="6" h="10"/>
</File></Planes>)";

class EffectDrawTest : public AttackGame {
protected:
    void SetUp() override {
        AttackGame::SetUp();
        XmlNode doc;
        ASSERT_EQ(doc.LoadText(Attacks), S_OK);
        attacks.LoadFrom(doc);
        // The pictures come from a scratch folder; the battle's tables are already read.
        TextureFormatRule::Set(TextureFormatRule{});
        // Rows 0-15 hold three 16-wide blocks for the red, yellow and blue planes. Rows 16-25 and
        // 26-35 cover x below 60, which is the ten 6-wide digit cells of the white row and of the
        // green row. Every other texel is zero.
        ASSERT_TRUE(WriteImage(scratch / "Tex/fx.png", 64, 64, [](int x, int y) -> uint32_t {
            if (y < 16)
                return x < 16 ? 0xFF0000FFu : x < 32 ? 0xFFFF00FFu : x < 48 ? 0x0000FFFFu : 0;
            if (y < 26)
                return x < 60 ? 0xFFFFFFFFu : 0;
            if (y < 36)
                return x < 60 ? 0x00FF00FFu : 0;
            return 0;
        }));
        scratch.Write("System/FxPlanes.xml", Planes);
        // A dart 30 long ahead of its origin along -y (red), and a flat disc of radius 1 (yellow).
        scratch.Write("Poly/dart.xml", BoxModel({-3, -30, -3}, {3, 0, 3}, 0.1f, 0.1f));
        // On the 64-wide sheet, u = 0.35 and v = 0.1 fall at texel (22.4, 6.4), inside the yellow
        // block. The dart's (0.1, 0.1) falls at (6.4, 6.4), inside the red one.
        scratch.Write("Poly/disc.xml", BoxModel({-1, -1, -0.05f}, {1, 1, 0.05f}, 0.35f, 0.1f));
        // The relative paths used below, such as System/FxPlanes.xml, are taken from the scratch
        // folder filled above.
        gameRoot.Set(scratch.Path());

        ASSERT_TRUE(InitVideo());
        ASSERT_TRUE(Succeeded(window.Create("test", 320, 240, false)));
        ASSERT_TRUE(Succeeded(adapter.Create()));
        // The device is created for this window's handle on the new adapter, and its capabilities
        // are applied before any texture is loaded through the caches.
        ASSERT_TRUE(Succeeded(device.Create(adapter, window.Handle())));
        ASSERT_TRUE(Succeeded(device.ApplyCaps(device.QueryCaps())));
        device.SetClearColour(0xFF000000);
        // The plane file is loaded through the texture cache, which was built on the device, so
        // this must follow device creation.
        ASSERT_EQ(planes.LoadFile(PlaneSources{&textures, &planeFiles}, "System/FxPlanes.xml", false), S_OK)
            << planes.LastError();

        // The effects seam becomes a factory that builds a BattleEffects over this fixture's
        // planes and models. It keeps a raw pointer in effects so the tests can reach Flights,
        // Clear and ShowNumberAt, while ownership leaves through the returned unique_ptr.
        BattleSeams seams = field.Seams();
        seams.effects = [this] {
            auto layer = std::make_unique<BattleEffects>(&planes, &models);
            effects = layer.get();
            return layer;
        };
        field.SetSeams(seams);
        // The camera aims at x = 60, halfway between the caster at the origin and the foe at x =
        // 120 in the first test, and the projection uses the window's 320 / 240 aspect.
        ASSERT_EQ(device.SetView(300, 45), S_OK);
        device.UpdateProjection(320.0f / 240.0f);
        device.SetTarget(60, 0, 0);
    }
    void TearDown() override {
        field.SetSeams({}); // the layer lets its textures go before the device
        device.Destroy();
        window.Destroy();
        AttackGame::TearDown();
    }
    void Draw() {
        ASSERT_EQ(device.BeginFrame(true), S_OK);
        TransformSaver world(device, TransformState::World);
        TransformSaver view(device, TransformState::View);
        // The saved world transform is folded into the view and the world is set to identity, so
        // the layer's positions pass through one combined view.
        device.SetTransform(TransformState::View, MatrixMultiply(device.GetTransform(TransformState::World),
                                                                 device.GetTransform(TransformState::View)));
        device.SetTransform(TransformState::World, MatrixIdentity());
        EXPECT_EQ(field.Effects().Draw(device), S_OK);
        // The back buffer is read before EndFrame, and rgba, width and height then hold this frame
        // for Pixel and Count until the next Draw.
        ASSERT_TRUE(device.ReadBackBuffer(rgba, width, height));
        device.EndFrame();
    }
    // Coordinates outside the frame read as black, which every colour test rejects, so a Count box
    // near an edge can only lose matches.
    Rgb Pixel(int px, int py) const {
        if (px < 0 || py < 0 || px >= width || py >= height)
            return Rgb{0, 0, 0};
        // Four bytes per pixel in rows of width; in a 320-wide frame, (3, 2) starts at byte (2 *
        // 320 + 3) * 4 = 2572.
        const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
        return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // How many pixels within `r` of where a world point lands match `test`.
    template <class Test> int Count(glm::vec3 at, int r, Test test) const {
        // The screen point is cut to whole pixels and a (2r + 1)-square around it is tested, so r
        // = 3 checks 49 pixels and r = 20 checks 1681.
        const glm::vec3 s = device.WorldToScreen(at);
        int n = 0;
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                n += test(Pixel(static_cast<int>(s.x) + x, static_cast<int>(s.y) + y)) ? 1 : 0;
        return n;
    }
    // Each colour test needs its own channels above 150 and the others below 60, so a pixel counts
    // only when that colour clearly dominates.
    static bool Red(Rgb c) { return c.r > 150 && c.g < 60 && c.b < 60; }
    static bool Yellow(Rgb c) { return c.r > 150 && c.g > 150 && c.b < 60; }
    static bool Blue(Rgb c) { return c.b > 150 && c.r < 60 && c.g < 60; }
    static bool Green(Rgb c) { return c.g > 150 && c.r < 60 && c.b < 60; }
    static bool Lit(Rgb c) { return c.r + c.g + c.b > 0; }

    ScratchDir scratch;
    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
    TextureCache textures{&device};
    PlaneFileCache planeFiles{&textures};
    PlaneList planes;
    PolyModelCache models{&textures};
    // Filled by the seam factory from SetUp and null until the field builds its effects layer.
    BattleEffects* effects = nullptr;
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
};

TEST_F(EffectDrawTest, ABurstAndAHomingVolleyInTheirColoursWithANumberOverThem) {
    BattleUnit* caster = Put("Cid", "user", {0, 0});
    BattleUnit* bomber = Put("Ann", "user", {0, -80});
    BattleUnit* foe = Put("Bert", "enemy", {120, 0});
    Stats(*caster, 0, 0, 1);
    Random::Seed(11);
    // The burst flies toward its blast point; three missiles leave the caster, each its own way.
    Ref<AttackObject> boom = CreateAttackObject(*attacks.Maker("boom"));
    boom->SetAction({1, 1, 1});
    ASSERT_TRUE(boom->StartAt(*bomber, *foe));
    field.Effects().Launch(boom);
    for (int32_t i = 0; i < 3; ++i) {
        Ref<AttackObject> seeker = CreateAttackObject(*attacks.Maker("seeker"));
        seeker->SetAction({1, 0, 1});
        ASSERT_TRUE(seeker->StartAt(*caster, *foe));
        field.Effects().Launch(seeker);
    }
    // After four updates, a count of 4 shows the burst and all three missiles are still flying and
    // no ring has replaced the burst.
    for (int32_t step = 0; step < 4; ++step)
        field.Effects().Update(field);
    ASSERT_EQ(effects->Flights().Count(), 4u);
    Draw();
    for (const Ref<AttackObject>& o : effects->Flights().Objects()) {
        const bool burst = o->Name() == "boom";
        // Each flight needs more than 10 of the 49 pixels around its position in its colour: red
        // for the burst and blue for the seekers.
        EXPECT_GT(Count(o->Position(), 3, burst ? Red : Blue), 10) << o->Name();
    }
    const glm::vec3 empty = device.WorldToScreen({180, 60, 0});
    // The point must land at least 20 pixels inside each edge, so the whole 41 x 41 box checked
    // next lies in the frame and Pixel's black fallback cannot make the check pass.
    ASSERT_TRUE(empty.x > 20 && empty.y > 20 && empty.x < width - 20 && empty.y < height - 20);
    EXPECT_EQ(Count(glm::vec3(180, 60, 0), 20, Lit), 0) << "nothing is drawn where nothing flies";

    // The burst lands and its ring takes over.
    bool ringed = false;
    // Up to 60 more updates, stopping after the first update in which a flight named boomring is
    // present.
    for (int32_t step = 0; step < 60 && !ringed; ++step) {
        field.Effects().Update(field);
        for (const Ref<AttackObject>& o : effects->Flights().Objects())
            ringed = ringed || o->Name() == "boomring";
    }
    EXPECT_TRUE(ringed);
    effects->Clear();

    // A ring three steps grown, and a number of hp gained.
    Ref<AttackObject> ring = CreateAttackObject(*attacks.Maker("boomring"));
    ring->SetAction({1, 40, 1});
    // Start and end are the same point, so the ring grows in place at (120, -60, 0).
    ASSERT_TRUE(ring->Launch(*caster, {120, -60, 0}, {120, -60, 0}));
    field.Effects().Launch(ring);
    for (int32_t step = 0; step < 3; ++step)
        field.Effects().Update(field);
    effects->ShowNumberAt(-88, {0, 60, 0}, NumberType::HpGain, false);
    Draw();
    // At least 41 of the 81 pixels around the ring must be yellow.
    EXPECT_GT(Count(ring->Position(), 4, Yellow), 40) << "the ring";
    // The number: green digits just above its anchor.
    const glm::vec3 anchor = device.WorldToScreen({0, 60, 0});
    // The box covers the 12 rows above the anchor and 6 pixels to each side, 144 pixels in all.
    // More than 60 green and no near-white pixels show the digits came from the green row and not
    // the white one.
    int green = 0, white = 0;
    for (int y = -12; y < 0; ++y)
        for (int x = -6; x < 6; ++x) {
            const Rgb c = Pixel(static_cast<int>(anchor.x) + x, static_cast<int>(anchor.y) + y);
            green += Green(c) ? 1 : 0;
            white += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
        }
    EXPECT_GT(green, 60) << "hp gained is drawn from the green row";
    EXPECT_EQ(white, 0);
}

TEST_F(EffectDrawTest, AttacksWithAModelAreDrawnAsItTurnedAlongTheFlightAndScaledByTheRadius) {
    BattleUnit* caster = Put("Cid", "user", {0, 0});
    BattleUnit* foe = Put("Bert", "enemy", {200, 0});
    Random::Seed(11);
    // A dart flying along +x, a seeker that stays a picture, and a wave grown to a radius of 30.
    Ref<AttackObject> dart = CreateAttackObject(*attacks.Maker("dart"));
    // From (0, 40) to (200, 40), the dart flies along +x. Its model extends 30 along its own -y,
    // so turned along the flight, its body should lie ahead of it.
    ASSERT_TRUE(dart->Launch(*caster, {0, 40, 0}, {200, 40, 0}));
    field.Effects().Launch(dart);
    Ref<AttackObject> seeker = CreateAttackObject(*attacks.Maker("seeker"));
    ASSERT_TRUE(seeker->StartAt(*caster, *foe));
    field.Effects().Launch(seeker);
    Ref<AttackObject> wave = CreateAttackObject(*attacks.Maker("wave"));
    wave->SetAction({1, 60, 1});
    ASSERT_TRUE(wave->Launch(*caster, {120, -60, 0}, {120, -60, 0}));
    field.Effects().Launch(wave);
    for (int32_t step = 0; step < 3; ++step)
        field.Effects().Update(field);
    ASSERT_EQ(effects->Flights().Count(), 3u);
    // The disc model has radius 1, so at this radius it should span 30 in each direction from the
    // wave's centre.
    ASSERT_FLOAT_EQ(wave->Radius(), 30.0f);
    Draw();

    const glm::vec3 at = dart->Position();
    // 18 ahead lies within the 30-long body, while 18 behind and 18 along -y, where an unturned
    // model would lie, must have no red; each box is 25 pixels.
    EXPECT_GT(Count(at + glm::vec3(18, 0, 0), 2, Red), 8) << "the dart's length lies ahead of it";
    EXPECT_EQ(Count(at + glm::vec3(-18, 0, 0), 2, Red), 0) << "and none behind it";
    EXPECT_EQ(Count(at + glm::vec3(0, -18, 0), 2, Red), 0) << "the model is turned from its own -y";
    EXPECT_GT(Count(seeker->Position(), 3, Blue), 10) << "a look without a model stays a picture";
    const glm::vec3 centre = wave->Position();
    // Points 24 out lie inside the radius of 30 and need more than 20 of 25 pixels yellow; points
    // 40 out lie past it and must have none.
    for (const glm::vec3& d : {glm::vec3(24, 0, 0), glm::vec3(-24, 0, 0), glm::vec3(0, 24, 0)})
        EXPECT_GT(Count(centre + d, 2, Yellow), 20) << "the disc reaches out to its radius";
    for (const glm::vec3& d : {glm::vec3(40, 0, 0), glm::vec3(-40, 0, 0)})
        EXPECT_EQ(Count(centre + d, 2, Yellow), 0) << "and no further";
}

} // namespace
} // namespace banneret::test
