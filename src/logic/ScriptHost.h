#pragma once
// The script engine of one unit's logic: a language name, code added to one global module, expression
// evaluation and function calls with tagged arguments and a tagged result. Runs on ECMAScript
// (Duktape) under the names "JScript", "JavaScript" and "ECMAScript". Scripts see a bare global
// object (the language's own built-ins only: no file, process or network access), every call stops at
// its time limit, and the engine's memory is bounded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "game/GameValue.h"

struct duk_hthread;

namespace banneret {

// The result of a script call.
struct ScriptValue {
    enum class Kind : uint8_t { Empty, Bool, Number, Text, Other };
    Kind kind = Kind::Empty;
    bool boolean = false;
    double number = 0;
    std::string text;
};

class ScriptHost final : public RefCounted {
public:
    static constexpr int32_t DefaultTimeLimitMs = 2000;
    static constexpr size_t MemoryLimit = size_t{64} << 20;

    ScriptHost();
    ~ScriptHost() override;

    // Makes the engine (a fresh global module). E_OUTOFMEMORY when it cannot be made.
    Result Create();
    // Creates the engine when there is none, then takes the language: E_INVALIDARG for a name that is
    // not a language of this host.
    Result SetLanguage(std::string_view name);
    // Runs `code` in the global module (its functions and variables stay). E_FAIL on a script error
    // or the time limit; E_PENDING without an engine or a language.
    Result AddCode(std::string_view code);
    // The value of an expression; `out` is empty on any failure.
    Result Eval(std::string_view expression, ScriptValue& out);
    // Calls the global function `name` with `args` in order; `out` is empty on any failure.
    Result Run(std::string_view name, const std::vector<GameValue>& args, ScriptValue& out);

    // The time one call may take (tests shorten it); at least 1 ms.
    void SetTimeLimit(int32_t ms);
    // The last script error (or time-out) as text, for reports.
    const std::string& LastError() const { return lastError; }

    // The languages this host speaks (compared without regard to case).
    static bool IsLanguage(std::string_view name);

    // The engine's deadline hook (see the engine's configuration in CMakeLists.txt).
    struct Budget {
        bool active = false;
        int64_t deadlineNs = 0;
        size_t used = 0;
        size_t limit = MemoryLimit;
    };

private:
    Result Call(bool (*body)(duk_hthread* ctx, void* data), void* data, ScriptValue* out);
    bool Ready() const { return ctx && hasLanguage; }

    duk_hthread* ctx = nullptr;
    bool hasLanguage = false;
    int32_t timeLimitMs = DefaultTimeLimitMs;
    Budget budget;
    std::string lastError;
};

} // namespace banneret
