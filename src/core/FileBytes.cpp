/*
 * Reads one regular file whole into a single buffer sized from fstat, and refuses a file over the
 * limit before allocating. Every failure goes through fail, which fills the optional error text
 * and returns E_FAIL. bytes is assigned only after the last byte has been read, so a failure
 * leaves it untouched.
 */
#include "core/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Paths.h"

namespace banneret {

Result ReadFileBytes(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                     std::string* error) {
    auto fail = [error](std::string what) {
        if (error)
            *error = std::move(what);
        return E_FAIL;
    };
    // Opened without blocking, so a FIFO or a device named as a data file cannot stall the game;
    // only regular files are read.
    const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(errno == ENOENT || errno == ENOTDIR
                        ? std::string("missing")
                        : std::string("cannot be read: ") + std::strerror(errno));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file");
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > maxBytes)
        return fail("larger than " + std::to_string(maxBytes >> 20) + " MB");
    std::vector<uint8_t> read(static_cast<size_t>(size));
    size_t done = 0;
    while (done < read.size()) {
        const ssize_t n = ::read(fd, read.data() + done, read.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(std::string("cannot be read: ") + std::strerror(errno));
        // An end of file before the size that fstat reported counts as a failure; bytes beyond
        // that size are not read.
        if (n == 0)
            return fail("cannot be read: the file shrank while it was read");
        done += static_cast<size_t>(n);
    }
    bytes = std::move(read);
    return S_OK;
}

} // namespace banneret
