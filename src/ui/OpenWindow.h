#pragma once
// How game windows open each other (the shop list opens the purchase window with an item, the
// inventory list the equipment window ...): an open window of the type that accepts the argument
// (MatchArgument) is reused, else an open window that holds a part of the type (the party edit
// window's equipment part), otherwise a new one of the type is created and set up; a non-empty
// argument goes to its Command, and it comes to the front.
#include <string>

#include "ui/WindowArgument.h"

namespace banneret {

class BaseWindow;
class WindowManager;

// The window, or none when the type is not registered or cannot be set up.
BaseWindow* OpenWindow(WindowManager& manager, const std::string& type, const WindowArgument& argument = {});

} // namespace banneret
