#pragma once
// The control message by which a second copy of the game or the outside settings tool talks to the
// running game: what to change (`kind`, one of ControlKind) and the new setting (`value`). On the wire
// it is exactly 8 bytes, both fields as little-endian 32-bit integers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace banneret {

struct ControlMessage {
    int32_t kind = 0;
    int32_t value = 0;

    friend bool operator==(const ControlMessage&, const ControlMessage&) = default;
};

// Kinds of control message. Other kinds are accepted and consumed without effect.
namespace ControlKind {
inline constexpr int32_t Front = 1;       // bring the game window to the front; value ignored
inline constexpr int32_t Scale = 3;       // display scale; value = bit pattern of a float > 0
inline constexpr int32_t BgmVolume = 5;   // music volume in hundredths of a dB
inline constexpr int32_t SoundVolume = 6; // sound-effect volume in hundredths of a dB
inline constexpr int32_t Skin = 7;        // window skin number
inline constexpr int32_t Adjust = 8;      // 2D pixel offset; value = bit pattern of a float
} // namespace ControlKind

inline constexpr size_t kControlMessageSize = 8;
inline constexpr int32_t kMinControlVolume = -10000;
inline constexpr int32_t kMaxControlVolume = 0;
// Window skin numbers: 0 .. 99 (a number that names no skin falls back to the first when applied).
inline constexpr int32_t kMaxSkinNumber = 99;

// Float values travel as their IEEE-754 bit pattern in `value`.
int32_t FloatToControlBits(float value);
float ControlBitsToFloat(int32_t bits);

std::array<uint8_t, kControlMessageSize> EncodeControlMessage(const ControlMessage& message);
// Fails (returns false, leaves `out` untouched) unless `bytes` holds exactly 8 bytes.
bool DecodeControlMessage(std::span<const uint8_t> bytes, ControlMessage& out);

// Checks a received message before it is acted on. Scale and adjust refuse non-finite floats and
// scale refuses values of 0 or less (and ones too small to invert); the volumes are clamped into -10000..0 in
// place. Every other kind passes unchanged. Returns false when the message must be dropped.
bool ValidateControlMessage(ControlMessage& message);

} // namespace banneret
