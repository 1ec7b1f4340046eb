#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "data/XmlNode.h"
#include "gfx/GraphicsDevice.h"

namespace banneret {
namespace {

// A device without a GL context: every state and the camera still work, only drawing needs GL.
// 640 x 480 at scale 1 and zoom 1 puts the eye 480 units from the target at a 30-degree pitch.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.Resize(640, 480);
        device.ApplyCaps(DeviceCaps{});
    }
    GraphicsDevice device;
};

void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST_F(CameraTest, ViewProjectionAndScreenMatchHandComputedValues) {
    EXPECT_FLOAT_EQ(device.Distance(), 480.0f);
    EXPECT_FLOAT_EQ(device.Pitch(), 30.0f);
    ExpectVec(device.Eye(), {0.0f, 240.0f, 415.6922f});
    // Near 480 (1 - sin 30) = 240, far 720: the target lies at depth 720/480 - 240*720/(480*480).
    ExpectVec(device.WorldToScreen({0, 0, 0}), {320.0f, 240.0f, 0.75f});
    // x maps straight across: 100 units at view depth 480 with x scale cot(30)/(4/3).
    ExpectVec(device.WorldToScreen({100, 0, 0}), {406.6025f, 240.0f, 0.75f});
    EXPECT_NEAR(device.PixelsPerUnit({0, 0, 0}), 0.8660254f, 1e-4f);
    // A point towards the viewer: view (0, -86.6025, 430), so lower on the screen and nearer.
    ExpectVec(device.WorldToScreen({0, 100, 0}), {320.0f, 323.7209f, 0.662791f});
    // Back from the screen onto the ground and onto a raised plane.
    ExpectVec(device.ScreenToGround(320.0f, 323.7209f, 0.0f), {0.0f, 100.0f, 0.0f}, 0.05f);
    glm::vec3 raised = device.ScreenToGround(406.6025f, 240.0f, 0.0f);
    ExpectVec(raised, {100.0f, 0.0f, 0.0f}, 0.05f);
    glm::vec3 up = device.ScreenToGround(500.0f, 100.0f, 25.0f);
    EXPECT_NEAR(up.z, 25.0f, 1e-3f);
    ExpectVec(device.WorldToScreen(up), {500.0f, 100.0f, device.WorldToScreen(up).z}, 0.05f);

    // Moving the target moves the picture: the new target sits in the middle.
    device.SetTarget(50, -20, 3);
    ExpectVec(device.WorldToScreen({50, -20, 3}), {320.0f, 240.0f, 0.75f});
    ExpectVec(device.WorldToScreen({150, -20, 3}), {406.6025f, 240.0f, 0.75f});
}

TEST_F(CameraTest, FogLightAndStates) {
    EXPECT_EQ(device.GetRenderState(RenderState::FogEnable), 1u);
    EXPECT_FLOAT_EQ(BitsFloat(device.GetRenderState(RenderState::FogStart)), 480.0f);
    EXPECT_FLOAT_EQ(BitsFloat(device.GetRenderState(RenderState::FogEnd)), 720.0f);
    EXPECT_EQ(device.GetRenderState(RenderState::FogColor), 0xFFDFFFDFu);
    EXPECT_EQ(device.GetRenderState(RenderState::Ambient), 0xFF404040u);
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaRef), 16u);
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaFunc), CompareFunc::GreaterEqual);
    EXPECT_EQ(device.GetRenderState(RenderState::CullMode), CullMode::None);
    EXPECT_EQ(device.GetRenderState(RenderState::ZEnable), 1u);
    EXPECT_TRUE(device.LightEnabled());
    ExpectVec(device.GetLight().direction, glm::vec3(0.25f, -1.0f, -0.7f) / std::sqrt(1.5525f), 1e-5f);
    EXPECT_FLOAT_EQ(device.DepthFactor(), 1.0f / (2.0f * 480.0f));

    // A new clear colour is the fog colour too.
    device.SetClearColour(0xFF102030);
    EXPECT_EQ(device.GetRenderState(RenderState::FogColor), 0xFF102030u);

    // The savers put a state back.
    {
        RenderStateSaver zOff(device, RenderState::ZEnable, 0);
        TransformSaver world(device, TransformState::World);
        device.SetTransform(TransformState::World, MatrixIdentity());
        EXPECT_EQ(device.GetRenderState(RenderState::ZEnable), 0u);
    }
    EXPECT_EQ(device.GetRenderState(RenderState::ZEnable), 1u);
    EXPECT_EQ(device.GetTransform(TransformState::World), device.WorldMatrix());
}

