#pragma once
// The game windows the event script opens by type name ("window/show/<type>", "window/new/<type>").
// Each type is one window class whose TypeName is the registered name; its size, place and named
// rectangles come from the window definition of the same name. The windows of ui/ are registered
// from the start; a subsystem above registers its own types at start-up.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/RefCounted.h"

namespace banneret {

class BaseWindow;

using WindowFactory = std::function<Ref<BaseWindow>()>;

// Registers (or replaces) the factory of a type name. An empty name or factory is ignored.
void RegisterWindowType(const std::string& typeName, WindowFactory factory);
// A factory that serves a type name while this object lives. A subsystem whose windows show its own
// state holds one beside that state, so no window is ever made over a subsystem that is gone (the
// data checker builds a set of subsystems for a while). The newest living scope of a name serves;
// when the last goes, the factory registered with RegisterWindowType serves again, or none.
class WindowTypeScope {
public:
    WindowTypeScope() = default;
    WindowTypeScope(const std::string& typeName, WindowFactory factory);
    ~WindowTypeScope();
    WindowTypeScope(WindowTypeScope&& other) noexcept;
    WindowTypeScope& operator=(WindowTypeScope&& other) noexcept;
    WindowTypeScope(const WindowTypeScope&) = delete;
    WindowTypeScope& operator=(const WindowTypeScope&) = delete;

private:
    void Release();
    uint64_t id = 0;
};

// A new window of that type (exact, case-sensitive name), or none for a name not registered.
Ref<BaseWindow> CreateWindowByType(const std::string& typeName);
bool IsWindowType(const std::string& typeName);
// The registered type names, ui's own first, then in the order they were registered.
std::vector<std::string> WindowTypeNames();

} // namespace banneret
