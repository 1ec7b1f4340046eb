#include "core/FileBytes.h"

#include <fstream>

#include "core/Paths.h"

namespace banneret {

Result ReadFileBytes(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                     std::string* error) {
    auto fail = [error](std::string what) {
        if (error)
            *error = std::move(what);
        return E_FAIL;
    };
    std::ifstream in(ResolvePath(path), std::ios::binary);
    if (!in)
        return fail("missing");
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0)
        return fail("cannot be read");
    if (static_cast<uint64_t>(size) > maxBytes)
        return fail("larger than " + std::to_string(maxBytes >> 20) + " MB");
    in.seekg(0);
    std::vector<uint8_t> read(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(read.data()), size))
        return fail("cannot be read");
    bytes = std::move(read);
    return S_OK;
}

} // namespace banneret
