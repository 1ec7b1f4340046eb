/*
 * Turns the command line into one run of the program: usage text, a data check, a battle
 * simulation or the game itself. Bad options, paths or game folder exit with 2, and a failed video
 * start exits with 1. For the game, the splash and GameApp live in an inner block so both are gone
 * before video shuts down. A start-up step that fails ends with 0, and only Run can give another
 * code.
 */
#include "app/Application.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/BattleSimulator.h"
#include "app/CommandLine.h"
#include "app/DataChecker.h"
#include "app/GameApp.h"
#include "app/SplashWindow.h"
#include "core/Paths.h"
#include "platform/PlatformWindow.h"

namespace banneret {

namespace {

// Start-up's phases each show their progress text; holding the splash over all of them keeps one
// window open throughout instead of opening and closing one per phase.
Result InitialiseUnderOneSplash(GameApp& app, SplashWindow& splash) {
    splash.Show(nullptr);
    Result r = app.Initialise();
    // Released whether Initialise failed or not.
    splash.Release();
    return r;
}

} // namespace

int RunApplication(int argc, char** argv) {
    // argv[0], the program name, is not an option.
    std::vector<std::string> args(argv + 1, argv + argc);
    AppOptions options;
    std::string error;
    if (!ParseCommandLine(args, options, error)) {
        std::fprintf(stderr, "banneret: %s\n%s", error.c_str(), CommandLineUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }
    if (options.check)
        return RunDataCheck(options.dataDir);
    if (!CheckCommandLinePaths(options, error)) {
        std::fprintf(stderr, "banneret: %s\n", error.c_str());
        return 2;
    }
    if (!options.simulate.empty())
        return RunBattleSimulation(options);
    std::error_code ec;
    // The error_code form reports a missing or unreadable folder as false instead of throwing.
    if (!std::filesystem::is_directory(options.dataDir, ec)) {
        std::fprintf(stderr, "banneret: %s: no such game folder\n", options.dataDir.c_str());
        return 2;
    }
    SetGameRoot(options.dataDir);
    if (!InitVideo())
        return 1;

    int code = 0;
    {
        SplashWindow splash(MakeWindowSplashSurface());
        auto app = std::make_unique<GameApp>(&splash, options);
        if (!app->CheckFirstInstance())
            code = 0; // the running game was brought to the front
        else if (!app->LoadSystemFile("System/System.xml"))
            code = 0;
        else if (Failed(app->CreateMainWindow()))
            code = 0;
        else if (Failed(InitialiseUnderOneSplash(*app, splash)))
            code = 0;
        else
            code = app->Run();
        // The app holds a pointer to the splash, so it is destroyed while the splash still exists.
        app.reset();
    }
    ShutdownVideo();
    return code;
}

} // namespace banneret
