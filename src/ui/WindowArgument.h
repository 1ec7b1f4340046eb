#pragma once
// The one argument type of window commands and window look-ups: empty, a 16-bit or 32-bit integer,
// a flag, a number, a text or a counted object (a unit).
#include <cstdint>
#include <string>
#include <variant>

#include "core/RefCounted.h"

namespace banneret {

struct WindowArgument {
    std::variant<std::monostate, int16_t, int32_t, bool, float, std::string, Ref<RefCounted>> value;

    WindowArgument() = default;
    WindowArgument(int16_t v) : value(v) {}
    WindowArgument(int32_t v) : value(v) {}
    WindowArgument(bool v) : value(v) {}
    WindowArgument(float v) : value(v) {}
    WindowArgument(std::string v) : value(std::move(v)) {}
    WindowArgument(const char* v) : value(std::string(v)) {}
    WindowArgument(Ref<RefCounted> v) : value(std::move(v)) {}

    bool Empty() const { return std::holds_alternative<std::monostate>(value); }
    const std::string* Text() const { return std::get_if<std::string>(&value); }
};

} // namespace banneret
