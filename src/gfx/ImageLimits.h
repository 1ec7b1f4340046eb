#pragma once
// How large a texture or an image may be. Every size from data (a window, a plane, a text, a picture
// file's header) is checked here before memory is allocated or the driver sees it: each side against
// the device's largest texture, the whole against a memory bound.
#include <cstddef>
#include <cstdint>
#include <string>

namespace banneret {

// The memory one texture may take (4 bytes a pixel).
inline constexpr int64_t kMaxTextureBytes = int64_t{256} << 20;
// The largest side assumed while no device has said its own.
inline constexpr int32_t kDefaultMaxTextureSide = 16384;
// The largest picture file read.
inline constexpr uint64_t kMaxImageFileBytes = uint64_t{64} << 20;

// The largest side of a texture on the current device (set when a context is made).
int32_t MaxTextureSide();
// A context told its largest side; a value below 1 puts the default back.
void SetMaxTextureSide(int32_t side);

// Empty when a texture of w x h can be made; otherwise what is wrong with the size, e.g.
// "40000 x 20 pixels: wider than the largest texture (16384)".
std::string TextureSizeProblem(int64_t width, int64_t height);

// The kind and size of a picture file, read from its first bytes.
struct ImageHeader {
    const char* type = nullptr; // "PNG", "JPG" or "BMP"
    int64_t width = 0;
    int64_t height = 0;
};

// Reads the header of a PNG, JPEG or BMP file. False, with the reason in `error`, for anything else,
// a header cut short, or a size of zero.
bool ReadImageHeader(const uint8_t* data, size_t size, ImageHeader& header, std::string& error);

} // namespace banneret
