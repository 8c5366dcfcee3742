#!/usr/bin/env bash
# Runs one Windows program under the project's Wine prefix (CTest's cross-compiling emulator).
# tools/test.sh creates the prefix and keeps one wineserver warm; run alone, this script uses
# the same prefix under build/.
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-${VELMORA_BUILD_DIR:-$here/../build}/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
exec /usr/lib/wine/wine64 "$@"
