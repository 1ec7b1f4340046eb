#pragma once
// The one way the game writes a file: the bytes go to a temporary file beside the target, and the
// target is replaced only by an explicit Commit after every write succeeded. Closing or destroying
// the object without a commit deletes the temporary file and leaves the old target as it was.
//
// The target must be a regular file or nothing: a device, a FIFO, a folder or a symbolic link is
// never replaced (Create and Commit both refuse it). Every failure is named with its reason on
// stderr as "path: what is wrong" and returned; a failed write is never reported as success.
//
// Paths are paths on this system (callers that write data paths resolve them first).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace banneret {

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts writing a file that will replace `target` on Commit; with `makeFolder`, the target's
    // folder is created when missing. Any file being written is discarded first. E_INVALIDARG for
    // an empty path or one that ends in '/'; E_FAIL when the target is no regular file or the
    // temporary file cannot be created.
    Result Create(const std::string& target, bool makeFolder = false);
    // Appends bytes. After one failed write every later write and the commit fail too.
    Result Write(const void* buffer, size_t size);
    // Hands every byte to the system, syncs it, and renames the temporary file over the target
    // (checked again to be a regular file or nothing). On any failure the temporary file is removed
    // and the old target kept. The file is closed either way. E_PENDING when nothing is open.
    Result Commit();
    // Deletes the temporary file; no effect when nothing is open.
    void Discard();

    bool IsOpen() const { return fd >= 0; }
    const std::string& Target() const { return target; }
    // The temporary file while one is open.
    const std::string& TempPath() const { return tempPath; }
    // Why the last Create, Write or Commit failed, as printed after the path ("" after a success).
    const std::string& LastError() const { return lastError; }

private:
    Result Flush();
    Result Fail(Result r, const std::string& what);

    int fd = -1;
    std::string target;
    std::string tempPath;
    std::vector<uint8_t> pending;
    bool failed = false;
    std::string lastError;
};

// Removes the temporary files an interrupted write left in `folder` (those of processes that are no
// longer running), naming each on stderr; the number removed.
int32_t RemoveStaleTemporaryFiles(const std::string& folder);

// Writes `bytes` as the whole content of `path` through an AtomicFile (the folder is not created).
Result WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace banneret
