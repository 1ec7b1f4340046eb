#pragma once
// Little-endian binary files (saves, lands, model caches) with exact-length reads and writes.
//
// Reading: Open() loads the whole file into memory. Every read moves exactly the bytes asked for or
// fails with E_FAIL and consumes nothing, so a loader can check every count and length against what
// is left (CheckCount) before it allocates.
//
// Writing goes through an AtomicFile: Create() opens a temporary file in the target's folder.
// Commit() makes it replace the target only when every write succeeded and the target is a regular
// file or nothing; closing or destroying the object without a commit deletes the temporary file and
// leaves the old target as it was.
//
// Operations that need an open file return E_PENDING when none is open (or it is open the other way).
#include "core/AtomicFile.h"
#include "core/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace banneret {

class BinaryFile {
public:
    BinaryFile() = default;
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    // Opens an existing file for reading (through ResolvePath). Any open file is closed first.
    // E_FAIL when the file cannot be read.
    Result Open(std::string_view path);
    // Starts writing a file that will replace `path` (resolved) on Commit; with `makeFolder` the
    // folder of the file is created when missing. Any open file is closed first. E_FAIL when the
    // target is no regular file or the temporary file cannot be created.
    Result Create(std::string_view path, bool makeFolder = false);
    // Flushes the written bytes to disk and renames the temporary file over the target when every
    // write succeeded. Otherwise, or when the flush or rename fails, the temporary file is removed and
    // the failure returned. The file is closed either way.
    Result Commit();
    // Why creating, writing or committing the file failed ("" when nothing failed).
    const std::string& WriteError() const { return out.LastError(); }
    // Closes the file; an uncommitted temporary file is deleted. No effect when nothing is open.
    void Close();

    bool IsReading() const { return reading; }
    bool IsWriting() const { return out.IsOpen(); }
    // The path the file was opened with, resolved (the target, for a file being written).
    const std::string& Path() const { return path; }
    // Last-write time of the open file in 100-nanosecond ticks since 1601-01-01 UTC; 0 when none is open.
    uint64_t FileTime() const { return fileTime; }

    // --- Reading -------------------------------------------------------------------------------

    Result Read(void* buffer, size_t size);
    Result ReadU8(uint8_t& value);
    Result ReadU16(uint16_t& value);
    Result ReadU32(uint32_t& value);
    Result ReadI32(int32_t& value);
    Result ReadF32(float& value);
    // Replaces `bytes` with the next `size` bytes.
    Result ReadBytes(std::vector<uint8_t>& bytes, size_t size);
    // A fixed text field of `size` bytes: read up to its first zero byte, a cut-off character dropped.
    Result ReadFixedText(std::string& text, size_t size);

    // Bytes left to read (0 when not reading).
    size_t Remaining() const { return reading ? data.size() - position : 0; }
    size_t Size() const { return reading ? data.size() : 0; }
    size_t Tell() const { return position; }
    // Moves the read position; E_INVALIDARG beyond the end of the file.
    Result Seek(size_t offset);
    // True when count elements of elementSize bytes are left to read (false when the product would
    // overflow, and for elements of size 0 unless count is 0).
    bool CheckCount(uint64_t count, uint64_t elementSize) const;

    // --- Writing -------------------------------------------------------------------------------

    Result Write(const void* buffer, size_t size);
    Result WriteU8(uint8_t value);
    Result WriteU16(uint16_t value);
    Result WriteU32(uint32_t value);
    Result WriteI32(int32_t value);
    Result WriteF32(float value);
    // A fixed text field of `size` bytes: at most size - 1 bytes of text, cut at a character
    // boundary, zero-filled.
    Result WriteFixedText(std::string_view text, size_t size);

private:
    std::string path;
    uint64_t fileTime = 0;

    // Reading.
    bool reading = false;
    std::vector<uint8_t> data;
    size_t position = 0;

    // Writing.
    AtomicFile out;
};

} // namespace banneret
