#pragma once
// The game windows the event script opens by type name ("window/show/<type>", "window/new/<type>").
// Each type is one window class whose TypeName is the registered name; its size, place and named
// rectangles come from the window definition of the same name.
#include <string>
#include <vector>

#include "core/RefCounted.h"

namespace banneret {

class BaseWindow;

// A new window of that type (exact, case-sensitive name), or none for a name not registered.
Ref<BaseWindow> CreateWindowByType(const std::string& typeName);
// The registered type names, in table order (the data checker and tests).
std::vector<std::string> WindowTypeNames();

} // namespace banneret
