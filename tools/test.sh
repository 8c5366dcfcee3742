#!/usr/bin/env bash
# Runs the native sanitizer tests, then every test under Wine with one warm wineserver for
# the whole run in each prefix: build/wine for the 64-bit run, build/wine32 (wow64, served under
# tools/wine32.sh) for the tests labelled i686 that run the 32-bit program folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
"$top/tools/check-binaries.sh"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$build/native" --output-on-failure --timeout 600 --no-tests=ignore "$@"
"$top/tools/wine-prefix.sh"
# winedbg.exe is off so that a program that crashes ends at once instead of waiting in the debugger.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# The server's own messages (and the object dump it writes as it ends) go to a file of their own.
/usr/bin/wineserver -p </dev/null >/dev/null 2>"$build/wineserver.log"
trap '/usr/bin/wineserver -k >/dev/null 2>&1 || true' EXIT
# The 32-bit run's prefix: everything that touches it runs inside tools/wine32.sh.
wine32() { WINEPREFIX=$build/wine32 "$top/tools/wine32.sh" "$@"; }
wine32 "$top/tools/wine-prefix.sh" "$build/wine32"
wine32 /usr/bin/wineserver -p </dev/null >/dev/null 2>"$build/wineserver32.log"
trap '/usr/bin/wineserver -k >/dev/null 2>&1 || true; wine32 /usr/bin/wineserver -k >/dev/null 2>&1 || true' EXIT
# Start Wine's own background services now, with their output away from CTest: a service that
# inherits a test's output pipe would keep CTest waiting for it to close.
/usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
wine32 /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
# Hold the desktop for the whole run, so that no test starts Wine's desktop process: started from a
# test, it would inherit the test's output pipe and keep CTest waiting after the test has ended.
hold_desktop() {
    local prefix=$1 ready=$1/.desktop-held
    shift
    rm -f "$ready"
    "$@" /usr/lib/wine/wine64 "$build/x86_64/bin/desktop_holder.exe" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 &
    for _ in $(seq 1 300); do [ -f "$ready" ] && break; sleep 0.1; done
    [ -f "$ready" ] || echo "test.sh: the desktop holder did not start in $prefix; tests may wait on Wine's desktop process" >&2
}
hold_desktop "$build/wine" env
hold_desktop "$build/wine32" wine32
# The prefix has no browser engine: the stand-in browser takes the web browser control's class id.
/usr/lib/wine/wine64 regsvr32 /s "$build/x86_64/bin/WebBrowserStandin.dll" </dev/null >/dev/null 2>&1 || true
ctest --test-dir "$build/x86_64" -j "$(nproc)" --output-on-failure --timeout 600 "$@"
