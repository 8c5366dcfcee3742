#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers, and runs them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
cmake -S "$top/tools/native" -B "$build/bench" -DCMAKE_BUILD_TYPE=Release -DVELMORA_SANITIZE=OFF \
    -DVELMORA_BENCH=ON >/dev/null
cmake --build "$build/bench" -j "$(nproc)" --target wire_bench
"$build/bench/bin/wire_bench" --benchmark_color=false "$@"
