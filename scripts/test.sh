#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test headless (offscreen video, null audio), then runs each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/asan}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBANNERET_SANITIZE=ON -DBANNERET_TESTS=ON >/dev/null
cmake --build "$BUILD" -j2
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$BUILD" --output-on-failure -j2 "$@"
# Then every fuzz target for 20 seconds over its seeds (clang, its own build folder; see scripts/fuzz.sh).
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-build/fuzz} bash scripts/fuzz.sh all 20
