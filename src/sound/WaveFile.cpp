/*
 * Parses a RIFF WAVE image: it checks the header and walks the chunks inside the RIFF size, taking
 * the first fmt and the first data chunk. It then accepts only PCM with 1 or 2 channels, 8 or 16
 * bits and 1000..192000 Hz, and copies out whole frames. Read loads the file, capped at
 * MaxWaveBytes, and hands the bytes to Parse. Every Parse failure returns E_FAIL with a reason in
 * `error` when one is given, and `format` and `samples` are written only on success.
 */
#include "sound/WaveFile.h"

#include <cstring>
#include <iterator>

#include "core/FileBytes.h"

namespace banneret {

namespace {

// The caller guarantees 4 readable bytes.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

Result Fail(std::string* error, const char* what) {
    if (error)
        *error = what;
    return E_FAIL;
}

// Largest file we accept: effects are short, and this keeps a lying size from costing memory.
constexpr size_t MaxWaveBytes = 64u << 20;

} // namespace

Result WaveFile::Parse(std::span<const uint8_t> bytes, WaveFormat& format, std::vector<uint8_t>& samples,
                       std::string* error) {
    if (bytes.size() < 12)
        return Fail(error, "too short for a RIFF header");
    if (bytes.size() > MaxWaveBytes)
        return Fail(error, "larger than 64 MB");
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF WAVE file");
    uint64_t riffSize = Le32(bytes.data() + 4);
    // The size counts the bytes after the first 8 and must cover "WAVE"; the file size is at least
    // 12 here, so the subtraction cannot wrap. A 1000-byte file allows at most 992.
    if (riffSize < 4 || riffSize > bytes.size() - 8)
        return Fail(error, "the RIFF chunk is longer than the file");

    const uint8_t* p = bytes.data() + 12;
    // The RIFF may end before the file does; bytes after its end are ignored.
    const uint8_t* end = bytes.data() + 8 + riffSize;
    bool haveFormat = false;
    WaveFormat fmt;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    while (end - p >= 8) {
        uint32_t size = Le32(p + 4);
        const uint8_t* body = p + 8;
        // The comparison is done in 64 bits so a huge size cannot wrap.
        if (size > static_cast<uint64_t>(end - body))
            return Fail(error, "a chunk is longer than what is left of the file");
        // Later duplicate fmt or data chunks are skipped.
        if (std::memcmp(p, "fmt ", 4) == 0 && !haveFormat) {
            if (size < 16)
                return Fail(error, "the fmt chunk is shorter than 16 bytes");
            fmt.formatTag = Le16(body);
            fmt.channels = Le16(body + 2);
            fmt.samplesPerSec = Le32(body + 4);
            fmt.avgBytesPerSec = Le32(body + 8);
            fmt.blockAlign = Le16(body + 12);
            fmt.bitsPerSample = Le16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(p, "data", 4) == 0 && !data) {
            data = body;
            dataSize = size;
        }
        // Chunks are padded to an even length; the pad byte may be missing after the last one.
        uint64_t step = 8 + uint64_t(size) + (size & 1);
        // A chunk of size 5 steps 14 bytes; if only 13 remain, the walk ends instead of moving
        // past the end.
        if (step > static_cast<uint64_t>(end - p))
            break;
        p += step;
    }
    if (!haveFormat)
        return Fail(error, "no fmt chunk");
    if (!data)
        return Fail(error, "no data chunk");
    if (fmt.formatTag != 1)
        return Fail(error, "not PCM");
    if (fmt.channels != 1 && fmt.channels != 2)
        return Fail(error, "not 1 or 2 channels");
    if (fmt.bitsPerSample != 8 && fmt.bitsPerSample != 16)
        return Fail(error, "not 8 or 16 bits per sample");
    if (fmt.samplesPerSec < 1000 || fmt.samplesPerSec > 192000)
        return Fail(error, "a sample rate outside 1000..192000");
    // This also keeps blockAlign nonzero, because channels and bits are already checked; stereo at
    // 16 bits needs 4.
    if (fmt.blockAlign != fmt.channels * fmt.bitsPerSample / 8)
        return Fail(error, "the block alignment does not match channels and bits");
    // A partial frame at the end is dropped.
    uint32_t usable = dataSize - dataSize % fmt.blockAlign;
    if (usable == 0)
        return Fail(error, "the data chunk holds no samples");
    format = fmt;
    samples.assign(data, data + usable);
    return S_OK;
}

Result WaveFile::Read(const std::string& path, WaveFormat& format, std::vector<uint8_t>& samples,
                      std::string* error) {
    std::vector<uint8_t> bytes;
    if (Failed(ReadFileBytes(path, MaxWaveBytes, bytes, error)))
        return E_FAIL;
    return Parse(bytes, format, samples, error);
}

} // namespace banneret
