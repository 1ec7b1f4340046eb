/*
 * Replaces a file by writing a hidden temporary file beside it and renaming it over the target at
 * Commit. Create picks an unused temporary name. Write buffers bytes and hands them to the system
 * in 64 KiB batches. Commit flushes, fsyncs, closes, checks the target again, renames and fsyncs
 * the folder. Discard, also run by the destructor, removes an uncommitted temporary. A failure is
 * sticky: later writes return E_FAIL, and Commit unlinks the temporary. RemoveStaleTemporaryFiles
 * deletes temporaries left by processes that no longer exist.
 */
#include "core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace banneret {

namespace {

// Written bytes are handed to the system in chunks of this size, and at Commit.
constexpr size_t kFlushSize = 64 * 1024;

// Combined with the process id, keeps temporary names distinct across threads and processes.
std::atomic<uint32_t> tempCounter{0};

// Examples: "a/b.txt" gives "a", "/x" gives "/", "x" gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    // Syncing the folder makes the rename itself durable; a folder that cannot be opened is
    // skipped silently.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Empty when the target may be replaced (a regular file or nothing); else what it is.
std::string Unreplaceable(const std::string& path) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link is refused, not replaced through. A missing
    // target is fine; any other error refuses.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : std::string("cannot be inspected: ") + std::strerror(errno);
    if (S_ISREG(st.st_mode))
        return {};
    const char* kind = S_ISDIR(st.st_mode)                          ? "a folder"
                       : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                       : S_ISLNK(st.st_mode)                        ? "a symbolic link"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "no regular file";
    return std::string("is ") + kind + ", not a regular file; not replaced";
}

} // namespace

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Discard() {
    // Only an open temporary is unlinked. After Commit fd is -1, so the committed file is left
    // alone.
    if (fd >= 0) {
        ::close(fd);
        ::unlink(tempPath.c_str());
    }
    fd = -1;
    tempPath.clear();
    pending.clear();
    pending.shrink_to_fit();
    failed = false;
}

Result AtomicFile::Fail(Result r, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", target.c_str(), what.c_str());
    lastError = what;
    failed = true;
    return r;
}

Result AtomicFile::Create(const std::string& path, bool makeFolder) {
    Discard();
    target = path;
    lastError.clear();
    // A trailing slash names a folder, not a file.
    if (path.empty() || path.back() == '/') {
        lastError = "is no file name";
        std::fprintf(stderr, "%s: %s\n", path.c_str(), lastError.c_str());
        return E_INVALIDARG;
    }
    if (std::string why = Unreplaceable(path); !why.empty()) {
        lastError = why;
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
        return E_FAIL;
    }
    const std::string folder = FolderOf(path);
    if (makeFolder) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    const std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    // The temporary file sits beside the target so that the final rename stays on one file system.
    int error = 0;
    // Up to 100 names are tried while the name exists; any other error stops at once. Example:
    // "/data/save.bin" from pid 1234 with counter 7 gives "/data/.save.bin.1234.7.tmp".
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = folder + "/." + base + "." + std::to_string(::getpid()) + "." +
                           std::to_string(tempCounter.fetch_add(1)) + ".tmp";
        // O_EXCL never opens a file that already exists, so another writer's temporary is never
        // shared.
        int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out >= 0) {
            fd = out;
            tempPath = std::move(temp);
            return S_OK;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    lastError = std::string("cannot be written: ") + std::strerror(error);
    std::fprintf(stderr, "%s: %s\n", path.c_str(), lastError.c_str());
    return E_FAIL;
}

Result AtomicFile::Flush() {
    size_t done = 0;
    while (done < pending.size()) {
        ssize_t n = ::write(fd, pending.data() + done, pending.size() - done);
        // An interrupted write is retried. A write of 0 bytes is reported as no space, since
        // looping on it would never end.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The buffer is dropped on failure too; Fail marks the file failed, so nothing more is
            // written.
            pending.clear();
            return Fail(E_FAIL,
                        std::string("cannot be written: ") + (n < 0 ? std::strerror(errno) : "no space"));
        }
        done += static_cast<size_t>(n);
    }
    pending.clear();
    return S_OK;
}

