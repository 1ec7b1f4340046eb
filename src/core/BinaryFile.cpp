/*
 * Implements BinaryFile's two modes over the shared path and fileTime fields. Reading loads a
 * whole regular file into data and serves every read from memory by moving position. Writing
 * forwards every byte to an AtomicFile, and only Commit makes those bytes visible. Open and Create
 * both call Close first, so the object is never reading and writing at once. Integers are stored
 * lowest byte first and floats as their 32-bit pattern, and every read is checked against
 * Remaining before position moves.
 */
#include "core/BinaryFile.h"

#include "core/Paths.h"
#include "core/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace banneret {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t kEpochDifference = 11644473600ull;

// Converts the modification time to 100-nanosecond ticks since 1601: a file stamped at the Unix
// epoch plus 500 ns gives 11644473600 * 10000000 + 5 = 116444736000000005; times before 1970 give
// 0.
uint64_t ToFileTime(const struct stat& st) {
    if (st.st_mtim.tv_sec < 0)
        return 0;
    return (static_cast<uint64_t>(st.st_mtim.tv_sec) + kEpochDifference) * 10000000ull +
           static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
}

// Reads until end of file and doubles the buffer whenever it is full, so the result is right even
// when the file's size differs from the hint; returns false on a read error other than an
// interruption.
bool ReadAll(int fd, std::vector<uint8_t>& out, size_t sizeHint) {
    out.clear();
    out.resize(sizeHint > 0 ? sizeHint : 4096);
    size_t used = 0;
    for (;;) {
        if (used == out.size())
            out.resize(out.size() * 2);
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    out.resize(used);
    return true;
}

} // namespace

BinaryFile::~BinaryFile() {
    Close();
}

void BinaryFile::Close() {
    // Deletes an uncommitted temporary file before the rest of the state is reset; shrink_to_fit
    // also gives back the memory of a loaded file.
    out.Discard();
    reading = false;
    data.clear();
    data.shrink_to_fit();
    position = 0;
    path.clear();
    fileTime = 0;
}

// --- Reading -------------------------------------------------------------------------------------

Result BinaryFile::Open(std::string_view name) {
    Close();
    std::string resolved = ResolvePath(name);
    int in = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return E_FAIL;
    struct stat st {};
    // fstat runs on the open descriptor, so the type and size that are checked belong to the file
    // actually read; folders and other non-regular files fail here.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return E_FAIL;
    }
    std::vector<uint8_t> bytes;
    bool ok;
    try {
        // The hint is one more than the size, so a 10-byte file fills 10 of 11 slots and the next
        // read reports end of file without the buffer being doubled; a failed allocation becomes
        // E_OUTOFMEMORY after the descriptor is closed.
        ok = ReadAll(in, bytes, static_cast<size_t>(st.st_size) + 1);
    } catch (const std::bad_alloc&) {
        ::close(in);
        return E_OUTOFMEMORY;
    }
    ::close(in);
    if (!ok)
        return E_FAIL;
    // State is set only after a full read, so any failure above leaves the object closed.
    data = std::move(bytes);
    position = 0;
    reading = true;
    path = std::move(resolved);
    fileTime = ToFileTime(st);
    return S_OK;
}

Result BinaryFile::Read(void* buffer, size_t size) {
    if (!reading)
        return E_PENDING;
    // The length check comes before the zero and null checks: a zero-size read succeeds even with
    // a null buffer, and a read that is too long fails without moving position.
    if (size > Remaining())
        return E_FAIL;
    if (size == 0)
        return S_OK;
    if (!buffer)
        return E_POINTER;
    std::memcpy(buffer, data.data() + position, size);
    position += size;
    return S_OK;
}

Result BinaryFile::ReadU8(uint8_t& value) {
    return Read(&value, 1);
}

Result BinaryFile::ReadU16(uint16_t& value) {
    uint8_t b[2];
    Result r = Read(b, sizeof b);
    if (Succeeded(r))
        value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return r;
}

