#pragma once
// The message model the application handles: what the window system tells the game, already
// translated from SDL (or read from a replay file).
#include <cstdint>
#include <string>

#include "platform/InputState.h"

namespace banneret {

enum class MessageType : int32_t {
    Mouse,      // `mouse` says which; x, y, leftDown, rightDown, wheelDelta
    KeyDown,    // key (virtual-key number), repeat
    KeyUp,      // key
    Activate,   // the window became active
    Deactivate, // the window lost the focus
    Minimized,
    Maximized,
    Restored, // back from minimised or maximised, or resized by the user: width, height
    Paint,    // the window needs drawing again
    DropFile, // text = the dropped file
    Close,    // the window is being closed (the program ends)
    Wake,     // something outside the window wants attention (control messages)
};

struct PlatformMessage {
    MessageType type = MessageType::Mouse;
    MouseMessage mouse = MouseMessage::Move;
    int32_t x = 0, y = 0;
    bool leftDown = false, rightDown = false;
    int32_t wheelDelta = 0;
    int32_t key = 0;
    bool repeat = false;
    int32_t width = 0, height = 0;
    std::string text;
};

} // namespace banneret
