#!/usr/bin/env bash
# Builds the benchmarks and runs them: the wire library's, the record file's seek and the GIF
# writer's natively
# (optimised, without sanitizers), then under Wine the encoder wrapper's speed against the
# stand-in codec's own, the own video's send path against a copy of its frames, and the lobby's
# changes per second from socket to page through the real client (built in build/x86_64,
# configured by tools/build.sh when it is not yet).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
cmake -S "$top/tools/native" -B "$build/bench" -DCMAKE_BUILD_TYPE=Release -DVELMORA_SANITIZE=OFF \
    -DVELMORA_BENCH=ON >/dev/null
cmake --build "$build/bench" -j "$(nproc)" --target wire_bench record_seek_bench gif_bench
"$build/bench/bin/wire_bench" --benchmark_color=false "$@"
"$build/bench/bin/record_seek_bench"
"$build/bench/bin/gif_bench"

[ -f "$build/x86_64/CMakeCache.txt" ] || "$top/tools/build.sh"
cmake --build "$build/x86_64" -j "$(nproc)" --target lobby_bench codec_bench send_path_bench receive_route_bench
"$top/tools/wine-prefix.sh"
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# The server keeps no output pipe of ours open (see tools/test.sh); one may run already.
/usr/bin/wineserver -p </dev/null >/dev/null 2>&1 || true
trap '/usr/bin/wineserver -k >/dev/null 2>&1 || true' EXIT
cd "$build/x86_64/bin"
status=0
/usr/lib/wine/wine64 codec_bench.exe || status=1
/usr/lib/wine/wine64 send_path_bench.exe || status=1
/usr/lib/wine/wine64 receive_route_bench.exe || status=1
/usr/lib/wine/wine64 lobby_bench.exe ${VELMORA_LOBBY_BENCH_CHANGES:-20000} ${VELMORA_LOBBY_BENCH_RUNS:-3} || status=1
exit $status
