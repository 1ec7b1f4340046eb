#pragma once
// CRC-32 (the polynomial of zlib and PNG, reflected, 0xEDB88320): the checksum of a save file's body.
#include <cstddef>
#include <cstdint>

namespace banneret {

// The CRC-32 of `size` bytes; pass the result of one call as `crc` to go on over the next bytes.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

} // namespace banneret
