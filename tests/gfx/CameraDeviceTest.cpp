#include <gtest/gtest.h>

#include "gfx/CameraDevice.h"

namespace banneret {
namespace {

TEST(CameraDevice, BaseZoomImmediateOrAnimated) {
    CameraDevice cam;
    EXPECT_EQ(cam.SetBaseZoom(0.0f, true), E_INVALIDARG);
    EXPECT_EQ(cam.SetBaseZoom(-1.0f, false), E_INVALIDARG);
    EXPECT_FLOAT_EQ(cam.Zoom(), 1.0f);

    EXPECT_EQ(cam.SetBaseZoom(2.0f, true), S_OK);
    EXPECT_FLOAT_EQ(cam.Zoom(), 0.5f);
    EXPECT_FLOAT_EQ(cam.BaseZoom(), 0.5f);

    // Animated over 500 ms: exactly at the target after 500 ms of 20 ms frames, not before.
    cam.Update(0.0);
    EXPECT_EQ(cam.SetBaseZoom(0.5f, false), S_OK);
    EXPECT_FLOAT_EQ(cam.Zoom(), 0.5f);
    double t = 0;
    for (int i = 0; i < 24; ++i)
        cam.Update(t += 20);
    EXPECT_GT(cam.Zoom(), 0.5f);
    EXPECT_LT(cam.Zoom(), 2.0f);
    cam.Update(t += 20);
    EXPECT_FLOAT_EQ(cam.Zoom(), 2.0f);
}

TEST(CameraDevice, AnimationWaitsForTheClock) {
    CameraDevice cam;
    cam.Update(100.0);
    cam.ZoomTo(0.5f, 200.0); // towards zoom 2
    cam.Update(110.0);       // less than one step: nothing moves
    EXPECT_FLOAT_EQ(cam.Zoom(), 1.0f);
    cam.Update(200.0); // half the time: half the way
    EXPECT_FLOAT_EQ(cam.Zoom(), 1.5f);
    // A paused clock (no new time) keeps the zoom where it is.
    cam.Update(200.0);
    EXPECT_FLOAT_EQ(cam.Zoom(), 1.5f);
    cam.StopAnimations();
    cam.Update(1000.0);
    EXPECT_FLOAT_EQ(cam.Zoom(), 1.5f);
    cam.ZoomTo(0.0f, 0.0); // scale 0: back to the base zoom at once
    EXPECT_FLOAT_EQ(cam.Zoom(), 1.0f);
}

TEST(CameraDevice, ShakesOverlapAndStop) {
    CameraDevice cam;
    cam.Update(0.0);
    cam.Shake(4.0f, 100.0);
    cam.Shake(2.0f, 300.0); // larger amplitude and longer time are kept
    EXPECT_FLOAT_EQ(cam.ShakeAmplitude(), 4.0f);
    cam.Update(200.0);
    EXPECT_FLOAT_EQ(cam.ShakeAmplitude(), 4.0f);
    cam.Update(300.0);
    EXPECT_FLOAT_EQ(cam.ShakeAmplitude(), 0.0f);
    cam.Shake(3.0f, 100.0); // after the end the new amplitude stands alone
    EXPECT_FLOAT_EQ(cam.ShakeAmplitude(), 3.0f);
    cam.Shake(5.0f, 0.0); // duration 0 stops at once
    EXPECT_FLOAT_EQ(cam.ShakeAmplitude(), 0.0f);
}

} // namespace
} // namespace banneret
