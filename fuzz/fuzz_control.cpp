// The control messages a second copy of the game or the settings tool sends: any bytes received are
// either refused or become a message that the checks make safe to act on.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/ControlMessage.h"

#include <algorithm>
#include <cmath>

namespace banneret::fuzz::control {

namespace {

void CheckMessage(ControlMessage message) {
    const ControlMessage received = message;
    if (!ValidateControlMessage(message)) {
        FUZZ_CHECK(received.kind == ControlKind::Scale || received.kind == ControlKind::Adjust,
                   "only float kinds are refused");
        return;
    }
    const float value = ControlBitsToFloat(message.value);
    switch (message.kind) {
    case ControlKind::Scale:
        FUZZ_CHECK(std::isfinite(value) && value > 0.0f && std::isfinite(1.0f / value), "scale");
        FUZZ_CHECK(message == received, "a scale is passed unchanged");
        break;
    case ControlKind::Adjust:
        FUZZ_CHECK(std::isfinite(value) && message == received, "adjust");
        break;
    case ControlKind::BgmVolume:
    case ControlKind::SoundVolume:
        FUZZ_CHECK(message.value >= kMinControlVolume && message.value <= kMaxControlVolume, "volume");
        FUZZ_CHECK(message.value == received.value || received.value < kMinControlVolume ||
                       received.value > kMaxControlVolume,
                   "a volume in range is kept");
        break;
    case ControlKind::Skin:
        FUZZ_CHECK(message.value >= 0 && message.value <= kMaxSkinNumber, "skin");
        FUZZ_CHECK(message.value == received.value || received.value < 0 || received.value > kMaxSkinNumber,
                   "a skin number in range is kept");
        break;
    default:
        FUZZ_CHECK(message == received, "other kinds pass unchanged");
        break;
    }
    // A checked message passes the checks again unchanged.
    ControlMessage again = message;
    FUZZ_CHECK(ValidateControlMessage(again) && again == message, "checks are stable");
}

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    // The whole input as one datagram: only exactly eight bytes make a message.
    ControlMessage untouched{0x1234, 0x5678};
    ControlMessage message = untouched;
    const bool decoded = DecodeControlMessage(std::span<const uint8_t>(data, size), message);
    FUZZ_CHECK(decoded == (size == kControlMessageSize), std::to_string(size));
    if (!decoded)
        FUZZ_CHECK(message == untouched, "a refused datagram keeps the output");

    // A stream of messages, as read eight bytes at a time.
    for (size_t at = 0; at + kControlMessageSize <= size; at += kControlMessageSize) {
        ControlMessage m;
        const std::span<const uint8_t> bytes(data + at, kControlMessageSize);
        FUZZ_CHECK(DecodeControlMessage(bytes, m), "eight bytes");
        const auto encoded = EncodeControlMessage(m);
        FUZZ_CHECK(std::equal(encoded.begin(), encoded.end(), bytes.begin()), "decode and encode agree");
        CheckMessage(m);
    }
    return 0;
}

} // namespace banneret::fuzz::control
