#!/usr/bin/env bash
# Builds the engine tests with ThreadSanitizer in a folder of their own and runs them under
# LLVM's OpenMP runtime with its tool library, which tells the sanitizer about OpenMP's own
# barriers and locks (GCC's runtime hides them, so every parallel loop would be reported).
# Arguments go to the test program, e.g. --gtest_filter=Mtt*.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PYRVANE_TSAN_BUILD_DIR:-$root/build-tsan}
archer=/usr/lib/llvm-14/lib/libarcher.so
[ -e "$archer" ] || { echo "$archer is missing: run scripts/setup.sh" >&2; exit 1; }
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$build" -j "${PYRVANE_TSAN_JOBS:-4}" --target test_engines
cd "$build"
OMP_TOOL_LIBRARIES=$archer TSAN_OPTIONS="halt_on_error=1 history_size=4 suppressions=$root/scripts/tsan.supp ${TSAN_OPTIONS:-}" \
  OMP_WAIT_POLICY=passive tests/test_engines "$@"