Result AtomicFile::Write(const void* buffer, size_t size) {
    // E_PENDING means Create has not succeeded, or Commit already ran.
    if (fd < 0)
        return E_PENDING;
    if (failed)
        return E_FAIL;
    if (size == 0)
        return S_OK;
    // A null buffer with bytes to write poisons the file without a message.
    if (!buffer) {
        failed = true;
        return E_POINTER;
    }
    try {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        pending.insert(pending.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return Fail(E_OUTOFMEMORY, "out of memory while writing");
    }
    if (pending.size() >= kFlushSize)
        return Flush();
    return S_OK;
}

Result AtomicFile::Commit() {
    if (fd < 0)
        return E_PENDING;
    lastError.clear();
    // An earlier failure skips the flush and already has its message.
    Result r = failed ? E_FAIL : Flush();
    if (Succeeded(r) && ::fsync(fd) != 0)
        r = Fail(E_FAIL, std::string("cannot be written: ") + std::strerror(errno));
    // fd is cleared before close so neither Discard nor a second Commit closes it again.
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0 && Succeeded(r))
        r = Fail(E_FAIL, std::string("cannot be written: ") + std::strerror(errno));
    if (Succeeded(r)) {
        // The target is checked again because it may have become a folder or link since Create.
        if (std::string why = Unreplaceable(target); !why.empty())
            r = Fail(E_FAIL, why);
        else if (::rename(tempPath.c_str(), target.c_str()) != 0)
            r = Fail(E_FAIL, std::string("cannot be replaced: ") + std::strerror(errno));
    }
    // On any failure the temporary is removed, and the old target stays as it was.
    if (Failed(r))
        ::unlink(tempPath.c_str());
    else
        SyncFolder(FolderOf(target));
    // The state resets either way, so the object can be reused through a new Create.
    tempPath.clear();
    pending.clear();
    pending.shrink_to_fit();
    failed = false;
    return r;
}

int32_t RemoveStaleTemporaryFiles(const std::string& folder) {
    // ".<name>.<pid>.<n>.tmp", as Create names them, of a process that is gone.
    int32_t removed = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 6 || name[0] != '.' || name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        const std::string stem = name.substr(0, name.size() - 4);
        // Example: ".save.bin.1234.7.tmp" yields the stem ".save.bin.1234.7", with the counter "7"
        // and the pid "1234". A pid dot at 0 would leave the base name empty.
        const size_t counterDot = stem.rfind('.');
        const size_t pidDot = counterDot == std::string::npos || counterDot == 0
                                  ? std::string::npos
                                  : stem.rfind('.', counterDot - 1);
        if (pidDot == std::string::npos || pidDot == 0)
            continue;
        const std::string pidText = stem.substr(pidDot + 1, counterDot - pidDot - 1);
        const std::string counterText = stem.substr(counterDot + 1);
        auto digits = [](const std::string& t) {
            // Fewer than 10 digits keeps std::stol in range.
            return !t.empty() && t.size() < 10 && t.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!digits(pidText) || !digits(counterText))
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(pidText));
        // kill with signal 0 only probes: success or EPERM means the process exists. The own
        // process's files are always kept.
        if (pid == ::getpid() || (::kill(pid, 0) == 0 || errno == EPERM))
            continue; // still being written by a running process
        struct stat st {};
        // Only regular files are removed; links and other kinds with a matching name stay.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlink(it->path().c_str()) == 0) {
            std::fprintf(stderr, "%s: removed, left by an interrupted write\n", it->path().c_str());
            ++removed;
        }
    }
    return removed;
}

Result WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFile file;
    if (Result r = file.Create(path); Failed(r))
        return r;
    // On a failed write the destructor's Discard removes the temporary.
    if (Result r = file.Write(bytes.data(), bytes.size()); Failed(r))
        return r;
    return file.Commit();
}

} // namespace banneret