TEST_F(CameraTest, PitchRules) {
    // Below 30 degrees the near and far planes of 30 degrees stay; the view uses the real pitch.
    Matrix at30 = device.ProjectionMatrix();
    ASSERT_TRUE(Succeeded(device.SetView(480, 10)));
    ASSERT_TRUE(Succeeded(device.UpdateProjection(640.0f / 480.0f)));
    EXPECT_EQ(device.ProjectionMatrix(), at30);
    EXPECT_FLOAT_EQ(device.Eye().y, 480.0f * std::sin(10.0f * 3.14159265f / 180.0f));

    // 90 degrees and more are kept at 89, so the eye never lies on the up vector.
    device.AngleTo(120.0f, 0);
    EXPECT_FLOAT_EQ(device.Angle(), 89.0f);
    EXPECT_FLOAT_EQ(device.Pitch(), 89.0f);
    glm::vec3 p = device.WorldToScreen({10, 10, 0});
    EXPECT_TRUE(IsFinite(p));

    // Values that are not finite never reach the matrices.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(device.SetView(nan, 30), E_INVALIDARG);
    EXPECT_EQ(device.SetView(480, nan), E_INVALIDARG);
    EXPECT_EQ(device.SetView(0, 30), E_INVALIDARG);
    EXPECT_EQ(device.UpdateProjection(nan), E_INVALIDARG);
    device.AngleTo(nan, 0);
    device.SetTarget(nan, 0, 0);
    device.ZoomTo(std::numeric_limits<float>::infinity(), 0);
    EXPECT_FLOAT_EQ(device.Pitch(), 89.0f);
    EXPECT_TRUE(IsFinite(device.WorldToScreen({10, 10, 0})));
    // A field of view from data stays between 10 and 170 degrees.
    for (auto [asked, kept] : {std::pair{5.0f, 10.0f}, {200.0f, 170.0f}, {nan, 60.0f}, {45.0f, 45.0f}}) {
        device.SetFieldOfView(asked);
        EXPECT_FLOAT_EQ(device.FieldOfView(), kept) << asked;
    }
}

TEST_F(CameraTest, BaseZoomAndResize) {
    EXPECT_EQ(device.SetBaseZoom(0.0f, true), E_INVALIDARG);
    EXPECT_EQ(device.SetBaseZoom(-1.0f, false), E_INVALIDARG);
    EXPECT_FLOAT_EQ(device.Zoom(), 1.0f);
    // Scale 2, immediately: the distance halves at once.
    EXPECT_EQ(device.SetBaseZoom(2.0f, true), S_OK);
    EXPECT_FLOAT_EQ(device.Zoom(), 0.5f);
    EXPECT_FLOAT_EQ(device.Distance(), 240.0f);

    // The distance follows the back-buffer height, so a world unit keeps its size in pixels at the
    // target and the target stays in the middle.
    float ppu = device.PixelsPerUnit({0, 0, 0});
    EXPECT_NEAR(ppu, 2 * 0.8660254f, 1e-4f);
    device.Resize(1280, 960);
    EXPECT_FLOAT_EQ(device.Distance(), 480.0f);
    EXPECT_NEAR(device.PixelsPerUnit({0, 0, 0}), ppu, 1e-4f);
    ExpectVec(device.WorldToScreen({0, 0, 0}), {640.0f, 480.0f, 0.75f});
}

