#pragma once
// Options of the game binary for players, tests, benchmarks and game authors.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace banneret {

struct AppOptions {
    std::string dataDir = "game"; // --data DIR
    int64_t frames = -1;          // --frames N: run N frames, then exit
    std::string screenshot;       // --screenshot FILE: the last frame as PNG
    std::string shotsDir;         // --shots DIR: where replay screenshots go (default: beside --screenshot)
    std::string replay;           // --replay FILE
    std::string dump;             // --dump FILE: JSON state at exit
    std::string instanceDir;      // --instance-dir DIR: lock and control socket
    std::optional<uint32_t> seed; // --seed N
    bool fixedStep = false;       // --fixed-step: 20 ms of game time per frame
    bool mute = false;            // --mute
    int32_t windowedWidth = 0;    // --windowed W H
    int32_t windowedHeight = 0;
    bool help = false;
    bool check = false;   // --check [DIR]: check the game folder's data and exit
    std::string simulate; // --simulate FILE: run the battle of an event file without a window, per seed
    int32_t seeds = 10;   // --seeds N: seeds 1 .. N
    int32_t minutes = 30; // --minutes M: battle time after which a run ends without a winner
    // --soak M: runs seeds 1, 2, ... (no more than --seeds) until M minutes of battle time have passed
    // over all runs, sampling the resident memory at every full minute; 0: off
    int32_t soakMinutes = 0;
};

// Parses argv; false with `error` set on a bad or unknown option.
bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error);
const char* CommandLineUsage();
// Checks the paths the options name before anything starts: the replay is a regular file, the
// screenshot folder is a folder (made when missing), and the files to write are no folders and lie
// in existing folders. False with `error` ("PATH: what is wrong") for the first that is not.
bool CheckCommandLinePaths(const AppOptions& options, std::string& error);

} // namespace banneret
