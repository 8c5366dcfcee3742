#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a bounded time.
# The corpus stays in build/fuzz/corpus between runs; crashes land in build/fuzz/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
seconds=${VELMORA_FUZZ_SECONDS:-60}
CXX=clang++ cmake -S "$top/tools/native" -B "$build/fuzz" -DCMAKE_BUILD_TYPE=Debug -DVELMORA_FUZZ=ON >/dev/null
cmake --build "$build/fuzz" -j "$(nproc)" --target wire_frame_fuzz
mkdir -p "$build/fuzz/corpus/frame"
cd "$build/fuzz"
./bin/wire_frame_fuzz -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 corpus/frame
