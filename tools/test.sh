#!/usr/bin/env bash
# Runs the native sanitizer tests, then every test under Wine with one warm wineserver for
# the whole run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
"$top/tools/check-binaries.sh"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$build/native" --output-on-failure --timeout 600 "$@"
"$top/tools/wine-prefix.sh"
# winedbg.exe is off so that a program that crashes ends at once instead of waiting in the debugger.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
/usr/bin/wineserver -p
trap '/usr/bin/wineserver -k >/dev/null 2>&1 || true' EXIT
# Start Wine's own background services now, with their output away from CTest: a service that
# inherits a test's output pipe would keep CTest waiting for it to close.
/usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
# The prefix has no browser engine: the stand-in browser takes the web browser control's class id.
/usr/lib/wine/wine64 regsvr32 /s "$build/x86_64/bin/WebBrowserStandin.dll" </dev/null >/dev/null 2>&1 || true
ctest --test-dir "$build/x86_64" -j "$(nproc)" --output-on-failure --timeout 600 "$@"
