#pragma once
// The one mouse input record. Every mouse message updates it; the window manager, the battle and
// the world view read it.
#include <cstdint>

namespace banneret {

enum class InputKind : int32_t {
    None = 0, // refresh: windows re-evaluate the cursor without a real mouse event
    LeftPress = 1,
    RightPress = 2,
    LeftRelease = 3,
    RightRelease = 4,
    ChordPress = 5, // a press of one button while the other is held
    LeftDouble = 6,
    RightDouble = 7,
    CaptureEnd = 8, // the release that ends a captured press
    Move = 9,
    WheelForward = 10,
    WheelBackward = 11,
};

// Mouse messages as the platform delivers them (a double click arrives as press, release,
// double click, release).
enum class MouseMessage : int32_t {
    Move,
    LeftDown,
    LeftUp,
    LeftDouble,
    RightDown,
    RightUp,
    RightDouble,
    Wheel,
    Refresh,
    Other, // middle button and the like
};

struct InputState {
    InputKind kind = InputKind::None;
    bool leftDown = false;
    bool rightDown = false;
    InputKind captureKind = InputKind::None; // kind of the press a window captured
    bool captured = false;                   // a window holds the mouse capture
    int32_t x = 0, y = 0;
    int32_t prevX = 0, prevY = 0;
    float pick[3] = {0, 0, 0};     // world point under the cursor on the current land
    float prevPick[3] = {0, 0, 0}; // pick of the previous mouse message
};

// One mouse message: remembers the previous position and pick, takes the button flags and the
// cursor, decides the kind, and turns the release that matches a captured press into CaptureEnd.
// `wheelDelta` is signed (positive = forward). The caller fills `pick` afterwards.
void ApplyMouseMessage(InputState& state, MouseMessage message, bool leftDown, bool rightDown, int32_t x,
                       int32_t y, int32_t wheelDelta = 0);

} // namespace banneret
