#pragma once
// Reads a whole data file into memory, refusing files larger than the caller's limit before
// allocating anything. Only regular files are read, and the open never blocks (a FIFO named as a data
// file is refused, not waited on).
#include <cstdint>
#include <string>
#include <vector>

#include "core/Result.h"

namespace banneret {

// Reads the file at the data path `path` (through ResolvePath). On failure (E_FAIL) `bytes` is
// unchanged and `error`, when given, says "missing", "cannot be read: <reason>", "is a folder, not a file",
// "is not a regular file" or "larger than N MB".
Result ReadFileBytes(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                     std::string* error = nullptr);

} // namespace banneret
