/*
 * Turns the argument list into AppOptions and checks the paths those options name.
 * ParseCommandLine fills a fresh AppOptions that starts from its defaults, and copies it into
 * `out` only when every argument was accepted, so a failed parse leaves the caller's options as
 * they were. CheckCommandLinePaths takes the parsed options and stops at the first path it cannot
 * use. CommandLineUsage returns fixed text for help and error output.
 */
#include "app/CommandLine.h"

#include <filesystem>

#include "core/Number.h"

namespace banneret {

const char* CommandLineUsage() {
    return "usage: banneret [--data DIR] [--windowed W H] [--mute]\n"
           "                [--frames N] [--screenshot FILE] [--shots DIR] [--dump FILE]\n"
           "                [--replay FILE] [--seed N] [--fixed-step] [--instance-dir DIR]\n"
           "       banneret --check [DIR]\n"
           "       banneret --simulate FILE [--seeds N] [--minutes M] [--soak M] [--data DIR]\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
    AppOptions o;
    // Options are applied in order, so a repeated option such as a second --data overrides the
    // first.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument by advancing `i`, so the loop's own ++i then moves past the
        // value and the value is never read as an option.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        // The text is read as a double and must be whole and within [lo, hi], both ends included.
        // For example, "--seeds 2.5" fails because 2.5 differs from 2, and "--seeds 0" fails
        // because the lowest allowed value is 1.
        auto integer = [&](int64_t lo, int64_t hi, int64_t& into) {
            std::string text;
            if (!value(text))
                return false;
            double d = 0;
            if (!ParseDouble(text, d) || d != static_cast<double>(static_cast<int64_t>(d)) ||
                d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
                error = a + ": '" + text + "' is not a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi);
                return false;
            }
            into = static_cast<int64_t>(d);
            return true;
        };
        int64_t n = 0;
        if (a == "--data") {
            if (!value(o.dataDir))
                return false;
        } else if (a == "--frames") {
            if (!integer(0, 1000000000, n))
                return false;
            o.frames = n;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot))
                return false;
        } else if (a == "--shots") {
            if (!value(o.shotsDir))
                return false;
        } else if (a == "--replay") {
            if (!value(o.replay))
                return false;
        } else if (a == "--dump") {
            if (!value(o.dump))
                return false;
        } else if (a == "--instance-dir") {
            if (!value(o.instanceDir))
                return false;
        } else if (a == "--seed") {
            // The upper bound is the largest uint32_t, so the narrowing cast below keeps the value
            // unchanged.
            if (!integer(0, 0xFFFFFFFFll, n))
                return false;
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--windowed") {
            // Takes two values in turn, each through `integer`, so any error message for either
            // value names "--windowed".
            if (!integer(320, 16384, n))
                return false;
            o.windowedWidth = static_cast<int32_t>(n);
            if (!integer(240, 16384, n))
                return false;
            o.windowedHeight = static_cast<int32_t>(n);
        } else if (a == "--check") {
            o.check = true;
            // The folder is optional: the next argument is taken only when it does not start with
            // "--". For example, "--check mods" sets dataDir, while "--check --mute" keeps the
            // default folder.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
                o.dataDir = args[++i];
        } else if (a == "--simulate") {
            if (!value(o.simulate))
                return false;
        } else if (a == "--seeds") {
            if (!integer(1, 100000, n))
                return false;
            o.seeds = static_cast<int32_t>(n);
        } else if (a == "--minutes") {
            if (!integer(1, 24 * 60, n))
                return false;
            o.minutes = static_cast<int32_t>(n);
        } else if (a == "--soak") {
            if (!integer(1, 24 * 60, n))
                return false;
            o.soakMinutes = static_cast<int32_t>(n);
        } else if (a == "--help" || a == "-h") {
            // Only sets the flag; the remaining arguments are still parsed and checked.
            o.help = true;
        } else {
            // A value with no option before it, such as a stray file name, also ends up here.
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    out = std::move(o);
    return true;
}

bool CheckCommandLinePaths(const AppOptions& o, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto fail = [&error](const std::string& path, const std::string& what) {
        error = path + ": " + what;
        return false;
    };
    if (!o.replay.empty()) {
        // Checks status with an error code, so a missing replay file gives "no such replay file",
        // while any other error, such as a denied permission, is shown with its message.
        const fs::file_status st = fs::status(o.replay, ec);
        if (!fs::exists(st))
            return fail(o.replay, ec && ec != std::errc::no_such_file_or_directory
                                      ? "cannot be read: " + ec.message()
                                      : "no such replay file");
        if (!fs::is_regular_file(st))
            return fail(o.replay,
                        fs::is_directory(st) ? "is a folder, not a replay file" : "is not a regular file");
    }
    if (!o.shotsDir.empty()) {
        // Any failure here is left to the is_directory test that follows. That call sets `ec`
        // again, so the message falls back to "it is not a folder" when the path exists but is
        // something else.
        fs::create_directories(o.shotsDir, ec);
        if (!fs::is_directory(o.shotsDir, ec))
            return fail(o.shotsDir, "cannot be used as the screenshot folder" +
                                        (ec ? ": " + ec.message() : std::string(": it is not a folder")));
    }
    // The screenshot and the dump get the same checks; an empty path means the option was not
    // given.
    for (const std::string* file : {&o.screenshot, &o.dump}) {
        if (file->empty())
            continue;
        if (fs::is_directory(*file, ec))
            return fail(*file, "is a folder, not a file to write");
        // A bare name such as "shot.png" has an empty parent, which means the current folder, and
        // is accepted.
        const fs::path folder = fs::path(*file).parent_path();
        if (!folder.empty() && !fs::is_directory(folder, ec))
            return fail(*file, "its folder " + folder.string() + " does not exist");
    }
    return true;
}

} // namespace banneret