Result BinaryFile::ReadU32(uint32_t& value) {
    uint8_t b[4];
    Result r = Read(b, sizeof b);
    if (Succeeded(r))
        value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return r;
}

Result BinaryFile::ReadI32(int32_t& value) {
    uint32_t u;
    Result r = ReadU32(u);
    if (Succeeded(r))
        value = static_cast<int32_t>(u);
    return r;
}

Result BinaryFile::ReadF32(float& value) {
    uint32_t u;
    Result r = ReadU32(u);
    if (Succeeded(r))
        std::memcpy(&value, &u, sizeof value);
    return r;
}

Result BinaryFile::ReadBytes(std::vector<uint8_t>& bytes, size_t size) {
    if (!reading)
        return E_PENDING;
    if (size > Remaining())
        return E_FAIL;
    bytes.assign(data.begin() + static_cast<ptrdiff_t>(position),
                 data.begin() + static_cast<ptrdiff_t>(position + size));
    position += size;
    return S_OK;
}

Result BinaryFile::ReadFixedText(std::string& text, size_t size) {
    if (!reading)
        return E_PENDING;
    if (size > Remaining())
        return E_FAIL;
    // position advances by the whole field, wherever the text inside it ends.
    text = Utf8FromField(reinterpret_cast<const char*>(data.data() + position), size);
    position += size;
    return S_OK;
}

Result BinaryFile::Seek(size_t offset) {
    if (!reading)
        return E_PENDING;
    // An offset equal to the size is allowed and leaves nothing to read.
    if (offset > data.size())
        return E_INVALIDARG;
    position = offset;
    return S_OK;
}

bool BinaryFile::CheckCount(uint64_t count, uint64_t elementSize) const {
    if (count == 0)
        return true;
    if (elementSize == 0)
        return false;
    uint64_t left = Remaining();
    // count * elementSize <= left, without forming a product that could wrap.
    return count <= left / elementSize;
}

// --- Writing -------------------------------------------------------------------------------------

Result BinaryFile::Create(std::string_view name, bool makeFolder) {
    Close();
    std::string resolved = ResolvePath(name);
    if (Result r = out.Create(resolved, makeFolder); Failed(r))
        return r;
    path = std::move(resolved);
    struct stat st {};
    // The time is that of the temporary file just created, or 0 when it cannot be stat-ed.
    fileTime = ::stat(out.TempPath().c_str(), &st) == 0 ? ToFileTime(st) : 0;
    return S_OK;
}

Result BinaryFile::Write(const void* buffer, size_t size) {
    return out.Write(buffer, size);
}

Result BinaryFile::WriteU8(uint8_t value) {
    return Write(&value, 1);
}

Result BinaryFile::WriteU16(uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return Write(b, sizeof b);
}

Result BinaryFile::WriteU32(uint32_t value) {
    uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                    static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return Write(b, sizeof b);
}

Result BinaryFile::WriteI32(int32_t value) {
    return WriteU32(static_cast<uint32_t>(value));
}

Result BinaryFile::WriteF32(float value) {
    uint32_t u;
    std::memcpy(&u, &value, sizeof u);
    return WriteU32(u);
}

Result BinaryFile::WriteFixedText(std::string_view text, size_t size) {
    // Checked here so that no field is built when nothing is open; a size of 0 writes nothing and
    // succeeds.
    if (!out.IsOpen())
        return E_PENDING;
    if (size == 0)
        return S_OK;
    // The vector starts zero-filled, so every byte after the copied text is zero.
    std::vector<char> field(size);
    Utf8CopyToField(text, field.data(), size);
    return Write(field.data(), size);
}

Result BinaryFile::Commit() {
    // Close runs whatever the result, resetting path and fileTime so the object is ready for
    // another Open or Create.
    Result r = out.Commit();
    Close();
    return r;
}

} // namespace banneret
