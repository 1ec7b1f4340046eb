// banneret-ctl: changes settings of the running game from outside, through its control socket.
#include "platform/ControlMessage.h"
#include "platform/SingleInstanceGuard.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace banneret;

namespace {

// The three exit statuses are the ones the usage text promises, so scripts can tell a bad command
// line (2) from a game that could not be reached or refused the message (1).
constexpr int kExitOk = 0;
constexpr int kExitNotDelivered = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: banneret-ctl [--instance-dir DIR] COMMAND\n"
                 "\n"
                 "Changes a setting of the running game.\n"
                 "\n"
                 "commands:\n"
                 "  front      bring the game window to the front\n"
                 "  zoom F     display scale F (a number above 0)\n"
                 "  bgm N      music volume N in hundredths of a dB (-10000..0)\n"
                 "  sound N    sound-effect volume N in hundredths of a dB (-10000..0)\n"
                 "  skin N     window skin number N\n"
                 "  adjust F   2D pixel offset F\n"
                 "\n"
                 "options:\n"
                 "  --instance-dir DIR  the game's instance directory (default: %s)\n"
                 "  --help              show this text\n"
                 "\n"
                 "exit status: 0 delivered, 1 not delivered or refused, 2 bad arguments\n",
                 DefaultInstanceDir().c_str());
}

// The whole text must be one number: from_chars stops at the first character it cannot use, so
// "12x" leaves ptr on 'x' and is rejected, while out-of-range input such as "99999999999" fails
// through ec; a leading '+' or a space is refused as well.
std::optional<int32_t> ParseInt(std::string_view text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// Same whole-text rule as ParseInt, and the value must also be finite, so "inf" and "nan" are
// rejected even though from_chars reads them; "1.5" and "2e-1" are both accepted.
std::optional<float> ParseFloat(std::string_view text) {
    float value = 0.0f;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Returns the usage exit status so that callers can write `return UsageError(...)` in one step.
int UsageError(const std::string& what) {
    std::fprintf(stderr, "banneret-ctl: %s\n", what.c_str());
    std::fprintf(stderr, "Try 'banneret-ctl --help'.\n");
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    std::string dir;
    bool dirGiven = false;
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Help is printed only if no earlier argument has already ended the run with a usage
        // error.
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return kExitOk;
        }
        if (arg == "--instance-dir") {
            if (i + 1 >= argc)
                return UsageError("--instance-dir needs a directory");
            dir = argv[++i];
            dirGiven = true;
        } else if (arg.starts_with("--instance-dir=")) {
            dir = std::string(arg.substr(std::strlen("--instance-dir=")));
            dirGiven = true;
        } else if (arg.size() > 1 && arg[0] == '-' && !ParseFloat(arg)) {
            return UsageError("unknown option " + std::string(arg));
        } else {
            words.push_back(arg);
        }
    }
    // "--instance-dir=" with nothing after the sign gets the same error as a missing directory.
    if (dirGiven && dir.empty())
        return UsageError("--instance-dir needs a directory");
    if (!dirGiven)
        dir = DefaultInstanceDir();
    if (words.empty())
        return UsageError("no command given");

    const std::string_view command = words[0];
    ControlMessage message;
    if (command == "front") {
        if (words.size() != 1)
            return UsageError("front takes no value");
        // Front has no setting to carry, so its value is fixed at 1.
        message = {ControlKind::Front, 1};
    } else {
        struct Kind {
            std::string_view name;
            int32_t code;
            bool isFloat;
        };
        // Each entry pairs a command with its ControlKind code and says whether its value is
        // parsed as a float or as an integer.
        static constexpr Kind kinds[] = {
            {"zoom", ControlKind::Scale, true},         {"bgm", ControlKind::BgmVolume, false},
            {"sound", ControlKind::SoundVolume, false}, {"skin", ControlKind::Skin, false},
            {"adjust", ControlKind::Adjust, true},
        };
        const Kind* kind = nullptr;
        for (const Kind& k : kinds)
            if (k.name == command)
                kind = &k;
        if (!kind)
            return UsageError("unknown command " + std::string(command));
        // Every command in the table takes exactly one value: "zoom" fails, and "zoom 2 3" fails.
        if (words.size() < 2)
            return UsageError(std::string(command) + " needs a value");
        if (words.size() > 2)
            return UsageError("too many arguments");

        const std::string value(words[1]);
        message.kind = kind->code;
        if (kind->isFloat) {
            const auto f = ParseFloat(value);
            if (!f)
                return UsageError(std::string(command) + ": not a finite number: " + value);
            // Only zoom is bounded here; adjust accepts any finite float, negatives included.
            if (kind->code == ControlKind::Scale && *f <= 0.0f)
                return UsageError("zoom: the scale must be above 0: " + value);
            // The float is sent as its bit pattern in the message's integer value field.
            message.value = FloatToControlBits(*f);
        } else {
            const auto n = ParseInt(value);
            if (!n)
                return UsageError(std::string(command) + ": not a whole number: " + value);
            if ((kind->code == ControlKind::BgmVolume || kind->code == ControlKind::SoundVolume) &&
                (*n < kMinControlVolume || *n > kMaxControlVolume))
                return UsageError(std::string(command) +
                                  ": the volume must be between -10000 and 0: " + value);
            // Both ends are allowed, so 0 and kMaxSkinNumber are valid skin numbers.
            if (kind->code == ControlKind::Skin && (*n < 0 || *n > kMaxSkinNumber))
                return UsageError("skin: the number must be between 0 and " + std::to_string(kMaxSkinNumber) +
                                  ": " + value);
            message.value = *n;
        }
    }

    std::string why;
    // On failure SendControlMessage fills why, and that reason is printed before the tool returns
    // status 1.
    if (Failed(SendControlMessage(dir, message, &why))) {
        std::fprintf(stderr, "banneret-ctl: %s\n", why.c_str());
        return kExitNotDelivered;
    }
    return kExitOk;
}
