/*
 * Runs scripts in a Duktape heap whose every allocation goes through size-prefixed hooks that
 * count bytes into the host's Budget, so the heap cannot hold more than its limit. AddCode, Eval
 * and Run each hand a small body to Call. Call arms the deadline that banneret_duk_exec_timeout
 * checks, runs the body on the engine's value stack, turns the value on top into a ScriptValue or
 * the error into lastError, and puts the stack back. Create must make a heap, and SetLanguage must
 * accept a name, before any call does work.
 */
#include "logic/ScriptHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "duktape.h"

namespace banneret {

namespace {

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Each block carries its size in front, so the engine's memory can be counted and bounded.
constexpr size_t Header = alignof(std::max_align_t);

// The room left is limit minus used, with min keeping the subtraction from wrapping when used has
// passed the limit: with 63 MiB used of 64 MiB, a 2 MiB request finds 1 MiB of room and gets null.
void* Allocate(void* udata, duk_size_t size) {
    auto* budget = static_cast<ScriptHost::Budget*>(udata);
    if (size == 0)
        return nullptr;
    if (size > budget->limit - std::min(budget->limit, budget->used))
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + Header));
    if (!block)
        return nullptr;
    // The block's size is stored in the bytes in front of the returned pointer, so Free and
    // Reallocate can read it back. Header is alignof(max_align_t), so the pointer keeps malloc's
    // alignment.
    std::memcpy(block, &size, sizeof size);
    budget->used += size;
    return block + Header;
}

void Free(void* udata, void* ptr) {
    if (!ptr)
        return;
    auto* budget = static_cast<ScriptHost::Budget*>(udata);
    auto* block = static_cast<unsigned char*>(ptr) - Header;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    // The min keeps the count from wrapping below zero.
    budget->used -= std::min(budget->used, size);
    std::free(block);
}

void* Reallocate(void* udata, void* ptr, duk_size_t size) {
    if (!ptr)
        return Allocate(udata, size);
    if (size == 0) {
        Free(udata, ptr);
        return nullptr;
    }
    auto* budget = static_cast<ScriptHost::Budget*>(udata);
    auto* block = static_cast<unsigned char*>(ptr) - Header;
    size_t old = 0;
    std::memcpy(&old, block, sizeof old);
    // Only growth is checked against the room; shrinking is always allowed. With an old size of
    // 100, a new size of 300 and 150 bytes of room, the growth of 200 is refused, and the old
    // block stays valid and counted.
    if (size > old && size - old > budget->limit - std::min(budget->limit, budget->used))
        return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + Header));
    if (!grown)
        return nullptr;
    std::memcpy(grown, &size, sizeof size);
    // The old size is swapped for the new one in the count.
    budget->used = budget->used - std::min(budget->used, old) + size;
    return grown + Header;
}

// Only reached by an error outside every protected call, which this host never makes.
void Fatal(void* udata, const char* msg) {
    (void)udata;
    std::fprintf(stderr, "script engine: fatal error: %s\n", msg ? msg : "(none)");
    std::abort();
}

// Folds ASCII letters only, by adding 32 to A..Z; other bytes must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

void ReadValue(duk_context* ctx, duk_idx_t at, ScriptValue& out) {
    // Resetting first means undefined, null and a missing value all come back Empty. Objects,
    // functions and any other type come back Other.
    out = ScriptValue{};
    switch (duk_get_type(ctx, at)) {
    case DUK_TYPE_BOOLEAN:
        out.kind = ScriptValue::Kind::Bool;
        out.boolean = duk_get_boolean(ctx, at) != 0;
        break;
    case DUK_TYPE_NUMBER:
        out.kind = ScriptValue::Kind::Number;
        out.number = duk_get_number(ctx, at);
        break;
    case DUK_TYPE_STRING: {
        duk_size_t len = 0;
        const char* s = duk_get_lstring(ctx, at, &len);
        out.kind = ScriptValue::Kind::Text;
        // The null check means a string the engine cannot hand back is read as empty text.
        out.text.assign(s ? s : "", s ? len : 0);
        break;
    }
    case DUK_TYPE_NONE:
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NULL:
        break;
    default:
        out.kind = ScriptValue::Kind::Other;
        break;
    }
}

// Integer is pushed as an engine int and every other number as a double; Empty becomes undefined.
void PushValue(duk_context* ctx, const GameValue& v) {
    switch (v.GetKind()) {
    case GameValue::Kind::Empty:
        duk_push_undefined(ctx);
        break;
    case GameValue::Kind::Number:
        duk_push_number(ctx, v.AsNumber());
        break;
    case GameValue::Kind::Integer:
        duk_push_int(ctx, v.AsInteger());
        break;
    case GameValue::Kind::Double:
        duk_push_number(ctx, v.AsDouble());
        break;
    case GameValue::Kind::Text:
        duk_push_lstring(ctx, v.AsText().data(), v.AsText().size());
        break;
    }
}

} // namespace

} // namespace banneret

// The engine asks this between instructions; true stops the running call with an error.
extern "C" int banneret_duk_exec_timeout(void* udata) {
    const auto* budget = static_cast<const banneret::ScriptHost::Budget*>(udata);
    // Stops a script only while a Call is active and its deadline has passed, so code outside Call
    // is never cut off.
    return budget && budget->active && banneret::NowNs() >= budget->deadlineNs ? 1 : 0;
}

