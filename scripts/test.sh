#!/usr/bin/env bash
# Installs what is missing, checks the sources' format and include layers, builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs every test headless (offscreen video, null
# audio), builds Release with the warnings as errors, then runs each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage prints the seconds it took, so a slow CI run shows where its time went.
stage_start=$SECONDS
stage() {
    echo "== ${1}: $((SECONDS - stage_start)) s" >&2
    stage_start=$SECONDS
}
bash scripts/install-deps.sh
stage "packages"
# Quick checks first: the format of our sources and the include-layer line (scripts/check-layers.py).
bash scripts/check-format.sh
/usr/bin/python3 scripts/check-layers.py
stage "format and layers"
BUILD=${BUILD_DIR:-build/asan}
# With clang (it compiles our code about a third faster than GCC here), the sanitizer build also
# carries the fuzz programs: one build instead of two. A folder configured earlier keeps its compiler.
fuzz_here=OFF
if command -v clang++ >/dev/null && { [ ! -f "$BUILD/CMakeCache.txt" ] ||
    grep -q '^CMAKE_CXX_COMPILER_ID:.*Clang\|^CMAKE_CXX_COMPILER:.*clang' "$BUILD/CMakeCache.txt"; }; then
    fuzz_here=ON
    export CC=${CC:-clang} CXX=${CXX:-clang++}
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBANNERET_SANITIZE=ON -DBANNERET_TESTS=ON \
    -DBANNERET_FUZZ=$fuzz_here >/dev/null
cmake --build "$BUILD" -j2
stage "sanitizer build"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$BUILD" --output-on-failure -j2 "$@"
stage "tests"
unset CC CXX
# Release (optimiser warnings differ from Debug ones; -Werror holds there too), with the benchmarks so
# they keep building. No tests and no sanitizers here: the build itself is the check.
RELEASE_BUILD=${RELEASE_BUILD_DIR:-build/release}
cmake -S . -B "$RELEASE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBANNERET_SANITIZE=OFF -DBANNERET_TESTS=OFF \
    -DBANNERET_BENCH=ON >/dev/null
cmake --build "$RELEASE_BUILD" -j2
stage "release build"
# Then every fuzz target for 10 seconds over its seeds (built above with clang, or in a folder of its
# own; see scripts/fuzz.sh).
if [ "$fuzz_here" = ON ]; then
    FUZZ_BUILD_DIR=$BUILD bash scripts/fuzz.sh all 10
else
    FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-build/fuzz} bash scripts/fuzz.sh all 10
fi
stage "fuzz runs"