TEST_F(CameraTest, ZoomLandsExactlyAndFreezesWithTheClock) {
    device.Update(0.0);
    device.ZoomTo(0.5f, 500.0); // towards zoom 2 over 500 ms
    double t = 0;
    for (int i = 0; i < 12; ++i)
        device.Update(t += 20);
    float midway = device.Zoom();
    EXPECT_GT(midway, 1.0f);
    EXPECT_LT(midway, 2.0f);
    // A paused clock: the same game time again and again moves nothing.
    for (int i = 0; i < 10; ++i)
        device.Update(t);
    EXPECT_FLOAT_EQ(device.Zoom(), midway);
    device.Update(t + 10); // less than one step: nothing moves
    EXPECT_FLOAT_EQ(device.Zoom(), midway);
    for (int i = 0; i < 12; ++i)
        device.Update(t += 20);
    EXPECT_LT(device.Zoom(), 2.0f); // 480 ms
    device.Update(t += 20);
    EXPECT_EQ(device.Zoom(), 2.0f); // exactly at 500 ms
    EXPECT_FLOAT_EQ(device.Distance(), 960.0f);
    device.Update(t += 20);
    EXPECT_EQ(device.Zoom(), 2.0f);

    // Scale 0 goes back to the base zoom; StopAnimations freezes where it is.
    device.ZoomTo(0.0f, 100.0);
    device.Update(t += 40);
    float stopped = device.Zoom();
    device.StopAnimations();
    device.Update(t += 200);
    EXPECT_FLOAT_EQ(device.Zoom(), stopped);
}

TEST_F(CameraTest, AngleAndMoveAnimations) {
    device.Update(0.0);
    device.AngleTo(50.0f, 100.0);
    device.MoveTo(100.0f, -40.0f, 10.0f, 100.0);
    device.Update(40.0);
    EXPECT_FLOAT_EQ(device.Angle(), 38.0f);
    ExpectVec(device.Target(), {40.0f, -16.0f, 4.0f});
    device.Update(100.0);
    EXPECT_EQ(device.Angle(), 50.0f);
    EXPECT_FLOAT_EQ(device.Pitch(), 50.0f);
    ExpectVec(device.Target(), {100.0f, -40.0f, 10.0f}, 0.0f);
    // Angle 0 means the base angle.
    device.AngleTo(0.0f, 0);
    EXPECT_FLOAT_EQ(device.Angle(), 30.0f);
}

TEST_F(CameraTest, ShakesOverlapAndStop) {
    device.Update(0.0);
    device.Shake(4.0f, 100.0);
    device.Shake(2.0f, 300.0); // the larger amplitude and the longer time are kept
    EXPECT_FLOAT_EQ(device.ShakeAmplitude(), 4.0f);
    device.Update(200.0);
    EXPECT_FLOAT_EQ(device.ShakeAmplitude(), 4.0f);
    device.Update(300.0);
    EXPECT_FLOAT_EQ(device.ShakeAmplitude(), 0.0f);
    device.Shake(3.0f, 100.0); // after the end the new amplitude stands alone
    EXPECT_FLOAT_EQ(device.ShakeAmplitude(), 3.0f);
    device.Shake(5.0f, 0.0); // duration 0 stops at once
    EXPECT_FLOAT_EQ(device.ShakeAmplitude(), 0.0f);
}

TEST_F(CameraTest, PushedMovesReturnToWhereTheFirstStarted) {
    device.MoveTo(10, 20, 0, 0);
    device.PushTarget(100, 100, 0, 0);
    device.PushTarget(200, 50, 5, 0);
    EXPECT_EQ(device.PushDepth(), 2);
    ExpectVec(device.Target(), {200, 50, 5}, 0.0f);
    device.PopTarget(0);
    ExpectVec(device.Target(), {200, 50, 5}, 0.0f); // still inside the outer move
    device.PopTarget(0);
    ExpectVec(device.Target(), {10, 20, 0}, 0.0f);
    device.PopTarget(0); // a third pop does nothing
    EXPECT_EQ(device.PushDepth(), 0);
    ExpectVec(device.Target(), {10, 20, 0}, 0.0f);

    // Popping animates back; StopAnimations drops the pending pushes.
    device.Update(0.0);
    device.PushTarget(110, 20, 0, 0);
    device.PopTarget(100);
    device.Update(50.0);
    ExpectVec(device.Target(), {60, 20, 0});
    device.PushTarget(0, 0, 0, 100);
    device.StopAnimations();
    EXPECT_EQ(device.PushDepth(), 0);
}

