/*
 * Tests how ApplyMouseMessage turns a mouse message plus the current button states into an
 * InputKind stored in InputState. The kind depends on more than the message itself. A press while
 * the other button is already held becomes a chord, a release of the button that started a capture
 * ends the capture, and the sign of the wheel delta decides the direction. Each call also moves
 * the current position and pick into the prev fields.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/InputState.h"

namespace banneret {
namespace {

// One scripted message, the button states that come with it, and the kind it should produce.
struct Step {
    MouseMessage message;
    bool left, right;
    InputKind expected;
};

// Feeds every step at the same position with no wheel movement, checks each kind as it goes and
// returns the kinds seen. The step number in a failure message counts from 1.
std::vector<InputKind> RunSteps(InputState& s, const std::vector<Step>& steps) {
    std::vector<InputKind> kinds;
    for (const Step& st : steps) {
        ApplyMouseMessage(s, st.message, st.left, st.right, 10, 20, 0);
        kinds.push_back(s.kind);
        EXPECT_EQ(s.kind, st.expected) << "step " << kinds.size();
    }
    return kinds;
}

TEST(InputState, KindsOfPlainMessages) {
    InputState s;
    RunSteps(s, {
                    {MouseMessage::Move, false, false, InputKind::Move},
                    {MouseMessage::LeftDown, true, false, InputKind::LeftPress},
                    {MouseMessage::LeftUp, false, false, InputKind::LeftRelease},
                    {MouseMessage::RightDown, false, true, InputKind::RightPress},
                    {MouseMessage::RightUp, false, false, InputKind::RightRelease},
                    {MouseMessage::Refresh, false, false, InputKind::None},
                    {MouseMessage::Other, false, false, InputKind::None},
                });
    // A positive wheel delta reads as forward and a negative one as backward.
    ApplyMouseMessage(s, MouseMessage::Wheel, false, false, 0, 0, 120);
    EXPECT_EQ(s.kind, InputKind::WheelForward);
    ApplyMouseMessage(s, MouseMessage::Wheel, false, false, 0, 0, -120);
    EXPECT_EQ(s.kind, InputKind::WheelBackward);
}

// Whichever button is pressed second makes the chord. Once the left button is released, the right
// button's release is a plain release again.
TEST(InputState, ChordPressWhileTheOtherButtonIsHeld) {
    InputState s;
    RunSteps(s, {
                    {MouseMessage::RightDown, false, true, InputKind::RightPress},
                    {MouseMessage::LeftDown, true, true, InputKind::ChordPress},
                    {MouseMessage::LeftUp, false, true, InputKind::LeftRelease},
                    {MouseMessage::RightUp, false, false, InputKind::RightRelease},
                    {MouseMessage::LeftDown, true, false, InputKind::LeftPress},
                    {MouseMessage::RightDown, true, true, InputKind::ChordPress},
                });
}

// Double-click messages produce their own kinds and leave the following release unchanged.
TEST(InputState, DoubleClickArrivesBetweenReleases) {
    InputState s;
    RunSteps(s, {
                    {MouseMessage::LeftDown, true, false, InputKind::LeftPress},
                    {MouseMessage::LeftUp, false, false, InputKind::LeftRelease},
                    {MouseMessage::LeftDouble, true, false, InputKind::LeftDouble},
                    {MouseMessage::LeftUp, false, false, InputKind::LeftRelease},
                    {MouseMessage::RightDouble, false, true, InputKind::RightDouble},
                });
}

TEST(InputState, CaptureEndsOnTheMatchingRelease) {
    struct Case {
        InputKind captureKind;
        MouseMessage release;
        InputKind expected;
    };
    const Case cases[] = {
        {InputKind::LeftPress, MouseMessage::LeftUp, InputKind::CaptureEnd},
        {InputKind::LeftPress, MouseMessage::RightUp, InputKind::RightRelease},
        {InputKind::RightPress, MouseMessage::RightUp, InputKind::CaptureEnd},
        {InputKind::RightPress, MouseMessage::LeftUp, InputKind::LeftRelease},
        {InputKind::ChordPress, MouseMessage::LeftUp, InputKind::CaptureEnd},
        {InputKind::ChordPress, MouseMessage::RightUp, InputKind::CaptureEnd},
    };
    // Each case starts from a fresh state already captured by the given kind. A chord capture ends
    // on either button, a single-button capture ends only on its own button, and the other release
    // stays a plain release.
    for (const Case& c : cases) {
        InputState s;
        s.captured = true;
        s.captureKind = c.captureKind;
        ApplyMouseMessage(s, c.release, false, false, 0, 0);
        EXPECT_EQ(s.kind, c.expected) << static_cast<int>(c.captureKind);
    }
    // Without capture a release stays a release.
    InputState s;
    // captureKind on its own has no effect while captured is false.
    s.captureKind = InputKind::LeftPress;
    ApplyMouseMessage(s, MouseMessage::LeftUp, false, false, 0, 0);
    EXPECT_EQ(s.kind, InputKind::LeftRelease);
}

TEST(InputState, RemembersThePreviousPositionAndPick) {
    InputState s;
    ApplyMouseMessage(s, MouseMessage::Move, false, false, 5, 6);
    // The pick set between the two moves must shift into prevPick, just as the first position
    // shifts into prevX and prevY.
    s.pick[0] = 1.5f;
    ApplyMouseMessage(s, MouseMessage::Move, false, false, 7, 8);
    EXPECT_EQ(s.prevX, 5);
    EXPECT_EQ(s.prevY, 6);
    EXPECT_EQ(s.x, 7);
    EXPECT_FLOAT_EQ(s.prevPick[0], 1.5f);
}

} // namespace
} // namespace banneret
