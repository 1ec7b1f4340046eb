/*
 * Turns control messages into their 8-byte little-endian form and back, then checks them before
 * use. Float settings travel as raw bits through bit_cast, so encoding and decoding never change
 * them; only validation looks at what they mean.
 */
#include "platform/ControlMessage.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace banneret {

namespace {

// Writes bytes lowest first on any host: 0x01020304 becomes 04 03 02 01, and -1 becomes FF FF FF
// FF through the unsigned cast.
void PutLe32(uint8_t* out, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    out[0] = static_cast<uint8_t>(u);
    out[1] = static_cast<uint8_t>(u >> 8);
    out[2] = static_cast<uint8_t>(u >> 16);
    out[3] = static_cast<uint8_t>(u >> 24);
}

// Rebuilds the value from bytes stored lowest first, the reverse of PutLe32.
int32_t GetLe32(const uint8_t* in) {
    const uint32_t u = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                       (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
    return static_cast<int32_t>(u);
}

} // namespace

int32_t FloatToControlBits(float value) {
    return std::bit_cast<int32_t>(value);
}

float ControlBitsToFloat(int32_t bits) {
    return std::bit_cast<float>(bits);
}

std::array<uint8_t, kControlMessageSize> EncodeControlMessage(const ControlMessage& message) {
    std::array<uint8_t, kControlMessageSize> bytes{};
    PutLe32(bytes.data(), message.kind);
    PutLe32(bytes.data() + 4, message.value);
    return bytes;
}

bool DecodeControlMessage(std::span<const uint8_t> bytes, ControlMessage& out) {
    if (bytes.size() != kControlMessageSize)
        return false;
    out.kind = GetLe32(bytes.data());
    out.value = GetLe32(bytes.data() + 4);
    return true;
}

bool ValidateControlMessage(ControlMessage& message) {
    switch (message.kind) {
    case ControlKind::Scale: {
        // The zoom is the reciprocal of the scale, so a scale so small that the reciprocal overflows
        // is refused as well.
        const float scale = ControlBitsToFloat(message.value);
        // A subnormal such as 1e-39 is positive and finite, but 1/1e-39 is larger than the biggest
        // float and becomes infinity, so it is refused.
        return std::isfinite(scale) && scale > 0.0f && std::isfinite(1.0f / scale);
    }
    case ControlKind::Adjust:
        return std::isfinite(ControlBitsToFloat(message.value));
    case ControlKind::BgmVolume:
    case ControlKind::SoundVolume:
        // A volume of 500 becomes 0, and -20000 becomes -10000.
        message.value = std::clamp(message.value, kMinControlVolume, kMaxControlVolume);
        return true;
    case ControlKind::Skin:
        // A skin number of 150 becomes 99, and -3 becomes 0.
        message.value = std::clamp(message.value, 0, kMaxSkinNumber);
        return true;
    default:
        // Front and kinds without effect.
        return true;
    }
}

} // namespace banneret
