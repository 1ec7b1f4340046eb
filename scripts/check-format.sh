#!/usr/bin/env bash
# Fails when a source file of ours differs from what clang-format (the repository's .clang-format)
# makes of it, and names the file and line. third_party/ is not ours and is not checked.
# With --fix, formats the files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' \
    'tools/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "clang-format: the files above are not formatted; run: bash scripts/check-format.sh --fix" >&2
    exit 1
fi