TEST_F(CameraTest, BoundsKeepTheTargetInside) {
    device.SetBounds(0, 0, 100, 50);
    struct Case {
        glm::vec3 in, out;
    };
    const Case cases[] = {
        {{10, 10, 3}, {10, 10, 3}},  // inside: untouched
        {{-5, 10, 0}, {1, 10, 0}},   // left of x0: x0 + 1
        {{100, 10, 0}, {99, 10, 0}}, // x1 itself is outside: x1 - 1
        {{0.5f, 60, 0}, {1, 49, 0}}, // both axes of a point outside
        {{50, -10, 7}, {50, 1, 7}},  // z is never clamped
    };
    for (const Case& c : cases) {
        device.SetTarget(c.in.x, c.in.y, c.in.z);
        ExpectVec(device.Target(), c.out, 0.0f);
        ExpectVec(device.MoveTargetPoint(), c.in, 0.0f); // the animation end point is the request
    }
    device.SetTarget(90, 40, 0);
    device.MoveTarget(30, 0, 0);
    ExpectVec(device.Target(), {99, 40, 0}, 0.0f);
    // Without a rectangle (no land yet) nothing is clamped.
    device.SetBounds(0, 0, 0, 0);
    device.SetTarget(-500, 700, 0);
    ExpectVec(device.Target(), {-500, 700, 0}, 0.0f);
}

TEST_F(CameraTest, AHeldViewShowsOnlyGroundInsideTheBounds) {
    // The screen's near corners, the ends of its middle row and the middle of its far edge cast onto
    // the ground, in world units (the far corners spread wider under the tilt and may see past a side).
    auto seen = [&] {
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (const glm::vec2 c : {glm::vec2(320, 0), glm::vec2(0, 240), glm::vec2(640, 240),
                                  glm::vec2(0, 480), glm::vec2(640, 480)}) {
            const glm::vec3 p = device.ScreenToGround(c.x, c.y, 0);
            lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
            lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
        }
        return std::array<float, 4>{lo[0], lo[1], hi[0], hi[1]};
    };
    device.SetBounds(0, 0, 3000, 2000);
    device.SetTarget(20, 1990, 0);
    ExpectVec(device.Target(), {20, 1990, 0}, 0.0f); // without holding only the target is kept in
    device.HoldViewInBounds(true);                   // holding starts where the target is
    std::array<float, 4> v = seen();
    EXPECT_NEAR(v[0], 0, 0.5f);
    EXPECT_NEAR(v[3], 2000, 0.5f);
    EXPECT_GT(device.Target().x, 20);
    EXPECT_LT(device.Target().y, 1990);
    // A move into the far corner stops where the screen's far edge meets the bounds' far corner.
    device.SetTarget(3000, 0, 0);
    v = seen();
    EXPECT_NEAR(v[2], 3000, 0.5f);
    EXPECT_NEAR(v[1], 0, 0.5f);
    // Zooming out past the rectangle's size centres the view on it.
    device.SetBounds(0, 0, 100, 100);
    v = seen();
    EXPECT_NEAR((v[0] + v[2]) / 2, 50, 0.5f);
    EXPECT_NEAR((v[1] + v[3]) / 2, 50, 0.5f);
    // Let go, the target goes where it is asked again (inside the bounds).
    device.HoldViewInBounds(false);
    device.SetTarget(10, 10, 0);
    ExpectVec(device.Target(), {10, 10, 0}, 0.0f);
}

TEST(GraphicsDevice, DisplaySectionSetsTheCamera) {
    XmlNode section;
    ASSERT_TRUE(
        Succeeded(section.LoadText(R"(<Display scale="2" angle="45" fisheye="50" backcolor="0xFF102030">
        <Diffuse r="0.5" g="0.5" b="0.5" a="1"/><BillBord><Emissive r="1" g="1" b="1" a="1"/></BillBord></Display>)")));
    GraphicsDevice device;
    EXPECT_EQ(device.ClearColour(), 0xFFDFFFDFu);
    device.ReadDisplay(section);
    device.Resize(400, 300);
    device.ApplyCaps(DeviceCaps{});
    EXPECT_FLOAT_EQ(device.Distance(), 600.0f); // 300 x scale 2
    EXPECT_FLOAT_EQ(device.Pitch(), 30.0f);     // the base angle waits for AngleTo(0)
    device.AngleTo(0, 0);
    EXPECT_FLOAT_EQ(device.Pitch(), 45.0f);
    EXPECT_FLOAT_EQ(device.FieldOfView(), 50.0f);
    EXPECT_EQ(device.ClearColour(), 0xFF102030u);
    EXPECT_EQ(device.GetMaterial().diffuse, (Color4{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(device.BillboardMaterial().emissive, (Color4{1, 1, 1, 1}));
}

} // namespace
} // namespace banneret
