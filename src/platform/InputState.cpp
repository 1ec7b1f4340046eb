/*
 * Turns one platform mouse message into the shared InputState. It first shifts the old cursor and
 * pick into the prev fields, then classifies the message, and finally rewrites a release that
 * matches the captured press as CaptureEnd.
 */
#include "platform/InputState.h"

namespace banneret {

void ApplyMouseMessage(InputState& s, MouseMessage message, bool leftDown, bool rightDown, int32_t x,
                       int32_t y, int32_t wheelDelta) {
    s.kind = InputKind::None;
    s.leftDown = leftDown;
    s.rightDown = rightDown;
    s.prevX = s.x;
    s.prevY = s.y;
    for (int i = 0; i < 3; ++i)
        s.prevPick[i] = s.pick[i];
    s.x = x;
    s.y = y;

    switch (message) {
    case MouseMessage::Move:
        s.kind = InputKind::Move;
        break;
    case MouseMessage::LeftDown:
        // The flags passed in already describe the state after this press, so a left press while
        // right is held counts as a chord.
        s.kind = rightDown ? InputKind::ChordPress : InputKind::LeftPress;
        break;
    case MouseMessage::LeftUp:
        s.kind = InputKind::LeftRelease;
        break;
    case MouseMessage::LeftDouble:
        s.kind = InputKind::LeftDouble;
        break;
    case MouseMessage::RightDown:
        s.kind = leftDown ? InputKind::ChordPress : InputKind::RightPress;
        break;
    case MouseMessage::RightUp:
        s.kind = InputKind::RightRelease;
        break;
    case MouseMessage::RightDouble:
        s.kind = InputKind::RightDouble;
        break;
    case MouseMessage::Wheel:
        s.kind = wheelDelta > 0 ? InputKind::WheelForward : InputKind::WheelBackward;
        break;
    case MouseMessage::Refresh:
    case MouseMessage::Other:
        s.kind = InputKind::None;
        break;
    }

    // A chord capture ends on the release of either button. A single-button capture ends only on
    // the release of that same button, so a right release during a left capture stays
    // RightRelease.
    if (s.captured) {
        bool ends = (s.kind == InputKind::RightRelease && s.captureKind == InputKind::RightPress) ||
                    (s.kind == InputKind::LeftRelease && s.captureKind == InputKind::LeftPress) ||
                    ((s.kind == InputKind::LeftRelease || s.kind == InputKind::RightRelease) &&
                     s.captureKind == InputKind::ChordPress);
        if (ends)
            s.kind = InputKind::CaptureEnd;
    }
}

} // namespace banneret
