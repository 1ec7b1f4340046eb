/*
 * Reads the width and height from the first bytes of a PNG, JPEG or BMP file without decoding it,
 * and checks a size against the largest texture side and a byte total. ReadImageHeader picks the
 * reader by the file's leading bytes and rejects a zero width or height that a reader returned.
 * The largest side is kept in an atomic, so it can be set and read from different threads.
 */
#include "gfx/ImageLimits.h"

#include <atomic>
#include <cstring>

namespace banneret {

namespace {

std::atomic<int32_t> maxSide{kDefaultMaxTextureSide};

// Bytes are assembled most significant first, as PNG and JPEG store them; the little-endian pair
// serves BMP.
uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint32_t BigEndian16(const uint8_t* p) {
    return uint32_t{p[0]} << 8 | p[1];
}
uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}
uint32_t LittleEndian16(const uint8_t* p) {
    return uint32_t{p[1]} << 8 | p[0];
}

bool Png(const uint8_t* data, size_t size, ImageHeader& header, std::string& error) {
    // Signature, then the first chunk, which must be the 13-byte IHDR: width and height first.
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        error = "PNG header cut short or without IHDR";
        return false;
    }
    header = ImageHeader{"PNG", BigEndian32(data + 16), BigEndian32(data + 20)};
    return true;
}

bool Jpeg(const uint8_t* data, size_t size, ImageHeader& header, std::string& error) {
    // Markers after SOI up to the first start of frame, which holds the size.
    size_t at = 2;
    // Each round needs the marker's two bytes and a two-byte length.
    while (at + 4 <= size) {
        if (data[at] != 0xFF) {
            error = "JPEG marker expected at byte " + std::to_string(at);
            return false;
        }
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // SOI, RST0 to RST7 and TEM stand alone, with no length to skip.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2; // markers without a length
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            break; // end of image or scan data before any frame
        const size_t length = BigEndian16(data + at + 2);
        // The length counts its own two bytes, so anything below 2 cannot be valid.
        if (length < 2) {
            error = "JPEG segment of length " + std::to_string(length);
            return false;
        }
        // Start-of-frame markers are C0 to CF except DHT (C4), JPG (C8) and DAC (CC).
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // A frame segment cut short ends the scan and is reported as having no frame header.
            if (at + 9 > size || length < 7)
                break;
            // After the marker and length come one precision byte, then the height at +5 and the
            // width at +7.
            header = ImageHeader{"JPG", BigEndian16(data + at + 7), BigEndian16(data + at + 5)};
            return true;
        }
        // Skips the marker's two bytes and the segment body, whose length already includes the
        // length field.
        at += 2 + length;
    }
    error = "JPEG without a frame header";
    return false;
}

bool Bmp(const uint8_t* data, size_t size, ImageHeader& header, std::string& error) {
    if (size < 26) {
        error = "BMP header cut short";
        return false;
    }
    // The info header's size, right after the 14-byte file header, tells the layouts apart.
    const uint32_t infoSize = LittleEndian32(data + 14);
    if (infoSize == 12) { // the old OS/2 header: 16-bit sizes
        header = ImageHeader{"BMP", LittleEndian16(data + 18), LittleEndian16(data + 20)};
        return true;
    }
    // Any other size from 16 up is read with signed 32-bit sizes at 18 and 22.
    if (infoSize < 16) {
        error = "BMP header of unknown size " + std::to_string(infoSize);
        return false;
    }
    // Signed: a negative height stores the rows from the top.
    const int64_t width = static_cast<int32_t>(LittleEndian32(data + 18));
    const int64_t height = static_cast<int32_t>(LittleEndian32(data + 22));
    // Widening to 64 bits first lets even the most negative value be negated.
    header = ImageHeader{"BMP", width < 0 ? -width : width, height < 0 ? -height : height};
    return true;
}

} // namespace

int32_t MaxTextureSide() {
    return maxSide.load();
}

void SetMaxTextureSide(int32_t side) {
    // A non-positive side restores the default.
    maxSide.store(side > 0 ? side : kDefaultMaxTextureSide);
}

std::string TextureSizeProblem(int64_t width, int64_t height) {
    // Messages name the size first, e.g. "0 x 10 pixels: not a positive size"; an empty result
    // means the size is accepted.
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels: ";
    if (width <= 0 || height <= 0)
        return size + "not a positive size";
    const int64_t side = MaxTextureSide();
    // Checks run in this order, so only the first problem found is reported.
    if (width > side)
        return size + "wider than the largest texture (" + std::to_string(side) + ")";
    if (height > side)
        return size + "taller than the largest texture (" + std::to_string(side) + ")";
    // Four bytes per pixel; the limit is shown in whole megabytes, rounded down by the shift.
    if (width * height * 4 > kMaxTextureBytes)
        return size + "more than " + std::to_string(kMaxTextureBytes >> 20) + " MB";
    return {};
}

bool ReadImageHeader(const uint8_t* data, size_t size, ImageHeader& header, std::string& error) {
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // On failure the header holds either this default or, for a zero size, what the reader found;
    // error is written only on failure and is not cleared on success.
    header = ImageHeader{};
    bool read = false;
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0)
        read = Png(data, size, header, error);
    else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        read = Jpeg(data, size, header, error);
    else if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        read = Bmp(data, size, header, error);
    else
        error = "not a PNG, JPEG or BMP picture";
    // Any reader may succeed with a zero side that the file states; that is turned into a failure
    // here.
    if (read && (header.width == 0 || header.height == 0)) {
        error = std::string(header.type) + " header gives a size of " + std::to_string(header.width) + " x " +
                std::to_string(header.height);
        read = false;
    }
    return read;
}

} // namespace banneret
