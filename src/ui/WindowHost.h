#pragma once
// What the window manager needs from the application above it: sound effects, the mouse capture
// and the event scripts. The application installs it; every entry may be left empty (tests, tools),
// and then the call does nothing (a locked check answers false).
#include <functional>
#include <string>

#include "core/Result.h"

namespace banneret {

struct WindowHost {
    std::function<void(const std::string& name)> playSound;
    // Holds (true) or releases (false) the mouse for the window being dragged.
    std::function<void(bool hold)> captureMouse;
    std::function<Result(const std::string& path)> runEventFile;
    // The event side holds all input (its lock count is above 0).
    std::function<bool()> eventsLocked;
    // The last waiting window closed: the event script goes on.
    std::function<void()> resumeEvents;
};

} // namespace banneret
