/*
 * Opens the synthesiser library with dlopen once and fills a SynthLibrary with each function
 * listed in BANNERET_SYNTH_FUNCTIONS, looked up by name. Get returns the same result, or the same
 * error text, for the life of the process.
 */
#include "sound/SynthLibrary.h"

#include <dlfcn.h>

namespace banneret {

namespace {

struct Opened {
    SynthLibrary functions;
    std::string error;
    bool ok = false;
};

Opened Open() {
    Opened opened;
    // RTLD_LOCAL keeps the library's symbols from resolving references of libraries loaded later.
    // The handle is never closed.
    void* handle = dlopen(BANNERET_SYNTH_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        opened.error =
            std::string(BANNERET_SYNTH_LIBRARY ": cannot be loaded: ") + (why ? why : "unknown reason");
        return opened;
    }
// This expands once per listed name: it casts the dlsym result to that member's pointer type and
// returns at the first missing name, leaving ok false.
#define BANNERET_SYNTH_FIND(name)                                                                            \
    opened.functions.name = reinterpret_cast<decltype(opened.functions.name)>(dlsym(handle, #name));         \
    if (!opened.functions.name) {                                                                            \
        opened.error = BANNERET_SYNTH_LIBRARY ": has no function " #name;                                    \
        return opened;                                                                                       \
    }
    BANNERET_SYNTH_FUNCTIONS(BANNERET_SYNTH_FIND)
#undef BANNERET_SYNTH_FIND
    opened.ok = true;
    return opened;
}

} // namespace

const SynthLibrary* SynthLibrary::Get(std::string* error) {
    // A function-local static is initialised exactly once, even when first calls race, and a
    // failure is never retried.
    static const Opened opened = Open();
    if (!opened.ok && error)
        *error = opened.error;
    return opened.ok ? &opened.functions : nullptr;
}

} // namespace banneret
