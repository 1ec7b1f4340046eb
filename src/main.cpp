/*
 * Program entry: passes the command line to RunApplication and returns its exit code.
 */
#include "app/Application.h"

int main(int argc, char** argv) {
    return banneret::RunApplication(argc, argv);
}
