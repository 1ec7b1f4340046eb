/*
 * Tests the control message, a kind and a value packed into eight little-endian bytes. Float
 * settings travel as the bit pattern of a float stored in the integer value. Decoding accepts
 * exactly eight bytes and nothing else. ValidateControlMessage decides per kind whether a message
 * is refused, accepted unchanged or accepted with its value clamped in place.
 */
#include "platform/ControlMessage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace banneret {
namespace {

TEST(ControlMessageTest, WireFormatIsEightBytesLittleEndian) {
    // Scale carries a float, so its value is stored as the float's bits with FloatToControlBits
    // and read back with ControlBitsToFloat.
    const ControlMessage message{ControlKind::Scale, FloatToControlBits(2.0f)};
    const auto bytes = EncodeControlMessage(message);
    const std::array<uint8_t, 8> expected{0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40};
    EXPECT_EQ(bytes, expected);

    ControlMessage decoded;
    ASSERT_TRUE(DecodeControlMessage(bytes, decoded));
    EXPECT_EQ(decoded, message);
    EXPECT_EQ(ControlBitsToFloat(decoded.value), 2.0f);

    // A negative value must survive decoding with its sign, since volumes are only valid at zero
    // or below.
    const std::array<uint8_t, 8> negative{0x06, 0x00, 0x00, 0x00, 0x3c, 0xf6, 0xff, 0xff};
    ASSERT_TRUE(DecodeControlMessage(negative, decoded));
    EXPECT_EQ(decoded, (ControlMessage{ControlKind::SoundVolume, -2500}));
}

TEST(ControlMessageTest, DecodeRefusesOtherLengths) {
    const std::vector<uint8_t> bytes(16, 0x01);
    for (size_t size : {0u, 1u, 7u, 9u, 16u}) {
        // The output starts with non-zero values, so a decoder that wrote before checking the
        // length would show up.
        ControlMessage out{11, 22};
        EXPECT_FALSE(DecodeControlMessage(std::span<const uint8_t>(bytes.data(), size), out)) << size;
        EXPECT_EQ(out, (ControlMessage{11, 22})) << "left untouched for size " << size;
    }
}

TEST(ControlMessageTest, Validation) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        int32_t kind;
        int32_t value;
        bool accepted;
        int32_t valueAfter;
    };
    const auto bits = FloatToControlBits;
    // Each row gives the input, whether it is accepted and the value it should hold afterwards.
    // Volumes clamp into -10000..0, so -20000 becomes -10000 and 500 becomes 0, and Skin clamps
    // into 0..kMaxSkinNumber. Scale must be positive and finite, so both zeros fail, while Adjust
    // may be negative but must be finite.
    const Case cases[] = {
        {ControlKind::Scale, bits(2.0f), true, bits(2.0f)},
        {ControlKind::Scale, bits(0.25f), true, bits(0.25f)},
        {ControlKind::Scale, bits(0.0f), false, 0},
        {ControlKind::Scale, bits(-0.0f), false, 0},
        {ControlKind::Scale, bits(-1.0f), false, 0},
        {ControlKind::Scale, bits(nan), false, 0},
        {ControlKind::Scale, bits(inf), false, 0},
        {ControlKind::Scale, bits(tiny), false, 0}, // 1/scale would be infinite
        {ControlKind::Adjust, bits(0.5f), true, bits(0.5f)},
        {ControlKind::Adjust, bits(-3.0f), true, bits(-3.0f)},
        {ControlKind::Adjust, bits(nan), false, 0},
        {ControlKind::Adjust, bits(-inf), false, 0},
        {ControlKind::BgmVolume, -2500, true, -2500},
        {ControlKind::BgmVolume, -20000, true, -10000},
        {ControlKind::BgmVolume, 500, true, 0},
        {ControlKind::BgmVolume, INT32_MIN, true, -10000},
        {ControlKind::SoundVolume, INT32_MAX, true, 0},
        {ControlKind::SoundVolume, -10000, true, -10000},
        {ControlKind::Skin, 12345, true, kMaxSkinNumber},
        {ControlKind::Skin, -3, true, 0},
        {ControlKind::Skin, 2, true, 2},
        {ControlKind::Front, 1, true, 1},
        {2, bits(nan), true, bits(nan)}, // unknown kinds are consumed without effect
        {-7, -7, true, -7},
    };
    for (const Case& c : cases) {
        ControlMessage message{c.kind, c.value};
        const bool accepted = ValidateControlMessage(message);
        EXPECT_EQ(accepted, c.accepted) << "kind " << c.kind << " value " << c.value;
        // The value is compared only when both sides accept, because a mismatch in acceptance is
        // already reported on the line above.
        if (accepted && c.accepted) {
            EXPECT_EQ(message.kind, c.kind);
            EXPECT_EQ(message.value, c.valueAfter) << "kind " << c.kind << " value " << c.value;
        }
    }
}

} // namespace
} // namespace banneret
