#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and gives each an equal share of
# VELMORA_FUZZ_SECONDS (default 60). Each target's corpus stays in build/fuzz/corpus/<name>
# between runs; the lobby target also starts from seed bodies written by lobby_body_seeds, the
# record target from files of the real record writer (record_file_seeds).
# A target that finds a fault leaves its input as build/fuzz/<target>-crash-* (or -leak-,
# -timeout-, -oom-); the other targets still get their turn, then the script fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
seconds=${VELMORA_FUZZ_SECONDS:-60}

# target:corpus name:largest input in bytes
targets=(
    wire_frame_fuzz:frame:16384
    lobby_body_fuzz:lobby:4096
    panel_frame_fuzz:panel:8192
    record_file_fuzz:record:8192
    gif_writer_fuzz:gif:4096
)
share=$((seconds / ${#targets[@]}))
((share >= 1)) || share=1

# -O1 as libFuzzer advises: about three times the runs per second of -O0, sanitizers intact.
CXX=clang++ cmake -S "$top/tools/native" -B "$build/fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DVELMORA_FUZZ=ON >/dev/null
cmake --build "$build/fuzz" -j "$(nproc)" --target "${targets[@]%%:*}" lobby_body_seeds record_file_seeds
cd "$build/fuzz"
mkdir -p seeds/lobby
./bin/lobby_body_seeds seeds/lobby
mkdir -p seeds/record
./bin/record_file_seeds seeds/record

failed=()
for entry in "${targets[@]}"; do
    IFS=: read -r target corpus max_len <<<"$entry"
    mkdir -p "corpus/$corpus"
    dirs=("corpus/$corpus")
    [[ -d seeds/$corpus ]] && dirs+=("seeds/$corpus")
    echo "== $target: ${share}s"
    if ! "./bin/$target" -max_total_time="$share" -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$PWD/$target-" "${dirs[@]}"; then
        failed+=("$target")
    fi
done
if ((${#failed[@]})); then
    echo "fuzz: a fault was found by: ${failed[*]} (inputs in $build/fuzz)" >&2
    exit 1
fi
echo "fuzz: no fault found by ${#targets[@]} targets in ${share}s each"
