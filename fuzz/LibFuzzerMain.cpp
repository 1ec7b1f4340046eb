// The libFuzzer entry of one fuzz program; BANNERET_FUZZ_ENTRY names the entry function it runs
// (see FuzzTargets.h).
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return BANNERET_FUZZ_ENTRY(data, size);
}
