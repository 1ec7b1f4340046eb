#!/usr/bin/env bash
# Fuzzing and thread-sanitizer runs.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]   build the fuzz programs with clang and run TARGET (default:
#                                           all; or several, comma-separated) for SECONDS each (default
#                                           20) over its seeds
#   scripts/fuzz.sh tsan                    build the loader-thread and cache tests with ThreadSanitizer,
#                                           run them
#   scripts/fuzz.sh list                    name the fuzz targets
#
# Each run starts from fuzz/corpus/<target> and fuzz/regressions/<target>; what it learns is kept in
# $FUZZ_BUILD_DIR/corpus/<target>, so a second run goes on from there. A crash, hang or sanitizer
# report fails the script and leaves the input in $FUZZ_BUILD_DIR/crashes/<target>/: copy it to
# fuzz/regressions/<target>/<what-it-found> and the test suite replays it from then on.
#
# Environment: FUZZ_BUILD_DIR (build/fuzz), TSAN_BUILD_DIR (build/tsan), FUZZ_JOBS (targets run at
# once, 2), FUZZ_ARGS (more libFuzzer options, e.g. "-max_len=16384").
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
TSAN_BUILD=${TSAN_BUILD_DIR:-build/tsan}
JOBS=${FUZZ_JOBS:-2}
TARGETS=(fuzz_xml fuzz_xml_file fuzz_number fuzz_paths fuzz_binaryfile fuzz_control fuzz_replay fuzz_command fuzz_event fuzz_save fuzz_wave fuzz_midi fuzz_poly fuzz_chara fuzz_image fuzz_land fuzz_logic)

die() {
    echo "fuzz.sh: $*" >&2
    exit 1
}

build_fuzz() {
    command -v clang++ >/dev/null || die "clang++ is missing (bash scripts/install-deps.sh)"
    # A build folder already configured with clang and the fuzz programs on (scripts/test.sh makes its
    # sanitizer build so) builds them as it is.
    if grep -qx 'BANNERET_FUZZ:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
        cmake --build "$BUILD" --target "$@" -- -j2 >"$BUILD/fuzz-build.log" 2>&1 || {
            tail -n 40 "$BUILD/fuzz-build.log"
            die "building the fuzz programs failed (see $BUILD/fuzz-build.log)"
        }
        return 0
    fi
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBANNERET_FUZZ=ON -DBANNERET_TESTS=OFF \
        -DBANNERET_SANITIZE=OFF >/dev/null || die "configuring $BUILD failed"
    cmake --build "$BUILD" --target "$@" -- -j2 >"$BUILD/build.log" 2>&1 || {
        tail -n 40 "$BUILD/build.log"
        die "building the fuzz programs failed (see $BUILD/build.log)"
    }
}

# Runs one target; prints one summary line, and the report when it found something.
run_target() {
    local target=$1 seconds=$2
    local work="$BUILD/corpus/$target" crashes="$BUILD/crashes/$target" log="$BUILD/logs/$target.log"
    mkdir -p "$work" "$crashes" "$(dirname "$log")"
    local dirs=("$work" "fuzz/corpus/$target")
    [ -d "fuzz/regressions/$target" ] && dirs+=("fuzz/regressions/$target")
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$crashes/")
    [ -f "fuzz/dict/$target.dict" ] && options+=(-dict="fuzz/dict/$target.dict")
    # shellcheck disable=SC2086
    LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0} \
        "$BUILD/fuzz/$target" "${options[@]}" ${FUZZ_ARGS:-} "${dirs[@]}" >"$log" 2>&1
    local rc=$?
    local last runs rate
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    local cov ft corp
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$last")
    if [ "$rc" -eq 0 ]; then
        printf '%-16s ok     %6ss  runs %-9s exec/s %-7s cov %-5s ft %-6s corpus %s\n' \
            "$target" "$seconds" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}"
        return 0
    fi
    printf '%-16s FAILED (exit %s) after runs %s; log %s\n' "$target" "$rc" "${runs:-?}" "$log"
    grep -aE 'ERROR|SUMMARY|check failed|runtime error|Test unit written' "$log" | head -n 20
    return 1
}

run_fuzz() {
    local which=$1 seconds=$2
    local selected=()
    if [ "$which" = all ]; then
        selected=("${TARGETS[@]}")
    else
        IFS=, read -r -a selected <<<"$which"
        for target in "${selected[@]}"; do
            printf '%s\n' "${TARGETS[@]}" | grep -qx "$target" || die "unknown target '$target' (scripts/fuzz.sh list)"
        done
    fi
    build_fuzz "${selected[@]}"
    echo "fuzzing ${selected[*]} for ${seconds}s each, $JOBS at once (logs in $BUILD/logs)"
    local failed=0 pids=()
    for target in "${selected[@]}"; do
        run_target "$target" "$seconds" &
        pids+=($!)
        if [ "${#pids[@]}" -ge "$JOBS" ]; then
            wait "${pids[0]}" || failed=1
            pids=("${pids[@]:1}")
        fi
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    [ "$failed" -eq 0 ] || die "a fuzz target found a problem: inputs are under $BUILD/crashes/"
}

# The loader-thread tests and those of the caches built on them (tests/data/Loader*Test.cpp,
# tests/data/ResourceCache*Test.cpp) under ThreadSanitizer.
run_tsan() {
    shopt -s nullglob
    local files=(tests/data/Loader*Test.cpp tests/data/ResourceCache*Test.cpp)
    shopt -u nullglob
    if [ "${#files[@]}" -eq 0 ]; then
        echo "fuzz.sh tsan: no loader-thread tests yet (tests/data/Loader*Test.cpp); nothing to run"
        return 0
    fi
    # Only the suites of those files: the rest of test_data is single-threaded.
    local suites filter
    suites=$(grep -ohE '^(TEST|TEST_F|TEST_P|TYPED_TEST)\( *[A-Za-z0-9_]+' "${files[@]}" | sed 's/.*( *//' | sort -u)
    [ -n "$suites" ] || die "no test suites found in ${files[*]}"
    # shellcheck disable=SC2086 # one suite name a word
    filter=$(printf '%s.*:' $suites)
    filter=${filter%:}
    local flags="-fsanitize=thread -fno-omit-frame-pointer -O1 -g"
    cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBANNERET_SANITIZE=OFF -DBANNERET_TESTS=ON \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
        >/dev/null || die "configuring $TSAN_BUILD failed"
    cmake --build "$TSAN_BUILD" --target test_data -- -j2 >"$TSAN_BUILD/build.log" 2>&1 || {
        tail -n 40 "$TSAN_BUILD/build.log"
        die "building test_data with ThreadSanitizer failed (see $TSAN_BUILD/build.log)"
    }
    echo "ThreadSanitizer: test_data --gtest_filter=$filter"
    # Older ThreadSanitizer runtimes cannot map memory under the full address-space randomisation of
    # recent kernels; setarch -R turns it off for this one program.
    local launcher=()
    command -v setarch >/dev/null && launcher=(setarch "$(uname -m)" -R)
    BANNERET_SOURCE_DIR=$PWD TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
        "${launcher[@]}" "$TSAN_BUILD/tests/test_data" --gtest_filter="$filter" ||
        die "the loader-thread tests failed under ThreadSanitizer"
}

case "${1:-all}" in
list) printf '%s\n' "${TARGETS[@]}" ;;
tsan) run_tsan ;;
*)
    seconds=${2:-20}
    if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
        die "SECONDS must be a positive number"
    fi
    run_fuzz "${1:-all}" "$seconds"
    ;;
esac
