#pragma once
// The resident memory of this process, for long runs that watch it (the simulator's soak samples).
#include <cstdint>
#include <string_view>

namespace banneret {

// The resident set in KiB from the text of /proc/<pid>/statm (its second field, in pages of
// `pageBytes`); -1 when the text does not hold two whole numbers or the page size is not positive.
int64_t ParseStatmResidentKb(std::string_view statm, int64_t pageBytes);

// This process's resident set in KiB; -1 when it cannot be read.
int64_t ResidentKb();

} // namespace banneret