namespace banneret {

ScriptHost::ScriptHost() = default;

ScriptHost::~ScriptHost() {
    if (ctx)
        duk_destroy_heap(ctx);
}

bool ScriptHost::IsLanguage(std::string_view name) {
    return EqualNoCase(name, "JScript") || EqualNoCase(name, "JavaScript") || EqualNoCase(name, "ECMAScript");
}

// Zero or a negative value becomes 1 ms.
void ScriptHost::SetTimeLimit(int32_t ms) {
    timeLimitMs = std::max(1, ms);
}

Result ScriptHost::Create() {
    // Destroying the old heap drops all code added so far. The language is reset too, so
    // SetLanguage is needed again.
    if (ctx)
        duk_destroy_heap(ctx);
    ctx = nullptr;
    hasLanguage = false;
    // Reset before the heap is made, because the heap allocates through this budget from its first
    // block.
    budget = Budget{};
    ctx = duk_create_heap(Allocate, Reallocate, Free, &budget, Fatal);
    if (!ctx)
        return E_OUTOFMEMORY;
    // A bare global object: the language's built-ins, without the engine's own object.
    duk_push_global_object(ctx);
    duk_del_prop_string(ctx, -1, "Duktape");
    duk_pop(ctx);
    return S_OK;
}

Result ScriptHost::SetLanguage(std::string_view name) {
    // A heap is made only when there is none, so code already added survives a second SetLanguage.
    if (!ctx) {
        if (const Result r = Create(); Failed(r))
            return r;
    }
    // A rejected name leaves any language accepted earlier in place.
    if (!IsLanguage(name)) {
        lastError = "unknown script language \"" + std::string(name) + "\"";
        return E_INVALIDARG;
    }
    hasLanguage = true;
    return S_OK;
}

Result ScriptHost::Call(bool (*body)(duk_hthread* c, void* data), void* data, ScriptValue* out) {
    // Cleared first, so every failure path leaves `out` empty.
    if (out)
        *out = ScriptValue{};
    if (!Ready())
        return E_PENDING;
    // The saved top lets the reset at the end drop whatever the body left behind, whether it
    // succeeded or failed.
    const duk_idx_t top = duk_get_top(ctx);
    budget.active = true;
    // With the default 2000 ms, the deadline is now plus 2,000,000,000 ns.
    budget.deadlineNs = NowNs() + int64_t{timeLimitMs} * 1000000;
    const bool ok = body(ctx, data);
    // Checked before the error is turned into text, so a time-out is reported as one, not as the
    // engine's own message.
    const bool late = NowNs() >= budget.deadlineNs;
    if (ok) {
        if (out)
            ReadValue(ctx, -1, *out);
        lastError.clear();
    } else {
        // Still under the deadline: an error whose text is made by script code cannot hang here.
        const char* what = duk_safe_to_string(ctx, -1);
        lastError = late ? "the script ran past " + std::to_string(timeLimitMs) + " ms and was stopped"
                         : std::string(what ? what : "script error");
    }
    // Switched off before the stack is reset, so nothing done outside a call can trip the
    // deadline.
    budget.active = false;
    duk_set_top(ctx, top);
    return ok ? S_OK : E_FAIL;
}

Result ScriptHost::AddCode(std::string_view code) {
    // The code is evaluated globally, so its declarations stay in the heap; its result is dropped
    // because no output is asked for.
    return Call(
        [](duk_hthread* c, void* data) {
            const auto* text = static_cast<const std::string_view*>(data);
            return duk_peval_lstring(c, text->data(), text->size()) == 0;
        },
        &code, nullptr);
}

Result ScriptHost::Eval(std::string_view expression, ScriptValue& out) {
    return Call(
        [](duk_hthread* c, void* data) {
            const auto* text = static_cast<const std::string_view*>(data);
            return duk_peval_lstring(c, text->data(), text->size()) == 0;
        },
        &expression, &out);
}

Result ScriptHost::Run(std::string_view name, const std::vector<GameValue>& args, ScriptValue& out) {
    // The name and the arguments travel together because the body takes a single data pointer.
    struct Request {
        std::string_view name;
        const std::vector<GameValue>* args;
    } request{name, &args};
    return Call(
        [](duk_hthread* c, void* data) {
            const auto* r = static_cast<const Request*>(data);
            // Pushes the global property, which is undefined when there is none, and the function
            // check then fails.
            duk_get_global_lstring(c, r->name.data(), r->name.size());
            if (!duk_is_function(c, -1)) {
                duk_pop(c);
                duk_push_string(c, "no such script function");
                return false;
            }
            // Makes room for every argument plus a few spare slots before pushing them.
            if (!duk_check_stack(c, static_cast<duk_idx_t>(r->args->size()) + 4)) {
                duk_pop(c);
                duk_push_string(c, "too many arguments");
                return false;
            }
            for (const GameValue& v : *r->args)
                PushValue(c, v);
            // On success or error, pcall leaves one value on top, and Call reads that value as the
            // result or as the error text.
            return duk_pcall(c, static_cast<duk_idx_t>(r->args->size())) == DUK_EXEC_SUCCESS;
        },
        &request, &out);
}

} // namespace banneret
