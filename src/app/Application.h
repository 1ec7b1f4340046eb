#pragma once
// The entry function's work: options, the splash, the application object, start-up and the main loop.
namespace banneret {

// Returns the process exit code.
int RunApplication(int argc, char** argv);

} // namespace banneret
